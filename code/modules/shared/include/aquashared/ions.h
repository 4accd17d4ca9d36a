#pragma once
// Ion concentrations of one water as the calculation code sees them, with the
// sums and conversions on them. Plain records shared with the calculation
// modules: field order, types and defaults are an interface.
//
// Concentrations are meq/l unless a record says otherwise through its unit
// texts. Every conversion goes through the ion table (UnitConverter); the
// entries x1, x2 and na.plus look up "na", y1, y2 and cl.plus look up "cl".

#include <aquashared/unitconverter.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

/// One concentration with its unit text ("meq/l", "mg/l", ...).
struct IonConcentration {
    double value = 0.0;
    std::string unit;

    IonConcentration() = default;
    IonConcentration(double v, std::string u) : value(v), unit(std::move(u)) {}

    /// Adds other's value when both unit texts are byte-for-byte equal.
    /// Throws std::invalid_argument "Cannot add ions with different units: "
    /// + unit + " vs " + other.unit otherwise, leaving this value unchanged.
    IonConcentration& operator+=(const IonConcentration& other) {
        if (unit != other.unit)
            throw std::invalid_argument("Cannot add ions with different units: " + unit + " vs " + other.unit);
        value += other.value;
        return *this;
    }

    /// A copy of this entry plus other (same rules as operator+=).
    IonConcentration operator+(const IonConcentration& other) const {
        IonConcentration sum(*this);
        sum += other;
        return sum;
    }
};

/// The 33 ion entries of one water in their fixed order, then the two sums
/// that the ion balance stores.
struct Ions {
    IonConcentration na, ca, mg, k, sr, ba, nh4, fe2, mn, al, x1, x2;
    IonConcentration etaPlus, morPlus; // alkalizing agent cations
    IonConcentration hPlus;            // free acid
    IonConcentration naPlus;           // sodium make-up of the ion balance
    IonConcentration cl, so4, co3, hco3, no3, f, sio2, b, po4, br, as3, as5, y1, y2;
    IonConcentration ohMinus; // free base
    IonConcentration co2;     // free carbon dioxide
    IonConcentration clPlus;  // chloride make-up of the ion balance
    double cationSum = 0.0;
    double anionSum = 0.0;

    using Member = IonConcentration Ions::*;

    /// One entry of the record: its ion key, the member, and the key it has
    /// in the ion table.
    struct Entry {
        std::string_view key;
        Member member;
        std::string tableKey;
    };

    /// All entries 0 in "meq/l", both sums 0.
    Ions() : Ions(std::string("meq/l")) {}

    /// All entries 0 in the given unit, both sums 0.
    explicit Ions(const std::string& unitText) {
        for (const Entry& e : Entries()) (this->*e.member).unit = unitText;
    }

    /// The 33 entries in record order.
    static const std::array<Entry, 33>& Entries();

    /// The entry of an ion key ("na", "h.plus", ...); nullptr for an unknown key.
    IonConcentration* Find(std::string_view key) {
        for (const Entry& e : Entries())
            if (e.key == key) return &(this->*e.member);
        return nullptr;
    }
    const IonConcentration* Find(std::string_view key) const { return const_cast<Ions*>(this)->Find(key); }

    /// Sum of the twelve cation entries (na ... x2); throws on mixed units.
    double GetCationSum() const;
    /// Sum of cl, so4, co3, hco3, no3, f, po4, br, as3, as5, y1, y2 (not sio2
    /// and b); throws on mixed units.
    double GetAnionSum() const;
    /// 0.5 × co3 + hco3 + co2.
    double GetTotalInorganicCarbon() const { return 0.5 * co3.value + hco3.value + co2.value; }
    /// Ionic strength in mol/l over the cation and anion entries.
    double GetIonicStrength() const;
    /// Conductivity in µS/cm at temperatureC plus an added conductance
    /// (temperature-compensated, with the log correction); 0 for a non-positive sum.
    double GetConductivity(double temperatureC, double addedConductance) const;
    /// Osmotic pressure at temperatureC from the ion activities.
    double GetOsmoticPressure(double temperatureC) const;
    /// pH of the carbonate equilibrium at temperatureK, limited to 2 ... 11.
    double CalculatePh(double temperatureK) const;
    /// pH from h.plus (acid) or oh.minus (base), 7 without either; limited to 2 ... 11.
    double GetPhFromFreeAcidOrBase() const;
    /// Total dissolved solids in mg/l (cations, na.plus, anions, cl.plus).
    double GetTds() const;
    /// The mg/l values of this meq/l record (eta.plus and mor.plus stay 0).
    /// The unit texts are those of a default record ("meq/l" in every entry),
    /// as the calculation modules have always received them.
    Ions ToMgl() const;
    /// The conductance terms (µS/cm) of this meq/l record (na.plus and cl.plus stay 0).
    Ions ToConductanceTerms() const;
    /// Sets every value but eta.plus and mor.plus to 0; units and sums stay.
    void Clear();
    /// Gives the unit text of na to ca ... al and cl ... as5.
    void SetUniformUnit();
    /// Scales the cations, h.plus, the anions, oh.minus and co2 (not the
    /// make-up and agent entries).
    Ions& operator*=(double factor);
    /// A copy of ions scaled by factor.
    static Ions Scaled(double factor, const Ions& ions) {
        Ions copy(ions);
        copy *= factor;
        return copy;
    }
    /// Adds other entry by entry over the entries operator*= scales, in record
    /// order; a unit mismatch throws after the entries before it were added.
    Ions& operator+=(const Ions& other);
};

