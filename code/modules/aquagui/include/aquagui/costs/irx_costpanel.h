#pragma once
// The cost estimate of an ion-exchange design: the designed system, the
// currency and its conversion rates, a notebook with the capital cost of the
// resins and the operating cost of chemicals and water, the cost projection
// and the cost of the product water.
//
// Every value is a detail of the project ("cost/..." and a few "project/...");
// the panel computes no cost itself. After a changed input it writes the
// inputs back, asks the project for its cost calculation
// (Project::CalculateCost) and shows the results again.
//
// Costs are held in the base currency "EUR": a value whose detail unit begins
// with "EUR" is shown multiplied by the project's rate "cost/currency.rate"
// (1 EUR = rate units of the chosen currency) and taken back divided by it.
// A rate no cost can be converted with (0, below 0, infinite or not a
// number), stored in the project or in the project database, counts as 1:
// no value is ever shown or stored through it.
//
// A calculation module derives its cost panel from this class: it registers
// its resin components (AddToFilterarray) and the inert resins it has, then
// calls Create once its own construction is done (Create calls the hooks).
// The panel holds the project without owning it; the project outlives the
// panel. Showing the panel copies the design values the cost calculation
// reads into their cost details and recalculates the costs; it leaves the
// user's cost inputs, the project's status and its unsaved-changes mark as
// they were (the panel only ever sets that mark, never clears it).
//
// Change notifications (dvCHANGE_EVENT, id -1) go to the nearest ancestor
// whose window id is kHostWindowId, or to the panel itself (from where they
// travel up) when there is none; the message event (dvVISUALIZE_MESSAGE) to
// the parent. Handlers catch std::exception and log it at error level as
// "Exception in  IRXCostsPanel::<handler>: <text>". GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_panel.h>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DetailData;
class DvTextCtrl;
class IRXChemicalCostsPanel;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxFlexGridSizer;
class wxNotebook;
class wxSizer;
class wxStaticBox;
class wxStaticText;

namespace iex {
class IEXProject;
}

/// One chemical of the operating cost (a regenerant or a conditioner at one
/// concentration). The details are the project's (not owned).
struct ChemicalCostEntry {
    /// As delivered, in tonnes: the steps' amounts (kg of the pure chemical)
    /// divided by (concentration in % x 10), summed over the steps.
    double amount = 0.0;
    /// "cost/op.cost.regen<k>" or "cost/op.cost.cond<k>".
    DetailData* costDetail = nullptr;
    /// "cost/op.amount.regen<k>" or "cost/op.amount.cond<k>".
    DetailData* amountDetail = nullptr;
};

class AQUAGUI_EXPORT IRXCostsPanel : public DvPanel {
public:
    /// Window ids of the panel's controls.
    enum Ids : int {
        kHostWindowId = 5, ///< the host window that receives the change events
        kLabelId = 5105,   ///< labels
        kFieldId = 6100,   ///< every editable cost field: Enter runs the field update
        kCurrencyChoiceId = 6102,
        kProjectRateId = 6103,
        kUpdateRatesId = 6104,
        kCopyRateId = 6105,
        kSetRateId = 6106,
        kNotebookId = 6107,
        kCapitalRestoreId = 6108, ///< buttons a derived panel may place; their clicks end here
        kCapitalPageId = 6109,
        kOperatingRestoreId = 6110,
        kOperatingPageId = 6111,
        kProjectionRestoreId = 6112,
        kIncludeInReportId = 6113,
        kResinCostLabelId = 6114,
    };
    /// The resin rows the capital-cost tab has room for.
    static constexpr int kResinSlots = 5;

    /// Makes the window and reads the currencies (master catalogue), the
    /// user's default currency and the stored rates (project database); takes
    /// the project's currency and rate (a project without one gets the user's
    /// default and its stored rate; an unusable rate becomes 1) and sets
    /// "cost/system.capacity" to 24 x "project/qbrutto". With `create` the
    /// contents are built as soon as the event loop runs, when the derived
    /// panel's hooks are in place; otherwise the caller calls Create.
    /// Database errors pass; the project must hold the cost details.
    IRXCostsPanel(iex::IEXProject* project, wxWindow* parent, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL, bool create = false);
    /// No window and no project: Create then builds nothing.
    IRXCostsPanel();
    ~IRXCostsPanel() override;
    IRXCostsPanel(const IRXCostsPanel&) = delete;
    IRXCostsPanel& operator=(const IRXCostsPanel&) = delete;

