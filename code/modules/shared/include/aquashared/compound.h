#pragma once
// A chemical compound of a feed composition, and the parser that turns its
// chemical formula into elements with counts.
//
// Header-only: the feed composition that holds compounds is a value record
// that the project model hands between the panels and the calculation
// modules, so every library that copies one compiles these classes in. The
// element records come from the catalogue's periodic-system table
// (`Element`, aquadata), so only libraries that see aquadata's headers
// include this one.
//
// Formula grammar (what `ChemicalFormulaParser::Parse` reads):
//   - an element symbol is an upper-case ASCII letter followed by lower-case
//     ones, optionally followed by a count ("H2", "Ca");
//   - "(" or "[" opens a group and ")" or "]" closes it (the kinds need not
//     match), optionally followed by a multiplier;
//   - "*" and "." separate the units of a hydrate; a
//     unit may start with a multiplier ("CuSO4*5H2O", "CaSO4.2H2O");
//   - any other character is skipped; a formula with "+" or "-" anywhere
//     (a charged formula such as "Na+" or "SO4-2") gives no elements.
// A count or multiplier that does not fit an int, a count that overflows when
// it is multiplied or summed, and nesting deeper than 64 groups make the
// formula invalid: no elements, never an exception. The parse takes time and
// memory in proportion to the formula's length at any nesting; where a
// formula comes from outside, its length is bounded first
// (DBObjects::kMaxCompoundFormulaLength).

#include <aquadata/dbobjects.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

class ChemicalFormulaParser;

class Compound {
public:
    /// Acid/base type codes, as stored with user compounds ("conjugate").
    enum AcidBaseType : int { Neutral = 0, StrongAcid = 1, WeakAcid = 2, StrongBase = 3, WeakBase = 4 };
    /// Ionic-charge class codes ("ionicCharge").
    enum IonicChargeClass : int { NeutralCharge = 0, Anion = 1, Cation = 2 };

    /// One element of a compound: the catalogue record (copied) and how often
    /// it occurs in the formula.
    struct CompoundElement {
        Element element;
        int count = 0;
    };

    /// An empty compound: valency 1, every other number 0, texts and element
    /// list empty. The parser may be null (the formula then never parses).
    Compound(std::unique_ptr<ChemicalFormulaParser> parser, int id);
    /// Stores name and formula, parses the formula, then stores the numbers
    /// (Ka, pKb and Kb derived from pKa) and the category.
    Compound(std::unique_ptr<ChemicalFormulaParser> parser, int id, const std::string& name, const std::string& formula,
             double pka, int valency, int oxidationNrCommon, int acidBaseType, int ionicCharge,
             const std::string& category);
    /// A copy with its own clone of the parser; the copy's id is 0.
    Compound(const Compound& other);
    /// Takes over parser, texts and elements (the source's texts are left
    /// empty); keeps the id.
    Compound(Compound&& other) noexcept;
    /// As CopyFrom; the id stays this compound's.
    Compound& operator=(const Compound& other);
    virtual ~Compound();

    /// Everything but the id from other: the parser is cloned when other has
    /// one (else this one's stays); the formula and what was derived from it
    /// are taken over as they stand in other, without parsing it again.
    void CopyFrom(const Compound& other);

    /// Stores pKa and derives Ka = 10^-pKa, pKb = 14 - pKa, Kb = 10^-pKb.
    void SetPka(double pka);
    /// Stores the acid/base type code and derives Ka, pKb, Kb from pKa again.
    void SetAcidBaseType(int acidBaseType);
    /// Stores the formula and parses it (see ParseFormula).
    void SetFormula(const std::string& formula);
    /// Rebuilds the element list from the formula. An empty formula empties
    /// the list and keeps weight, fraction and oxidation numbers. A formula
    /// that gives no elements (no parser, charged, an unknown symbol, no
    /// element at all, invalid) sets them to 0 / empty and empties the formula.
    void ParseFormula();
    /// Empties name, formula, oxidation numbers and elements and sets every
    /// number (valency included) to 0; id, parser and category stay.
    void Clear();

