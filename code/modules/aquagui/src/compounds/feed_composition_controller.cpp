/*
 * Connects the feed composition panel with the composition, the project's details and the compound
 * store. The constructor loads the composition, its medium and its compounds from the project and
 * shows them; from then on the panel's events drive the work. An edit in the form or grids goes
 * into the composition, back to the panel, into the project's details and out as a change event.
 * The compound list, the editor and the file import and export work on the store of user compounds
 * instead. Formulas are checked for length before a parser gets them, on each way in from the
 * store, the project or a file.
 */
#include <aquagui/compounds/feed_composition_controller.h>

#include "../controls/dv_translate.h"
#include "../iex/handler_guard.h"
#include "concentration_text.h"
#include "feed_composition_events.h"

#include <aquagui/compounds/compound_editor.h>
#include <aquagui/compounds/compound_file.h>
#include <aquagui/compounds/feed_composition_panel.h>
#include <aquagui/controls/dv_events.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>
#include <aquaproject/chemistry/compounds_importer.h>
#include <aquaproject/feed_compound_data.h>
#include <aquaproject/iex_project.h>
#include <aquaproject/iex_project_data.h>
#include <aquashared/compound.h>
#include <aquashared/feed_composition.h>
#include <aquacommon/utf8.h>

#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/srchctrl.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include <map>
#include <optional>
#include <set>

using aquagui_detail::Translate;
using iex_detail::Guarded;

namespace {

// The columns from here on hold one unit each, in the order of FeedComposition::Unit: column 5 is
// mg/l, column 7 meq/l and column 11 ppt.
constexpr int kFirstUnitColumn = 5;

using aquacommon::FromUtf8;

// Counts the bytes of the UTF-8 text; a formula of exactly the maximum length passes.
bool FormulaWithinBound(const std::string& formula) { return formula.size() <= DBObjects::kMaxCompoundFormulaLength; }

// Why a compound whose formula is beyond the bound is refused.
wxString FormulaTooLong(const std::string& name) {
    return wxString::Format(Translate(wxS("The formula of the compound %s is longer than %d characters.")),
                            FromUtf8(name), static_cast<int>(DBObjects::kMaxCompoundFormulaLength));
}

// A compound of the user store with its own parser over the periodic system;
// nothing when its formula is beyond the bound (it is then never parsed).
std::optional<Compound> MakeCompound(const std::vector<Element>& elements, const DBObjects::Compound& record) {
    if (!FormulaWithinBound(record.formula)) return std::nullopt;
    return Compound(std::make_unique<ChemicalFormulaParser>(elements), record.rowid, record.name, record.formula,
                    record.pka, record.valency, record.oxidationNrCommon, record.conjugate, record.ionicCharge,
                    record.category);
}

// The user compound of that row id; nothing when the row is gone or its
// formula is beyond the bound.
std::optional<Compound> GetCompoundFromDB(const std::vector<Element>& elements, int id) {
    const DBObjects::Compound record = ProjectDatabase::GetCompound(id);
    if (record.rowid != id) return std::nullopt;
    return MakeCompound(elements, record);
}

wxString Describe(const DBObjects::Compound& record) {
    return FromUtf8(record.name) + wxS(" (") + FromUtf8(record.formula) + wxS(")");
}

// The codes come from the store or a file as plain integers. The test relies on Neutral and
// WeakBase, and NeutralCharge and Cation, being the lowest and highest codes of their kind.
bool CodesInRange(const DBObjects::Compound& record) {
    return record.conjugate >= Compound::Neutral && record.conjugate <= Compound::WeakBase &&
           record.ionicCharge >= Compound::NeutralCharge && record.ionicCharge <= Compound::Cation;
}

// The way back from MakeCompound, with one difference: the base element is asked from the
// compound, not carried over from a record. The id becomes the row id, by which SaveCompoundToDB
// tells a new compound from a stored one.
DBObjects::Compound ToRecord(const Compound& compound) {
    const Element base = compound.GetBaseElement();
    return DBObjects::Compound(compound.GetId(), base.element, compound.GetName(), compound.GetFormula(),
                               compound.GetPka(), compound.GetValency(), compound.GetOxidationNrCommon(),
                               compound.GetAcidBaseType(), compound.GetIonicCharge(), compound.GetCategory());
}

using FeedSetter = void (FeedComposition::*)(unsigned, double);
// Picked by column minus kFirstUnitColumn, so the order must follow FeedComposition::Unit. A
// swapped pair would store a number in the wrong unit without any error.
constexpr FeedSetter kFeedSetters[] = {
    &FeedComposition::SetFeedConcentrationMgl,  &FeedComposition::SetFeedConcentrationMmoll,
    &FeedComposition::SetFeedConcentrationMeql, &FeedComposition::SetFeedConcentrationMgkg,
    &FeedComposition::SetFeedConcentrationUeql, &FeedComposition::SetFeedConcentrationPpb,
    &FeedComposition::SetFeedConcentrationPpt};
// Must keep the order of kFeedSetters, since the same index selects from either table.
constexpr FeedSetter kEffluentSetters[] = {
    &FeedComposition::SetEffluentConcentrationMgl,  &FeedComposition::SetEffluentConcentrationMmoll,
    &FeedComposition::SetEffluentConcentrationMeql, &FeedComposition::SetEffluentConcentrationMgkg,
    &FeedComposition::SetEffluentConcentrationUeql, &FeedComposition::SetEffluentConcentrationPpb,
    &FeedComposition::SetEffluentConcentrationPpt};

// A typed concentration into the cell's unit of the entry; anything else
// (no number, no entry, a feed value beyond what water holds, which the feed
// grid refuses before it comes here) derives the feed values from mg/l
// again. A number in a column without a unit changes nothing. The check is
// made again here with the medium the value is converted with, which may
// have changed since the grid checked it. An effluent value is held within
// the feed by the composition itself.
void ApplyConcentration(FeedComposition& composition, const wxGridEvent& event, const FeedSetter (&setters)[7],
                        bool feedSide) {
    double value = 0.0;
    const int row = event.GetRow();
    // Column 7 gives unit 2, the meq/l setter; column 4 gives -1, which is no unit.
    const int unit = event.GetCol() - kFirstUnitColumn;
    // The parser fills `value` before it is compared, and the comparison also turns away a NaN.
    // The row is tested for being negative before the cast, which would turn -1 into a huge
    // number.
    bool usable = compounds_detail::ParseConcentration(event.GetString(), value) && value >= 0.0 && row >= 0 &&
                  static_cast<std::size_t>(row) < composition.GetEntries().size();
    const bool unitColumn = unit >= 0 && unit < static_cast<int>(FeedComposition::kUnitCount);
    // Only a unit column may reach this check, because the index is cast to the unit and used to
    // convert the value.
    if (usable && unitColumn && feedSide) {
        const FeedComposition::CompoundEntry& entry = composition.GetEntries()[static_cast<std::size_t>(row)];
        usable = compounds_detail::ConcentrationWithinLimits(
            entry, entry.feed, static_cast<FeedComposition::Unit>(unit), value, composition.GetMedium().density);
    }
    if (!usable) {
        composition.UpdateFeedConcentrations();
        return;
    }
    if (unitColumn) (composition.*setters[unit])(static_cast<unsigned>(row), value);
}

// A feed concentration from the project's details that the composition can
// take: 0 or more and within what water holds. It is judged as if the
// medium were water of 1 g/cm3 (mg/kg as mg/l): a value taken in one medium
// stays within its bounds after a change to a lighter one, and a saved
// project must open with what it was saved with.
bool StorableFeedMeql(const FeedComposition& composition, std::size_t position, double meql) {
    // `position` must be an existing entry, as it is not checked here. A NaN fails the first
    // comparison and is refused like a negative value.
    const FeedComposition::CompoundEntry& entry = composition.GetEntries()[position];
    return meql >= 0.0 &&
           compounds_detail::ConcentrationWithinLimits(entry, entry.feed, FeedComposition::Meql, meql, 1.0);
}

} // namespace

