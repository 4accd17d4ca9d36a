/*
 * Exercises the file helpers: turning free text into a file name, judging whether a name is plain,
 * and creating and removing temporary files. The name tests are tables of input and expected
 * result. The temporary-file tests share state inside Files, which remembers the files it handed
 * out until RemoveTempFiles deletes them together. A test that creates such files therefore ends
 * by removing them.
 */
#include <aquacommon/files.h>

#include <wx/filename.h>

#include <gtest/gtest.h>
#include <testsupport/paths.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

// The expected results show the order of the steps. Characters outside the allowed set become
// spaces or vanish at the start, trailing spaces are trimmed, the text is cut to 72 characters,
// and a result of dots alone becomes empty. "a//b" gives one space for two slashes, but "Plant: X"
// gives two, since the space after the colon is kept.
TEST(FilesTest, ConstructFileName) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_+-.#$";
    // The 68 allowed characters are repeated up to 100, so the cut at 72 falls into the second
    // round, after its "abcd".
    std::string allowed100;
    while (allowed100.size() < 100) allowed100 += alphabet[allowed100.size() % alphabet.size()];
    ASSERT_EQ(allowed100.size(), 100u);
    std::string spaceAt72 = allowed100;
    // Index 71 is the last character that survives the cut. The trim comes earlier, when letters
    // still follow this space, so it stays at the end of the result.
    spaceAt72[71] = ' ';
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"two slashes between letters", "a//b", "a b"},
        {"leading disallowed vanish", "//a", "a"},
        {"trailing disallowed vanish with trim", "a//", "a"},
        {"colon before a space", "Plant: X", "Plant  X"},
        {"leading spaces stay, trailing go", "  ab  ", "  ab"},
        {"non-ASCII letter becomes space",
         "Gro\xC3\x9F"
         "e M\xC3\xA4"
         "rz",
         "Gro e M rz"},
        {"allowed specials", "a_b+c-d.e#f$g h", "a_b+c-d.e#f$g h"},
        {"nothing allowed", "\\/:*?\"<>|", ""},
        {"cut to 72", allowed100, allowed100.substr(0, 72)},
        {"cut after trim may end with a space", spaceAt72, spaceAt72.substr(0, 72)},
        // Dots alone name folders, never a file.
        {"current folder", ".", ""},
        {"parent folder", "..", ""},
        {"parent folder after removed characters", "/..", ""},
        {"parent folder before trailing spaces", "..  ", ""},
        {"parent folder of a path", "../", ""},
        {"only dots", "....", ""},
        {"only dots after the cut", std::string(80, '.'), ""},
        {"dots inside a name stay", "..a..", "..a.."},
        {"dots after leading spaces stay", " ..", " .."},
        {"dots before a space stay", ".. b", ".. b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Files::ConstructFileName(wxString::FromUTF8(c.input)).utf8_string(), c.expected);
    }
}

TEST(FilesTest, IsPlainFileName) {
    // Dots are judged differently from ConstructFileName: "..." is plain here, because just "."
    // and ".." name folders. The case with a NUL passes its length of 3, since the text would
    // otherwise end at the NUL and read as a plain "a".
    struct Case {
        const char* name;
        wxString input;
        bool plain;
    } cases[] = {
        {"plain name", wxS("data.xml"), true},
        {"dots inside a name", wxS("..a..b"), true},
        {"three dots", wxS("..."), true},
        {"non-ASCII name", wxString::FromUTF8("M\xC3\xA4rz.txt"), true},
        {"empty", wxString(), false},
        {"current folder", wxS("."), false},
        {"parent folder", wxS(".."), false},
        {"slash", wxS("a/b"), false},
        {"leading slash", wxS("/etc"), false},
        {"backslash", wxS("a\\b"), false},
        {"parent through a path", wxS("../a"), false},
        {"NUL inside", wxString(L"a\0b", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Files::IsPlainFileName(c.input), c.plain);
    }
}

TEST(FilesTest, TempFilesAreCreatedUniquelyAndRemovedTogether) {
    testsupport::TempDir dir;
    const wxString directory = wxString::FromUTF8(dir.Path().string());

    // A set drops duplicates, so 40 entries after 20 rounds of two files prove that no name was
    // handed out twice.
    std::set<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        const std::string plain = Files::CreateTempFile(wxString(), directory).utf8_string();
        const std::string xml = Files::CreateTempFile(wxS("xml"), directory).utf8_string();
        ASSERT_FALSE(plain.empty());
        ASSERT_FALSE(xml.empty());
        EXPECT_EQ(fs::path(plain).parent_path(), dir.Path());
        EXPECT_EQ(fs::path(xml).extension(), ".xml");
        // Both exist at once, empty: the name is held from the moment it is handed out.
        EXPECT_TRUE(fs::is_regular_file(plain));
        EXPECT_TRUE(fs::is_regular_file(xml));
        EXPECT_EQ(fs::file_size(xml), 0u);
        paths.insert(plain);
        paths.insert(xml);
    }
    EXPECT_EQ(paths.size(), 40u);

    Files::RemoveTempFiles();
    for (const auto& p : paths) EXPECT_FALSE(fs::exists(p)) << p;
    Files::RemoveTempFiles(); // nothing left: no error
}

TEST(FilesTest, TempFileRefusedWhereNoneCanBeCreated) {
    testsupport::TempDir dir;
    EXPECT_TRUE(Files::CreateTempFile(wxS("xml"), wxString::FromUTF8((dir.Path() / "missing").string())).empty());
    // The extension is text from the caller and could lead out of the folder by its "/../". The
    // call must refuse it, and the empty folder checked below shows that neither refused call left
    // a file behind.
    EXPECT_TRUE(Files::CreateTempFile(wxS("/../x"), wxString::FromUTF8(dir.Path().string())).empty());
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(FilesTest, TempFileWithoutDirectoryGoesToTheTemporaryFolder) {
    const fs::path tempDir = fs::path(wxFileName::GetTempDir().utf8_string());
    const std::string plain = Files::CreateTempFile(wxString(), wxString()).utf8_string();
    const std::string xml = Files::CreateTempFile(wxS("xml"), wxString()).utf8_string();
    for (const std::string& path : {plain, xml}) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(path.empty());
        // Both sides are made canonical because the same folder can be spelled differently, for
        // instance with a trailing slash or through a symbolic link.
        EXPECT_EQ(fs::weakly_canonical(fs::path(path).parent_path()), fs::weakly_canonical(tempDir));
        EXPECT_TRUE(fs::is_regular_file(path));
    }
    // These files lie in the system's temporary folder, which no TempDir clears away, so this call
    // is also the clean-up.
    Files::RemoveTempFiles();
    EXPECT_FALSE(fs::exists(plain));
    EXPECT_FALSE(fs::exists(xml));
}
