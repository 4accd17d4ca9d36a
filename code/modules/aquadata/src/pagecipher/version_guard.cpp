// Which SQLite versions the page cipher opens enciphered databases under
// (see version_guard.h).
#include "pagecipher/version_guard.h"

#include <sqlite3.h>

#include <atomic>

namespace aquadata::pagecipher {
namespace {

// 0: the running library's version is judged.
std::atomic<int> g_judgedVersion{0};

std::string VersionText(int version) {
    // SQLite packs a version as major * 1000000 + minor * 1000 + patch: 3045001 gives 3, then 3045
    // % 1000 = 45, then 1, so "3.45.1".
    return std::to_string(version / 1000000) + "." + std::to_string(version / 1000 % 1000) + "." +
           std::to_string(version % 1000);
}

} // namespace

int GuardedSqliteVersion() {
    const int judged = g_judgedVersion.load(std::memory_order_relaxed);
    // Asks the library loaded at run time, which can differ from the header compiled against.
    return judged != 0 ? judged : sqlite3_libversion_number();
}

// Holds for the whole process until changed; 0 goes back to the running library. Relaxed order is
// enough, as no other data is published with the number.
void JudgeSqliteVersionAs(int version) { g_judgedVersion.store(version, std::memory_order_relaxed); }

std::string SqliteVersionRefusal() {
    const int version = GuardedSqliteVersion();
    // An empty string means the version is accepted; both bounds are inclusive.
    if (version >= kOldestTestedSqlite && version <= kNewestTestedSqlite) return {};
    const std::string tested = kOldestTestedSqlite == kNewestTestedSqlite
                                   ? VersionText(kOldestTestedSqlite)
                                   : VersionText(kOldestTestedSqlite) + " to " + VersionText(kNewestTestedSqlite);
    return "Enciphered databases are not opened under SQLite " + VersionText(version) +
           ": the page cipher was tested with SQLite " + tested + " only.";
}

} // namespace aquadata::pagecipher