FeedCompositionPanelController::FeedCompositionPanelController(iex::IEXProject* project,
                                                               std::unique_ptr<FeedComposition> composition,
                                                               FeedCompositionPanel* panel)
    : m_composition(std::move(composition)), m_panel(panel), m_project(project) {
    // The order of the steps matters. The elements are needed by the formula parsers. Loading the
    // base replaces the whole composition, so it comes before the medium and the compounds, and
    // the medium comes before the compounds because its density takes part in converting their
    // concentrations. The first SetComposition puts the loaded medium into the form, since
    // UpdateFeedMedium reads the form and would otherwise overwrite the medium with what stood
    // there. The last one shows the result.
    m_elements = MasterDatabase::GetElementsFromPeriodicSystem();
    RegisterCallbacks();
    InitElementSelection();
    InitMediumSelection();
    InitTemperatureUnitSelection();
    LoadCompositionBaseFromDetails();
    LoadFeedMediumFromDetails();
    LoadFeedCompoundsFromDetails();
    if (m_composition) m_panel->SetComposition(*m_composition);
    UpdateFeedMedium();
    InitCategorySelection();
    if (m_composition) m_panel->SetComposition(*m_composition);
}

FeedCompositionPanelController::~FeedCompositionPanelController() = default;

void FeedCompositionPanelController::RegisterCallbacks() {
    using C = FeedCompositionPanelController;
    m_panel->Bind(RemoveEntryEvent, &C::CallbackCompoundRemovedFromComposition, this);
    m_panel->Bind(wxEVT_CHOICE, &C::CallbackElementSelected, this, FeedCompositionPanel::kFilter);
    m_panel->Bind(CompoundSelectedEvent, &C::CallbackCompoundSelected, this);
    m_panel->Bind(CompoundAddedEvent, &C::CallbackCompoundAddedToComposition, this);
    m_panel->Bind(FeedCompositionChangedEvent, &C::CallbackFeedCompositionChanged, this);
    m_panel->Bind(EffluentCompositionChangedEvent, &C::CallbackEffluentCompositionChanged, this);
    m_panel->Bind(wxEVT_BUTTON, &C::CallbackAddCompound, this, FeedCompositionPanel::kNew);
    m_panel->Bind(CompoundEditEvent, &C::CallbackEditCompound, this);
    m_panel->Bind(CompoundDeleteEvent, &C::CallbackDeleteCompound, this);
    m_panel->Bind(wxEVT_LIST_ITEM_DESELECTED, &C::CallbackCompoundListDeselected, this,
                  FeedCompositionPanel::kCompoundList);
    m_panel->Bind(wxEVT_BUTTON, &C::ExportCompoundsCallback, this, FeedCompositionPanel::kExport);
    m_panel->Bind(wxEVT_BUTTON, &C::ImportCompoundsCallback, this, FeedCompositionPanel::kImport);
    m_panel->Bind(ImportCompoundEvent, &C::ImportCompoundFromProjectCallback, this);
    // Searching, clearing the search and choosing an element share one handler, which needs
    // nothing from the event: it reads the whole filter from the panel.
    m_panel->Bind(wxEVT_SEARCH, &C::CallbackElementSelected, this, FeedCompositionPanel::kSearch);
    m_panel->Bind(wxEVT_SEARCH_CANCEL, &C::CallbackElementSelected, this, FeedCompositionPanel::kSearch);
}

