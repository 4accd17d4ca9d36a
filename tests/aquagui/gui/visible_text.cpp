#include "visible_text.h"

#include <aquashared/number_converter.h>

#include <wx/arrstr.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

namespace guitest {

namespace {

// A control that shows a text, and how much room it gives that text.
struct TextRoom {
    const wxControl* control = nullptr;
    wxString text;
    bool measured = false; // false: nothing to measure (a multi-line field wraps)
    // Check boxes and radio buttons: the room their box and gaps take beside
    // the label, from the width they ask for with their whole label.
    bool boxed = false;
};

TextRoom RoomOf(const wxWindow* window) {
    TextRoom room;
    if (const auto* field = dynamic_cast<const wxTextCtrl*>(window)) {
        room.control = field;
        room.text = field->GetValue();
        room.measured = !field->IsMultiLine();
    } else if (const auto* combo = dynamic_cast<const wxComboBox*>(window)) {
        room.control = combo;
        room.text = combo->GetValue();
        room.measured = true;
    } else if (const auto* choice = dynamic_cast<const wxChoice*>(window)) {
        room.control = choice;
        room.text = choice->GetStringSelection();
        room.measured = true;
    } else if (const auto* box = dynamic_cast<const wxCheckBox*>(window)) {
        room.control = box;
        room.text = box->GetLabelText();
        room.measured = room.boxed = true;
    } else if (const auto* radio = dynamic_cast<const wxRadioButton*>(window)) {
        room.control = radio;
        room.text = radio->GetLabelText();
        room.measured = room.boxed = true;
    } else if (const auto* label = dynamic_cast<const wxStaticText*>(window)) {
        room.control = label;
        room.text = label->GetLabelText();
        // A label of several lines is left to the eye.
        room.measured = !room.text.Contains(wxS("\n"));
    }
    return room;
}

// The frame and padding of a single-line field beside its text. The
// toolkit's own measure (GetSizeFromTextSize) adds where the field's text
// happens to stand (right-aligned or scrolled text counts in it); on a hidden,
// empty, left-aligned field it is the bare margins, a pixel or two more than
// the display leaves (so a text within two pixels of the edge counts as cut).
// Measured once: the theme does not change while the tests run.
int FieldMargins(const wxTextCtrl* field) {
    static int margins = -1;
    if (margins < 0) {
        auto* probe = new wxTextCtrl(field->GetParent(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0);
        probe->Hide();
        margins = probe->GetSizeFromTextSize(0).x;
        probe->Destroy();
    }
    return margins;
}

// Whether `text` fits the control: its extent in the control's font, with
// the frame and padding the toolkit puts around a text of that width, within
// the control's width. A label has no frame: its text fits its width.
bool Fits(const TextRoom& room, const wxString& text) {
    const int extent = room.control->GetTextExtent(text).x;
    if (dynamic_cast<const wxStaticText*>(room.control) != nullptr) return extent <= room.control->GetSize().x;
    if (const auto* field = dynamic_cast<const wxTextCtrl*>(room.control))
        return extent + FieldMargins(field) <= field->GetSize().x;
    if (room.boxed) {
        const int beside = room.control->GetBestSize().x - room.control->GetTextExtent(room.text).x;
        return extent + beside <= room.control->GetSize().x;
    }
    return room.control->GetSizeFromTextSize(extent).x <= room.control->GetSize().x;
}

wxString Describe(const wxWindow* window) {
    wxString kind = window->GetClassInfo() != nullptr ? wxString(window->GetClassInfo()->GetClassName()) : wxS("?");
    return kind + wxString::Format(wxS(" (id %d)"), window->GetId());
}

// The number a text shows and the value of its last shown digit: "2.5e+06"
// reads 2500000 in steps of 100000. False when the text is no number.
bool ReadNumber(const wxString& text, double& number, double& lastDigit) {
    const wxString decimal = wxLocale::GetInfo(wxLOCALE_DECIMAL_POINT, wxLOCALE_CAT_NUMBER);
    const wxString thousands = wxLocale::GetInfo(wxLOCALE_THOUSANDS_SEP, wxLOCALE_CAT_NUMBER);
    const char point = decimal.empty() ? '.' : static_cast<char>(decimal[0]);
    const char group = thousands.empty() ? ',' : static_cast<char>(thousands[0]);
    const std::string shown = text.utf8_string();
    if (!NumberConverter(false, point, group).ToDouble(shown, number)) return false;
    const std::size_t e = shown.find_first_of("eE");
    const std::string mantissa = shown.substr(0, e);
    const int exponent = e == std::string::npos ? 0 : std::stoi(shown.substr(e + 1));
    const std::size_t at = mantissa.find(point);
    int decimals = 0;
    if (at != std::string::npos)
        for (std::size_t i = at + 1; i < mantissa.size() && std::isdigit(static_cast<unsigned char>(mantissa[i])); ++i)
            ++decimals;
    lastDigit = std::pow(10.0, exponent - decimals);
    return true;
}

void Walk(const wxWindow* window, const std::function<void(const wxWindow*)>& visit) {
    visit(window);
    for (const wxWindow* child : window->GetChildren()) Walk(child, visit);
}

// Whether an ancestor's client area cuts the grid's window off on the right.
bool GridCutByAncestor(const wxGrid* grid, wxString& why) {
    const wxRect rect = grid->GetScreenRect();
    for (const wxWindow* w = grid->GetParent(); w != nullptr; w = w->GetParent()) {
        const wxRect client(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize());
        if (rect.GetRight() > client.GetRight()) {
            why = wxString::Format(wxS("the grid ends at x=%d, %s shows up to x=%d"), rect.GetRight(), Describe(w),
                                   client.GetRight());
            return true;
        }
        if (w->IsTopLevel()) break;
    }
    return false;
}

} // namespace

wxString ControlText(const wxWindow* control) { return RoomOf(control).text; }

wxString VisibleText(const wxWindow* control) {
    const TextRoom room = RoomOf(control);
    if (room.control == nullptr || !room.measured || Fits(room, room.text)) return room.text;
    wxString shown;
    for (std::size_t length = 1; length <= room.text.length(); ++length) {
        const wxString start = room.text.Left(length);
        if (!Fits(room, start)) break;
        shown = start;
    }
    return shown;
}

::testing::AssertionResult ShowsWholeText(const wxWindow* control) {
    const TextRoom room = RoomOf(control);
    const wxString shown = VisibleText(control);
    if (shown == room.text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Describe(control).utf8_string() << " holds \"" << room.text.utf8_string()
                                         << "\" but shows \"" << shown.utf8_string() << "\": the text is "
                                         << room.control->GetTextExtent(room.text).x << " px wide, the control "
                                         << control->GetSize().x << " px";
}

::testing::AssertionResult ReadsAs(const wxWindow* control, double value) {
    const wxString shown = VisibleText(control);
    double number = 0.0;
    double lastDigit = 0.0;
    if (!ReadNumber(shown, number, lastDigit))
        return ::testing::AssertionFailure() << "\"" << shown.utf8_string() << "\" (of \""
                                             << ControlText(control).utf8_string() << "\") is no number";
    // Rounded to its last shown digit, with room for the binary error of
    // the digits themselves.
    const double allowed = lastDigit / 2 * (1 + 1e-9) + std::fabs(value) * 1e-12;
    if (std::fabs(number - value) <= allowed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << shown.utf8_string() << "\" (of \""
                                         << ControlText(control).utf8_string() << "\") reads as " << number
                                         << ", not as " << value;
}

::testing::AssertionResult ShowsEveryTextWhole(const wxWindow* root) {
    wxString cut;
    Walk(root, [&](const wxWindow* window) {
        if (!window->IsShownOnScreen()) return;
        if (const ::testing::AssertionResult whole = ShowsWholeText(window); !whole)
            cut += wxString::FromUTF8(whole.message()) + wxS("\n");
    });
    if (cut.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << cut.utf8_string();
}

::testing::AssertionResult ShowsEveryColumn(const wxGrid* grid) {
    wxString faults;
    // The native header and the cell renderer leave margins beside the text.
    const int labelMargin = grid->FromDIP(8);
    const int cellMargin = grid->FromDIP(4);
    const wxFont labelFont = grid->GetLabelFont();
    int columnsWidth = 0;
    for (int column = 0; column < grid->GetNumberCols(); ++column) {
        const int width = grid->GetColSize(column);
        columnsWidth += width;
        int extent = 0;
        int height = 0;
        for (const wxString& line : wxSplit(grid->GetColLabelValue(column), '\n', '\0')) {
            int lineExtent = 0;
            grid->GetTextExtent(line, &lineExtent, &height, nullptr, nullptr, &labelFont);
            extent = std::max(extent, lineExtent);
        }
        if (extent + labelMargin > width)
            faults += wxString::Format(wxS("column %d: label \"%s\" needs %d px, the column is %d px\n"), column,
                                       grid->GetColLabelValue(column), extent + labelMargin, width);
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            const wxFont cellFont = grid->GetCellFont(row, column);
            grid->GetTextExtent(grid->GetCellValue(row, column), &extent, &height, nullptr, nullptr, &cellFont);
            if (extent + cellMargin > width)
                faults += wxString::Format(wxS("column %d, row %d: \"%s\" needs %d px, the column is %d px\n"), column,
                                           row, grid->GetCellValue(row, column), extent + cellMargin, width);
        }
    }
    const int shown = grid->GetGridWindow()->GetClientSize().x;
    if (columnsWidth > shown)
        faults += wxString::Format(wxS("the columns need %d px, the grid shows %d px\n"), columnsWidth, shown);
    if (wxString why; GridCutByAncestor(grid, why)) faults += why + wxS("\n");
    if (faults.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.utf8_string();
}

} // namespace guitest
