#pragma once
// The make-up of a feed as compounds: per compound its concentration in
// seven units, for the feed and for the treated effluent, with the totals,
// the feed medium and the feed's pH.
//
// Header-only: the project model hands a composition between the panels and
// the calculation modules by value, so every library that does compiles it in.
//
// Units, always in this order (FeedComposition::Unit): mg/l, mmol/l, meq/l,
// mg/kg, µeq/l, ppb, ppt. Setting one unit of an entry derives the other six
// of that side from the compound's molecular weight and valency and the
// medium's density (g/cm3, for mg/kg).
//
// pH: each acid adds the free hydrogen ions it gives alone, each base its
// free hydroxide ions (Compound::CalculateFreeIons, mol/l); the feed's pH
// follows from the difference and is kept within 0 to 14. A compound at a
// concentration of 0 adds nothing.

#include <aquashared/compound.h>
#include <aquashared/feed_medium.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

class FeedComposition {
public:
    /// Index of a unit in the seven-value arrays.
    enum Unit : std::size_t { Mgl = 0, Mmoll = 1, Meql = 2, Mgkg = 3, Ueql = 4, Ppb = 5, Ppt = 6 };
    static constexpr std::size_t kUnitCount = 7;
    using Values = std::array<double, kUnitCount>;

    /// One compound of the feed with its concentrations.
    struct CompoundEntry {
        explicit CompoundEntry(const Compound& compound_) : compound(compound_) {}

        Compound compound;
        Values feed{};            ///< feed concentration per unit
        Values effluent{};        ///< effluent concentration per unit
        double baseElement = 0.0; ///< mg/l of the base element, from the side set last
        double ph = 0.0;          ///< pH of the compound alone at its feed meq/l

        /// The mg/l rule on the feed side (density in g/cm3).
        void SetFeedMgl(double mgl, double density) { ApplyMgl(feed, mgl, density); }

        // The unit rules on one side. Each writes the seven values of `side`
        // and the base-element value.
        void ApplyMgl(Values& side, double mgl, double density);
        void ApplyMeql(Values& side, double meql, double density);
        void ApplyMmoll(Values& side, double mmoll, double density);
        void ApplyMgkg(Values& side, double mgkg, double density);
        /// The rule of `unit` for a value given in it: µeq/l is taken as
        /// meq/l / 1000, ppb and ppt as mg/l * 1000 and * 1000000.
        void ApplyUnit(Unit unit, Values& side, double value, double density);
    };

    /// No entries, all numbers 0, the default medium, both flags false.
    FeedComposition() = default;

    /// Appends a copy of the compound with all values 0, then Recalculate.
    void AddCompound(const Compound& compound);
    /// Removes the entry at `index` when it exists; Recalculate in any case.
    void RemoveCompound(unsigned index);
    /// A copy of the entry, or nothing when the index is out of range.
    std::optional<CompoundEntry> GetCompoundEntry(unsigned index) const;

    // Feed setters: the index must be in range (callers check it). Each
    // applies its unit's rule to the entry's feed side, then Recalculate.
    void SetFeedConcentrationMgl(unsigned index, double value);
    void SetFeedConcentrationMmoll(unsigned index, double value);
    void SetFeedConcentrationMeql(unsigned index, double value);
    void SetFeedConcentrationMgkg(unsigned index, double value);
    void SetFeedConcentrationUeql(unsigned index, double value);
    void SetFeedConcentrationPpb(unsigned index, double value);
    void SetFeedConcentrationPpt(unsigned index, double value);

    // Effluent setters: as the feed setters, with the value first clamped into
    // [0, the entry's feed value in the unit its rule starts from].
    void SetEffluentConcentrationMgl(unsigned index, double value);
    void SetEffluentConcentrationMmoll(unsigned index, double value);
    void SetEffluentConcentrationMeql(unsigned index, double value);
    void SetEffluentConcentrationMgkg(unsigned index, double value);
    void SetEffluentConcentrationUeql(unsigned index, double value);
    void SetEffluentConcentrationPpb(unsigned index, double value);
    void SetEffluentConcentrationPpt(unsigned index, double value);

