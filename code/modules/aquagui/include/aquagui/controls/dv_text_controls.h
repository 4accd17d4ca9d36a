#pragma once
// Text input controls, the unit label, the status bar that keeps its texts
// untranslated, and the two validated text controls that bind a field
// directly to a DetailData through a detail transfer and a validator.
//
// Fixed texts (hints, status texts) are kept untranslated and shown in their
// current translation (the toolkit's translations, or the text itself);
// Localize translates again. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/controls/dv_transfer_detail.h>
#include <aquagui/controls/dv_validators.h>

#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <map>
#include <string>

class DetailData;

/// The text control under every numeric and text field: processes Enter,
/// pale yellow while editable and white while read-only, keeps its hint
/// untranslated and hands the status bar to its validator.
class AQUAGUI_EXPORT DvTextCtrl : public wxTextCtrl {
public:
    /// For creation in two steps.
    DvTextCtrl();
    /// Created with `style` plus wxTE_PROCESS_ENTER; editable unless the
    /// style has wxTE_READONLY.
    DvTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
               const wxValidator& validator = wxDefaultValidator, const wxString& name = wxTextCtrlNameStr);

    /// As the toolkit's; a multi-line control that processes Enter then
    /// puts the insertion point at the end.
    void ChangeValue(const wxString& value) override;
    /// Also sets the background: input colour when editable, white when not.
    void SetEditable(bool editable) override;
    /// Stores the untranslated hint and shows its translation.
    bool SetHint(const wxString& hint) override;
    /// Clears a text that still equals the shown hint, then shows the
    /// stored hint's current translation. The unit system is not used.
    void Localize(const std::string& unitSystem);
    /// Hands the status bar to the validator when it is a Validator.
    void SetStatusBar(wxStatusBar* statusBar);
    /// False and nothing done when the validator is not a Validator;
    /// otherwise sets the validator's default colour by editability and
    /// returns its TransferToWindow result.
    bool TransferDataToWindow() override;

private:
    bool DoesProcessEnter() const;
    bool IsMultiline() const;
    bool IsValueEqualHint() const;
    void UpdateValidatorDefaultColor(bool editable);

    wxString m_hint;
};

/// A status bar that remembers the untranslated text it was given per field
/// and shows it translated; Localize translates again. Texts written by the
/// validators bypass it and are not remembered.
class AQUAGUI_EXPORT DvStatusBar : public wxStatusBar {
public:
    DvStatusBar();
    DvStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY, long style = wxSTB_DEFAULT_STYLE,
                const wxString& name = wxStatusBarNameStr);

    /// Remembers `text` for the field and shows its translation.
    void SetStatusText(const wxString& text, int number = 0);
    /// Shows every remembered text's current translation, by field.
    void Localize();

private:
    std::map<int, wxString> m_texts;
};

/// A static text showing a unit in a unit system: the unit system's label
/// for the ISO unit, optionally in brackets, followed by a suffix. Empty for
/// an empty unit, "n/a", or a unit the unit system does not know.
class AQUAGUI_EXPORT DvUnitLabel : public wxStaticText {
public:
    /// Shows the unit of the system "iso" until the first Localize.
    DvUnitLabel(wxWindow* parent, const wxString& isoUnit, bool inBrackets, bool followsUnitSystem,
                const wxString& suffix = wxString(), wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxStaticTextNameStr);

    /// Takes effect at the next Localize.
    void SetIsoUnit(const wxString& isoUnit);
    /// Shows the unit in `unitSystem`, or in "iso" when the label does not
    /// follow the unit system.
    void Localize(const std::string& unitSystem);

private:
    wxString m_isoUnit;
    wxString m_suffix;
    bool m_followsUnitSystem;
    bool m_inBrackets;
};

/// The settings of one DoubleValidator.
class AQUAGUI_EXPORT DoubleValidatorConfig {
public:
    DoubleValidatorConfig() = default;
    /// Limits from the detail (in its ISO unit) and the limit flags from its
    /// range text ("GE" 1, "GT" 2, "LE" 4, "LT" 8; one or two kinds, else
    /// none), or-ed with `flags`. A limit the detail does not hold is no
    /// limit: the bound is infinite and its flags are cleared.
    DoubleValidatorConfig(DetailData detail, DvTextCtrlFormat format, int digits, int flags, double undefValue);