// ---- Lists ---------------------------------------------------------------------------

void FeedCompositionPanelController::InitElementSelection() const {
    // The entry for all elements has the id -1, below any atomic number, and GetFilteredCompounds
    // filters by element only for ids above 0.
    FeedCompositionPanel::Items items{{-1, Translate(wxS("All elements"))}};
    for (const Element& element : m_elements) items.emplace_back(element.atomicnumber, FromUtf8(element.element));
    m_panel->SetElementSelection(items);
}

// The categories are read from the store, so this runs again after an edit, a deletion and a file
// import.
void FeedCompositionPanelController::InitCategorySelection() const {
    FeedCompositionPanel::Items items{{-1, Translate(wxS("All categories"))}};
    long position = 0;
    for (const std::string& category : ProjectDatabase::GetCompoundCategories())
        items.emplace_back(position++, FromUtf8(category));
    m_panel->SetCategorySelection(items);
}

// Which mediums are offered depends on the project's module type, so without a project the list is
// left alone.
void FeedCompositionPanelController::InitMediumSelection() {
    if (m_project == nullptr) return;
    FeedCompositionPanel::Items items;
    for (const DBObjects::FeedMedium& medium : MasterDatabase::GetFeedMediums(m_project->GetModuleType(), "INPUT_FULL"))
        items.emplace_back(medium.rowid, FromUtf8(medium.name));
    m_panel->SetMediumSelection(items);
}

void FeedCompositionPanelController::InitTemperatureUnitSelection() {
    m_panel->SetTemperatureUnitSelection({{0, wxS("K")}, {1, wxS("°C")}, {2, wxS("°F")}});
}

// Asks the store anew with what the panel shows at the moment. The list and the export both use
// it, so an export follows the current filter.
std::vector<DBObjects::Compound> FeedCompositionPanelController::GetFilteredCompounds() const {
    const std::string element =
        m_panel->GetSelectedElementID() > 0 ? m_panel->GetSelectedElement().utf8_string() : std::string();
    const std::string category =
        m_panel->GetSelectedCategoryID() > 0 ? m_panel->GetSelectedCategory().utf8_string() : std::string();
    return ProjectDatabase::GetCompounds(element, m_panel->GetElementSearchString().utf8_string(), category);
}

// A record whose formula is too long is reported and left out, one message for each, while the
// others are still listed.
void FeedCompositionPanelController::UpdateCompoundSelectionFiltered() {
    std::vector<Compound> compounds;
    for (const DBObjects::Compound& record : GetFilteredCompounds()) {
        if (std::optional<Compound> compound = MakeCompound(m_elements, record))
            compounds.push_back(std::move(*compound));
        else
            m_panel->ShowErrorMessage(FormulaTooLong(record.name));
    }
    m_panel->SetCompoundSelection(compounds);
}

// ---- Loading ---------------------------------------------------------------------------

void FeedCompositionPanelController::LoadCompositionBaseFromDetails() {
    // Replaces the composition as a whole: anything put into it earlier is lost, so the medium and
    // the compounds have to be loaded afterwards.
    if (m_project == nullptr || !m_composition) return;
    *m_composition = m_project->LoadFeedCompositionFromDetails();
}

void FeedCompositionPanelController::LoadFeedMediumFromDetails() {
    if (m_project == nullptr || !m_composition) return;
    m_composition->SetMedium(m_project->LoadFeedMediumFromDetails());
}