    /// Derives every entry's feed side again from its feed mg/l (after a
    /// density change); totals and pH are left as they are.
    void UpdateFeedConcentrations();
    /// Copies the medium record; no recalculation.
    void SetMedium(const FeedMedium::Data& medium) { m_medium = medium; }
    /// Stores the pH unchanged (no clamping until the next UpdatePh).
    void SetPh(double ph) { m_ph = ph; }
    /// The pH is given by hand (true) or derived; then UpdatePh.
    void SetPhAdjustment(bool adjusted);
    /// Effluent concentrations are entered (true) or held at 0; then UpdateEffluentTotals.
    void SetUseEffluentInput(bool use);

    /// Feed totals, effluent totals, each entry's pH, then the feed's pH.
    void Recalculate();
    /// Effluent totals; every entry's effluent values become 0 first unless
    /// effluent input is in use.
    void UpdateEffluentTotals();
    /// Unless adjusted by hand, pH = -log10 d for d > 0, 14 + log10 |d| for
    /// d < 0 and 7 for d = 0, where d = hydrogen sum - hydroxide sum; then, in
    /// every case, the pH is clamped into [0, 14].
    void UpdatePh();

    const std::vector<CompoundEntry>& GetEntries() const { return m_entries; }
    const Values& GetFeedTotals() const { return m_feedTotals; }
    const Values& GetEffluentTotals() const { return m_effluentTotals; }
    const FeedMedium::Data& GetMedium() const { return m_medium; }
    double GetPh() const { return m_ph; }
    /// mol/l of free hydrogen ions of the acids, and of free hydroxide ions of the bases.
    double GetHydrogenSum() const { return m_hydrogenSum; }
    double GetHydroxideSum() const { return m_hydroxideSum; }
    bool GetPhAdjustment() const { return m_phAdjusted; }
    bool GetUseEffluentInput() const { return m_useEffluentInput; }

private:
    // The entry's effluent side after clamping `value` into [0, limit].
    static double ClampToFeed(double value, double limit) {
        if (value > limit) return limit;
        if (value < 0.0) return 0.0;
        return value;
    }
    double Density() const { return m_medium.density; }

    std::vector<CompoundEntry> m_entries;
    Values m_feedTotals{};
    Values m_effluentTotals{};
    FeedMedium::Data m_medium;
    double m_ph = 0.0;
    double m_hydroxideSum = 0.0;
    double m_hydrogenSum = 0.0;
    bool m_phAdjusted = false;
    bool m_useEffluentInput = false;
};

// ---- Unit rules ---------------------------------------------------------------

inline void FeedComposition::CompoundEntry::ApplyMgl(Values& side, double mgl, double density) {
    const double weight = compound.GetMolecularWeight();
    side[Mgl] = mgl;
    baseElement = mgl * compound.GetBaseElementFraction() / 100.0;
    if (weight > 0.0) side[Mmoll] = mgl / weight;
    side[Meql] = static_cast<double>(compound.GetValency()) * side[Mmoll];
    side[Ueql] = 1000.0 * side[Meql];
    side[Mgkg] = density > 0.0 ? mgl / density : 0.0;
    side[Ppb] = 1000.0 * mgl;
    side[Ppt] = 1000000.0 * mgl;
}

inline void FeedComposition::CompoundEntry::ApplyMeql(Values& side, double meql, double density) {
    const double valency = static_cast<double>(compound.GetValency());
    side[Meql] = meql;
    side[Ueql] = 1000.0 * meql;
    if (valency > 0.0) side[Mmoll] = meql / valency;
    side[Mgl] = compound.GetMolecularWeight() * side[Mmoll];
    baseElement = side[Mgl] * compound.GetBaseElementFraction() / 100.0;
    side[Mgkg] = density > 0.0 ? side[Mgl] / density : 0.0;
    side[Ppb] = 1000.0 * side[Mgl];
    side[Ppt] = 1000000.0 * side[Mgl];
}

