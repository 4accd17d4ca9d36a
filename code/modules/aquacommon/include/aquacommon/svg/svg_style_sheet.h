#pragma once
// The class rules of a drawing's style sheets (its "style" elements), read
// once per drawing and shared by every reader of it: the report's converter,
// and the views' reader with the canvas they draw. Each value is read when
// its rule is read, into what it means (see aquacommon/svg/svg_style.h), so
// applying a rule to an element costs the same however long the value was
// written. Reading charges the drawing's budget of work (see
// aquacommon/svg/svg_work.h).
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/svg/svg_style.h>
#include <aquadata/keyed_hash.h>

#include <wx/hashmap.h>
#include <wx/string.h>

#include <cstddef>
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
    /// they were added, several rules of one class add up, and a class keeps
    /// the last declaration of each property. False when a charge failed
    /// (what was read before it stays).
    bool Add(const wxXmlNode* style, const Work& work);
    /// Add for every "style" element of the tree under `root`, in document order.
    bool AddAll(const wxXmlNode* root, const Work& work);
    /// The declarations the classes of `classList` (names separated by
    /// blanks, each counted once) give an element, in the order of the
    /// sheets; each name looked up and each declaration taken is charged.
    /// False when a charge failed (`out` then holds nothing).
    bool Declarations(const wxString& classList, const Work& work, std::vector<const ClassValue*>& out) const;
    bool Empty() const { return m_classes.empty(); }
    /// Whether a value was too long to mean anything (and was not read).
    bool LongValues() const { return m_longValues; }

private:
    struct Declaration {
        std::size_t order;
        const ClassValue* value;
    };
    /// Per class: the last declaration of each property it sets. Keyed by
    /// the drawing's class names under a key of this process, so no drawing
    /// can give many names one bucket.
    std::unordered_map<wxString, std::vector<Declaration>, aquadata::KeyedHash, wxStringEqual> m_classes;
    /// The values, kept once for their rule however many classes it names.
    std::vector<std::unique_ptr<ClassValue>> m_values;
    std::size_t m_order = 0;
    bool m_longValues = false;
};

} // namespace aquacommon::svg
