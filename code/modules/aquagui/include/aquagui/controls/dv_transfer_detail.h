#pragma once
// Bindings of one control variable (the variable a control's validator reads
// and writes) to one DetailData of the project.
//
// Details hold ISO values; a binding converts numbers between ISO units and
// the unit system shown, divides money values (units beginning with "EUR")
// by the conversion rate on the way into a detail and multiplies them on the
// way out, tells whether a value changed, and carries a numeric validator's
// range flag into the detail.
//
// Calling order of every owner:
//  - controls into details: the window's TransferDataFromWindow() (the
//    validators fill the variables), then TransferFromWindow over the list;
//  - details into controls: TransferToWindow over the list, then the
//    window's TransferDataToWindow() (the validators format the variables and
//    set their range flags), then TransferRangeFlags over the list.
//
// Pointers are non-owning: the owner's controls and the project's details
// outlive the binding. Unit texts and unit-system names pass to the unit
// conversions as UTF-8. An unknown unit system throws std::out_of_range out
// of the conversions; the list operations stop at that binding. GUI thread only.
#include <aquagui/aquagui_export.h>

#include <wx/datetime.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class DetailData;
class wxWindow;

/// Bits of a binding's transfer flags.
namespace TransferFlags {
/// The value is written back into the detail; without it TransferFromWindow
/// does nothing and returns false.
inline constexpr int FromWindow = 1;
/// A change also sets the caller's `changed` flag.
inline constexpr int MarksChanged = 2;
/// Convert in the unit system "iso" whatever the caller passes.
inline constexpr int AlwaysIso = 4;
} // namespace TransferFlags

/// A number counts as changed when it moves by more than this in ISO units.
inline constexpr double kTransferChangeThreshold = 1e-8;

class AQUAGUI_EXPORT TransferDetailBase {
public:
    TransferDetailBase() = default;
    TransferDetailBase(const TransferDetailBase&) = default;
    TransferDetailBase(TransferDetailBase&&) = default;
    TransferDetailBase& operator=(const TransferDetailBase&) = default;
    TransferDetailBase& operator=(TransferDetailBase&&) = default;

    /// The variable into the detail. Returns true when the detail's value
    /// changed; sets the detail's changed flag to that result (clearing an
    /// old one) and, under TransferFlags::MarksChanged, ors it into `changed`.
    /// A rate of 0 counts as 1.
    virtual bool TransferFromWindow(const wxString& unitSystem, bool& changed, double rate) = 0;
    /// The detail into the variable (also for display-only bindings).
    virtual void TransferToWindow(const wxString& unitSystem, double rate) = 0;
    /// The range flag of the control's numeric validator into the detail.
    virtual void TransferRangeFlags() = 0;

    virtual ~TransferDetailBase() = default;
};

/// One binding for every detail type; the detail's type text ("double",
/// "long", "bool", "date", "string") tells the type of the variable
/// (double, long, bool, wxDateTime, wxString); any other type text transfers
/// nothing. Without a detail every operation throws std::runtime_error.
class AQUAGUI_EXPORT TransferDetail : public TransferDetailBase {
public:
    /// For a "date" detail `window` is a wxDatePickerCtrl, which
    /// TransferToWindow also sets; for "long" and "double" the range-flag
    /// transfer reads its NumericValidator.
    TransferDetail(int flags, void* variable, wxWindow* window, DetailData* detail);
    TransferDetail(const TransferDetail& other);
    TransferDetail& operator=(const TransferDetail& other);

    bool TransferFromWindow(const wxString& unitSystem, bool& changed, double rate) override;
    void TransferToWindow(const wxString& unitSystem, double rate) override;
    void TransferRangeFlags() override;
    ~TransferDetail() override;

    /// Sets `changed` to false, then transfers every binding in order (all of
    /// them) and returns whether any value changed.
    static bool TransferFromWindow(std::vector<std::unique_ptr<TransferDetail>>& list, const wxString& unitSystem,
                                   bool& changed, double rate);
    static void TransferToWindow(std::vector<std::unique_ptr<TransferDetail>>& list, const wxString& unitSystem,
                                 double rate);
    static void TransferRangeFlags(const std::vector<std::unique_ptr<TransferDetail>>& list);

private:
    void ConvertDetailFromDisplay(const wxString& unitSystem, bool& changed, double rate, double& threshold,
                                  bool& anyChanged);
    void ConvertDetailToDisplay(const wxString& unitSystem, double rate);

    int m_flags;
    void* m_variable;
    wxWindow* m_window;
    DetailData* m_detail;
};

/// A binding for a value type known at compile time: long, double, bool,
/// wxString or wxDateTime. The date binding writes only its variable.
template <class T>
class AQUAGUI_EXPORT TransferDetailT : public TransferDetailBase {
public:
    TransferDetailT(int flags, T* variable, wxWindow* window, DetailData* detail)
        : m_flags(flags), m_variable(variable), m_window(window), m_detail(detail) {}

    bool TransferFromWindow(const wxString& unitSystem, bool& changed, double rate) override;
    void TransferToWindow(const wxString& unitSystem, double rate) override;
    /// long and double: the control's NumericValidator's range flag into the
    /// detail (nothing when the control has none); other types: nothing.
    void TransferRangeFlags() override;

private:
    int m_flags;
    T* m_variable;
    wxWindow* m_window;
    DetailData* m_detail;
};

// Numbers convert units and rates; long and double carry range flags.
template <>
AQUAGUI_EXPORT bool TransferDetailT<double>::TransferFromWindow(const wxString& unitSystem, bool& changed, double rate);
template <>
AQUAGUI_EXPORT void TransferDetailT<double>::TransferToWindow(const wxString& unitSystem, double rate);
template <>
AQUAGUI_EXPORT void TransferDetailT<long>::TransferRangeFlags();
template <>
AQUAGUI_EXPORT void TransferDetailT<double>::TransferRangeFlags();

extern template class TransferDetailT<long>;
extern template class TransferDetailT<double>;
extern template class TransferDetailT<bool>;
extern template class TransferDetailT<wxString>;
extern template class TransferDetailT<wxDateTime>;

/// Owns bindings in insertion order.
class AQUAGUI_EXPORT TransferContainer {
public:
    TransferContainer() = default;
    TransferContainer(const TransferContainer&) = delete;
    TransferContainer& operator=(const TransferContainer&) = delete;

    void AddTransfer(std::unique_ptr<TransferDetailBase> transfer);
    void Clear();
    /// As the list operations of TransferDetail.
    bool TransferFromWindow(const wxString& unitSystem, bool& changed, double rate);
    void TransferToWindow(const wxString& unitSystem, double rate);
    void TransferRangeFlags() const;

private:
    std::vector<std::unique_ptr<TransferDetailBase>> m_transfers;
};
