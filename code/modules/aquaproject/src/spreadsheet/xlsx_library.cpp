/*
 * Translates the writer's texts, error codes and paper sizes into the forms that the xlsx library
 * and the file format use, and library errors back into the writer's own. For texts there are two
 * ways: LibraryText refuses one that can't be passed on unchanged, while Utf8WithReplacements
 * always gives a result and swaps the characters that don't work. Codes are matched by name in
 * switches with a fallback for the rest. The checks at the end run at compile time and let the
 * format setters pass enumeration values on as plain numbers. Nothing here keeps state between
 * calls.
 */
#include "xlsx_library.h"

#include <aquacommon/utf8.h>

#include <xlsxwriter.h>

#include <cstdint>

namespace aquaproject::spreadsheet {

namespace {

// The Char production of XML 1.0.
bool IsXmlChar(std::uint32_t c) {
    // The gaps in these ranges are the other characters below 0x20, the surrogates 0xD800 to
    // 0xDFFF, and 0xFFFE and 0xFFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

// Goes through the text once and gives up at the first character that fails, so a caller gets the
// whole text or nothing. An empty text is not a failure: it returns an empty string, and callers
// that need content must test for that, as AddSeries does. A text holding U+0001 is refused for
// Markup but passes for Cell and Name.
std::optional<std::string> LibraryText(const wxString& text, TextUse use) {
    std::string out;
    // The length is only a starting size; text beyond ASCII needs more bytes and the string grows.
    out.reserve(text.length());
    for (const wxUniChar ch : text) {
        const auto c = static_cast<std::uint32_t>(ch.GetValue());
        // This has to come before the rule for cells: NUL is below 0x20 too, so with Cell it would
        // otherwise count as a character the library escapes.
        if (c == 0) return std::nullopt;
        // The exception reaches only the characters below 0x20. U+FFFE, for instance, is refused
        // in a cell as it is in markup.
        const bool escapedByTheLibrary = use == TextUse::Cell && c < 0x20;
        if (use != TextUse::Name && !IsXmlChar(c) && !escapedByTheLibrary) return std::nullopt;
        // For Name this is the only test left after the NUL check, so it is what stops a lone
        // surrogate there. For the other uses IsXmlChar has already turned surrogates down.
        if (!aquacommon::AppendUtf8(out, c)) return std::nullopt;
    }
    return out;
}

// Never fails, so it suits places where some text is better than none, but the result may differ
// from the input. The letter a, a NUL and the letter b become the five bytes 61 EF BF BD 62.
// Control characters other than NUL stay as they are, so the result is not always fit for XML.
std::string Utf8WithReplacements(const wxString& text) {
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(text.length());
    for (const wxUniChar ch : text) {
        const auto c = static_cast<std::uint32_t>(ch.GetValue());
        // NUL is tested first because it would encode without trouble as a zero byte. The
        // replacement takes the place of the bad character only because a refused AppendUtf8 is
        // expected to leave the string as it was.
        if (c == 0 || !aquacommon::AppendUtf8(out, c)) aquacommon::AppendUtf8(out, kReplacement);
    }
    return out;
}

// Since the argument is a plain int, xlsx_library.h can declare this without including the
// library's own header. The cast back to lxw_error happens only here.
wxXlsxError FromLibraryError(int code) {
    // By name: the library's numbers moved between releases.
    switch (static_cast<lxw_error>(code)) {
    case LXW_NO_ERROR: return wxXLSX_NO_ERROR;
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return wxXLSX_ERROR_MEMORY_MALLOC_FAILED;
    case LXW_ERROR_CREATING_XLSX_FILE: return wxXLSX_ERROR_CREATING_XLSX_FILE;
    case LXW_ERROR_CREATING_TMPFILE: return wxXLSX_ERROR_CREATING_TMPFILE;
    case LXW_ERROR_ZIP_FILE_OPERATION: return wxXLSX_ERROR_ZIP_FILE_OPERATION;
    case LXW_ERROR_ZIP_FILE_ADD: return wxXLSX_ERROR_ZIP_FILE_ADD;
    case LXW_ERROR_ZIP_CLOSE: return wxXLSX_ERROR_ZIP_CLOSE;
    case LXW_ERROR_NULL_PARAMETER_IGNORED: return wxXLSX_ERROR_NULL_PARAMETER_IGNORED;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED: return wxXLSX_ERROR_MAX_STRING_LENGTH_EXCEEDED;
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED: return wxXLSX_ERROR_255_STRING_LENGTH_EXCEEDED;
    case LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND: return wxXLSX_ERROR_SHARED_STRING_INDEX_NOT_FOUND;
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE: return wxXLSX_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED: return wxXLSX_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED;
    // A code not listed above, such as one added by a newer library, still comes out as an error
    // and never as success.
    default: return wxXLSX_ERROR_OTHER;
    }
}

// The numbers can't be worked out from the toolkit's values, so each size is listed: A4 gives 9,
// A2 gives 66 and A6 gives 70. The cases stand in the order of their results, which makes a gap or
// a repeated number easy to see.
int PaperCode(wxPaperSize paper) {
    // The spreadsheet format numbers paper sizes as the Windows printer
    // interface does; the toolkit's own order differs.
    switch (paper) {
    case wxPAPER_LETTER: return 1;
    case wxPAPER_LETTERSMALL: return 2;
    case wxPAPER_TABLOID: return 3;
    case wxPAPER_LEDGER: return 4;
    case wxPAPER_LEGAL: return 5;
    case wxPAPER_STATEMENT: return 6;
    case wxPAPER_EXECUTIVE: return 7;
    case wxPAPER_A3: return 8;
    case wxPAPER_A4: return 9;
    case wxPAPER_A4SMALL: return 10;
    case wxPAPER_A5: return 11;
    case wxPAPER_B4: return 12;
    case wxPAPER_B5: return 13;
    case wxPAPER_FOLIO: return 14;
    case wxPAPER_QUARTO: return 15;
    case wxPAPER_10X14: return 16;
    case wxPAPER_11X17: return 17;
    case wxPAPER_NOTE: return 18;
    case wxPAPER_ENV_9: return 19;
    case wxPAPER_ENV_10: return 20;
    case wxPAPER_ENV_11: return 21;
    case wxPAPER_ENV_12: return 22;
    case wxPAPER_ENV_14: return 23;
    case wxPAPER_CSHEET: return 24;
    case wxPAPER_DSHEET: return 25;
    case wxPAPER_ESHEET: return 26;
    case wxPAPER_ENV_DL: return 27;
    case wxPAPER_ENV_C5: return 28;
    case wxPAPER_ENV_C3: return 29;
    case wxPAPER_ENV_C4: return 30;
    case wxPAPER_ENV_C6: return 31;
    case wxPAPER_ENV_C65: return 32;
    case wxPAPER_ENV_B4: return 33;
    case wxPAPER_ENV_B5: return 34;
    case wxPAPER_ENV_B6: return 35;
    case wxPAPER_ENV_ITALY: return 36;
    case wxPAPER_ENV_MONARCH: return 37;
    case wxPAPER_ENV_PERSONAL: return 38;
    case wxPAPER_FANFOLD_US: return 39;
    case wxPAPER_FANFOLD_STD_GERMAN: return 40;
    case wxPAPER_FANFOLD_LGL_GERMAN: return 41;
    case wxPAPER_ISO_B4: return 42;
    case wxPAPER_JAPANESE_POSTCARD: return 43;
    case wxPAPER_9X11: return 44;
    case wxPAPER_10X11: return 45;
    case wxPAPER_15X11: return 46;
    case wxPAPER_ENV_INVITE: return 47;
    // The results jump from 47 to 50 here. The gap belongs to the numbering, so the codes that
    // follow must not be moved up to close it.
    case wxPAPER_LETTER_EXTRA: return 50;
    case wxPAPER_LEGAL_EXTRA: return 51;
    case wxPAPER_TABLOID_EXTRA: return 52;
    case wxPAPER_A4_EXTRA: return 53;
    case wxPAPER_LETTER_TRANSVERSE: return 54;
    case wxPAPER_A4_TRANSVERSE: return 55;
    case wxPAPER_LETTER_EXTRA_TRANSVERSE: return 56;
    case wxPAPER_A_PLUS: return 57;
    case wxPAPER_B_PLUS: return 58;
    case wxPAPER_LETTER_PLUS: return 59;
    case wxPAPER_A4_PLUS: return 60;
    case wxPAPER_A5_TRANSVERSE: return 61;
    case wxPAPER_B5_TRANSVERSE: return 62;
    case wxPAPER_A3_EXTRA: return 63;
    case wxPAPER_A5_EXTRA: return 64;
    case wxPAPER_B5_EXTRA: return 65;
    case wxPAPER_A2: return 66;
    case wxPAPER_A3_TRANSVERSE: return 67;
    case wxPAPER_A3_EXTRA_TRANSVERSE: return 68;
    case wxPAPER_DBL_JAPANESE_POSTCARD: return 69;
    case wxPAPER_A6: return 70;
    case wxPAPER_JENV_KAKU2: return 71;
    case wxPAPER_JENV_KAKU3: return 72;
    case wxPAPER_JENV_CHOU3: return 73;
    case wxPAPER_JENV_CHOU4: return 74;
    // Rotated sheets are sizes with codes of their own, not a flag on the upright size: A4 is 9
    // and A4 rotated is 77.
    case wxPAPER_LETTER_ROTATED: return 75;
    case wxPAPER_A3_ROTATED: return 76;
    case wxPAPER_A4_ROTATED: return 77;
    case wxPAPER_A5_ROTATED: return 78;
    case wxPAPER_B4_JIS_ROTATED: return 79;
    case wxPAPER_B5_JIS_ROTATED: return 80;
    case wxPAPER_JAPANESE_POSTCARD_ROTATED: return 81;
    case wxPAPER_DBL_JAPANESE_POSTCARD_ROTATED: return 82;
    case wxPAPER_A6_ROTATED: return 83;
    case wxPAPER_JENV_KAKU2_ROTATED: return 84;
    case wxPAPER_JENV_KAKU3_ROTATED: return 85;
    case wxPAPER_JENV_CHOU3_ROTATED: return 86;
    case wxPAPER_JENV_CHOU4_ROTATED: return 87;
    case wxPAPER_B6_JIS: return 88;
    case wxPAPER_B6_JIS_ROTATED: return 89;
    case wxPAPER_12X11: return 90;
    case wxPAPER_JENV_YOU4: return 91;
    case wxPAPER_JENV_YOU4_ROTATED: return 92;
    case wxPAPER_P16K: return 93;
    case wxPAPER_P32K: return 94;
    case wxPAPER_P32KBIG: return 95;
    case wxPAPER_PENV_1: return 96;
    case wxPAPER_PENV_2: return 97;
    case wxPAPER_PENV_3: return 98;
    case wxPAPER_PENV_4: return 99;
    case wxPAPER_PENV_5: return 100;
    case wxPAPER_PENV_6: return 101;
    case wxPAPER_PENV_7: return 102;
    case wxPAPER_PENV_8: return 103;
    case wxPAPER_PENV_9: return 104;
    case wxPAPER_PENV_10: return 105;
    case wxPAPER_P16K_ROTATED: return 106;
    case wxPAPER_P32K_ROTATED: return 107;
    case wxPAPER_P32KBIG_ROTATED: return 108;
    case wxPAPER_PENV_1_ROTATED: return 109;
    case wxPAPER_PENV_2_ROTATED: return 110;
    case wxPAPER_PENV_3_ROTATED: return 111;
    case wxPAPER_PENV_4_ROTATED: return 112;
    case wxPAPER_PENV_5_ROTATED: return 113;
    case wxPAPER_PENV_6_ROTATED: return 114;
    case wxPAPER_PENV_7_ROTATED: return 115;
    case wxPAPER_PENV_8_ROTATED: return 116;
    case wxPAPER_PENV_9_ROTATED: return 117;
    case wxPAPER_PENV_10_ROTATED: return 118;
    default: return 0; // wxPAPER_NONE, A0, A1
    }
}

// The writer's enumerations carry the library's option numbers; these
// checks keep them in step with the library as built.
static_assert(int{wxXLSX_HIDE_ALL_GRIDLINES} == int{LXW_HIDE_ALL_GRIDLINES});
// A mismatch stops the build, where otherwise the wrong option would end up in the file without
// any error.
static_assert(int{wxXLSX_SHOW_ALL_GRIDLINES} == int{LXW_SHOW_ALL_GRIDLINES});
static_assert(int{wxXLSX_SHOW_SCREEN_GRIDLINES} == int{LXW_SHOW_SCREEN_GRIDLINES});
static_assert(int{wxXLSX_SHOW_PRINT_GRIDLINES} == int{LXW_SHOW_PRINT_GRIDLINES});
// From here on two members of each enumeration are compared, not the full list. A member added to
// one of them needs a check of its own, because these won't notice a wrong number elsewhere in the
// list.
static_assert(int{wxXLSX_UNDERLINE_DOUBLE_ACCOUNTING} == int{LXW_UNDERLINE_DOUBLE_ACCOUNTING});
static_assert(int{wxXLSX_UNDERLINE_SINGLE} == int{LXW_UNDERLINE_SINGLE});
static_assert(int{wxXLSX_FONT_SUPERSCRIPT} == int{LXW_FONT_SUPERSCRIPT});
static_assert(int{wxXLSX_FONT_SUBSCRIPT} == int{LXW_FONT_SUBSCRIPT});
static_assert(int{wxXLSX_ALIGN_CENTER_ACROSS} == int{LXW_ALIGN_CENTER_ACROSS});
static_assert(int{wxXLSX_ALIGN_VERTICAL_DISTRIBUTED} == int{LXW_ALIGN_VERTICAL_DISTRIBUTED});
static_assert(int{wxXLSX_PATTERN_SOLID} == int{LXW_PATTERN_SOLID});
static_assert(int{wxXLSX_PATTERN_GRAY_0625} == int{LXW_PATTERN_GRAY_0625});
// SetBorder and the setters for single sides cast these values straight to the library's 8-bit
// argument, so they depend on this match.
static_assert(int{wxXLSX_BORDER_HAIR} == int{LXW_BORDER_HAIR});
static_assert(int{wxXLSX_BORDER_SLANT_DASH_DOT} == int{LXW_BORDER_SLANT_DASH_DOT});

} // namespace aquaproject::spreadsheet
