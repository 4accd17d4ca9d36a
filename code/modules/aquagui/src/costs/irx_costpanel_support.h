#pragma once
// What the source files of the cost panel share: texts, units, the layout of
// a label-field-unit row and the form of a handler's error line.
#include <aquagui/controls/dv_text_controls.h>
#include <aquagui/controls/dv_validators.h>

#include <aquaproject/unit_system_manager.h>
#include <aquacommon/utf8.h>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/string.h>

#include "controls/dv_translate.h"

#include <cmath>
#include <string>

namespace aquagui_detail::costs {

using aquagui_detail::Translate;

using aquacommon::FromUtf8;

/// The label of a cost per unit in the currency shown, "[USD/kgal]": the
/// unit system's text of the cost's own unit (for "EUR/m3" in US units
/// "EUR/kgal") with the currency in place of "EUR". The label thus names the
/// unit the value is converted into, also where a unit system prices per
/// another unit than it measures in. The plain unit's text serves when the
/// cost unit's text has no "EUR/" in front.
inline wxString CostUnitLabel(const wxString& currency, const char* costUnit, const char* unit,
                              const std::string& unitSystem) {
    wxString per = FromUtf8(UnitSystemManager::GetUnit(std::string(costUnit), unitSystem, false));
    if (!per.StartsWith(wxS("EUR/"), &per))
        per = FromUtf8(UnitSystemManager::GetUnit(std::string(unit), unitSystem, false));
    return "[" + currency + "/" + per + "]";
}

/// A conversion rate a cost can be converted with: finite and above 0. Any
/// other rate (0, below 0, infinite or not a number, from the project or
/// the project database) counts as 1, the rate of the base currency.
inline double UsableRate(double rate) { return std::isfinite(rate) && rate > 0.0 ? rate : 1.0; }

/// The key of a numbered detail: "cost/cc.volume.resin" + 3.
inline wxString Numbered(const wxString& key, int number) { return key + wxString::Format("%d", number); }

/// The validator flags the cost fields use.
inline constexpr int kShownFlags = ValidatorFlags::BelowMinimum | ValidatorFlags::AboveMaximum | ValidatorFlags::Clamp;
inline constexpr int kInputFlags = ValidatorFlags::Common;
/// Design quantities the panel only shows: never below 0, but above the
/// inputs' limit shown as they are. A large plant passes a million gallons,
/// and a field cut down to the limit would read as another number.
inline constexpr int kDesignFlags = ValidatorFlags::BelowMinimum | ValidatorFlags::Clamp;
inline constexpr int kGroupedFlags =
    ValidatorFlags::BelowMinimum | ValidatorFlags::Clamp | ValidatorFlags::DigitGrouping;
inline constexpr double kMaxValue = 999999.0;

/// The border of every cell of the panel.
inline constexpr int kBorder = 3;

/// Gives a bold control the room of its text. Until the control is on the
/// screen the toolkit measures it with the font it was made with, so its
/// minimum width grows by what the bold text adds; otherwise the bold text
/// would not fit the room the sizers give it. On the screen it measures
/// itself with its own font.
inline void FitBoldText(wxWindow* window) {
    window->SetMinSize(wxDefaultSize);
    window->InvalidateBestSize();
    if (window->IsShownOnScreen()) return;
    const wxString text = window->GetLabel();
    wxFont plain = window->GetFont();
    plain.SetWeight(wxFONTWEIGHT_NORMAL);
    int plainWidth = 0;
    window->GetTextExtent(text, &plainWidth, nullptr, nullptr, nullptr, &plain);
    const int boldWidth = window->GetTextExtent(text).GetWidth();
    const wxSize best = window->GetBestSize();
    window->SetMinSize(wxSize(best.GetWidth() + boldWidth - plainWidth, best.GetHeight()));
}

/// Bold text for a control made with the normal font.
inline void MakeBold(wxWindow* window) {
    wxFont font = window->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    window->SetFont(font);
    FitBoldText(window);
}

/// A label of the panel (kLabelId).
inline wxStaticText* Label(wxWindow* parent, int id, const wxString& text) {
    return new wxStaticText(parent, id, text);
}

/// A value field, right-aligned: editable ones take Enter, read-only ones
/// only show.
inline DvTextCtrl* Field(wxWindow* parent, int id, bool editable, int width) {
    const long style = wxTE_RIGHT | (editable ? 0L : static_cast<long>(wxTE_READONLY));
    return new DvTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), style);
}

/// Adds a cell to a grid, centred vertically with the panel's border.
inline void AddCell(wxSizer* grid, wxWindow* window, int flags = wxALL) {
    grid->Add(window, 0, flags | wxALIGN_CENTER_VERTICAL, kBorder);
}

} // namespace aquagui_detail::costs