    bool HasName() const { return !m_name.empty(); }
    /// A copy of the first element's record; an empty record without elements.
    Element GetBaseElement() const;
    std::vector<CompoundElement> GetElements() const { return m_elements; }
    /// "Neutral", "Strong acid", "Weak acid", "Strong base", "Weak base",
    /// else "UNKNOWN" (untranslated).
    std::string GetAcidBaseString() const;
    /// "Neutral", "Anion", "Cation", else "UNKNOWN" (untranslated).
    std::string GetIonicChargeString() const;

    /// pH of the compound alone at `concentration` meq/l (7 for a
    /// concentration not above 0). Strong acid max(0, -log10 C), strong base
    /// max(0, 14 - max(0, -log10 C)) with C in eq/l; weak acids and bases from
    /// their dissociation constant, a weak acid with Ka >= 1 as a strong one;
    /// neutral 7; an unknown type code 0. Derives Ka, pKb and Kb again.
    double CalculatePh(double concentration);
    /// The free hydrogen (acids) or hydroxide (bases) ions in mol/l that the
    /// compound alone gives at `concentration` meq/l: a strong acid or base
    /// its full concentration, a weak one what dissociates (a weak acid with
    /// Ka >= 1 counts as strong). 0 for neutral and unknown types and for a
    /// concentration not above 0. Derives Ka, pKb and Kb again.
    double CalculateFreeIons(double concentration);

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetFormula() const { return m_formula; }
    const std::string& GetCategory() const { return m_category; }
    void SetCategory(const std::string& category) { m_category = category; }
    int GetValency() const { return m_valency; }
    void SetValency(int valency) { m_valency = valency; }
    int GetOxidationNrCommon() const { return m_oxidationNrCommon; }
    void SetOxidationNrCommon(int value) { m_oxidationNrCommon = value; }
    int GetIonicCharge() const { return m_ionicCharge; }
    void SetIonicCharge(int value) { m_ionicCharge = value; }
    int GetAcidBaseType() const { return m_acidBaseType; }
    double GetPka() const { return m_pka; }
    double GetKa() const { return m_ka; }
    double GetPkb() const { return m_pkb; }
    double GetKb() const { return m_kb; }
    /// g/mol: the sum of count x atomic mass.
    double GetMolecularWeight() const { return m_molecularWeight; }
    /// Percent by mass of the first element (0 when the weight is not above 0).
    double GetBaseElementFraction() const { return m_baseElementFraction; }
    /// The first element's oxidation-numbers text.
    const std::string& GetOxidationNumbers() const { return m_oxidationNumbers; }
    /// The parser, or null.
    const ChemicalFormulaParser* GetParser() const { return m_parser.get(); }

private:
    void DeriveConstants();
    void CalculateMolecularWeight();
    void UpdateOxidationNumbers();

    int m_id;
    std::unique_ptr<ChemicalFormulaParser> m_parser;
    std::string m_name;
    std::string m_formula;
    int m_oxidationNrCommon = 0;
    int m_valency = 1;
    double m_pka = 0.0;
    double m_ka = 0.0;
    double m_pkb = 0.0;
    double m_kb = 0.0;
    int m_acidBaseType = Neutral;
    int m_ionicCharge = NeutralCharge;
    std::vector<CompoundElement> m_elements;
    double m_molecularWeight = 0.0;
    double m_baseElementFraction = 0.0;
    std::string m_oxidationNumbers;
    std::string m_category;
};

/// Turns formula texts into element lists, looking symbols up in the
/// periodic-system table it was built from. The table is never changed after
/// construction, so copies and clones share it.
///
/// A parse keeps one count per element and level, never a record per
/// occurrence: its time and memory grow with the formula's length, whatever
/// the nesting (plus a count per table entry for each level of nesting the
/// formula reaches, at most 130).
class ChemicalFormulaParser {
public:
    explicit ChemicalFormulaParser(const std::vector<Element>& table);
    ChemicalFormulaParser(const ChemicalFormulaParser&) = default;
    ChemicalFormulaParser& operator=(const ChemicalFormulaParser&) = default;
    virtual ~ChemicalFormulaParser() = default;