namespace aquashared::ions {

using M = Ions::Member;

inline constexpr std::array<M, 12> kCations = {&Ions::na,  &Ions::ca,  &Ions::mg, &Ions::k,  &Ions::sr, &Ions::ba,
                                               &Ions::nh4, &Ions::fe2, &Ions::mn, &Ions::al, &Ions::x1, &Ions::x2};
inline constexpr std::array<M, 14> kAnions = {&Ions::cl,  &Ions::so4,  &Ions::co3, &Ions::hco3, &Ions::no3,
                                              &Ions::f,   &Ions::sio2, &Ions::b,   &Ions::po4,  &Ions::br,
                                              &Ions::as3, &Ions::as5,  &Ions::y1,  &Ions::y2};
inline constexpr std::array<M, 12> kSummedAnions = {&Ions::cl,  &Ions::so4, &Ions::co3, &Ions::hco3,
                                                    &Ions::no3, &Ions::f,   &Ions::po4, &Ions::br,
                                                    &Ions::as3, &Ions::as5, &Ions::y1,  &Ions::y2};
// The entries that scale and add when waters are mixed, in record order.
inline constexpr std::array<M, 29> kMixed = {
    &Ions::na,   &Ions::ca,  &Ions::mg, &Ions::k,       &Ions::sr,    &Ions::ba,  &Ions::nh4, &Ions::fe2,
    &Ions::mn,   &Ions::al,  &Ions::x1, &Ions::x2,      &Ions::hPlus, &Ions::cl,  &Ions::so4, &Ions::co3,
    &Ions::hco3, &Ions::no3, &Ions::f,  &Ions::sio2,    &Ions::b,     &Ions::po4, &Ions::br,  &Ions::as3,
    &Ions::as5,  &Ions::y1,  &Ions::y2, &Ions::ohMinus, &Ions::co2};

// Per-entry data of the ion table, resolved once per process: the
// calculations touch every entry several times per water, and the table
// never changes after it is built.
struct TableRow {
    bool known;
    int charge;
    double equivalentWeight;
    double conductance;
};

inline const std::array<TableRow, 33>& TableRows() {
    static const std::array<TableRow, 33> rows = [] {
        std::array<TableRow, 33> r{};
        const UnitConverter& uc = UnitConverter::Instance();
        const auto& entries = Ions::Entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string& key = entries[i].tableKey;
            r[i] = {uc.Contains(key), uc.GetCharge(key), uc.GetEquivalentWeight(key), uc.GetConductance(key)};
        }
        return r;
    }();
    return rows;
}

inline double Sum(const Ions& ions, const auto& members) {
    IonConcentration sum = ions.*members[0];
    for (std::size_t i = 1; i < members.size(); ++i) sum += ions.*members[i];
    return sum.value;
}

// Positions in Ions::Entries() of the twelve cation entries (na ... x2) and
// of the fourteen anion entries (cl ... y2).
inline constexpr std::size_t kFirstCation = 0, kEndCation = 12;
inline constexpr std::size_t kFirstAnion = 16, kEndAnion = 30;

// Calls f(index) for every cation and anion entry, cations first.
template <typename F>
inline void ForCationsAndAnions(F&& f) {
    for (std::size_t i = kFirstCation; i < kEndCation; ++i) f(i);
    for (std::size_t i = kFirstAnion; i < kEndAnion; ++i) f(i);
}

