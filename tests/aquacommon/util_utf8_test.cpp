// UTF-8 appending without a converted copy, against the toolkit's own
// conversion as the reference; the characters a text may hold to be drawn,
// against the graphics library's own check.
#include <aquacommon/utf8.h>

#include <cairo.h>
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

/// Whether the graphics library draws the character: it refuses a text it
/// does not take as UTF-8 and stays failed afterwards.
bool GraphicsLibraryDraws(std::uint32_t c) {
    std::string text = "a";
    if (!AppendUtf8(text, c)) return false;
    text += "b";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_show_text(cr, text.c_str());
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return drawn;
}

TEST(Utf8, DrawableTextHoldsOnlyWhatTheGraphicsLibraryDraws) {
    // Noncharacters at the edges of their ranges and in several planes,
    // their neighbours, and ordinary characters.
    for (const std::uint32_t c :
         {0x41u, 0xE9u, 0xFDCFu, 0xFDD0u, 0xFDE7u, 0xFDEFu, 0xFDF0u, 0xFFFDu, 0xFFFEu, 0xFFFFu, 0x10000u, 0x1FFFDu,
          0x1FFFEu, 0x1FFFFu, 0x20000u, 0xEFFFEu, 0x10FFFDu, 0x10FFFEu, 0x10FFFFu}) {
        SCOPED_TRACE(c);
        const bool drawn = GraphicsLibraryDraws(c);
        EXPECT_EQ(aquacommon::DrawableCharacter(c), drawn);
        wxString text = wxS("x");
        text += wxUniChar(c);
        text += wxS("\u00B0C");
        bool replaced = false;
        const wxString shown = aquacommon::DrawableText(text, &replaced);
        EXPECT_EQ(replaced, !drawn);
        wxString expected = wxS("x");
        expected += drawn ? wxUniChar(c) : wxUniChar(0xFFFD);
        expected += wxS("\u00B0C");
        EXPECT_EQ(shown, expected);
    }
}

} // namespace
