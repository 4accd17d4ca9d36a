#pragma once
// Connects a FeedCompositionPanel with the feed composition of an
// ion-exchange project (kept in the project's details), the user's compound
// store in the project database and the catalogue (periodic system, feed
// media). It fills the panel's filters and lists, reacts to the panel's
// events, keeps the composition and the project's details in step after
// every change (then sends dvCHANGE_EVENT through the panel), opens the
// compound editor for new and edited user compounds, and writes and reads
// compound files.
//
// The host creates it after the panel and deletes it before the panel goes
// (the panel's events are bound to it). A std::exception in a handler is
// logged ("Exception in  FeedCompositionPanelController::<handler>: ...")
// and goes no further. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <aquadata/dbobjects.h>

#include <wx/dynarray.h>
#include <wx/event.h>

#include <memory>
#include <string>
#include <vector>

class Compound;
class CompoundIdsEvent;
class FeedComposition;
class FeedCompositionPanel;
class wxGridEvent;
class wxXmlDocument;
namespace iex {
class IEXProject;
}

class AQUAGUI_EXPORT FeedCompositionPanelController : public wxEvtHandler {
public:
    /// Either pointer may be null: without a project nothing is loaded or
    /// saved, without a composition every composition step is skipped.
    /// Catalogue and database errors pass.
    FeedCompositionPanelController(iex::IEXProject* project, std::unique_ptr<FeedComposition> composition,
                                   FeedCompositionPanel* panel);
    ~FeedCompositionPanelController() override;

    /// The edited composition, or null.
    const FeedComposition* GetComposition() const { return m_composition.get(); }

    /// Writes the compounds at the chosen positions of `compounds` into the
    /// compound file at `path`; the outcome goes to the panel's messages.
    void Export(const wxArrayInt& selections, const std::vector<DBObjects::Compound>& compounds,
                const wxString& path) const;
    /// Imports the compounds of one compound document, with the user's choice
    /// and the resolution of those already stored.
    void Import(const wxXmlDocument& document) const;

private:
    void RegisterCallbacks();
    void InitElementSelection() const;
    void InitCategorySelection() const;
    void InitMediumSelection();
    void InitTemperatureUnitSelection();
    void LoadCompositionBaseFromDetails();
    void LoadFeedMediumFromDetails();
    void LoadFeedCompoundsFromDetails();
    void UpdateFeedMedium();
    void UpdateCompoundSelectionFiltered();
    void UpdateCompoundFeedConcentration(const wxGridEvent& event);
    void UpdateCompoundEffluentConcentration(const wxGridEvent& event);
    void SaveAndReport();
    /// False (and the reason shown) when the compound can't be stored or
    /// edited safely: codes outside their lists, an oversized formula.
    bool CheckStorable(const DBObjects::Compound& record) const;

    std::vector<DBObjects::Compound> GetFilteredCompounds() const;
    void SaveCompoundToDB(const Compound& compound) const;
    /// The compound editor on `compound`, then the store and the filters.
    void EditCompound(Compound& compound);

    void CallbackElementSelected(wxCommandEvent& event);
    void CallbackCompoundSelected(wxCommandEvent& event);
    void CallbackCompoundAddedToComposition(wxCommandEvent& event);
    void CallbackCompoundRemovedFromComposition(wxCommandEvent& event);
    void CallbackFeedCompositionChanged(wxGridEvent& event);
    void CallbackEffluentCompositionChanged(wxGridEvent& event);
    void CallbackAddCompound(wxCommandEvent& event);
    void CallbackEditCompound(wxCommandEvent& event);
    void CallbackDeleteCompound(CompoundIdsEvent& event);
    void CallbackCompoundListDeselected(wxCommandEvent& event);
    void ExportCompoundsCallback(wxCommandEvent& event);
    void ImportCompoundsCallback(wxCommandEvent& event);
    void ImportCompoundFromProjectCallback(wxCommandEvent& event);

    std::unique_ptr<FeedComposition> m_composition;
    FeedCompositionPanel* m_panel;
    iex::IEXProject* m_project;
    /// The catalogue's periodic system, read once: every compound's parser works on it.
    std::vector<Element> m_elements;
};