    /// A new parser over the same table.
    virtual std::unique_ptr<ChemicalFormulaParser> Clone() const {
        return std::make_unique<ChemicalFormulaParser>(*this);
    }

    /// The formula's elements, each symbol once in order of first appearance,
    /// with its occurrences summed (groups and hydrate units multiplied out).
    /// Empty for a charged or invalid formula, for a sum beyond int and for
    /// an unknown symbol outside a group; an unknown symbol inside a group
    /// loses that group.
    std::vector<Compound::CompoundElement> Parse(const std::string& formula) const {
        if (formula.find_first_of("+-") != std::string::npos) return {};
        std::size_t position = 0;
        return ParseGroup(formula, position);
    }

    /// One level of the formula from `position` up to its closing bracket
    /// (the position is left on it) or the end, as Parse gives it; an invalid
    /// formula gives an empty list.
    std::vector<Compound::CompoundElement> ParseGroup(const std::string& formula, std::size_t& position) const;

    /// The table's first record with exactly this symbol (case-sensitive); an
    /// empty record when there is none.
    Element FindElement(const std::string& symbol) const {
        const std::size_t index = IndexOf(symbol);
        return index < m_table->elements.size() ? m_table->elements[index] : Element();
    }

private:
    struct Table {
        std::vector<Element> elements;
        std::unordered_map<std::string, std::size_t> firstIndex; // of each symbol
    };

    // The counts of one level of a parse, by table index. An occurrence
    // that overflows int when a multiplier is applied makes the formula
    // invalid even when a later multiplier of 0 would clear it, so besides
    // the sums the level keeps its largest single occurrence.
    struct Level {
        std::vector<long long> count; // -1: the element is not on this level
        std::vector<std::size_t> order;
        long long largest = 0;

        void Add(std::size_t index, long long n) {
            if (count[index] < 0) {
                order.push_back(index);
                count[index] = n;
            } else {
                count[index] = Capped(count[index] + n);
            }
        }
        void Clear() {
            for (const std::size_t index : order) count[index] = -1;
            order.clear();
            largest = 0;
        }
    };

    // Deeper nesting than any real formula; the parse recurses per group.
    static constexpr int kMaxDepth = 64;
    // Sums are held up to one beyond int: all a sum beyond it needs to be
    // told apart, and products of two such values still fit a long long.
    static constexpr long long kBeyondInt = static_cast<long long>(std::numeric_limits<int>::max()) + 1;

    static long long Capped(long long n) { return n < kBeyondInt ? n : kBeyondInt; }
    static bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
    static bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsSeparator(char c) { return c == '*' || c == '.'; }

    // The table index of the symbol's first record; the table's size when
    // there is none.
    std::size_t IndexOf(const std::string& symbol) const {
        const auto found = m_table->firstIndex.find(symbol);
        return found != m_table->firstIndex.end() ? found->second : m_table->elements.size();
    }

    // Reads a run of digits at `position` into `value` (left unchanged when
    // there is none); false when the run does not fit an int.
    static bool ReadNumber(const std::string& formula, std::size_t& position, int& value) {
        std::size_t end = position;
        while (end < formula.size() && IsDigit(formula[end])) ++end;
        if (end == position) return true;
        int read = 0;
        const auto result = std::from_chars(formula.data() + position, formula.data() + end, read);
        if (result.ec != std::errc() || result.ptr != formula.data() + end) return false;
        value = read;
        position = end;
        return true;
    }