    /// The limit flags of a range text.
    static int FlagsFromRange(const wxString& range);

    double minValue = 0.0;
    double maxValue = 999999.0;
    DvTextCtrlFormat format = DvTextCtrlFormat::Automatic;
    double undefValue = 0.0;
    int digits = 6;
    int flags = ValidatorFlags::Common;
};

class AQUAGUI_EXPORT ValidatedDoubleTextCtrlConfig {
public:
    wxWindow* parent = nullptr;
    int id = wxID_ANY;
    wxPoint position = wxDefaultPosition;
    wxSize size = wxDefaultSize;
    long style = 0;
    wxString name;
    DoubleValidatorConfig validator;
    double defaultValue = 0.0;
    DetailData* detail = nullptr;
    int transferFlags = TransferFlags::FromWindow;
    wxStatusBar* statusBar = nullptr;
    bool followsUnitSystem = true;
    /// A commit that changed the detail posts dvCHANGE_EVENT to the parent;
    /// false when the owner of the control reports its changes itself.
    bool postsChangeEvent = true;
};

class AQUAGUI_EXPORT ValidatedTextCtrlConfig {
public:
    wxWindow* parent = nullptr;
    int id = wxID_ANY;
    wxPoint position = wxDefaultPosition;
    wxSize size = wxDefaultSize;
    long style = 0;
    wxString name;
    wxString defaultValue;
    DetailData* detail = nullptr;
    int transferFlags = TransferFlags::FromWindow;
    wxStatusBar* statusBar = nullptr;
    /// As ValidatedDoubleTextCtrlConfig::postsChangeEvent.
    bool postsChangeEvent = true;
};

/// A DvTextCtrl bound to one double detail with a DoubleValidator. Shows the
/// ISO value until its first Localize, then the given unit system (or "iso"
/// when it does not follow the unit system). A commit that changes the
/// detail posts dvCHANGE_EVENT with the control's id to the parent (unless
/// the record says otherwise). The detail (required: construction throws
/// std::invalid_argument without one) and the status bar are not owned.
class AQUAGUI_EXPORT DvValidatedDoubleTextCtrl : public DvTextCtrl, public DetailContainerWindow {
public:
    explicit DvValidatedDoubleTextCtrl(const ValidatedDoubleTextCtrlConfig& config);

    /// Shows the unit system (if followed) and re-derives the limits.
    void Localize(const wxString& unitSystem);
    /// The detail's limits, or the record's where the detail has none,
    /// converted into `unitSystem`, then TransferDataToWindow. An unknown
    /// unit system throws std::out_of_range.
    void UpdateValidator(const wxString& unitSystem);
    /// Stores the record's default value into the detail and shows it.
    void SetToDefault();

    /// Parses the text (when modified) and stores the value into the detail;
    /// posts dvCHANGE_EVENT to the parent when the detail's value changed.
    bool TransferDataFromWindow() override;
    bool TransferDataToWindow() override;
    void TransferDetailToWindow() override;
    void UpdateUnit(const std::string& unitSystem) override;
    const wxString& GetUnit() const;

private:
    DetailData* m_detail;
    double m_value = 0.0;
    double m_minValue;
    double m_maxValue;
    double m_defaultValue;
    TransferDetailT<double> m_transfer;
    wxString m_unitSystem;
    wxString m_fixedUnitSystem;
    bool m_followsUnitSystem;
    bool m_postsChangeEvent;
};

/// A DvTextCtrl bound to one string detail with a TextEnterValidator; as
/// DvValidatedDoubleTextCtrl without units and limits.
class AQUAGUI_EXPORT DvValidatedTextCtrl : public DvTextCtrl, public DetailContainerWindow {
public:
    explicit DvValidatedTextCtrl(const ValidatedTextCtrlConfig& config);

    /// Only stores the unit system.
    void Localize(const wxString& unitSystem);
    void SetToDefault();

    bool TransferDataFromWindow() override;
    bool TransferDataToWindow() override;
    void TransferDetailToWindow() override;
    void UpdateUnit(const std::string& unitSystem) override;
    const wxString& GetUnit() const;

private:
    DetailData* m_detail;
    wxString m_value;
    wxString m_defaultValue;
    TransferDetailT<wxString> m_transfer;
    wxString m_unitSystem;
    bool m_postsChangeEvent;
};
