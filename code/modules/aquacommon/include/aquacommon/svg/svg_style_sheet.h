#pragma once
// The class rules of a drawing's style sheets (its "style" elements), read
// once per drawing and shared by every reader of it: the report's converter,
// and the views' reader with the canvas they draw. Each value is read when
// its rule is read, into what it means (see aquacommon/svg/svg_style.h), so
// applying a rule to an element costs the same however long the value was
// written. A rule keeps its values once, however many classes it names, and
// a class keeps no more than its name and the rules that name it: a rule of
// millions of classes costs what reading its selectors costs. Reading
// charges the drawing's budget of work (see aquacommon/svg/svg_work.h), and
// what the rules keep is charged for the memory it takes.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/svg/svg_style.h>

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class wxXmlNode;

namespace aquacommon::svg {

/// One declaration of a class rule, its value read once (see
/// aquacommon/svg/svg_style.h); a reference of a paint is resolved by each
/// reader of the drawing.
using ClassValue = SvgValue;

class AQUACOMMON_EXPORT SvgStyleSheet {
public:
    /// Charges units of work; false when the drawing's budget does not hold them.
    using Work = std::function<bool(double)>;

    SvgStyleSheet();
    ~SvgStyleSheet();
    SvgStyleSheet(const SvgStyleSheet&) = delete;
    SvgStyleSheet& operator=(const SvgStyleSheet&) = delete;

    /// Adds the class rules of a "style" element (".a, .b { ... }"; CSS
    /// comments and other selectors are skipped); rules apply in the order
    /// they were added, several rules of one class add up, and a rule keeps
    /// the last declaration of each property. False when a charge failed
    /// (what was read before it stays).
    bool Add(const wxXmlNode* style, const Work& work);
    /// Add for every "style" element of the tree under `root`, in document order.
    bool AddAll(const wxXmlNode* root, const Work& work);
    /// The declarations the classes of `classList` (names separated by
    /// blanks, each counted once) give an element, in the order of the
    /// sheets: later rules win, whatever the order of the names. Each name
    /// looked up, each rule it takes and each declaration taken is charged.
    /// False when a charge failed (`out` then holds nothing).
    bool Declarations(const wxString& classList, const Work& work, std::vector<const ClassValue*>& out) const;
    bool Empty() const;
    /// Whether a value was too long to mean anything (and was not read).
    bool LongValues() const { return m_longValues; }

private:
    class Classes;
    /// A rule's values: the last valid declaration of each property it
    /// sets, `count` of them from `first` on in m_values.
    struct Rule {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    /// Reads the rule whose selectors and body are the given ranges of `css`.
    bool AddRule(const wchar_t* css, std::size_t selectors, std::size_t selectorsEnd, std::size_t bodyEnd,
                 const Work& work);
    /// The values (places in m_values) a class of several rules gives: the
    /// last of each property its rules set. Worked out once (charged) and
    /// kept; null when the budget ended it.
    const std::vector<std::uint32_t>* Merged(std::uint32_t at, const Work& work) const;

    /// The class names the rules name, each with the rules that name it.
    std::unique_ptr<Classes> m_classes;
    /// The values of every rule, a rule's one after the other (a deque: a
    /// value stays where it is while rules are added).
    std::deque<ClassValue> m_values;
    std::vector<Rule> m_rules;
    /// What Merged worked out, by the class's place (not for several
    /// threads at once).
    mutable std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> m_merged;
    bool m_longValues = false;
};

} // namespace aquacommon::svg
