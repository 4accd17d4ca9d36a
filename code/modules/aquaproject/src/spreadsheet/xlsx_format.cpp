/*
 * Wraps the xlsx library's format and chart handles in small copyable objects and checks arguments
 * before they reach the library. The wrappers don't own their handles: copies point to the same
 * library object, so a change through one shows through the others. Each call first asks Usable,
 * which gives null for an empty wrapper or once the shared book state says the workbook is closed.
 * A format setter then does nothing and reports nothing, while AddSeries returns false. The
 * document properties and image options at the end only carry values.
 */
#include <aquaproject/spreadsheet/xlsx_types.h>

#include "xlsx_library.h"

#include <xlsxwriter.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace {

// Packs the colour as 0xRRGGBB, so red 255, green 128, blue 0 becomes 0xFF8000. The alpha part is
// dropped.
lxw_color_t Rgb(const wxColour& colour) {
    return static_cast<lxw_color_t>(colour.Red()) << 16 | static_cast<lxw_color_t>(colour.Green()) << 8 |
           static_cast<lxw_color_t>(colour.Blue());
}

/// Values that don't fit the library's argument type are not passed at all:
/// cut to size they could turn into another valid value.
template <class T>
bool Fits(int v) {
    // The comparison is by value, whatever the signs of the types: -1 doesn't fit uint8_t, though
    // a plain cast would make it 255.
    return std::in_range<T>(v);
}

// A wrapper without a book state counts as alive, since it has nothing to ask. Whoever builds one
// from a bare handle must stop using it once the workbook is gone.
bool Alive(const std::shared_ptr<aquaproject::spreadsheet::BookState>& book) { return !book || book->open; }

/// A font name or number format for the library's fixed field; nullopt for
/// a text it can't be given (see LibraryText) or would cut.
std::optional<std::string> FieldText(const wxString& text) {
    std::optional<std::string> utf8 =
        aquaproject::spreadsheet::LibraryText(text, aquaproject::spreadsheet::TextUse::Markup);
    // The limit counts UTF-8 bytes, not characters. 127 bytes pass and 128 don't, so 64 two-byte
    // letters are already too many.
    if (utf8 && utf8->size() > aquaproject::spreadsheet::kLibraryFieldBytes) return std::nullopt;
    return utf8;
}

} // namespace

// ---- wxXlsxFormat ------------------------------------------------------------

wxXlsxFormat::wxXlsxFormat() : m_format(nullptr) {}
// Without a book state, Usable returns the handle for as long as the wrapper exists.
wxXlsxFormat::wxXlsxFormat(lxw_format* handle) : m_format(handle) {}
// Sharing the state keeps it readable after the workbook object is gone, which is how a leftover
// wrapper learns that its handle is dead.
wxXlsxFormat::wxXlsxFormat(lxw_format* handle, std::shared_ptr<aquaproject::spreadsheet::BookState> book)
    : m_format(handle), m_book(std::move(book)) {}
wxXlsxFormat::wxXlsxFormat(const wxXlsxFormat&) = default;
wxXlsxFormat& wxXlsxFormat::operator=(const wxXlsxFormat&) = default;
wxXlsxFormat::~wxXlsxFormat() = default;

// Asked anew on each call and not remembered, because the workbook can close between two calls on
// the same wrapper.
lxw_format* wxXlsxFormat::Usable() const { return Alive(m_book) ? m_format : nullptr; }
bool wxXlsxFormat::IsOk() const { return Usable() != nullptr; }