// Adds the project's compounds to the composition in the order of their ids and then sets their
// concentrations. A compound can be refused altogether for its formula, or taken without
// concentrations when its id or a value doesn't fit. Each such case is reported in the panel and
// the loop goes on with the next compound.
void FeedCompositionPanelController::LoadFeedCompoundsFromDetails() {
    if (m_project == nullptr || !m_composition) return;
    const wxString moduleType = FromUtf8(m_project->GetModuleType());
    // A copy of the project's compounds: completing their details from the
    // catalogue must not change the project just by showing it.
    IEXProjectData::FeedCompoundMap compounds = m_project->GetProjectData()->GetFeedCompounds();
    // Compounds refused so far: each one moves the entries after it up by one.
    long refused = 0;
    for (auto& [id, data] : compounds) {
        data.GetDetails()->LoadGroup(moduleType, wxS("feedcompound"));
        // Collects the keys that the three readers below don't find. They return an empty text or
        // 0 instead, so all the details of a compound are read before anything is reported.
        std::vector<wxString> missing;
        auto text = [&](const wxChar* key) {
            const DetailData* detail = data.FindDetail(key);
            if (detail == nullptr) missing.emplace_back(key);
            return detail != nullptr ? detail->GetStringValue().utf8_string() : std::string();
        };
        auto number = [&](const wxChar* key) {
            const DetailData* detail = data.FindDetail(key);
            if (detail == nullptr) missing.emplace_back(key);
            return detail != nullptr ? detail->GetLongValue() : 0L;
        };
        auto real = [&](const wxChar* key) {
            const DetailData* detail = data.FindDetail(key);
            if (detail == nullptr) missing.emplace_back(key);
            return detail != nullptr ? detail->GetDoubleValue() : 0.0;
        };
        const std::string name = text(wxS("feedcompound/name"));
        const std::string formula = text(wxS("feedcompound/formula"));
        const std::string category = text(wxS("feedcompound/category"));
        const long ionicCharge = number(wxS("feedcompound/ioniccharge"));
        const long acidBase = number(wxS("feedcompound/acid_base"));
        const long oxidation = number(wxS("feedcompound/oxidationNrCommon"));
        const long valency = number(wxS("feedcompound/valency"));
        const double pka = real(wxS("feedcompound/pka"));
        const double feedMeql = real(wxS("feedcompound/conc.meql"));
        const double effluentMeql = real(wxS("feedcompound/conc.effluent.meql"));
        // Missing details don't refuse the compound: it goes on with the substitutes, after one
        // message for each key.
        for (const wxString& key : missing)
            m_panel->ShowErrorMessage(wxString::Format(Translate(wxS("Feed compound %ld has no detail %s.")), id, key));
        if (!FormulaWithinBound(formula)) {
            m_panel->ShowErrorMessage(
                wxString::Format(Translate(wxS("Feed compound %ld was not taken: %s")), id, FormulaTooLong(name)));
            // With ids 0, 1 and 2 and the formula of 1 refused, compound 2 becomes the entry at
            // position 1, and 2 - 1 matches it.
            ++refused;
            continue;
        }

        m_composition->AddCompound(Compound(std::make_unique<ChemicalFormulaParser>(m_elements), static_cast<int>(id),
                                            name, formula, pka, static_cast<int>(valency), static_cast<int>(oxidation),
                                            static_cast<int>(acidBase), static_cast<int>(ionicCharge), category));
        // The ids of the project's compounds are the entry positions (past
        // the compounds refused); one that is not the entry just added has no
        // entry to take its values.
        const std::size_t position = m_composition->GetEntries().size() - 1;
        // The first comparison keeps the difference from going negative before the cast. After a
        // gap in the ids, such as 0 followed by 2, position 1 doesn't match, so compound 2 stays
        // in the composition without its concentrations.
        if (id < refused || static_cast<std::size_t>(id - refused) != position) {
            m_panel->ShowErrorMessage(
                wxString::Format(Translate(wxS("Feed compound %ld (%s) is out of order: its concentrations were not "
                                               "taken.")),
                                 id, FromUtf8(name)));
            continue;
        }
        // A file's value that no calculation can use is refused here; the
        // effluent is held within the feed, so it goes with a refused feed.
        if (!StorableFeedMeql(*m_composition, position, feedMeql)) {
            m_panel->ShowErrorMessage(wxString::Format(
                Translate(wxS("Feed compound %ld (%s) has a feed concentration of %s meq/l, below 0 or more than water "
                              "holds: its concentrations were not taken.")),
                id, FromUtf8(name), FromUtf8(NumberConverter().ToString(feedMeql, 7))));
            continue;
        }
        // The feed goes in first because the composition holds the effluent within it.
        m_composition->SetFeedConcentrationMeql(static_cast<unsigned>(position), feedMeql);
        // The effluent is held within the feed; below 0 or no number, it is not taken.
        if (!(effluentMeql >= 0.0)) {
            m_panel->ShowErrorMessage(wxString::Format(
                Translate(wxS("Feed compound %ld (%s) has an effluent concentration of %s meq/l, below 0 or no number: "
                              "it was not taken.")),
                id, FromUtf8(name), FromUtf8(NumberConverter().ToString(effluentMeql, 7))));
            continue;
        }
        m_composition->SetEffluentConcentrationMeql(static_cast<unsigned>(position), effluentMeql);
    }
}

