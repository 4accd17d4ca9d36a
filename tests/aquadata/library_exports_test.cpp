// What libaquadata.so exports: the public classes and functions, nothing of
// its internals and nothing with SOCI types (a host would otherwise depend on
// SOCI's headers and on classes that may change at any time).
#include <testsupport/paths.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(LibraryExportsTest, NothingInternalAndNothingWithSociTypes) {
    const auto library = testsupport::BinaryDir() / "lib" / "libaquadata.so";
    int status = 0;
    const std::string symbols = testsupport::RunCommand("nm -D --defined-only -C '" + library.string() + "'", &status);
    ASSERT_EQ(status, 0) << symbols;
    // The public calls are there.
    EXPECT_THAT(symbols, HasSubstr("ProjectDatabase::OpenDB"));
    EXPECT_THAT(symbols, HasSubstr("MasterDatabase::Decrypt"));
    EXPECT_THAT(symbols, HasSubstr("aquadata::BuildDatabase"));
    EXPECT_THAT(symbols, HasSubstr("aquadata::FileReplacement::Commit"));
    for (const char* internal : {"soci::", "SociDatabase", "DbHolders", "ExecuteKeyPragma", "BindInList",
                                 "aquadata::pagecipher::", "EmptyBackendFactory", "FileReplacement::Discard"}) {
        SCOPED_TRACE(internal);
        EXPECT_THAT(symbols, Not(HasSubstr(internal)));
    }
}

} // namespace
