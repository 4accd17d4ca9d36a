/*
 * Copies values between details, which hold ISO units, and variables, which hold what a control
 * displays. A double is converted between unit systems and, for money units, scaled by a currency
 * rate. Transfers from the window compare with the stored value before overwriting it, and report
 * a change through the return value, the detail and, with MarksChanged, the caller's flag.
 * TransferDetail picks the variable's type at run time from the detail's type name, while
 * TransferDetailT fixes it at compile time. Lists and containers run many transfers with one unit
 * system and rate.
 */
#include <aquagui/controls/dv_transfer_detail.h>

#include <aquagui/controls/dv_validators.h>

#include <aquaproject/detail_data.h>
#include <aquaproject/unit_system_manager.h>

#include <wx/datectrl.h>
#include <wx/window.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Only the start is compared, so compound units such as "EUR/a" count as money too.
bool IsMoneyUnit(const DetailData& detail) { return detail.GetUnit().StartsWith(wxS("EUR")); }

// The owners pass the currency rate of the project; a project without a rate
// (0) must not turn money values into infinities.
double UsableRate(double rate) { return rate == 0.0 ? 1.0 : rate; }

const wxString& EffectiveUnitSystem(int flags, const wxString& unitSystem) {
    // Static because a reference is returned. In the other case the result refers to the caller's
    // string and must not outlive it.
    static const wxString iso(wxS("iso"));
    return (flags & TransferFlags::AlwaysIso) != 0 ? iso : unitSystem;
}

// The number shown in `unitSystem` as the ISO value to store.
double DisplayToIso(const DetailData& detail, const wxString& unitSystem, double value, double rate) {
    // Undoes IsoToDisplay in reverse order: the rate is taken out first, then the unit is
    // converted. A displayed 150 at rate 1.5 becomes 100 before the unit conversion.
    if (IsMoneyUnit(detail)) value /= UsableRate(rate);
    return UnitSystemManager::ToISO(detail.GetUnit().utf8_string(), unitSystem.utf8_string(), value);
}

// The rate applies only to money units and after the unit conversion: 100 at rate 1.5 is shown as
// 150, and at rate 0 it stays 100.
double IsoToDisplay(const DetailData& detail, const wxString& unitSystem, double rate) {
    double value =
        UnitSystemManager::FromISO(detail.GetUnit().utf8_string(), unitSystem.utf8_string(), detail.GetDoubleValue());
    if (IsMoneyUnit(detail)) value *= UsableRate(rate);
    return value;
}

// An undefined value (NaN) replacing a number, or a number replacing it, is a
// change; the plain difference of the two would say it is not.
bool NumberChanged(double stored, double value, double threshold) {
    if (std::isnan(stored) || std::isnan(value)) return std::isnan(stored) != std::isnan(value);
    // The difference must exceed the threshold; one equal to it is no change. Two equal infinities
    // give NaN here, which compares false, so they count as unchanged too.
    return std::fabs(value - stored) > threshold;
}

// Both invalid is no change; one invalid is one (the toolkit refuses to
// compare invalid dates).
bool DateChanged(const wxDateTime& stored, const wxDateTime& value) {
    if (!stored.IsValid() || !value.IsValid()) return stored.IsValid() != value.IsValid();
    return !stored.IsEqualTo(value);
}

void CopyRangeFlag(wxWindow* window, DetailData& detail) {
    // Without a window, or with a validator that is not numeric, the detail keeps the range flag
    // it has.
    if (window == nullptr) return;
    if (const auto* validator = dynamic_cast<const NumericValidator*>(window->GetValidator()))
        detail.SetRangeFlag(validator->GetRangeFlag());
}

// Selects the getter for each variable type. The general form has no body, so a type without a
// specialisation fails at link time. There is none for double, whose transfers convert units on
// the way.
template <class T>
T DetailValue(const DetailData& detail);
template <>
long DetailValue<long>(const DetailData& detail) {
    return detail.GetLongValue();
}
template <>
bool DetailValue<bool>(const DetailData& detail) {
    return detail.GetBoolValue();
}
template <>
wxString DetailValue<wxString>(const DetailData& detail) {
    return detail.GetStringValue();
}
template <>
wxDateTime DetailValue<wxDateTime>(const DetailData& detail) {
    return detail.GetDateValue();
}