// Merges two sources into the composition's medium: the identity, the name and the temperature
// range come from the database row of the chosen medium, the temperature, viscosity, TOC and units
// from the form. The result passes through a FeedMedium object, and it is the data of that object
// the composition receives.
void FeedCompositionPanelController::UpdateFeedMedium() {
    if (!m_composition) return;
    const FeedMedium::Data shown = m_panel->GetData().feedMedium;
    const DBObjects::FeedMedium row = MasterDatabase::GetFeedMedium(shown.id);
    FeedMedium::Data data;
    data.id = row.rowid;
    data.key = row.id;
    data.name = row.name;
    data.minimumTemperature = Temperature(row.tempmin, TemperatureUnit::Celsius);
    data.maximumTemperature = Temperature(row.tempmax, TemperatureUnit::Celsius);
    data.temperature = shown.temperature;
    // With 1.02 in the form and 0.998 in the row, a density marked as given stays 1.02; otherwise
    // the medium takes 0.998. Choosing another medium thus changes the density unless the user has
    // set one.
    data.density = shown.densityGiven ? shown.density : row.density;
    data.viscosity = shown.viscosity;
    data.toc = shown.toc;
    data.temperatureUnit = shown.temperatureUnit;
    data.previousTemperatureUnit = shown.previousTemperatureUnit;
    data.densityGiven = shown.densityGiven;
    data.viscosityGiven = shown.viscosityGiven;
    data.effectiveTemperature = Temperature(0.0, TemperatureUnit::Celsius);
    const FeedMedium medium(data, std::make_unique<ViscosityCalculator>(), std::make_unique<TemperatureConverter>());
    m_composition->SetMedium(medium.GetData());
}

// ---- Composition changes ---------------------------------------------------------------

void FeedCompositionPanelController::UpdateCompoundFeedConcentration(const wxGridEvent& event) {
    if (m_composition) ApplyConcentration(*m_composition, event, kFeedSetters, true);
}

void FeedCompositionPanelController::UpdateCompoundEffluentConcentration(const wxGridEvent& event) {
    if (m_composition) ApplyConcentration(*m_composition, event, kEffluentSetters, false);
}

// The change event goes out last, when the panel and the project's details already hold the new
// values. It is sent even without a composition or a project.
void FeedCompositionPanelController::SaveAndReport() {
    if (m_composition) {
        m_panel->SetComposition(*m_composition);
        if (m_project != nullptr) m_project->SaveFeedCompositionToDetails(m_composition.get());
    }
    events::SendEvent(m_panel, dvCHANGE_EVENT, -1, 0, wxString());
}

void FeedCompositionPanelController::CallbackFeedCompositionChanged(wxGridEvent& event) {
    Guarded("FeedCompositionPanelController::CallbackFeedCompositionChanged", [&] {
        // The medium comes first because its density is used to check and convert the typed
        // concentration below.
        UpdateFeedMedium();
        if (m_composition) {
            const FeedCompositionPanel::Data data = m_panel->GetData();
            m_composition->SetPh(data.pH);
            m_composition->SetPhAdjustment(data.adjustPh);
            m_composition->SetUseEffluentInput(m_panel->GetData().useEffluent);
        }
        // An event without a usable number in it still has its effect: the medium and pH settings
        // above are taken over, and ApplyConcentration only derives the feed values again.
        UpdateCompoundFeedConcentration(event);
        SaveAndReport();
    });
}

void FeedCompositionPanelController::CallbackEffluentCompositionChanged(wxGridEvent& event) {
    Guarded("FeedCompositionPanelController::CallbackEffluentCompositionChanged", [&] {
        // Unlike a feed change, this leaves the medium and the pH settings of the composition as
        // they are.
        UpdateCompoundEffluentConcentration(event);
        SaveAndReport();
    });
}

void FeedCompositionPanelController::CallbackCompoundAddedToComposition(wxCommandEvent& event) {
    Guarded("FeedCompositionPanelController::CallbackCompoundAddedToComposition", [&] {
        if (!m_composition) return;
        // The event carries a row id of the store, whereas the removal event carries a position in
        // the composition. When the row is gone or its formula is too long, nothing is added.
        const std::optional<Compound> compound = GetCompoundFromDB(m_elements, event.GetInt());
        if (!compound) return;
        m_composition->AddCompound(*compound);
        m_panel->SetComposition(*m_composition);
    });
}

void FeedCompositionPanelController::CallbackCompoundRemovedFromComposition(wxCommandEvent& event) {
    Guarded("FeedCompositionPanelController::CallbackCompoundRemovedFromComposition", [&] {
        // A negative position is turned away before the cast to unsigned, which would make it a
        // huge number.
        if (!m_composition || event.GetInt() < 0) return;
        m_composition->RemoveCompound(static_cast<unsigned>(event.GetInt()));
        m_panel->SetComposition(*m_composition);
    });
}