    // Adds the inner level times `factor` to the outer one and empties the
    // inner; false when an occurrence overflows int.
    static bool AddScaled(Level& outer, Level& inner, int factor) {
        const long long largest = inner.largest * factor;
        if (largest > std::numeric_limits<int>::max()) return false;
        outer.largest = std::max(outer.largest, largest);
        for (const std::size_t index : inner.order) outer.Add(index, Capped(inner.count[index] * factor));
        inner.Clear();
        return true;
    }

    // The level below `level`, made when first needed.
    Level& Below(std::vector<Level>& levels, std::size_t level) const {
        if (levels.size() <= level + 1) levels.push_back({std::vector<long long>(m_table->elements.size(), -1), {}, 0});
        return levels[level + 1];
    }

    // One level into levels[level] (empty on entry): a group's content, the
    // whole formula, or (hydrateUnit) one unit of a hydrate, which also ends
    // at the next separator. An unknown symbol ends the level empty (the
    // enclosing group level then skips one character and goes on); false
    // makes the whole formula invalid.
    bool ParseLevel(const std::string& formula, std::size_t& position, int depth, bool hydrateUnit,
                    std::vector<Level>& levels, std::size_t level) const {
        while (position < formula.size()) {
            const char c = formula[position];
            if (c == ')' || c == ']') return true;
            if (c == '(' || c == '[') {
                if (depth >= kMaxDepth) return false;
                ++position;
                Below(levels, level);
                if (!ParseLevel(formula, position, depth + 1, false, levels, level + 1)) return false;
                ++position; // past the closing bracket (or past the end)
                int multiplier = 1;
                if (position < formula.size() && !ReadNumber(formula, position, multiplier)) return false;
                if (!AddScaled(levels[level], levels[level + 1], multiplier)) return false;
                continue;
            }
            if (IsUpper(c)) {
                const std::size_t start = position++;
                while (position < formula.size() && IsLower(formula[position])) ++position;
                const std::size_t index = IndexOf(formula.substr(start, position - start));
                int count = 1;
                if (!ReadNumber(formula, position, count)) return false;
                if (index == m_table->elements.size()) {
                    // Within a hydrate unit an unknown symbol spoils the
                    // formula, as it does outside any group.
                    levels[level].Clear();
                    return !hydrateUnit;
                }
                Level& here = levels[level];
                here.Add(index, std::max(count, 1));
                here.largest = std::max<long long>(here.largest, std::max(count, 1));
                continue;
            }
            if (IsSeparator(c)) {
                if (hydrateUnit) return true;
                ++position;
                int multiplier = 1;
                if (!ReadNumber(formula, position, multiplier)) return false;
                Below(levels, level);
                if (!ParseLevel(formula, position, depth, true, levels, level + 1) ||
                    !AddScaled(levels[level], levels[level + 1], multiplier))
                    return false;
                continue;
            }
            ++position; // digits after nothing, lower-case letters, blanks, ...
        }
        return true;
    }

    std::shared_ptr<const Table> m_table;
};

inline ChemicalFormulaParser::ChemicalFormulaParser(const std::vector<Element>& table) {
    auto built = std::make_shared<Table>();
    built->elements = table;
    for (std::size_t i = 0; i < table.size(); ++i) built->firstIndex.emplace(table[i].element, i);
    m_table = std::move(built);
}

inline std::vector<Compound::CompoundElement> ChemicalFormulaParser::ParseGroup(const std::string& formula,
                                                                                std::size_t& position) const {
    std::vector<Level> levels;
    levels.push_back({std::vector<long long>(m_table->elements.size(), -1), {}, 0});
    if (!ParseLevel(formula, position, 0, false, levels, 0)) return {};
    const Level& top = levels.front();
    std::vector<Compound::CompoundElement> elements;
    elements.reserve(top.order.size());
    for (const std::size_t index : top.order) {
        if (top.count[index] > std::numeric_limits<int>::max()) return {};
        elements.push_back({m_table->elements[index], static_cast<int>(top.count[index])});
    }
    return elements;
}

// ---- Compound -------------------------------------------------------------------

