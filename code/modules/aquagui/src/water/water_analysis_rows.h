#pragma once
// What the three parts of the water-analysis panel (layout, binding,
// behaviour) share: the rows of the two ion grids in panel order, the unit
// lists, the key texts of the liquid and the exception guard.
#include <aquacommon/utf8.h>
#include <aquagui/water/water_analysis_panel.h>

#include <wx/string.h>

#include <array>
#include <exception>
#include <string>

namespace aquagui_detail::water {

/// One ion row of a grid; `nameIndex` is 0..3 for x1, x2, y1, y2, else -1.
struct IonRowInfo {
    const char* key;
    const char* label;
    bool cation;
    bool equivalentUnitsOnly;
    /// Automatic number format with 6 digits (small concentrations).
    bool automaticFormat;
    int nameIndex;
    int inputId;
    int unitId;
};

// The panel's rows, cations then anions, each grid top to bottom; the extra
// ions exist only with WaterAnalysisOptions::ExtraIons.
inline constexpr std::array<IonRowInfo, 28> kIonRows = {{
    {"na", "Na:", true, false, false, -1, wxID_ANY, wxID_ANY},
    {"ca", "Ca:", true, false, false, -1, wxID_ANY, wxID_ANY},
    {"mg", "Mg:", true, false, false, -1, wxID_ANY, wxID_ANY},
    {"k", "K:", true, false, false, -1, wxID_ANY, wxID_ANY},
    {"sr", "Sr:", true, false, false, -1, wxID_ANY, wxID_ANY},
    {"ba", "Ba:", true, false, false, -1, wxID_ANY, wxID_ANY},
    {"nh4", "NH4:", true, false, false, -1, wxID_ANY, wxID_ANY},
    {"fe2", "Fe(II):", true, false, false, -1, wxID_ANY, wxID_ANY},
    {"mn", "Mn:", true, false, false, -1, wxID_ANY, wxID_ANY},
    {"al", "Al:", true, false, true, -1, wxID_ANY, wxID_ANY},
    {"x1", "", true, true, false, 0, WaterAnalysisPanel::kFirstInputId, WaterAnalysisPanel::kFirstUnitId},
    {"x2", "", true, true, false, 1, WaterAnalysisPanel::kFirstInputId + 1, WaterAnalysisPanel::kFirstUnitId + 1},
    {"h.plus", "H+:", true, true, false, -1, WaterAnalysisPanel::kHPlusInputId, WaterAnalysisPanel::kHPlusUnitId},
    {"cl", "Cl:", false, false, false, -1, wxID_ANY, wxID_ANY},
    {"so4", "SO4:", false, false, false, -1, wxID_ANY, wxID_ANY},
    {"co3", "CO3:", false, false, false, -1, wxID_ANY, wxID_ANY},
    {"hco3", "HCO3:", false, false, false, -1, wxID_ANY, wxID_ANY},
    {"no3", "NO3:", false, false, false, -1, wxID_ANY, wxID_ANY},
    {"f", "F:", false, false, false, -1, wxID_ANY, wxID_ANY},
    {"sio2", "SiO2:", false, false, false, -1, wxID_ANY, wxID_ANY},
    {"b", "B:", false, false, false, -1, wxID_ANY, wxID_ANY},
    {"po4", "PO4:", false, false, false, -1, wxID_ANY, wxID_ANY},
    {"br", "Br:", false, false, true, -1, wxID_ANY, wxID_ANY},
    {"as3", "As(III):", false, false, true, -1, wxID_ANY, wxID_ANY},
    {"as5", "As(V):", false, false, true, -1, wxID_ANY, wxID_ANY},
    {"y1", "", false, true, false, 2, WaterAnalysisPanel::kFirstInputId + 2, WaterAnalysisPanel::kFirstUnitId + 2},
    {"y2", "", false, true, false, 3, WaterAnalysisPanel::kFirstInputId + 3, WaterAnalysisPanel::kFirstUnitId + 3},
    {"oh.minus", "OH-", false, true, false, -1, WaterAnalysisPanel::kOhMinusInputId,
     WaterAnalysisPanel::kOhMinusUnitId},
}};

inline constexpr size_t kFirstAnionRow = 13;

inline bool IsExtraIon(const IonRowInfo& info) { return info.nameIndex >= 0; }

/// "liquid/" + key + suffix.
inline wxString Key(const char* ion, const char* suffix = "") {
    return wxS("liquid/") + wxString::FromUTF8(ion) + wxString::FromUTF8(suffix);
}

using aquacommon::FromUtf8;

inline constexpr double kMaxConcentration = 999999.0;

/// The text without trailing blanks.
inline wxString TrimmedRight(wxString text) {
    text.Trim(true);
    return text;
}

} // namespace aquagui_detail::water