// A name that FieldText refuses is ignored, and the format keeps the font name it had.
void wxXlsxFormat::SetFontName(const wxString& name) {
    const std::optional<std::string> text = FieldText(name);
    if (lxw_format* f = Usable(); f && text) format_set_font_name(f, text->c_str());
}
void wxXlsxFormat::SetFontSize(int size) {
    if (lxw_format* f = Usable()) format_set_font_size(f, static_cast<double>(size));
}
void wxXlsxFormat::SetFontColor(const wxColour& colour) {
    if (lxw_format* f = Usable()) format_set_font_color(f, Rgb(colour));
}
void wxXlsxFormat::SetBold() {
    if (lxw_format* f = Usable()) format_set_bold(f);
}
void wxXlsxFormat::SetItalic() {
    if (lxw_format* f = Usable()) format_set_italic(f);
}
// The enumeration's number goes to the library as it is, with no table between. That holds only
// while the two sets of numbers agree, which the static_asserts in xlsx_library.cpp check for
// chosen members.
void wxXlsxFormat::SetUnderline(wxXlsxFormatUnderlines style) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(style)) format_set_underline(f, static_cast<uint8_t>(style));
}
void wxXlsxFormat::SetFontStrikeOut() {
    if (lxw_format* f = Usable()) format_set_font_strikeout(f);
}
void wxXlsxFormat::SetFontScript(wxXlsxFormatScripts script) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(script)) format_set_font_script(f, static_cast<uint8_t>(script));
}
// Follows the rule for font names: a number format that is too long is left out whole, since a cut
// one could mean something else.
void wxXlsxFormat::SetNumFormat(const wxString& format) {
    const std::optional<std::string> text = FieldText(format);
    if (lxw_format* f = Usable(); f && text) format_set_num_format(f, text->c_str());
}
// Without the check, index 300 would be cut to 44 and pick a different built-in number format.
void wxXlsxFormat::SetNumFormatIndex(int index) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(index))
        format_set_num_format_index(f, static_cast<uint8_t>(index));
}
void wxXlsxFormat::SetUnlocked() {
    if (lxw_format* f = Usable()) format_set_unlocked(f);
}
void wxXlsxFormat::SetHidden() {
    if (lxw_format* f = Usable()) format_set_hidden(f);
}
// The library keeps horizontal and vertical alignment apart, so two calls, one of each kind, add
// up.
void wxXlsxFormat::SetAlign(wxXlsxFormatAlignments alignment) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(alignment)) format_set_align(f, static_cast<uint8_t>(alignment));
}
void wxXlsxFormat::SetTextWrap() {
    if (lxw_format* f = Usable()) format_set_text_wrap(f);
}
// The argument is signed and wider than the others because angles can be negative and the library
// takes 270 for stacked text. Only the fit into 16 bits is checked here, not the angle's range.
void wxXlsxFormat::SetRotation(int angle) {
    if (lxw_format* f = Usable(); f && Fits<int16_t>(angle)) format_set_rotation(f, static_cast<int16_t>(angle));
}
void wxXlsxFormat::SetIndent(int level) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(level)) format_set_indent(f, static_cast<uint8_t>(level));
}
void wxXlsxFormat::SetShrink() {
    if (lxw_format* f = Usable()) format_set_shrink(f);
}
void wxXlsxFormat::SetPattern(wxXlsxFormatPatterns pattern) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(pattern)) format_set_pattern(f, static_cast<uint8_t>(pattern));
}
void wxXlsxFormat::SetBackgroundColor(const wxColour& colour) {
    if (lxw_format* f = Usable()) format_set_bg_color(f, Rgb(colour));
}
void wxXlsxFormat::SetForegroundColor(const wxColour& colour) {
    if (lxw_format* f = Usable()) format_set_fg_color(f, Rgb(colour));
}
// Sets all four sides at once in the library, so it has to come before a call that gives one side
// a style of its own; afterwards it would overwrite that side.
void wxXlsxFormat::SetBorder(wxXlsxFormatBorders style) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(style)) format_set_border(f, static_cast<uint8_t>(style));
}
void wxXlsxFormat::SetBottom(wxXlsxFormatBorders style) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(style)) format_set_bottom(f, static_cast<uint8_t>(style));
}
void wxXlsxFormat::SetTop(wxXlsxFormatBorders style) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(style)) format_set_top(f, static_cast<uint8_t>(style));
}
void wxXlsxFormat::SetLeft(wxXlsxFormatBorders style) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(style)) format_set_left(f, static_cast<uint8_t>(style));
}
void wxXlsxFormat::SetRight(wxXlsxFormatBorders style) {
    if (lxw_format* f = Usable(); f && Fits<uint8_t>(style)) format_set_right(f, static_cast<uint8_t>(style));
}
// Covers all four sides as well, so the colour of a single side has to be set after this one.
void wxXlsxFormat::SetBorderColor(const wxColour& colour) {
    if (lxw_format* f = Usable()) format_set_border_color(f, Rgb(colour));
}
void wxXlsxFormat::SetBottomColor(const wxColour& colour) {
    if (lxw_format* f = Usable()) format_set_bottom_color(f, Rgb(colour));
}
void wxXlsxFormat::SetTopColor(const wxColour& colour) {
    if (lxw_format* f = Usable()) format_set_top_color(f, Rgb(colour));
}
void wxXlsxFormat::SetLeftColor(const wxColour& colour) {
    if (lxw_format* f = Usable()) format_set_left_color(f, Rgb(colour));
}
void wxXlsxFormat::SetRightColor(const wxColour& colour) {
    if (lxw_format* f = Usable()) format_set_right_color(f, Rgb(colour));
}

