// Where the water-analysis panel of a "CP" project reaches the alkalization
// dialog: the stored alkalizing agent dosed into the liquid at every
// normalisation (the dialog built, calculated and saved without being
// shown), and the dialog shown from the "Alkalize" button.
#include <aquagui/water/alkalization_dialog.h>
#include <aquagui/water/water_analysis_panel.h>

#include "controls/dv_translate.h"

namespace {

// The dialog's title, translated once.
const wxString& AlkalizationTitle() {
    static const wxString title = aquagui_detail::Translate(wxS("Alkalization"));
    return title;
}

} // namespace

void WaterAnalysisPanel::AlkalizeSilently() {
    AlkalizationDialog dialog(m_project, this, *m_helpProvider, AlkalizationDialog::kDialogId, AlkalizationTitle(),
                              wxDefaultPosition, wxSize(400, 300), AlkalizationDialog::kStyle);
    dialog.CalculateAlkalization();
    dialog.TransferDetailsFromWindow();
    dialog.SaveAlkalization();
}

bool WaterAnalysisPanel::AlkalizeInteractively() {
    AlkalizationDialog dialog(m_project, this, *m_helpProvider, AlkalizationDialog::kDialogId, AlkalizationTitle(),
                              wxDefaultPosition, wxSize(400, 300), AlkalizationDialog::kStyle);
    if (dialog.ShowModal() != AlkalizationDialog::kApplied) return false;
    dialog.SaveAlkalization();
    return true;
}