// ---- The compound list -------------------------------------------------------------------

void FeedCompositionPanelController::CallbackElementSelected(wxCommandEvent& event) {
    Guarded("FeedCompositionPanelController::CallbackElementSelected", [&] { UpdateCompoundSelectionFiltered(); });
    // Lets other handlers of the same control see the event as well.
    event.Skip();
}

// Fills the detail view from the stored row, not from the list. If the row can't be turned into a
// compound, the view keeps what it shows. The name, the acid/base type and the charge are
// translated for display; the formula and the category appear as stored.
void FeedCompositionPanelController::CallbackCompoundSelected(wxCommandEvent& event) {
    Guarded("FeedCompositionPanelController::CallbackCompoundSelected", [&] {
        std::optional<Compound> compound = GetCompoundFromDB(m_elements, event.GetInt());
        if (!compound) return;
        FeedCompositionPanel::CompoundDetails details;
        details.name = Translate(FromUtf8(compound->GetName()));
        details.formula = FromUtf8(compound->GetFormula());
        details.oxidationNrCommon = compound->GetOxidationNrCommon();
        details.valency = compound->GetValency();
        details.pKa = compound->GetPka();
        details.Ka = compound->GetKa();
        details.pKb = compound->GetPkb();
        details.Kb = compound->GetKb();
        details.acidBase = Translate(FromUtf8(compound->GetAcidBaseString()));
        details.ionicCharge = Translate(FromUtf8(compound->GetIonicChargeString()));
        details.molecularWeight = compound->GetMolecularWeight();
        details.baseElementFraction = compound->GetBaseElementFraction();
        details.oxidationNumbers = FromUtf8(compound->GetOxidationNumbers());
        details.category = FromUtf8(compound->GetCategory());
        m_panel->SelectCompound(details);
    });
}

void FeedCompositionPanelController::CallbackCompoundListDeselected(wxCommandEvent& event) {
    Guarded("FeedCompositionPanelController::CallbackCompoundListDeselected", [&] { m_panel->UnSelectedCompound(); });
    event.Skip();
}

// Reports the first reason found, so the user gets one message even when both apply. The codes
// come first because their message describes the whole record.
bool FeedCompositionPanelController::CheckStorable(const DBObjects::Compound& record) const {
    if (!CodesInRange(record)) {
        m_panel->ShowErrorMessage(wxString::Format(
            Translate(wxS("The compound %s has an unknown acid/base type or ionic charge.")), Describe(record)));
        return false;
    }
    if (!FormulaWithinBound(record.formula)) {
        m_panel->ShowErrorMessage(FormulaTooLong(record.name));
        return false;
    }
    return true;
}

void FeedCompositionPanelController::SaveCompoundToDB(const Compound& compound) const {
    // A compound without a name is not stored, which is also how a new one that the editor left
    // unnamed ends.
    if (!compound.HasName()) return;
    const DBObjects::Compound record = ToRecord(compound);
    if (record.rowid > 0) {
        // An edited compound keeps its row, whatever its name and formula
        // now; another row with the new name and formula refuses it.
        if (ProjectDatabase::UpdateCompound(record)) return;
        // A failed update doesn't say why. If the row can still be read, the new name and formula
        // belong to another row and the user is told; if not, the code falls through to the
        // insert.
        if (ProjectDatabase::GetCompound(record.rowid).rowid == record.rowid) {
            wxMessageBox(Translate(wxS("This compound already exists: ")) + Describe(record),
                         Translate(wxS("Duplicate Compound")), wxOK | wxICON_INFORMATION, nullptr);
            return;
        }
        // Its row went meanwhile: it is stored as a new one.
    }
    ProjectDatabase::InsertOrReplaceCompound(record);
}

// The editor gets the compound by reference, and what it holds after the dialog closes is handed
// to SaveCompoundToDB; the dialog's return code is not consulted. The categories are read again
// afterwards, since the edit may have brought in a new one.
void FeedCompositionPanelController::EditCompound(Compound& compound) {
    CompoundEditorDialog editor(compound, m_panel, wxID_ANY, Translate(wxS("Compound editor")), wxDefaultPosition,
                                wxSize(1200, 500), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX);
    editor.ShowModal();
    SaveCompoundToDB(compound);
    InitCategorySelection();
    m_panel->SelectElement(FromUtf8(compound.GetBaseElement().element));
}

void FeedCompositionPanelController::CallbackAddCompound(wxCommandEvent&) {
    Guarded("FeedCompositionPanelController::CallbackAddCompound", [&] {
        // The id -1 marks a compound without a row: SaveCompoundToDB updates only ids above 0 and
        // inserts the others.
        Compound compound(std::make_unique<ChemicalFormulaParser>(m_elements), -1);
        EditCompound(compound);
    });
}

