// The keyed hash (aquadata/keyed_hash.h) with the toolkit's strings, which
// the tables of outside names in this library and above are keyed by; and
// the names the tests flood those tables with, checked against the
// toolkit's own wxStringHash.
#include <aquadata/keyed_hash.h>

#include <testsupport/colliding_names.h>

#include <gtest/gtest.h>

#include <wx/hashmap.h>
#include <wx/string.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using testsupport::collisions::NamesOfDistinctHashes;
using testsupport::collisions::NamesOfOneHash;
using testsupport::collisions::WxStringHashOf;

template <class Table>
std::size_t LargestBucket(const Table& table) {
    std::size_t largest = 0;
    for (std::size_t b = 0; b < table.bucket_count(); ++b) largest = std::max(largest, table.bucket_size(b));
    return largest;
}

TEST(KeyedHashWx, TheCollidingNamesShareOneToolkitHash) {
    const struct {
        const char* prefix;
        int blocks;
    } cases[] = {{"", 14}, {"c", 14}, {"id_", 12}, {"g", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::vector<std::string> names = NamesOfOneHash(c.blocks, c.prefix);
        ASSERT_EQ(names.size(), std::size_t{1} << c.blocks);
        const unsigned long first = wxStringHash()(wxString::FromUTF8(names.front()));
        for (const std::string& name : names) {
            ASSERT_EQ(name.size(), names.front().size());
            ASSERT_EQ(name.rfind(c.prefix, 0), 0u) << name;
            // Letters and digits after the prefix, a letter first: an XML id and a class name.
            ASSERT_TRUE(
                std::all_of(name.begin() + static_cast<std::ptrdiff_t>(std::char_traits<char>::length(c.prefix)),
                            name.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); }))
                << name;
            ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(name.front()))) << name;
            const wxString text = wxString::FromUTF8(name);
            ASSERT_EQ(wxStringHash()(text), first) << name;
            ASSERT_EQ(WxStringHashOf(name), first) << name;
        }
    }
    // The control: names of the same shape, each of a hash of its own.
    const std::vector<std::string> ordinary = NamesOfDistinctHashes(14, "c");
    std::unordered_set<unsigned long> hashes;
    for (const std::string& name : ordinary) hashes.insert(wxStringHash()(wxString::FromUTF8(name)));
    EXPECT_EQ(hashes.size(), ordinary.size());
}

TEST(KeyedHashWx, ATableOfWxStringsSpreadsNamesOfOneToolkitHash) {
    const std::vector<std::string> names = NamesOfOneHash(14, "c");
    std::unordered_set<wxString, aquadata::KeyedHash, std::equal_to<wxString>> keyed;
    for (const std::string& name : names) keyed.insert(wxString::FromUTF8(name));
    EXPECT_EQ(keyed.size(), names.size());
    // About one name a bucket; more than 16 in one happens once in 10^10 tables.
    EXPECT_LE(LargestBucket(keyed), 16u);
    EXPECT_EQ(keyed.count(wxString::FromUTF8(names[4711])), 1u);

    // The same names under the toolkit's hash: one bucket, every insertion
    // and look-up compares with all names before it (fewer names here; it
    // is quadratic).
    const std::vector<std::string> few = NamesOfOneHash(10, "c");
    std::unordered_set<wxString, wxStringHash, wxStringEqual> fixed;
    for (const std::string& name : few) fixed.insert(wxString::FromUTF8(name));
    EXPECT_EQ(LargestBucket(fixed), few.size());
}

TEST(KeyedHashWx, AWxStringHashesAsItsWideCharacters) {
    const aquadata::KeyedHash hash;
    const wxString texts[] = {wxS("Feed/Flow"),
                              wxString::FromUTF8("Zulauf \xc2\xb0"
                                                 "C m\xc2\xb3/h"),
                              wxString(L"a\0b", 3), wxString()};
    for (const wxString& text : texts) {
        SCOPED_TRACE(text.utf8_string());
        EXPECT_EQ(hash(text), hash(std::wstring_view(text.wx_str(), text.length())));
        EXPECT_EQ(hash(text), hash(wxString(text.wx_str(), text.length()))) << "a copy";
    }
    // A zero inside a wxString counts, as it does for its equality.
    EXPECT_NE(hash(wxString(L"a\0b", 3)), hash(wxString(L"a\0c", 3)));
}

} // namespace