    /// Builds the contents once (later calls do nothing and return what the
    /// first returned): copies resin volumes and chemicals into the cost
    /// details, makes the controls, shows the currency and recalculates the
    /// costs. The arguments are not used (the window exists). False without a
    /// project or window. Errors of the details pass to the caller; built
    /// from the event loop, they are logged as a handler's are. After a
    /// failure the panel stays disabled and ignores unit and language changes.
    bool Create(wxWindow* parent, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    /// Always true: the validators keep every input within its limits.
    bool Validate() override;
    /// The details into the fields (costs at the project's rate, quantities
    /// in the display unit system), then the message event.
    void TransferDetailsToWindow() override;
    /// Unit labels of the display unit system; with `transfer` the values too.
    void UpdateUnits(bool transfer) override;
    /// Every fixed text in the current language.
    void Localize() override;

protected:
    /// The currency, the units, the costs recalculated, the first hook and
    /// the values shown. Run once by Create.
    virtual void Prepare();
    /// The fields into their details (costs divided by the rate); a detail
    /// that took another value marks the project changed, asks for a cost
    /// recalculation and, for an input that reports changes, posts the change
    /// event. No change leaves the project's mark as it was.
    void TransferDetailsFromWindow();
    /// dvVISUALIZE_MESSAGE with DoGetActiveMessagesFromGroup to the parent
    /// (queued); nothing without a parent.
    void SendVisualizeMessageEvent() const;
    void ResetProjectStatus();

    /// Enter in a field with kFieldId: the fields into the details, the costs
    /// recalculated when an input changed, the values shown, the first hook,
    /// DoResetProjectStatus.
    void OnFieldUpdate(wxCommandEvent& event);
    /// "cost/used" takes the box's state: the project is marked changed and
    /// the change event posted.
    void OnIncludeInReportClick(wxCommandEvent& event);

    // ---- Capital cost ------------------------------------------------------
    /// Registers one resin component before Create: components of the same
    /// name (case-sensitive) share one row, whose volume is their sum. Only
    /// the first kResinSlots names get rows.
    void AddToFilterarray(const wxString& name, int step, int filter, int compartment, int component);
    /// Whether the inert resins "QR17" and "QR23" get rows; set before Create.
    void SetInertResins(bool qr17, bool qr23);

    // ---- Operating cost ----------------------------------------------------
    /// One water row (name, volume, cost) in the water box, for
    /// DoAddFieldsServWasteWater; the controls come back through the references.
    void AddWasteWaterOpCostParameter(wxStaticText*& nameLabel, const wxString& name, DvTextCtrl*& volumeField,
                                      int width, wxStaticText*& volumeUnitLabel, const wxString& volumeUnit,
                                      wxStaticText*& costLabel, DvTextCtrl*& costField, wxStaticText*& costUnitLabel,
                                      const wxString& costUnit);
    /// The regenerant map into "cost/op.name.regen<k>" and
    /// "cost/op.amount.regen<k>", k = 1, 2, ... in key order; each entry
    /// takes its details. An entry without its details (the project holds
    /// fewer numbered details than there are chemicals) is logged and left
    /// without them.
    void WriteRegenerantMapToDetails();
    /// The same for the conditioners, when the project has conditioning.
    void WriteCondMapToDetails();
    /// The regenerants and conditioners again (DoCopy...); the sub-panels keep
    /// the rows they were built with.
    void CopyRegenerantsToCostDetail();
    void CopyConditionersToCostDetail();

    // ---- Controls, for derived panels --------------------------------------
    iex::IEXProject* GetProject() const { return m_project; }
    const wxString& GetCurrencyCode() const { return m_currencyCode; }
    wxChoice* GetCurrencyChoice() const { return m_currencyChoice; }
    DvTextCtrl* GetListRateField() const { return m_listRateField; }
    DvTextCtrl* GetProjectRateField() const { return m_projectRateField; }
    wxButton* GetUpdateRatesButton() const { return m_updateRatesButton; }
    wxButton* GetCopyRateButton() const { return m_copyRateButton; }
    wxButton* GetSetRateButton() const { return m_setRateButton; }
    wxCheckBox* GetIncludeInReportBox() const { return m_includeInReport; }
    wxNotebook* GetNotebook() const { return m_notebook; }
    /// Slot 0 .. kResinSlots - 1, then "QR17", then "QR23"; null when the row
    /// was not built.
    wxStaticText* GetResinNameLabel(int slot) const;
    DvTextCtrl* GetResinVolumeField(int slot) const;
    DvTextCtrl* GetResinCostField(int slot) const;
    wxStaticText* GetResinCostUnitLabel(int slot) const;
    /// 0: supply and service water, 1: waste water.
    DvTextCtrl* GetWaterCostField(int row) const;
    DvTextCtrl* GetWaterVolumeField(int row) const;
    wxStaticText* GetWaterCostUnitLabel(int row) const;
    /// Plant life, interest rate, escalation (inputs); total system cost,
    /// annual operating cost, net present value (results).
    DvTextCtrl* GetPlantLifeField() const { return m_projection[1].field; }
    DvTextCtrl* GetInterestRateField() const { return m_projection[2].field; }
    DvTextCtrl* GetEscalationField() const { return m_projection[4].field; }
    DvTextCtrl* GetSystemTotalField() const { return m_projection[0].field; }
    DvTextCtrl* GetAnnualCostField() const { return m_projection[3].field; }
    DvTextCtrl* GetNpvField() const { return m_projection[5].field; }
    /// Capital, operating, total.
    DvTextCtrl* GetWaterCostResultField(int row) const;
    /// System capacity, net capacity, gross flow, net flow.
    DvTextCtrl* GetDesignField(int row) const;
    wxStaticText* GetDesignUnitLabel(int row) const;
    /// The sub-panels of the chemicals (the conditioners' only with
    /// conditioning); their rows are name, amount and cost per chemical.
    wxWindow* GetRegenerantsPanel() const;
    wxWindow* GetConditionersPanel() const;

    /// The "Regeneration" and "Cost components" boxes, when the derived
    /// panel makes them: the panel's language change relabels them. The
    /// panel does not own them; a box destroyed before the panel is
    /// forgotten.
    void SetRegenerationBox(wxStaticBox* box);
    void SetCostComponentsBox(wxStaticBox* box);

    // ---- Hooks ---------------------------------------------------------------
    /// Called after Prepare and after every field update.
    virtual void SetMessagesAndIndicators();
    /// Not called by this class.
    virtual void CheckProjectArrangement();
    /// Fill the regenerant and conditioner maps from the project's steps and
    /// write them into the details.
    virtual void DoCopyRegenerantsToCostDetail();
    virtual void DoCopyConditionersToCostDetail();
    /// The module's current messages for the host's message display.
    virtual std::vector<std::string> DoGetActiveMessagesFromGroup() const = 0;
    virtual void DoLocalize();
    virtual void DoUpdateUnits();
    virtual void DoUpdateCurrencyDisplay();
    /// Relabels every currency-bearing label, then DoUpdateCurrencyDisplay
    /// and the values shown.
    virtual void UpdateCurrencyDisplay();
    virtual void DoResetProjectStatus();

private:
    virtual void DoAddFieldsServWasteWater(int width, wxString volumeUnit, wxString costUnit);

    // A priced row of the capital- or operating-cost tab: a resin or a water,
    // the volume the design uses and the cost per volume unit.
    struct PricedRow {
        wxStaticText* nameLabel = nullptr;
        DvTextCtrl* volumeField = nullptr;
        wxStaticText* volumeUnitLabel = nullptr;
        wxStaticText* costLabel = nullptr;
        DvTextCtrl* costField = nullptr;
        wxStaticText* costUnitLabel = nullptr;
        double volume = 0.0;
        double cost = 0.0;
    };
    using ResinRow = PricedRow;
    using WaterRow = PricedRow;
    // One row of a section: label, field, unit (or currency) label and value.
    struct ValueRow {
        wxStaticText* label = nullptr;
        DvTextCtrl* field = nullptr;
        wxStaticText* unitLabel = nullptr;
        double value = 0.0;
    };
    // A product-water row: its currency label and unit label follow each other.
    struct ProductWaterRow {
        wxStaticText* label = nullptr;
        DvTextCtrl* field = nullptr;
        wxStaticText* currencyLabel = nullptr;
        wxStaticText* unitLabel = nullptr;
        double value = 0.0;
    };
    struct FilterEntry {
        wxString name;
        std::vector<int> indices; // step, filter, compartment, component
    };
    struct Conditioning {
        IRXChemicalCostsPanel* panel = nullptr;
        std::map<wxString, ChemicalCostEntry> entries;
    };

    void Init();
    void BindEvents();
    void CreateControls();
    void AddIncludeRep(wxWindow* parent, wxSizer* sizer);
    void AddDetailsToTransfer();
    void ConnectOnFieldUpdateToParent();
    /// Project::CalculateCost when an input changed since the last one, then
    /// the validators show their values.
    void CalculateCost();
    std::vector<std::string> GetActiveMessagesFromGroup() const;
    /// Lays the panel out again after texts changed.
    void Relayout();
    /// The project-level detail; std::runtime_error naming the key when the
    /// project lacks it.
    DetailData& CostDetail(const wxString& key) const;
    /// "cost/currency.rate"; an unusable rate counts as 1.
    double ProjectRate() const;
    /// Binds `field`'s value to the project-level detail `key`.
    void BindDetail(int flags, double* value, DvTextCtrl* field, const wxString& key);
    /// The display unit system as UTF-8, and its labels of an ISO unit.
    std::string UnitSystem() const;
    wxString Unit(const char* isoUnit, bool brackets) const;
    /// Runs `body`; a std::exception is logged for `handler`.
    static void Guarded(const char* handler, const std::function<void()>& body);
    /// The rate stored in the project database; an unusable rate counts as 1.
    static double StoredRate(const wxString& currency);

    // ---- Capital cost ------------------------------------------------------
    void AddTabCapCost(const std::string& unitSystem, int narrow, int width);
    void addFieldsResins(wxSizer* grid, int width, const wxString& costUnit, const wxString& volumeUnit);
    void AddResinRows(wxSizer* grid, int width, ResinRow& row, const wxString& name, int costLabelId,
                      const wxString& costUnit, const wxString& volumeUnit);
    /// The six cells of a priced row in `grid` (its controls children of
    /// `parent`), followed by an empty row.
    static void AddPricedRow(wxWindow* parent, wxSizer* grid, PricedRow& row, const wxString& name, int costLabelId,
                             int width, const wxString& volumeUnit, const wxString& costUnit);
    void AddCapCostToTransfer();
    void CopyVolumeToCostDetails();
    /// The volume detail of a registered component; null when the design
    /// has no such detail or no such component.
    const DetailData* ComponentVolume(const std::vector<int>& at) const;
    void ClearResinDetails();
    void ClearCostResinNameAndVolume(const wxString& suffix);
    const ResinRow* ResinSlot(int slot) const;

    // ---- Designed system, projection, product water -------------------------
    void AddDesignedSystem(wxWindow* parent, wxSizer* sizer, const std::string& unitSystem, int width);
    void AddDesignToTransfer();
    void AddCostProjection(wxWindow* parent, wxSizer* sizer, const std::string& unitSystem, int width);
    void AddCostProjectionToTransfer();
    void AddProdWaterCost(wxWindow* parent, wxSizer* sizer, const std::string& unitSystem, int width);
    void AddProdWaterCostToTransfer();
    /// A three-column row: label, field, unit cell; the field is editable
    /// (kFieldId) or read-only.
    DvTextCtrl* AddValueRow(wxWindow* parent, wxSizer* grid, const wxString& label, wxStaticText*& labelCtrl,
                            bool editable, int width);

    // ---- Currency -----------------------------------------------------------
    void LoadCurrencies();
    void AddCurrency(wxWindow* parent, wxSizer* sizer, int width);
    void SetCurrencyDisplay();
    void UpdateCurrencyConversionInfo(bool reload);
    void UpdateCurrencyLabels();
    void ShowRates();
    void EnableProjectRate();
    void OnCurrencySelected(wxCommandEvent& event);
    void OnConversionRateUpdate(wxCommandEvent& event);
    void OnCopyRateClick(wxCommandEvent& event);
    void OnSetRateClick(wxCommandEvent& event);
    void OnUpdateRatesClick(wxCommandEvent& event);
    void OnRestoreClick(wxCommandEvent& event);
    /// The catalogue index the choice shows; -1 without a selection.
    int SelectedCurrency() const;
    void PostChange() const;

    // ---- Operating cost -----------------------------------------------------
    void AddTabOpCost(const std::string& unitSystem, int narrow, int width);
    void AddFieldsServWasteWater(int width, wxString volumeUnit, wxString costUnit);
    void AddOpCostToTransfer();
    void CreateConditioningStructIfNeeded();
    IRXChemicalCostsPanel* AddChemicalPanel(wxWindow* page, wxSizer* sizer,
                                            const std::map<wxString, ChemicalCostEntry>& entries,
                                            const wxString& title);
    /// A chemical's cost changed in a sub-panel: the project is marked
    /// changed, the change event posted and the costs recalculated.
    void OnChemicalCostChange(wxCommandEvent& event);
    /// Adds amount / (concentration x 10) of the chemical to its entry.
    static void AddChemical(std::map<wxString, ChemicalCostEntry>& map, const DetailData* name,
                            const DetailData* amount, const DetailData* concentration);
    void WriteChemicalMap(std::map<wxString, ChemicalCostEntry>& map, const wchar_t* nameKey, const wchar_t* amountKey,
                          const wchar_t* costKey);

    wxNotebook* m_notebook = nullptr;
    wxWindow* m_capitalPage = nullptr;
    wxWindow* m_operatingPage = nullptr;
    wxWindow* m_inner = nullptr; // the panel inside the scrolled window

    wxStaticBox* m_projectionBox = nullptr;
    wxStaticBox* m_designBox = nullptr;
    wxStaticBox* m_currencyBox = nullptr;
    wxStaticBox* m_productWaterBox = nullptr;
    wxStaticBox* m_resinsBox = nullptr;
    wxStaticBox* m_waterBox = nullptr;
    // A derived panel's boxes: it may destroy them while the panel lives.
    wxWeakRef<wxWindow> m_regenerationBox;
    wxWeakRef<wxWindow> m_costComponentsBox;

    /// System capacity, net capacity, gross flow, net flow.
    std::array<ValueRow, 4> m_design{};
    /// Total system cost, plant life, interest rate, annual operating cost,
    /// escalation, net present value.
    std::array<ValueRow, 6> m_projection{};
    /// Capital, operating, total.
    std::array<ProductWaterRow, 3> m_productWater{};
    std::array<ResinRow, kResinSlots> m_resins{};
    ResinRow m_qr17;
    ResinRow m_qr23;
    /// Supply and service water, waste water.
    std::array<WaterRow, 2> m_water{};
    wxFlexGridSizer* m_waterGrid = nullptr;

    wxChoice* m_currencyChoice = nullptr;
    wxButton* m_updateRatesButton = nullptr;
    wxButton* m_copyRateButton = nullptr;
    wxButton* m_setRateButton = nullptr;
    wxStaticText* m_listLabel = nullptr;
    wxStaticText* m_projectLabel = nullptr;
    wxStaticText* m_listCurrencyLabel = nullptr;
    wxStaticText* m_projectCurrencyLabel = nullptr;
    DvTextCtrl* m_listRateField = nullptr;
    DvTextCtrl* m_projectRateField = nullptr;
    double m_listRate = 0.0;
    double m_projectRate = 0.0;

    IRXChemicalCostsPanel* m_regenerantsPanel = nullptr;
    std::vector<wxStaticText*> m_costLabels;

    int m_currencySelection = 0;
    wxArrayString m_currencyCodes;
    wxArrayString m_currencyNames;
    wxArrayString m_currencyTexts;
    std::vector<double> m_listRates;
    std::vector<double> m_projectRates;

    /// Names in the order of first registration, and every registration.
    std::vector<FilterEntry> m_filterNames;
    std::vector<FilterEntry> m_filterComponents;
    std::map<wxString, ChemicalCostEntry> m_regenerants;
    wxString m_volumeKey = wxS("compcomp/vol.total");
    iex::IEXProject* m_project = nullptr;
    std::unique_ptr<events::WindowNotification> m_notifier;
    wxCheckBox* m_includeInReport = nullptr;
    bool m_hasQR17 = false;
    bool m_hasQR23 = false;
    /// The panel's own bindings (DvPanel's list is not used).
    std::vector<std::unique_ptr<TransferDetail>> m_transfers;
    wxString m_currencyCode;
    std::optional<Conditioning> m_conditioning;
    /// An input changed since the last cost calculation (set by the panel's
    /// own edits, never by the project's unsaved-changes mark).
    bool m_recalculate = false;
    /// Create has run; it failed (the contents are incomplete).
    bool m_created = false;
    bool m_failed = false;
    /// The contents are built (or being built) and complete enough to use.
    bool Built() const { return m_created && !m_failed; }
};