inline void FeedComposition::CompoundEntry::ApplyMmoll(Values& side, double mmoll, double density) {
    side[Mmoll] = mmoll;
    side[Mgl] = compound.GetMolecularWeight() * mmoll;
    side[Meql] = static_cast<double>(compound.GetValency()) * mmoll;
    side[Ueql] = 1000.0 * side[Meql];
    baseElement = side[Mgl] * compound.GetBaseElementFraction() / 100.0;
    side[Mgkg] = density > 0.0 ? side[Mgl] / density : 0.0;
    side[Ppb] = 1000.0 * side[Mgl];
    side[Ppt] = 1000000.0 * side[Mgl];
}

inline void FeedComposition::CompoundEntry::ApplyMgkg(Values& side, double mgkg, double density) {
    const double weight = compound.GetMolecularWeight();
    side[Mgkg] = mgkg;
    side[Mgl] = density > 0.0 ? density * mgkg : 0.0;
    if (weight > 0.0) side[Mmoll] = side[Mgl] / weight;
    side[Meql] = static_cast<double>(compound.GetValency()) * side[Mmoll];
    side[Ueql] = 1000.0 * side[Meql];
    baseElement = side[Mgl] * compound.GetBaseElementFraction() / 100.0;
    side[Ppb] = 1000.0 * side[Mgl];
    side[Ppt] = 1000000.0 * side[Mgl];
}

inline void FeedComposition::CompoundEntry::ApplyUnit(Unit unit, Values& side, double value, double density) {
    switch (unit) {
    case Mgl: ApplyMgl(side, value, density); break;
    case Mmoll: ApplyMmoll(side, value, density); break;
    case Meql: ApplyMeql(side, value, density); break;
    case Mgkg: ApplyMgkg(side, value, density); break;
    case Ueql: ApplyMeql(side, value / 1000.0, density); break;
    case Ppb: ApplyMgl(side, value / 1000.0, density); break;
    case Ppt: ApplyMgl(side, value / 1000000.0, density); break;
    }
}

// ---- Entries ---------------------------------------------------------------------

inline void FeedComposition::AddCompound(const Compound& compound) {
    m_entries.emplace_back(compound);
    Recalculate();
}

inline void FeedComposition::RemoveCompound(unsigned index) {
    if (index < m_entries.size()) m_entries.erase(m_entries.begin() + index);
    Recalculate();
}

inline std::optional<FeedComposition::CompoundEntry> FeedComposition::GetCompoundEntry(unsigned index) const {
    if (index >= m_entries.size()) return std::nullopt;
    return m_entries[index];
}

// ---- Feed setters ----------------------------------------------------------------

inline void FeedComposition::SetFeedConcentrationMgl(unsigned index, double value) {
    m_entries[index].ApplyUnit(Mgl, m_entries[index].feed, value, Density());
    Recalculate();
}

inline void FeedComposition::SetFeedConcentrationMmoll(unsigned index, double value) {
    m_entries[index].ApplyUnit(Mmoll, m_entries[index].feed, value, Density());
    Recalculate();
}

inline void FeedComposition::SetFeedConcentrationMeql(unsigned index, double value) {
    m_entries[index].ApplyUnit(Meql, m_entries[index].feed, value, Density());
    Recalculate();
}

inline void FeedComposition::SetFeedConcentrationMgkg(unsigned index, double value) {
    m_entries[index].ApplyUnit(Mgkg, m_entries[index].feed, value, Density());
    Recalculate();
}

inline void FeedComposition::SetFeedConcentrationUeql(unsigned index, double value) {
    m_entries[index].ApplyUnit(Ueql, m_entries[index].feed, value, Density());
    Recalculate();
}

inline void FeedComposition::SetFeedConcentrationPpb(unsigned index, double value) {
    m_entries[index].ApplyUnit(Ppb, m_entries[index].feed, value, Density());
    Recalculate();
}

inline void FeedComposition::SetFeedConcentrationPpt(unsigned index, double value) {
    m_entries[index].ApplyUnit(Ppt, m_entries[index].feed, value, Density());
    Recalculate();
}

// ---- Effluent setters ------------------------------------------------------------