// ---- wxXlsxChart -------------------------------------------------------------

wxXlsxChart::wxXlsxChart() : m_chart(nullptr) {}
wxXlsxChart::wxXlsxChart(lxw_chart* handle) : m_chart(handle) {}
// Works as for formats: the chart's handle is good only while the shared state says the book is
// open.
wxXlsxChart::wxXlsxChart(lxw_chart* handle, std::shared_ptr<aquaproject::spreadsheet::BookState> book)
    : m_chart(handle), m_book(std::move(book)) {}
wxXlsxChart::wxXlsxChart(const wxXlsxChart&) = default;
wxXlsxChart& wxXlsxChart::operator=(const wxXlsxChart&) = default;
wxXlsxChart::~wxXlsxChart() = default;

lxw_chart* wxXlsxChart::Usable() const { return Alive(m_book) ? m_chart : nullptr; }
bool wxXlsxChart::IsOk() const { return Usable() != nullptr; }

// Returns true only when the library has really made the series. A closed book, a text that can't
// be passed on and an empty values range all give false, and in those cases the library isn't
// called.
bool wxXlsxChart::AddSeries(const wxString& categories, const wxString& values) {
    lxw_chart* chart = Usable();
    if (!chart) return false;
    using aquaproject::spreadsheet::LibraryText;
    using aquaproject::spreadsheet::TextUse;
    const std::optional<std::string> categoryText = LibraryText(categories, TextUse::Markup);
    const std::optional<std::string> valueText = LibraryText(values, TextUse::Markup);
    // The library takes a series without values, and checks it only when
    // the chart is placed: one added afterwards would be written at the close
    // from a null range. A series is its values.
    if (!categoryText || !valueText || valueText->empty()) return false;
    // Categories are optional: an empty text becomes a null pointer, which tells the library that
    // there are none.
    return chart_add_series(chart, categoryText->empty() ? nullptr : categoryText->c_str(), valueText->c_str()) !=
           nullptr;
}

// ---- wxXlsxDocProperties, wxXlsxImageOptions ---------------------------------

wxXlsxDocProperties::wxXlsxDocProperties() = default;
wxXlsxDocProperties::wxXlsxDocProperties(const wxXlsxDocProperties&) = default;
wxXlsxDocProperties& wxXlsxDocProperties::operator=(const wxXlsxDocProperties&) = default;
wxXlsxDocProperties::~wxXlsxDocProperties() = default;

// Stores the values as given; nothing is checked or converted at this point.
wxXlsxImageOptions::wxXlsxImageOptions(int xOffset, int yOffset, double xScale, double yScale, const wxString& url,
                                       const wxString& tip)
    : m_xOffset(xOffset), m_yOffset(yOffset), m_xScale(xScale), m_yScale(yScale), m_url(url), m_tip(tip) {}
wxXlsxImageOptions::wxXlsxImageOptions(const wxXlsxImageOptions&) = default;
wxXlsxImageOptions& wxXlsxImageOptions::operator=(const wxXlsxImageOptions&) = default;
wxXlsxImageOptions::~wxXlsxImageOptions() = default;
