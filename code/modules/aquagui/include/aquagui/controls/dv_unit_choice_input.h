#pragma once
// Two detail-bound controls the calculation modules place on their panels:
// a number input with a choice of units, and a bitmap button that shows one
// of two bitmaps by a boolean detail. GUI thread only.
#include <aquagui/aquagui_export.h>
#include <aquagui/controls/dv_detail_container.h>
#include <aquagui/controls/dv_transfer_detail.h>
#include <aquagui/controls/dv_validators.h>

#include <wx/bitmap.h>
#include <wx/bmpbuttn.h>
#include <wx/colour.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <string>
#include <utility>
#include <vector>

class DetailData;
class DvTextCtrl;
class dvChoice;
class wxStaticText;
class wxStatusBar;

/// One row of a panel: a label, a numeric text field bound to the value
/// detail and a choice of units bound to the unit detail (a string detail
/// holding the unit text). The number is shown as stored, in the unit the
/// choice says, whatever the panel's unit system: choosing a unit changes
/// the value detail's unit and the unit detail's value, not the number, and
/// posts dvCHANGE_EVENT and then dvUNITCHANGED_EVENT (the unit text) to the
/// parent, both with the text field's id. A committed number that changed
/// the detail posts dvCHANGE_EVENT when the transfer flags carry
/// TransferFlags::MarksChanged.
///
/// The limits are kept in ISO units and shown for the unit the value
/// detail has now (the one chosen last), in the unit system the number is
/// shown in; a limit the detail lacks is no limit.
///
/// Showing the row writes nothing: a unit detail whose text is no item shows
/// no selected unit until the user chooses one.
///
/// The windows are children of the parent; the row must not outlive them
/// in use, and on destruction it detaches itself from those still alive.
/// Details and the sizer are not owned.
class AQUAGUI_EXPORT InputCombinationUnitChoice : public DataBaseCombination {
public:
    using Units = std::vector<std::pair<long, wxString>>;

    /// Both details are required (std::invalid_argument without one). The
    /// items of `units` are numbered 0, 1, 2 ... in list order. Without a
    /// sizer the row makes a horizontal box sizer (GetSizer).
    InputCombinationUnitChoice(wxWindow* parent, int id, const wxString& label, const Units& units,
                               DetailData* valueDetail, DetailData* unitDetail, wxSizer* sizer, double minValue,
                               double maxValue, int validatorFlags, DvTextCtrlFormat format, int digits,
                               const wxSize& size, const wxColour& background, long style, int transferFlags,
                               wxString suffix = wxString(), wxSizerFlags textFlags = wxSizerFlags(),
                               wxSizerFlags labelFlags = wxSizerFlags().CentreVertical(),
                               wxSizerFlags unitFlags = wxSizerFlags());
    ~InputCombinationUnitChoice() override;
    InputCombinationUnitChoice(const InputCombinationUnitChoice&) = delete;
    InputCombinationUnitChoice& operator=(const InputCombinationUnitChoice&) = delete;

    /// Stores ISO limits, re-derives the validator's and shows the row again.
    void SetMinMax(double minValue, double maxValue);
    /// SetMinMax with the value detail's limits; a limit it lacks is no limit.
    void UpdateLimitsFromDetail();
    /// The validator limits for the unit the value detail has now. The
    /// number is shown in "iso" whatever `unitSystem` says, so are its limits.
    void UpdateValidator(const std::string& unitSystem);
    void Show(bool show);

    void TransferDetailToWindow() override;
    /// Localize(unitSystem).
    void UpdateUnit(const std::string& unitSystem) override;
    /// Label, unit entries, validator limits, then shows the row again.
    void Localize(const std::string& unitSystem) override;
    /// The text field and the unit choice; the label stays.
    void EnableCtrl(bool enable) override;
    void SetStatusBar(wxStatusBar* statusBar) override;
    /// The text field's id, -1 without one.
    long GetId() override;

    wxSizer* GetSizer() const { return m_sizer; }
    DvTextCtrl* GetTextCtrl() const { return m_textCtrl; }
    dvChoice* GetUnitChoice() const { return m_unitChoice; }
    wxStaticText* GetLabelCtrl() const { return m_labelCtrl; }

protected:
    virtual void InitCtrls(const wxColour& background);

private:
    void OnTextEnter(wxCommandEvent& event);
    void OnUnitChanged(wxCommandEvent& event);
    /// The ISO unit the number is in: the value detail's unit.
    std::string ChosenUnit() const;

    wxWindow* m_parent;
    wxSizer* m_sizer;
    wxStaticText* m_labelCtrl;
    dvChoice* m_unitChoice;
    wxString m_label;
    wxString m_constructionUnit;
    double m_value;
    DvTextCtrl* m_textCtrl;
    TransferDetailT<double> m_transfer;
    wxString m_suffix;
    wxSizerFlags m_textFlags;
    wxSizerFlags m_labelFlags;
    wxSizerFlags m_unitFlags;
    Units m_units;
    double m_minValue;
    double m_maxValue;
    DetailData* m_valueDetail;
    DetailData* m_unitDetail;
    wxString m_unitSystem;
    // The windows, watched so that the destructor unbinds only live ones.
    wxWeakRef<wxWindow> m_textWatch;
    wxWeakRef<wxWindow> m_choiceWatch;
};

/// A bitmap button bound to a boolean detail: the first bitmap while the
/// detail is true, the second while it is false. A click turns the value
/// over, writes it into the detail (the detail's changed flag follows) and
/// shows the other bitmap; the button event goes on to the parents.
class AQUAGUI_EXPORT TwoStateBitmapButton : public wxBitmapButton, public DetailContainerWindow {
public:
    struct StateBitmaps {
        wxBitmap whenTrue;
        wxBitmap whenFalse;
    };

    /// The detail is required (std::invalid_argument without one).
    TwoStateBitmapButton(wxWindow* parent, int id, DetailData* detail, const StateBitmaps& bitmaps,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    /// The detail's value into the button and its bitmap.
    void TransferDetailToWindow() override;
    void UpdateUnit(const std::string& unitSystem) override;
    bool GetStateValue() const { return m_value; }

private:
    void DoTransferDetailToWindow();
    void UpdateBitmap();
    void OnClick(wxCommandEvent& event);

    wxBitmap m_bitmapTrue;
    wxBitmap m_bitmapFalse;
    bool m_value;
    TransferDetailT<bool> m_transfer;
};