// These overloads let the general TransferDetailT compare any of its types by one name. Doubles go
// through NumberChanged instead, because they need a threshold.
bool ValueChanged(long stored, long value) { return stored != value; }
bool ValueChanged(bool stored, bool value) { return stored != value; }
bool ValueChanged(const wxString& stored, const wxString& value) { return stored != value; }
bool ValueChanged(const wxDateTime& stored, const wxDateTime& value) { return DateChanged(stored, value); }

DetailData& BoundDetail(DetailData* detail) {
    if (detail == nullptr) throw std::runtime_error("TransferDetailT: TransferDetail doesn't exist");
    return *detail;
}

// Marks the detail and the caller's flag as a transfer from the window does.
void RecordChange(DetailData& detail, bool valueChanged, int flags, bool& changed) {
    // The detail's mark is overwritten each time, so an unchanged transfer clears it. The caller's
    // flag only ever goes from false to true, so a later unchanged value does not hide an earlier
    // change.
    detail.SetChanged(valueChanged);
    if ((flags & TransferFlags::MarksChanged) != 0) changed = changed || valueChanged;
}

} // namespace

// ---------------------------------------------------------------------------
// TransferDetail

TransferDetail::TransferDetail(int flags, void* variable, wxWindow* window, DetailData* detail)
    : m_flags(flags), m_variable(variable), m_window(window), m_detail(detail) {}

// Copies share the variable, window and detail with the original. All three must outlive each
// copy, as none is owned here.
TransferDetail::TransferDetail(const TransferDetail& other) = default;
TransferDetail& TransferDetail::operator=(const TransferDetail& other) = default;
TransferDetail::~TransferDetail() = default;

bool TransferDetail::TransferFromWindow(const wxString& unitSystem, bool& changed, double rate) {
    double threshold = kTransferChangeThreshold;
    bool anyChanged = false;
    ConvertDetailFromDisplay(unitSystem, changed, rate, threshold, anyChanged);
    // The result tells of a change even without MarksChanged, whereas the caller's flag then stays
    // as it was.
    return anyChanged;
}

void TransferDetail::TransferToWindow(const wxString& unitSystem, double rate) {
    ConvertDetailToDisplay(unitSystem, rate);
}

void TransferDetail::TransferRangeFlags() {
    if (m_detail == nullptr)
        throw std::runtime_error("TransferDetail::TransferRangeFlags: TransferDetail doesn't exist");
    const wxString& type = m_detail->GetType();
    // Range flags exist for numbers only; details of other types are left alone.
    if (type == wxS("long") || type == wxS("double")) CopyRangeFlag(m_window, *m_detail);
}

