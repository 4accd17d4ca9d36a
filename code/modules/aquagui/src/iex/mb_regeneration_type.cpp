/*
 * Offers three regeneration types as radio buttons and neutralisation as a check box, and writes
 * each choice into its own project detail. CreateControls builds the buttons from the kTypes table
 * and sets each control from the stored value before binding its handler. After construction data
 * flows only from the controls to the details, so a detail changed elsewhere is not shown by this
 * code. The handlers keep using both details, which must therefore outlive the panel.
 */
#include <aquagui/iex/mb_regeneration_type.h>

#include <aquagui/controls/dv_checkbox.h>
#include <aquagui/controls/dv_events.h>
#include <aquagui/controls/dv_localizable_controls.h>

#include <aquaproject/detail_data.h>

#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/statline.h>

#include <array>
#include <stdexcept>

namespace {

// Ties a button's window id and its source-language label to the text kept in the detail. The
// stored text is matched exactly when the panel opens, so changing it would leave values saved
// earlier without a visible button.
struct RegenerationType {
    int id;
    const char* label;
    const char* stored;
};

// The row order is the order of the buttons on the panel, and the last row is also what
// OnTypeChosen starts from.
const std::array<RegenerationType, 3> kTypes = {{
    {MBRegenerationType::kParallelId, "Parallel", "parallel"},
    {MBRegenerationType::kSerialAcidFirstId, "Serial (1. acid / 2. caustic)", "serial1"},
    {MBRegenerationType::kSerialCausticFirstId, "Serial (1. caustic / 2. acid)", "serial2"},
}};

// Wraps controls of different classes in one common interface, so that Localize can walk a single
// list.
template <class T>
std::shared_ptr<LocalizeableCtrl::LocalizableTrait> Localizable(T* ctrl) {
    return std::make_shared<LocalizeableCtrl::ContCtrl<T*>>(ctrl);
}

// Called from the initialiser list, so a null detail throws before CreateControls could
// dereference it.
DetailData* Required(DetailData* detail) {
    if (detail == nullptr) throw std::invalid_argument("MBRegenerationType: both details are required");
    return detail;
}

} // namespace

MBRegenerationType::MBRegenerationType(DetailData* neutralisation, DetailData* regenerationType, wxWindow* parent,
                                       int id, const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name),
      m_neutralisation(Required(neutralisation)),
      m_regenerationType(Required(regenerationType)) {
    CreateControls();
}

MBRegenerationType::~MBRegenerationType() = default;

void MBRegenerationType::Localize(const std::string& unitSystem) {
    for (const auto& control : m_localizableControls) control->Localize(unitSystem);
    // Translated texts differ in width, so the children are arranged again.
    Layout();
}

void MBRegenerationType::CreateControls() {
    auto* box = new DvStaticBoxSizer(wxHORIZONTAL, this, wxS("Regeneration type"));
    m_localizableControls.push_back(Localizable(box));
    wxWindow* boxWindow = box->GetStaticBox();

    // A group of radio buttons always has one button on (the toolkit turns
    // on the first): a hidden first button stands for a stored type that is
    // none of the three, so that no visible button claims it.
    auto* none = new wxRadioButton(boxWindow, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    // The hidden button is not added to the sizer and has no handler; it only holds the group's
    // "on" state.
    none->Hide();
    none->SetValue(true);
    const wxString stored = m_regenerationType->GetStringValue();
    for (const RegenerationType& type : kTypes) {
        auto* button = new DvRadioButton(boxWindow, type.id, wxString::FromUTF8(type.label), wxDefaultPosition,
                                         wxDefaultSize, 0, wxDefaultValidator, wxString());
        // Turning one button on turns the rest of its group off: a stored "serial2" lights the
        // third visible button and releases the hidden one. The comparison is case-sensitive, so
        // "Serial2" would leave the hidden one on.
        if (stored == wxString::FromUTF8(type.stored)) button->SetValue(true);
        box->Add(button, wxSizerFlags().Expand().Border(wxALL, 3));
        button->Bind(wxEVT_RADIOBUTTON, &MBRegenerationType::OnTypeChosen, this);
        m_localizableControls.push_back(Localizable(button));
    }

    box->Add(new wxStaticLine(boxWindow, 5105, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
             wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, 3));

    m_neutralisationBox =
        new DvCheckBox(boxWindow, kNeutralisationId, wxS("Neutralization"), wxDefaultPosition, wxDefaultSize,
                       wxCHK_2STATE | wxALIGN_RIGHT, wxDefaultValidator, wxString(), nullptr, wxS(":"));
    m_localizableControls.push_back(Localizable(m_neutralisationBox));
    // The box shows what the detail holds; the detail is written only when
    // the engineer ticks or unticks it.
    m_neutralisationBox->SetValue(m_neutralisation->GetBoolValue());
    m_neutralisationBox->Bind(wxEVT_CHECKBOX, &MBRegenerationType::OnNeutralisationChanged, this);
    // Centred, not stretched: the toolkit takes clicks on a check box only
    // within its natural height.
    box->Add(m_neutralisationBox, wxSizerFlags().CentreVertical().Border(wxALL, 3));

    SetSizerAndFit(box);
}

void MBRegenerationType::OnTypeChosen(wxCommandEvent& event) {
    // The search starts from the last row's text and a matching id replaces it: kSerialAcidFirstId
    // stores "serial1", while an id found in no row stores "serial2".
    const char* stored = kTypes.back().stored;
    for (const RegenerationType& type : kTypes)
        if (type.id == event.GetId()) stored = type.stored;
    m_regenerationType->SetValue(wxString::FromUTF8(stored));
    // Sent after the detail is written, so that a listener reading the detail finds the new type.
    events::SendEvent(this, dvCHANGE_EVENT, -1, 0, wxString());
    event.Skip();
}

void MBRegenerationType::OnNeutralisationChanged(wxCommandEvent& event) {
    m_neutralisation->SetValue(m_neutralisationBox->GetValue());
    event.Skip();
}
