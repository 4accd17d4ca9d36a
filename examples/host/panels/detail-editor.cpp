// The detail editor over the host's window on a few details of a feed:
// numbers in the host's unit system (stored in ISO units) and a text.
#include "dialog_over_frame.h"
#include "panel_registry.h"

#include <aquagui/compounds/detail_editor.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/project.h>

#include <wx/intl.h>

#include <map>

namespace {

// The editor writes into the caller's map, which must outlive it.
std::map<wxString, DetailData>& EditedDetails() {
    static std::map<wxString, DetailData> details;
    return details;
}

DetailData Detail(const wxString& type, const wxString& unit) {
    return DetailData(wxS("project"), wxString(), type, unit);
}

const aquahost::PanelRegistration kPanel{{
    .name = "detail-editor",
    .title = "detail editor (dialog over the window)",
    .moduleType = "IX",
    .build = [](wxWindow* parent, Project& project) -> wxWindow* {
        auto& details = EditedDetails();
        details.clear();
        details.emplace(wxS("Source flow rate"), Detail(wxS("double"), wxS("m3/h")));
        details.emplace(wxS("Running time"), Detail(wxS("double"), wxS("h")));
        details.emplace(wxS("Water volume"), Detail(wxS("double"), wxS("m3")));
        details.emplace(wxS("Water source"), Detail(wxS("string"), wxString()));
        details.at(wxS("Source flow rate")).SetValue(80.0);
        details.at(wxS("Running time")).SetValue(20.0);
        details.at(wxS("Water volume")).SetValue(1600.0);
        details.at(wxS("Water source")).SetValue(wxString(wxS("Well 2, north field")));
        auto* dialog = new DetailEditor(details, project.GetUnitSystemDisplay(), wxGetTopLevelParent(parent), wxID_ANY,
                                        _("Edit details"));
        return aquahost::ShowDialogOverFrame(parent, dialog);
    },
    .frameSize = {560, 420},
}};

} // namespace