void TransferDetail::ConvertDetailFromDisplay(const wxString& unitSystemIn, bool& changed, double rate,
                                              double& threshold, bool& anyChanged) {
    // The detail is checked before the flags, so a transfer without a detail throws even if it
    // would not read from the window. TransferDetailT checks in the opposite order.
    if (m_detail == nullptr)
        throw std::runtime_error("TransferDetail::ConvertDetailFromDisplay: TransferDetail doesn't exist");
    const wxString& unitSystem = EffectiveUnitSystem(m_flags, unitSystemIn);
    if ((m_flags & TransferFlags::FromWindow) == 0) return;

    DetailData& detail = *m_detail;
    // The type name decides how m_variable is cast. The variable must really have that type, since
    // nothing can check a void pointer.
    const wxString& type = detail.GetType();
    bool valueChanged = false;
    if (type == wxS("double")) {
        const double value = DisplayToIso(detail, unitSystem, *static_cast<const double*>(m_variable), rate);
        // The comparison has to precede SetValue, or the old value would be gone. Both sides are
        // in ISO, so the threshold means the same in every unit system.
        valueChanged = NumberChanged(detail.GetDoubleValue(), value, threshold);
        RecordChange(detail, valueChanged, m_flags, changed);
        // The value is stored even when the difference is within the threshold; it is then just
        // not reported as a change.
        detail.SetValue(value);
    } else if (type == wxS("long")) {
        const long value = *static_cast<const long*>(m_variable);
        valueChanged = ValueChanged(detail.GetLongValue(), value);
        RecordChange(detail, valueChanged, m_flags, changed);
        detail.SetValue(value);
    } else if (type == wxS("bool")) {
        const bool value = *static_cast<const bool*>(m_variable);
        valueChanged = ValueChanged(detail.GetBoolValue(), value);
        RecordChange(detail, valueChanged, m_flags, changed);
        detail.SetValue(value);
    } else if (type == wxS("date")) {
        const wxDateTime& value = *static_cast<const wxDateTime*>(m_variable);
        valueChanged = DateChanged(detail.GetDateValue(), value);
        RecordChange(detail, valueChanged, m_flags, changed);
        detail.SetValue(value);
    } else if (type == wxS("string")) {
        const wxString& value = *static_cast<const wxString*>(m_variable);
        valueChanged = ValueChanged(detail.GetStringValue(), value);
        RecordChange(detail, valueChanged, m_flags, changed);
        detail.SetValue(value);
    } else {
        // A detail of an unknown type keeps its value and its changed mark.
        return;
    }
    anyChanged = anyChanged || valueChanged;
}

void TransferDetail::ConvertDetailToDisplay(const wxString& unitSystemIn, double rate) {
    // The FromWindow flag plays no part in this direction: each bound detail is copied to its
    // variable, and an unknown type leaves the variable as it is.
    if (m_detail == nullptr)
        throw std::runtime_error("TransferDetail::ConvertDetailToDisplay: TransferDetail doesn't exist");
    const wxString& unitSystem = EffectiveUnitSystem(m_flags, unitSystemIn);
    const DetailData& detail = *m_detail;
    const wxString& type = detail.GetType();
    if (type == wxS("double")) {
        *static_cast<double*>(m_variable) = IsoToDisplay(detail, unitSystem, rate);
    } else if (type == wxS("long")) {
        *static_cast<long*>(m_variable) = detail.GetLongValue();
    } else if (type == wxS("bool")) {
        *static_cast<bool*>(m_variable) = detail.GetBoolValue();
    } else if (type == wxS("string")) {
        *static_cast<wxString*>(m_variable) = detail.GetStringValue();
    } else if (type == wxS("date")) {
        const wxDateTime date = detail.GetDateValue();
        *static_cast<wxDateTime*>(m_variable) = date;
        // The date picker is the one control set directly from here. For other types only the
        // variable is filled, and showing it is left to the control or its validator.
        if (auto* picker = dynamic_cast<wxDatePickerCtrl*>(m_window)) picker->SetValue(date);
    }
}

bool TransferDetail::TransferFromWindow(std::vector<std::unique_ptr<TransferDetail>>& list, const wxString& unitSystem,
                                        bool& changed, double rate) {
    // The flag is reset once for the whole list and then collects the changes of all entries, so a
    // value from an earlier call is lost.
    changed = false;
    bool any = false;
    // The loop goes on after the first change, because each entry must still store its value. If
    // one entry throws, those before it have already been stored.
    for (auto& transfer : list)
        if (transfer->TransferFromWindow(unitSystem, changed, rate)) any = true;
    return any;
}

void TransferDetail::TransferToWindow(std::vector<std::unique_ptr<TransferDetail>>& list, const wxString& unitSystem,
                                      double rate) {
    for (auto& transfer : list) transfer->TransferToWindow(unitSystem, rate);
}

void TransferDetail::TransferRangeFlags(const std::vector<std::unique_ptr<TransferDetail>>& list) {
    for (const auto& transfer : list) transfer->TransferRangeFlags();
}

// ---------------------------------------------------------------------------
// TransferDetailT