void FeedCompositionPanelController::CallbackEditCompound(wxCommandEvent& event) {
    Guarded("FeedCompositionPanelController::CallbackEditCompound", [&] {
        // Reads the record itself instead of calling GetCompoundFromDB, which returns nothing
        // without a word for a formula that is too long. This way CheckStorable can tell the user
        // the reason, and can judge the codes before they go into a Compound.
        const DBObjects::Compound record = ProjectDatabase::GetCompound(event.GetInt());
        if (record.rowid != event.GetInt() || !CheckStorable(record)) return;
        std::optional<Compound> compound = MakeCompound(m_elements, record);
        if (compound) EditCompound(*compound);
    });
}

void FeedCompositionPanelController::CallbackDeleteCompound(CompoundIdsEvent& event) {
    Guarded("FeedCompositionPanelController::CallbackDeleteCompound", [&] {
        for (int id : event.GetIds()) ProjectDatabase::DeleteCompound(id);
        // Refreshed once after the loop, not for each id, because both lists query the store.
        InitCategorySelection();
        UpdateCompoundSelectionFiltered();
    });
}

void FeedCompositionPanelController::ImportCompoundFromProjectCallback(wxCommandEvent& event) {
    Guarded("FeedCompositionPanelController::ImportCompoundFromProjectCallback", [&] {
        // The event carries the position of an entry, cast to unsigned below, so a negative one is
        // turned away first.
        if (!m_composition || event.GetInt() < 0) return;
        const std::optional<FeedComposition::CompoundEntry> entry =
            m_composition->GetCompoundEntry(static_cast<unsigned>(event.GetInt()));
        if (!entry) return;
        // Both sides of the comparison are built from Compound objects, so anything the class does
        // to a name or formula applies to both alike.
        std::set<std::string> stored;
        // A stored compound refused for its formula can't be the entry's,
        // whose formula is within the bound.
        for (const DBObjects::Compound& record : ProjectDatabase::GetCompounds())
            if (const std::optional<Compound> compound = MakeCompound(m_elements, record))
                stored.insert(compound->GetName() + "|" + compound->GetFormula());
        Compound compound = entry->compound;
        if (stored.count(compound.GetName() + "|" + compound.GetFormula()) != 0) {
            wxMessageBox(Translate(wxS("This compound already exists: ")) + FromUtf8(compound.GetName()) + wxS(" (") +
                             FromUtf8(compound.GetFormula()) + wxS(")"),
                         Translate(wxS("Duplicate Compound")), wxOK | wxICON_INFORMATION, nullptr);
            return;
        }
        // The entry's id counts compounds of the composition, not rows of the store. Kept as it
        // is, an id of 3 would make SaveCompoundToDB update the unrelated row 3.
        compound.SetId(-1);
        if (!CheckStorable(ToRecord(compound))) return;
        SaveCompoundToDB(compound);
        m_panel->SelectElement(FromUtf8(compound.GetBaseElement().element));
    });
}

// ---- Compound files ---------------------------------------------------------------------

void FeedCompositionPanelController::ExportCompoundsCallback(wxCommandEvent&) {
    Guarded("FeedCompositionPanelController::ExportCompoundsCallback", [&] {
        // Read once and passed on as it is, because the positions chosen in the dialog index this
        // very list. A second query could return other rows or another order.
        const std::vector<DBObjects::Compound> compounds = GetFilteredCompounds();
        if (compounds.empty()) {
            m_panel->ShowErrorMessage(Translate(wxS("There are no compounds in your list which can be exported.")));
            return;
        }
        std::vector<wxString> names;
        for (const DBObjects::Compound& record : compounds) names.push_back(FromUtf8(record.name));
        const auto [chosen, path] = m_panel->ShowExportCompoundDialog(static_cast<int>(names.size()), names.data());
        // Without a choice or a path nothing is written and nothing is reported.
        if (!chosen.empty() && !path.empty()) Export(chosen, compounds, path);
    });
}

// `selections` are positions in `compounds`. A position outside the list raises std::out_of_range,
// which is not caught here and goes up to the guarded caller.
void FeedCompositionPanelController::Export(const wxArrayInt& selections,
                                            const std::vector<DBObjects::Compound>& compounds,
                                            const wxString& path) const {
    try {
        if (!aquagui::compounds::WriteCompoundFile(path, compounds, selections)) {
            m_panel->ShowErrorMessage(wxString::Format(Translate(wxS("Couldn't open file to write: %s")), path));
            return;
        }
    } catch (const std::invalid_argument& e) {
        // A text the file can't carry: nothing was written.
        m_panel->ShowErrorMessage(FromUtf8(e.what()));
        return;
    }
    m_panel->ShowInfoMessage(wxString::Format(Translate(wxS("Compounds exported to:\n %s")), path));
}

