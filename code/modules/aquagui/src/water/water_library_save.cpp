// Saving a water analysis to the user's part of the water library.
#include <aquagui/water/water_library_dialog.h>

#include "water/water_library_items.h"

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/project_data_group.h>

#include <wx/msgdlg.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <array>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

using aquagui_detail::water::FindDetailQuietly;

namespace {

// The string value of a detail the liquid must hold, as UTF-8 for the
// databases; empty when it is missing.
std::string Text(const LiquidData* liquid, const char* key) {
    const DetailData* detail = liquid->FindDetail(wxString::FromUTF8(key));
    return detail == nullptr ? std::string() : detail->GetStringValue().utf8_string();
}

// The catalogue's name of the liquid's country code; empty for a code the
// catalogue lacks, which files the water under a user country without name.
std::string CountryName(const LiquidData* liquid) { return MasterDatabase::GetCountry(Text(liquid, "liquid/country")); }

} // namespace

bool WaterLibDialog::SaveLiquidData(LiquidData* liquid) {
    if (liquid == nullptr || !LiquidIsSaveable(liquid)) return false;
    if (CheckDuplicate(liquid) &&
        wxMessageBox(_("Analysis already exists. Do you want to overwrite the existing analysis?"), _("Duplicate"),
                     wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) != wxYES)
        return false;
    std::string whyNot;
    if (!SaveLiquid(liquid, whyNot)) {
        DisplayWriteError(whyNot);
        return false;
    }
    wxMessageBox(_("Analysis saved to water library"), _("Success"), wxOK);
    return true;
}

bool WaterLibDialog::LiquidIsSaveable(LiquidData* liquid) {
    const bool placeGiven = !Text(liquid, "liquid/place").empty();
    const bool sourceGiven = !Text(liquid, "liquid/water.source").empty();
    DisplaySaveErrors(placeGiven, sourceGiven);
    return placeGiven && sourceGiven;
}

void WaterLibDialog::DisplaySaveErrors(bool placeGiven, bool sourceGiven) {
    if (placeGiven && sourceGiven) return;
    wxString missing;
    if (!placeGiven) missing += _("Place") + wxS("\n");
    if (!sourceGiven) missing += _("Water source") + wxS("\n");
    wxMessageBox(_("Please enter these values before saving to water library:") + wxS("\n\n") + missing,
                 _("Analysis could not be saved"), wxOK | wxICON_ERROR);
}

void WaterLibDialog::DisplayWriteError(const std::string& whyNot) {
    wxMessageBox(_("The analysis was not saved to the water library:") + wxS("\n\n") + wxString::FromUTF8(whyNot),
                 _("Analysis could not be saved"), wxOK | wxICON_ERROR);
}

bool WaterLibDialog::CheckDuplicate(LiquidData* liquid) {
    // Exactly this country, place and source: a search pattern would take
    // "Well_1" for "WellA1" and overwrite the wrong water.
    const DBObjects::WaterLibCountry country = ProjectDatabase::WaterLib_GetUserCountry(CountryName(liquid));
    if (country.id == -1) return false;
    return ProjectDatabase::WaterLib_FindUserWater(country.id, Text(liquid, "liquid/place"),
                                                   Text(liquid, "liquid/water.source"))
               .id != -1;
}

bool WaterLibDialog::SaveLiquid(LiquidData* liquid, std::string& whyNot) {
    const wxBusyCursor busy;
    const DetailList& details = *liquid->GetDetails();
    std::vector<DBObjects::WaterLibAttr> analysis;
    for (const auto& entry : details) {
        const DetailData detail(entry.second);
        // A number that is zero is no part of the analysis; an integer zero is.
        if (detail.IsDouble() && detail.GetDoubleValue() == 0.0) continue;
        const wxString& name = detail.GetName();
        wxString unit = detail.GetUnit();
        if (name.Contains(wxS(".orig"))) {
            // The unit in which the value was entered.
            wxString sibling = name;
            sibling.Replace(wxS(".orig"), wxS(".unit"));
            if (const DetailData* entered = FindDetailQuietly(details, detail.GetClass() + wxS("/") + sibling))
                unit = entered->GetStringValue();
        }
        analysis.push_back({0, (detail.GetClass() + wxS("/") + name).utf8_string(),
                            BuildDetailLabel(name).utf8_string(), detail.GetValueAsString().utf8_string(),
                            unit.utf8_string()});
    }
    // What the database throws (a session that can't begin the unit, a
    // commit that finds the disk full) is the user's reason like any other.
    try {
        // A new country comes with its water or not at all: a failed water
        // write leaves no empty country behind. An overwritten water keeps
        // nothing of its old analysis, and a failed write leaves the library
        // as it was.
        ProjectDatabase::Transaction together;
        const long countryId = SaveCountry(wxString::FromUTF8(CountryName(liquid)), whyNot);
        if (countryId == -1) return false;
        if (ProjectDatabase::WaterLib_SaveUserWaterWithAnalysis(countryId, Text(liquid, "liquid/place"),
                                                                Text(liquid, "liquid/water.source"), analysis,
                                                                &whyNot) == -1)
            return false;
        together.Commit();
    } catch (const std::exception& e) {
        whyNot = e.what();
        return false;
    }
    return true;
}

long WaterLibDialog::SaveCountry(const wxString& country, std::string& whyNot) {
    const std::string name = country.utf8_string();
    const DBObjects::WaterLibCountry existing = ProjectDatabase::WaterLib_GetUserCountry(name);
    if (existing.id != -1) return existing.id;
    const long id = ProjectDatabase::GetNextWaterLibCountryId();
    return ProjectDatabase::WaterLib_SaveUserCountry(id, name, &whyNot) ? id : -1;
}

wxString WaterLibDialog::BuildDetailLabel(wxString name) {
    if (name.EndsWith(wxS("orig")) && !name.Contains(wxS("temp"))) {
        name.Replace(wxS(".orig"), wxString());
        const auto ions = MasterDatabase::GetIons(name.utf8_string(), "%", "%");
        return ions.empty() ? wxString() : wxString::FromUTF8(ions.front().ionname);
    }
    struct Named {
        const char* name;
        const char* label;
    };
    static constexpr std::array<Named, 10> kLabels = {{{"ph", "pH"},
                                                       {"temp", "Temperature"},
                                                       {"turbidity", "Turbidity"},
                                                       {"fe.total", "Fe (total)"},
                                                       {"cl.free", "Free chlorine"},
                                                       {"toc", "TOC"},
                                                       {"tds", "TDS"},
                                                       {"tss", "TSS"},
                                                       {"sdi", "SDI"},
                                                       {"h2s", "H2S"}}};
    for (const Named& named : kLabels)
        if (name == named.name) return named.label;
    return {};
}