template <class T>
bool TransferDetailT<T>::TransferFromWindow(const wxString&, bool& changed, double) {
    // Checked before the detail is, so a display-only transfer returns false here without needing
    // a detail.
    if ((m_flags & TransferFlags::FromWindow) == 0) return false;
    DetailData& detail = BoundDetail(m_detail);
    // Reads the stored value before SetValue replaces it. Unit system and rate are ignored, since
    // only doubles carry a convertible unit.
    const bool valueChanged = ValueChanged(DetailValue<T>(detail), *m_variable);
    RecordChange(detail, valueChanged, m_flags, changed);
    detail.SetValue(*m_variable);
    return valueChanged;
}

// Doubles need their own version: the variable is brought back to ISO before it is compared and
// stored, and small rounding differences from the conversion stay below the threshold.
template <>
bool TransferDetailT<double>::TransferFromWindow(const wxString& unitSystemIn, bool& changed, double rate) {
    if ((m_flags & TransferFlags::FromWindow) == 0) return false;
    DetailData& detail = BoundDetail(m_detail);
    const wxString& unitSystem = EffectiveUnitSystem(m_flags, unitSystemIn);
    const double value = DisplayToIso(detail, unitSystem, *m_variable, rate);
    const bool valueChanged = NumberChanged(detail.GetDoubleValue(), value, kTransferChangeThreshold);
    RecordChange(detail, valueChanged, m_flags, changed);
    detail.SetValue(value);
    return valueChanged;
}

template <class T>
void TransferDetailT<T>::TransferToWindow(const wxString&, double) {
    *m_variable = DetailValue<T>(BoundDetail(m_detail));
}

// Converts from ISO for display; AlwaysIso overrides the system passed in, as it does on the way
// back, so the two directions match.
template <>
void TransferDetailT<double>::TransferToWindow(const wxString& unitSystemIn, double rate) {
    *m_variable = IsoToDisplay(BoundDetail(m_detail), EffectiveUnitSystem(m_flags, unitSystemIn), rate);
}

// Does nothing for types without a numeric range; long and double have their own versions below.
template <class T>
void TransferDetailT<T>::TransferRangeFlags() {}

template <>
void TransferDetailT<long>::TransferRangeFlags() {
    // BoundDetail is evaluated first, so a missing detail throws even when there is no window to
    // read from.
    CopyRangeFlag(m_window, BoundDetail(m_detail));
}

template <>
void TransferDetailT<double>::TransferRangeFlags() {
    CopyRangeFlag(m_window, BoundDetail(m_detail));
}

// The member bodies are visible only in this source file, so these are the types other sources can
// link against. The instantiations must follow the specialisations above, which have to be
// declared before their first use.
template class TransferDetailT<long>;
template class TransferDetailT<double>;
template class TransferDetailT<bool>;
template class TransferDetailT<wxString>;
template class TransferDetailT<wxDateTime>;

// ---------------------------------------------------------------------------
// TransferContainer

void TransferContainer::AddTransfer(std::unique_ptr<TransferDetailBase> transfer) {
    // The container takes ownership of the transfer, but not of the variable, window or detail it
    // points to. Transfers run in the order they were added.
    m_transfers.push_back(std::move(transfer));
}

// Destroys the transfers only; the values already copied stay where they are.
void TransferContainer::Clear() { m_transfers.clear(); }

bool TransferContainer::TransferFromWindow(const wxString& unitSystem, bool& changed, double rate) {
    // Same rules as for the list version: the flag starts at false, and every transfer runs. A
    // changed entry without MarksChanged makes the result true but leaves the flag false.
    changed = false;
    bool any = false;
    for (auto& transfer : m_transfers)
        if (transfer->TransferFromWindow(unitSystem, changed, rate)) any = true;
    return any;
}

void TransferContainer::TransferToWindow(const wxString& unitSystem, double rate) {
    // Each variable is filled from its detail with the same system and rate. To get back the
    // stored values, TransferFromWindow must be called with the same two.
    for (auto& transfer : m_transfers) transfer->TransferToWindow(unitSystem, rate);
}

void TransferContainer::TransferRangeFlags() const {
    for (const auto& transfer : m_transfers) transfer->TransferRangeFlags();
}