inline Compound::Compound(std::unique_ptr<ChemicalFormulaParser> parser, int id)
    : m_id(id), m_parser(std::move(parser)) {}

inline Compound::Compound(std::unique_ptr<ChemicalFormulaParser> parser, int id, const std::string& name,
                          const std::string& formula, double pka, int valency, int oxidationNrCommon, int acidBaseType,
                          int ionicCharge, const std::string& category)
    : m_id(id), m_parser(std::move(parser)), m_name(name), m_formula(formula) {
    ParseFormula();
    m_valency = valency;
    m_oxidationNrCommon = oxidationNrCommon;
    m_pka = pka;
    DeriveConstants();
    m_acidBaseType = acidBaseType;
    m_ionicCharge = ionicCharge;
    m_category = category;
}

inline Compound::Compound(const Compound& other) : Compound(nullptr, 0) { CopyFrom(other); }

inline Compound::Compound(Compound&& other) noexcept
    : m_id(other.m_id),
      m_parser(std::move(other.m_parser)),
      m_name(std::move(other.m_name)),
      m_formula(std::move(other.m_formula)),
      m_oxidationNrCommon(other.m_oxidationNrCommon),
      m_valency(other.m_valency),
      m_pka(other.m_pka),
      m_ka(other.m_ka),
      m_pkb(other.m_pkb),
      m_kb(other.m_kb),
      m_acidBaseType(other.m_acidBaseType),
      m_ionicCharge(other.m_ionicCharge),
      m_elements(std::move(other.m_elements)),
      m_molecularWeight(other.m_molecularWeight),
      m_baseElementFraction(other.m_baseElementFraction),
      m_oxidationNumbers(std::move(other.m_oxidationNumbers)),
      m_category(std::move(other.m_category)) {
    other.m_name.clear();
    other.m_formula.clear();
    other.m_oxidationNumbers.clear();
    other.m_category.clear();
    other.m_elements.clear();
}