inline void FeedComposition::SetEffluentConcentrationMgl(unsigned index, double value) {
    CompoundEntry& entry = m_entries[index];
    entry.ApplyMgl(entry.effluent, ClampToFeed(value, entry.feed[Mgl]), Density());
    Recalculate();
}

inline void FeedComposition::SetEffluentConcentrationMmoll(unsigned index, double value) {
    CompoundEntry& entry = m_entries[index];
    entry.ApplyMmoll(entry.effluent, ClampToFeed(value, entry.feed[Mmoll]), Density());
    Recalculate();
}

inline void FeedComposition::SetEffluentConcentrationMeql(unsigned index, double value) {
    CompoundEntry& entry = m_entries[index];
    entry.ApplyMeql(entry.effluent, ClampToFeed(value, entry.feed[Meql]), Density());
    Recalculate();
}

inline void FeedComposition::SetEffluentConcentrationMgkg(unsigned index, double value) {
    CompoundEntry& entry = m_entries[index];
    entry.ApplyMgkg(entry.effluent, ClampToFeed(value, entry.feed[Mgkg]), Density());
    Recalculate();
}

inline void FeedComposition::SetEffluentConcentrationUeql(unsigned index, double value) {
    SetEffluentConcentrationMeql(index, value / 1000.0);
}

inline void FeedComposition::SetEffluentConcentrationPpb(unsigned index, double value) {
    SetEffluentConcentrationMgl(index, value / 1000.0);
}

inline void FeedComposition::SetEffluentConcentrationPpt(unsigned index, double value) {
    SetEffluentConcentrationMgl(index, value / 1000000.0);
}

// ---- Recalculation -----------------------------------------------------------------

inline void FeedComposition::UpdateFeedConcentrations() {
    for (CompoundEntry& entry : m_entries) entry.SetFeedMgl(entry.feed[Mgl], Density());
}

inline void FeedComposition::SetPhAdjustment(bool adjusted) {
    m_phAdjusted = adjusted;
    UpdatePh();
}

inline void FeedComposition::SetUseEffluentInput(bool use) {
    m_useEffluentInput = use;
    UpdateEffluentTotals();
}

inline void FeedComposition::Recalculate() {
    m_feedTotals.fill(0.0);
    for (const CompoundEntry& entry : m_entries)
        for (std::size_t u = 0; u < kUnitCount; ++u) m_feedTotals[u] += entry.feed[u];

    UpdateEffluentTotals();

    m_hydroxideSum = 0.0;
    m_hydrogenSum = 0.0;
    for (CompoundEntry& entry : m_entries) {
        const double meql = entry.feed[Meql];
        entry.ph = entry.compound.CalculatePh(meql);
        // Each acid and base counts with the ions it really sets free, not
        // with 10^-pH of its own (clamped) pH: 1000 meq/l of a strong acid
        // gives [H+] = 1 mol/l, and a compound at 0 meq/l gives nothing.
        const double free = entry.compound.CalculateFreeIons(meql);
        switch (entry.compound.GetAcidBaseType()) {
        case Compound::StrongAcid:
        case Compound::WeakAcid: m_hydrogenSum += free; break;
        case Compound::StrongBase:
        case Compound::WeakBase: m_hydroxideSum += free; break;
        default: break;
        }
    }
    UpdatePh();
}

inline void FeedComposition::UpdateEffluentTotals() {
    m_effluentTotals.fill(0.0);
    for (CompoundEntry& entry : m_entries) {
        if (!m_useEffluentInput) entry.effluent.fill(0.0);
        for (std::size_t u = 0; u < kUnitCount; ++u) m_effluentTotals[u] += entry.effluent[u];
    }
}

inline void FeedComposition::UpdatePh() {
    if (!m_phAdjusted) {
        const double d = m_hydrogenSum - m_hydroxideSum;
        if (d > 0.0)
            m_ph = -std::log10(d);
        else if (d < 0.0)
            m_ph = 14.0 + std::log10(std::fabs(d));
        else
            m_ph = 7.0;
    }
    if (m_ph > 14.0)
        m_ph = 14.0;
    else if (m_ph < 0.0)
        m_ph = 0.0;
}
