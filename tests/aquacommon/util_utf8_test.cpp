// UTF-8 appending without a converted copy, against the toolkit's own
// conversion as the reference.
#include <aquacommon/utf8.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using aquacommon::AppendUtf8;

TEST(Utf8, AppendsTheToolkitsBytesAtEveryLengthBoundary) {
    for (const std::uint32_t c : {0x41u, 0x7Fu, 0x80u, 0xB0u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu,
                                  0x10000u, 0x1F600u, 0x10FFFFu}) {
        SCOPED_TRACE(c);
        const wxString text = wxString(wxUniChar(c));
        const std::string expected = aquacommon::Utf8(text);
        std::string out = "x";
        ASSERT_TRUE(AppendUtf8(out, c));
        EXPECT_EQ(out, "x" + expected);
        out = "x";
        ASSERT_TRUE(AppendUtf8(out, text + wxS("\u00B0C")));
        EXPECT_EQ(out, "x" + expected +
                           "\xC2\xB0"
                           "C");
    }
}

TEST(Utf8, CodePointsWithoutAUtf8FormAreRefused) {
    for (const std::uint32_t c : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu, 0x110000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(c);
        std::string out = "x";
        EXPECT_FALSE(AppendUtf8(out, c));
        EXPECT_EQ(out, "x") << "nothing appended";
        // In a text: what comes before is appended, the rest is not.
        wxString text = wxS("ab");
        text += wxUniChar(c);
        text += wxS("cd");
        out.clear();
        EXPECT_FALSE(AppendUtf8(out, text));
        EXPECT_EQ(out, "ab");
    }
}

} // namespace