inline Compound& Compound::operator=(const Compound& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

inline Compound::~Compound() = default;

inline void Compound::CopyFrom(const Compound& other) {
    if (this == &other) return;
    if (other.m_parser) m_parser = other.m_parser->Clone();
    m_name = other.m_name;
    // The formula's results are taken as they stand in other below: parsing
    // it again would give the same, at the cost of the parse.
    m_formula = other.m_formula;
    m_oxidationNrCommon = other.m_oxidationNrCommon;
    m_valency = other.m_valency;
    SetPka(other.m_pka);
    m_acidBaseType = other.m_acidBaseType;
    m_ionicCharge = other.m_ionicCharge;
    m_category = other.m_category;
    m_ka = other.m_ka;
    m_pkb = other.m_pkb;
    m_kb = other.m_kb;
    m_elements = other.m_elements;
    m_molecularWeight = other.m_molecularWeight;
    m_baseElementFraction = other.m_baseElementFraction;
    m_oxidationNumbers = other.m_oxidationNumbers;
}

inline void Compound::DeriveConstants() {
    m_ka = std::pow(10.0, -m_pka);
    m_pkb = 14.0 - m_pka;
    m_kb = std::pow(10.0, -m_pkb);
}

inline void Compound::SetPka(double pka) {
    m_pka = pka;
    DeriveConstants();
}

inline void Compound::SetAcidBaseType(int acidBaseType) {
    m_acidBaseType = acidBaseType;
    DeriveConstants();
}

inline void Compound::SetFormula(const std::string& formula) {
    if (&formula != &m_formula) m_formula = formula;
    ParseFormula();
}

inline void Compound::ParseFormula() {
    m_elements.clear();
    if (m_formula.empty()) return;
    if (m_parser) m_elements = m_parser->Parse(m_formula);
    CalculateMolecularWeight();
    if (m_elements.empty()) m_formula.clear();
}

inline void Compound::CalculateMolecularWeight() {
    double weight = 0.0;
    for (const CompoundElement& entry : m_elements) weight += entry.count * entry.element.atomicmass;
    m_molecularWeight = weight;
    m_baseElementFraction = 0.0;
    // A weight of 0 (counts of 0, as in "(OH)0") has no mass fraction.
    if (weight > 0.0 && !m_elements.empty())
        m_baseElementFraction = m_elements.front().count * m_elements.front().element.atomicmass * 100.0 / weight;
    UpdateOxidationNumbers();
}

inline void Compound::UpdateOxidationNumbers() {
    m_oxidationNumbers.clear();
    if (!m_elements.empty()) m_oxidationNumbers = m_elements.front().element.oxidationnumbers;
}

inline void Compound::Clear() {
    m_name.clear();
    m_formula.clear();
    m_oxidationNumbers.clear();
    m_oxidationNrCommon = 0;
    m_valency = 0;
    m_pka = m_ka = m_pkb = m_kb = 0.0;
    m_acidBaseType = Neutral;
    m_ionicCharge = NeutralCharge;
    m_molecularWeight = 0.0;
    m_baseElementFraction = 0.0;
    m_elements.clear();
}

inline Element Compound::GetBaseElement() const { return m_elements.empty() ? Element() : m_elements.front().element; }

inline std::string Compound::GetAcidBaseString() const {
    switch (m_acidBaseType) {
    case Neutral: return "Neutral";
    case StrongAcid: return "Strong acid";
    case WeakAcid: return "Weak acid";
    case StrongBase: return "Strong base";
    case WeakBase: return "Weak base";
    default: return "UNKNOWN";
    }
}

inline std::string Compound::GetIonicChargeString() const {
    switch (m_ionicCharge) {
    case NeutralCharge: return "Neutral";
    case Anion: return "Anion";
    case Cation: return "Cation";
    default: return "UNKNOWN";
    }
}

namespace compound_detail {

// max(0, x), with 0 also for a NaN.
inline double NotBelowZero(double x) { return x > 0.0 ? x : 0.0; }

// The dissociated part x of a weak acid or base of total concentration c
// (mol/l) and constant k, the root of x^2 + k x - k c = 0. Written as
// 2kc / (sqrt(k^2 + 4kc) + k), the same value as (sqrt(k^2 + 4kc) - k) / 2
// without the cancellation that form suffers when k is large against c.
inline double Dissociated(double k, double c) {
    const double denominator = std::sqrt(k * k + 4.0 * k * c) + k;
    return denominator > 0.0 ? 2.0 * k * c / denominator : 0.0;
}

} // namespace compound_detail

inline double Compound::CalculatePh(double concentration) {
    using compound_detail::NotBelowZero;
    if (!(concentration > 0.0)) return 7.0;
    DeriveConstants();
    const double c = concentration / 1000.0;
    switch (m_acidBaseType) {
    case Neutral: return 7.0;
    case StrongAcid: return NotBelowZero(-std::log10(c));
    case WeakAcid:
        if (m_ka >= 1.0) return NotBelowZero(-std::log10(c)); // dissociates fully: a strong acid
        return NotBelowZero(-std::log10(compound_detail::Dissociated(m_ka, c)));
    case StrongBase: return NotBelowZero(14.0 - NotBelowZero(-std::log10(c)));
    case WeakBase: return NotBelowZero(14.0 + std::log10(compound_detail::Dissociated(m_kb, c)));
    default: return 0.0;
    }
}

inline double Compound::CalculateFreeIons(double concentration) {
    if (!(concentration > 0.0)) return 0.0;
    DeriveConstants();
    const double c = concentration / 1000.0;
    switch (m_acidBaseType) {
    case StrongAcid:
    case StrongBase: return c;
    case WeakAcid: return m_ka >= 1.0 ? c : compound_detail::Dissociated(m_ka, c);
    case WeakBase: return compound_detail::Dissociated(m_kb, c);
    default: return 0.0;
    }
}