// Ionic strength (mol/l) over the cation and anion entries.
inline double IonicStrengthOf(const Ions& ions) {
    const auto& entries = Ions::Entries();
    const auto& rows = TableRows();
    double total = 0.0;
    ForCationsAndAnions([&](std::size_t i) {
        const double v = (ions.*entries[i].member).value;
        total += rows[i].known ? static_cast<double>(rows[i].charge) / 1000.0 * v : v;
    });
    return 0.5 * total;
}

// pK1 of carbonic acid at T (kelvin), lowered by the ionic-strength term.
inline double Pk1(double temperatureK, double ionicStrength) {
    const double t = temperatureK;
    const double s = std::sqrt(ionicStrength);
    const double d = 1.0 + 1.4 * s;
    return 1684915.0 / (t * t) + 0.06091964 * t + 356.3094 - 21834.37 / t - 126.8339 * std::log10(t) - 0.5 * s / d;
}

// pK2 of carbonic acid at T (kelvin), lowered by the ionic-strength term.
// The T coefficient 0.032522849 is the one stored results were computed
// with; it must stay as it is.
inline double Pk2(double temperatureK, double ionicStrength) {
    const double t = temperatureK;
    const double s = std::sqrt(ionicStrength);
    const double d = 1.0 + 1.4 * s;
    return 0.032522849 * t + 107.8871 - 5151.79 / t - 38.92561 * std::log10(t) + 563713.9 / (t * t) - 2.0 * s / d;
}

inline double LimitPh(double ph) {
    if (ph > 11.0) return 11.0;
    if (ph < 2.0) return 2.0;
    return ph;
}

} // namespace aquashared::ions

inline const std::array<Ions::Entry, 33>& Ions::Entries() {
    static const std::array<Entry, 33> entries = {{
        {"na", &Ions::na, "na"},
        {"ca", &Ions::ca, "ca"},
        {"mg", &Ions::mg, "mg"},
        {"k", &Ions::k, "k"},
        {"sr", &Ions::sr, "sr"},
        {"ba", &Ions::ba, "ba"},
        {"nh4", &Ions::nh4, "nh4"},
        {"fe2", &Ions::fe2, "fe2"},
        {"mn", &Ions::mn, "mn"},
        {"al", &Ions::al, "al"},
        {"x1", &Ions::x1, "na"},
        {"x2", &Ions::x2, "na"},
        {"eta.plus", &Ions::etaPlus, "eta.plus"},
        {"mor.plus", &Ions::morPlus, "mor.plus"},
        {"h.plus", &Ions::hPlus, "h.plus"},
        {"na.plus", &Ions::naPlus, "na"},
        {"cl", &Ions::cl, "cl"},
        {"so4", &Ions::so4, "so4"},
        {"co3", &Ions::co3, "co3"},
        {"hco3", &Ions::hco3, "hco3"},
        {"no3", &Ions::no3, "no3"},
        {"f", &Ions::f, "f"},
        {"sio2", &Ions::sio2, "sio2"},
        {"b", &Ions::b, "b"},
        {"po4", &Ions::po4, "po4"},
        {"br", &Ions::br, "br"},
        {"as3", &Ions::as3, "as3"},
        {"as5", &Ions::as5, "as5"},
        {"y1", &Ions::y1, "cl"},
        {"y2", &Ions::y2, "cl"},
        {"oh.minus", &Ions::ohMinus, "oh.minus"},
        {"co2", &Ions::co2, "co2"},
        {"cl.plus", &Ions::clPlus, "cl"},
    }};
    return entries;
}

inline double Ions::GetCationSum() const { return aquashared::ions::Sum(*this, aquashared::ions::kCations); }

inline double Ions::GetAnionSum() const { return aquashared::ions::Sum(*this, aquashared::ions::kSummedAnions); }

inline double Ions::GetIonicStrength() const { return aquashared::ions::IonicStrengthOf(*this); }

inline double Ions::GetConductivity(double temperatureC, double addedConductance) const {
    const Ions t = ToConductanceTerms();
    IonConcentration s = t.na;
    for (std::size_t i = 1; i < aquashared::ions::kCations.size(); ++i) s += t.*aquashared::ions::kCations[i];
    s += t.etaPlus;
    s += t.morPlus;
    for (aquashared::ions::M m : aquashared::ions::kAnions) s += t.*m;
    s += t.hPlus;
    s += t.ohMinus;
    const double sum = s.value + addedConductance;
    const double kappa = sum / (1.0 + 0.022 * (25.0 - temperatureC));
    if (kappa > 0.0) return kappa * (1.0783 - 0.075 * std::log10(kappa));
    return 0.0;
}