void FeedCompositionPanelController::ImportCompoundsCallback(wxCommandEvent&) {
    Guarded("FeedCompositionPanelController::ImportCompoundsCallback", [&] {
        const auto [code, path] = m_panel->ShowImportFileDialog();
        if (code != wxID_OK) return;
        // Stays empty when the path is no existing file, so one test below covers both a missing
        // file and one that can't be opened.
        std::optional<wxFileInputStream> stream;
        if (wxFileName::FileExists(path)) {
            wxLogNull quiet; // the message below says it
            stream.emplace(path);
        }
        if (!stream || !stream->IsOk()) {
            m_panel->ShowErrorMessage(wxString::Format(Translate(wxS("Couldn't open file to read: %s")), path));
            return;
        }
        std::vector<std::unique_ptr<wxXmlDocument>> documents;
        const aquagui::compounds::CompoundFileResult result =
            aquagui::compounds::ReadCompoundFile(aquagui::compounds::kEntryPrefix, *stream, documents);
        if (!result.success) {
            m_panel->ShowErrorMessage(wxString::Format(Translate(wxS("An error occurred during reading the file: %s")),
                                                       FromUtf8(result.error)));
            return;
        }
        // Each document goes through its own selection and duplicate dialogs; cancelling one
        // doesn't hold back the next.
        for (const auto& document : documents) Import(*document);
        InitCategorySelection();
    });
}

// Works in stages: sort out unusable records, let the user choose, split the choice into new and
// already stored compounds, ask about the latter, then write. The store is not changed before the
// last dialog is answered, so a cancel on the way leaves it as it was.
void FeedCompositionPanelController::Import(const wxXmlDocument& document) const {
    if (document.GetRoot() == nullptr) return;
    std::vector<DBObjects::Compound> incoming;
    std::vector<std::string> overlong;
    wxString refused;
    for (DBObjects::Compound& record : CompoundsImporter::Import(document.GetRoot(), &overlong)) {
        // Records with unknown codes are gathered into a single message, while names with overlong
        // formulas get one message each.
        if (CodesInRange(record))
            incoming.push_back(std::move(record));
        else
            refused += wxS("\n") + Describe(record);
    }
    for (const std::string& name : overlong) m_panel->ShowErrorMessage(FormulaTooLong(name));
    if (!refused.empty())
        m_panel->ShowErrorMessage(
            Translate(wxS("These compounds have an unknown acid/base type or ionic charge and are not imported:")) +
            refused);
    if (incoming.empty()) return;

    std::vector<wxString> lines;
    // One line for each incoming record in the same order, so the positions the dialog returns
    // index `incoming`.
    for (const DBObjects::Compound& record : incoming) lines.push_back(Describe(record));
    const wxArrayInt chosen = m_panel->ShowImportCompoundDialog(static_cast<int>(lines.size()), lines.data());
    if (chosen.empty()) return;
    // The set removes repeated positions and sorts them: a choice of 3, 1, 3 becomes 1, 3.
    // Positions outside the list are dropped.
    std::set<int> positions;
    for (int position : chosen)
        if (position >= 0 && static_cast<std::size_t>(position) < incoming.size()) positions.insert(position);

    // A compound counts as already stored when both name and formula match: the same name with
    // another formula is a new compound.
    std::map<std::string, DBObjects::Compound> stored;
    for (DBObjects::Compound& record : ProjectDatabase::GetCompounds())
        stored[record.name + "|" + record.formula] = std::move(record);

    std::vector<int> inserts;
    std::vector<FeedCompositionPanel::DuplicateEntry> duplicates;
    for (int position : positions) {
        const DBObjects::Compound& record = incoming[static_cast<std::size_t>(position)];
        // Chosen records are compared with the store only, not with one another.
        const auto found = stored.find(record.name + "|" + record.formula);
        if (found == stored.end())
            inserts.push_back(position);
        else
            duplicates.push_back({record, found->second, position});
    }
    FeedCompositionPanel::DuplicateResolutionResult resolution;
    if (!duplicates.empty()) {
        resolution = m_panel->ShowDuplicateResolutionDialog(duplicates);
        // A cancel also gives up the new compounds in `inserts`, none of which has been written
        // yet.
        if (resolution.cancelled) return;
    }
    for (int position : inserts) ProjectDatabase::InsertOrReplaceCompound(incoming[static_cast<std::size_t>(position)]);
    for (std::size_t i = 0; i < duplicates.size(); ++i) {
        // Skipping is the default for a duplicate without a decision: with three duplicates, two
        // decisions and no common answer, the third is left alone.
        int decision = FeedCompositionPanel::kSkip;
        if (resolution.applyToAll)
            decision = resolution.decisionForAll;
        else if (i < resolution.decisions.size())
            decision = resolution.decisions[i];
        if (decision == FeedCompositionPanel::kReplace) {
            ProjectDatabase::InsertOrReplaceCompound(duplicates[i].incoming);
        } else if (decision == FeedCompositionPanel::kKeepBoth) {
            DBObjects::Compound copy = duplicates[i].incoming;
            // The changed name gives the copy a key of its own beside the stored compound: Water
            // is added as "Water (imported)".
            copy.name += " (imported)";
            ProjectDatabase::InsertOrReplaceCompound(copy);
        }
    }
    m_panel->ShowInfoMessage(Translate(wxS("Compound import complete")));
    InitElementSelection();
}
