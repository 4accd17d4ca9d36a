#pragma once
// The interfaces through which a panel drives its detail controls alike:
// refresh them after the details moved into the controls, follow a new
// display unit system, re-translate, enable, connect the status bar.
#include <aquagui/aquagui_export.h>

#include <wx/string.h>

#include <string>

class wxStatusBar;

/// Every control or row that shows one detail.
class AQUAGUI_EXPORT DetailContainerWindow {
public:
    DetailContainerWindow() = default;
    DetailContainerWindow(const DetailContainerWindow&) = default;
    DetailContainerWindow& operator=(const DetailContainerWindow&) = default;
    virtual ~DetailContainerWindow() = default;

    /// Shows the detail again (after the panel moved the details into its
    /// controls).
    virtual void TransferDetailToWindow() = 0;
    /// The display unit system changed.
    virtual void UpdateUnit(const std::string& unitSystem) = 0;
};

/// A row made of a label, a value control and, for numbers, a unit label,
/// bound to one detail; the panel applies these to the whole row.
class AQUAGUI_EXPORT DataBaseCombination : public DetailContainerWindow {
public:
    DataBaseCombination() = default;
    DataBaseCombination(const DataBaseCombination&) = default;
    DataBaseCombination& operator=(const DataBaseCombination&) = default;
    ~DataBaseCombination() override = default;

    /// Re-translates the texts and shows the units of `unitSystem`.
    virtual void Localize(const std::string& unitSystem) = 0;
    virtual void EnableCtrl(bool enable) = 0;
    virtual void SetStatusBar(wxStatusBar* statusBar) = 0;
    /// The window id of the value control.
    virtual long GetId() = 0;
};

namespace LocalizeableCtrl {

/// What a panel re-translates.
class LocalizableTrait {
public:
    virtual ~LocalizableTrait() = default;
    virtual void Localize(const std::string& unitSystem) = 0;
};

template <class T>
class ContCtrl;

/// Wraps any control with a Localize operation (not owned: the control is a
/// child window of the panel). A Localize that takes a wxString gets the
/// unit-system name converted from UTF-8. A control without Localize whose
/// re-labelling is SetUnitSystem (the regeneration grids, which rebuild
/// their labels and cells in the unit system) gets the name through that.
template <class T>
class ContCtrl<T*> : public LocalizableTrait {
public:
    explicit ContCtrl(T* ctrl) : m_ctrl(ctrl) {}

    void Localize(const std::string& unitSystem) override {
        // wxString does not convert to std::string by itself, so only a
        // Localize taking a wxString accepts one.
        if constexpr (requires(T * c, const wxString& s) { c->Localize(s); })
            m_ctrl->Localize(wxString::FromUTF8(unitSystem.data(), unitSystem.size()));
        else if constexpr (requires(T * c) { c->Localize(unitSystem); })
            m_ctrl->Localize(unitSystem);
        else
            m_ctrl->SetUnitSystem(unitSystem);
    }

private:
    T* m_ctrl;
};

} // namespace LocalizeableCtrl