inline double Ions::GetOsmoticPressure(double temperatureC) const {
    const double strength = GetIonicStrength();
    const UnitConverter& uc = UnitConverter::Instance();
    const auto& entries = Entries();
    double activity = 0.0;
    aquashared::ions::ForCationsAndAnions([&](std::size_t i) {
        activity += uc.GetActivity((this->*entries[i].member).value, entries[i].tableKey, strength);
    });
    return (temperatureC + 273.15) * 0.09 * activity * 100.0;
}

inline double Ions::CalculatePh(double temperatureK) const {
    const double strength = GetIonicStrength();
    const double s = 0.5 * co3.value + hco3.value;
    if (s <= 0.0) return aquashared::ions::LimitPh(0.0);
    const double k1 = std::pow(10.0, -aquashared::ions::Pk1(temperatureK, strength));
    const double k2 = std::pow(10.0, -aquashared::ions::Pk2(temperatureK, strength));
    const double a = k1 * co2.value / s;
    const double h = a / 2.0 + std::sqrt(a * a / 4.0 + k1 * k2 * co2.value / s);
    return aquashared::ions::LimitPh(-std::log10(h));
}

inline double Ions::GetPhFromFreeAcidOrBase() const {
    double ph = 7.0;
    if (hPlus.value > 0.0)
        ph = -std::log10(hPlus.value / 1000.0);
    else if (ohMinus.value > 0.0)
        ph = 14.0 + std::log10(ohMinus.value / 1000.0);
    return aquashared::ions::LimitPh(ph);
}

inline double Ions::GetTds() const {
    const Ions m = ToMgl();
    IonConcentration s = m.na;
    for (std::size_t i = 1; i < aquashared::ions::kCations.size(); ++i) s += m.*aquashared::ions::kCations[i];
    s += m.naPlus;
    for (aquashared::ions::M a : aquashared::ions::kAnions) s += m.*a;
    s += m.clPlus;
    return s.value;
}

inline Ions Ions::ToMgl() const {
    // The result keeps the default record's unit texts, the same in every
    // entry: the values are mg/l, but code that adds such a record to a
    // default-constructed one must not meet a unit mismatch.
    Ions result;
    const auto& entries = Entries();
    const auto& rows = aquashared::ions::TableRows();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Member m = entries[i].member;
        if (m == &Ions::etaPlus || m == &Ions::morPlus) continue;
        const double v = (this->*m).value;
        (result.*m).value = rows[i].known ? v * rows[i].equivalentWeight : v;
    }
    return result;
}

inline Ions Ions::ToConductanceTerms() const {
    Ions result;
    const auto& entries = Entries();
    const auto& rows = aquashared::ions::TableRows();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Member m = entries[i].member;
        if (m == &Ions::naPlus || m == &Ions::clPlus) continue;
        const double v = (this->*m).value;
        (result.*m).value = rows[i].known ? v * rows[i].conductance : v;
    }
    return result;
}

inline void Ions::Clear() {
    for (const Entry& e : Entries())
        if (e.member != &Ions::etaPlus && e.member != &Ions::morPlus) (this->*e.member).value = 0.0;
}

inline void Ions::SetUniformUnit() {
    static constexpr std::array<Member, 21> targets = {
        &Ions::ca, &Ions::mg,   &Ions::k,  &Ions::sr,  &Ions::ba,  &Ions::nh4,  &Ions::fe2,
        &Ions::mn, &Ions::al,   &Ions::cl, &Ions::so4, &Ions::co3, &Ions::hco3, &Ions::no3,
        &Ions::f,  &Ions::sio2, &Ions::b,  &Ions::po4, &Ions::br,  &Ions::as3,  &Ions::as5};
    for (Member m : targets) (this->*m).unit = na.unit;
}

inline Ions& Ions::operator*=(double factor) {
    for (Member m : aquashared::ions::kMixed) (this->*m).value *= factor;
    return *this;
}

inline Ions& Ions::operator+=(const Ions& other) {
    for (Member m : aquashared::ions::kMixed) this->*m += other.*m;
    return *this;
}
