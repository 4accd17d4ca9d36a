// aqua-builddb: creates a new SQLite database from SQL scripts, optionally
// enciphered with a key, through aquadata's page-cipher layer.
#include <aquadata/pagecipher.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr char kUsage[] =
    "usage: aqua-builddb [--force] [--key KEY | --key-file FILE] [--cipher NAME] TARGET.db SCRIPT.sql...\n"
    "  Creates TARGET.db and runs the scripts into it in one transaction.\n"
    "  --force      replace TARGET.db if it exists (only once the new one is complete)\n"
    "  --key KEY    encipher the database with KEY (visible to other users in the process list)\n"
    "  --key-file F read the key from the first line of file F instead\n"
    "  --cipher C   aes128cbc or aes256cbc (default: aes256cbc); needs a key\n";

// Returns the exit status 2 so that main can report and leave in one statement; a build that
// throws gives 1 instead. An empty problem prints the usage text alone.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::cerr << "aqua-builddb: " << problem << "\n";
    std::cerr << kUsage;
    return 2;
}

// False means only that the file could not be opened. An empty file gives true and an empty key,
// which main rejects after its option loop. Binary mode leaves line endings alone, so a first line
// "abc\r\n" arrives as "abc\r" and loses its '\r' here; spaces stay part of the key.
bool ReadKeyFile(const char* path, std::string& key) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::getline(in, key);
    if (!key.empty() && key.back() == '\r') key.pop_back();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    aquadata::BuildDatabaseOptions options;
    // Kept apart from options.key so that an empty key counts as given and is refused, not
    // mistaken for no key.
    bool keyGiven = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        // The first argument without a leading "--" ends the options, so a later "--force" would
        // be taken as a script name.
        if (arg.size() < 2 || arg.substr(0, 2) != "--") break;
        const bool takesValue = arg == "--key" || arg == "--key-file" || arg == "--cipher";
        // Guarantees that argv[++i] in the branches below stays within the arguments.
        if (takesValue && i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
        if (arg == "--force") {
            options.overwrite = true;
        } else if (arg == "--key") {
            if (keyGiven) return Usage("give one key");
            options.key = argv[++i];
            keyGiven = true;
        } else if (arg == "--key-file") {
            if (keyGiven) return Usage("give one key");
            if (!ReadKeyFile(argv[++i], options.key)) return Usage(std::string("cannot read the key file ") + argv[i]);
            keyGiven = true;
        } else if (arg == "--cipher") {
            options.cipher = argv[++i];
        } else if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else {
            return Usage("unknown option " + std::string(arg));
        }
    }
    if (keyGiven && options.key.empty()) return Usage("the key is empty");
    if (i >= argc) return Usage("no target database given");
    // With "--key k out.db a.sql", i is 3 here: argv[3] is the target and argv[4] the first
    // script.
    options.target = argv[i++];
    for (; i < argc; ++i) options.scripts.emplace_back(argv[i]);
    if (options.scripts.empty()) return Usage("no SQL script given");
    try {
        aquadata::BuildDatabase(options);
    } catch (const std::exception& e) {
        std::cerr << "aqua-builddb: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
