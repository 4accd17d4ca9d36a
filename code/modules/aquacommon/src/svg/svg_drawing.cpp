// The reading of one drawing that its readers share: each element, id, text
// node, switch and gradient read once.
#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/svg/svg_drawing.h>
#include <aquacommon/svg/svg_style_sheet.h>
#include <aquacommon/svg/svg_work.h>
#include <aquadata/keyed_hash.h>

#include "svg_outline.h"
#include "svg_values.h"

#include <wx/hashmap.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace aquacommon::svg {

// Turns the nodes of one SVG tree into records cached by node address, each made when first asked
// for and paid from a shared work budget. IndexIds has to run before the readers, because Read
// resolves paints, clip paths and references through the id table and keeps what it found.
// OutlineOf works on elements Read has already cached, and Gradient follows references through
// Read to merge a chain of gradients. When a charge is refused, a reader gives up without caching
// its result, so a null can mean a spent budget as well as nothing found. Records point into the
// tree, which must stay in place and unchanged meanwhile.
struct SvgDrawing::Index {
    /// Keyed by the drawing's ids under a key of this process, so no drawing
    /// can give many ids one bucket.
    std::unordered_map<wxString, const wxXmlNode*, aquadata::KeyedHash, wxStringEqual> ids;
};

namespace {

/// What an element read keeps for the rest of the drawing at most (a
/// nested drawing with its viewport).
constexpr std::size_t kKeptElementBytes =
    sizeof(std::pair<const wxXmlNode* const, SvgElement>) + kTableEntryBytes + sizeof(SvgViewport) + 16;
// An element's admission pays for what its reading keeps.
static_assert(kWorkPerElement >= kWorkPerKeptByte * kKeptElementBytes);

// One row of the table that KindOf searches. It compares the first letter of the name before the
// whole, so a name here must not be empty.
struct KindName {
    const wchar_t* name;
    ElementKind kind;
};

// A name without a row here comes out of KindOf as Other, and Read then takes no geometry from it.
// Names are compared exactly, with case: "clipPath" matches, "clippath" does not.
const KindName kKinds[] = {
    {L"g", ElementKind::Group},
    {L"a", ElementKind::Anchor},
    {L"use", ElementKind::Use},
    {L"switch", ElementKind::Switch},
    {L"svg", ElementKind::Svg},
    {L"symbol", ElementKind::Symbol},
    {L"path", ElementKind::Path},
    {L"rect", ElementKind::Rect},
    {L"circle", ElementKind::Circle},
    {L"ellipse", ElementKind::Ellipse},
    {L"line", ElementKind::Line},
    {L"polyline", ElementKind::Polyline},
    {L"polygon", ElementKind::Polygon},
    {L"text", ElementKind::Text},
    {L"tspan", ElementKind::Span},
    {L"image", ElementKind::Image},
    {L"clipPath", ElementKind::ClipPath},
    {L"linearGradient", ElementKind::LinearGradient},
    {L"radialGradient", ElementKind::RadialGradient},
    {L"stop", ElementKind::Stop},
    {L"style", ElementKind::Style},
};

/// Where each geometry attribute of a kind goes in SvgElement::numbers.
int NumberSlot(ElementKind kind, const wxString& name) {
    // The place of a name in its list is its index in SvgElement::numbers, so the order is a
    // contract with the code that draws: a rect's height is numbers[3], a circle's radius
    // numbers[2]. Reordering a list swaps values without any error.
    static const wchar_t* const rect[] = {L"x", L"y", L"width", L"height", L"rx", L"ry"};
    static const wchar_t* const circle[] = {L"cx", L"cy", L"r"};
    static const wchar_t* const ellipse[] = {L"cx", L"cy", L"rx", L"ry"};
    static const wchar_t* const line[] = {L"x1", L"y1", L"x2", L"y2"};
    static const wchar_t* const use[] = {L"x", L"y"};
    static const wchar_t* const image[] = {L"x", L"y", L"width", L"height"};
    // Read sets hasX and hasY from slots 0 and 1, so x and y have to stay first in this list.
    static const wchar_t* const text[] = {L"x", L"y", L"dx", L"dy"};
    // Takes the list as a reference to an array, so that std::size knows its length although the
    // lists differ in size.
    auto slot = [&](const auto& names) {
        for (std::size_t i = 0; i < std::size(names); ++i)
            if (name == names[i]) return static_cast<int>(i);
        return -1;
    };
    switch (kind) {
    case ElementKind::Rect: return slot(rect);
    case ElementKind::Circle: return slot(circle);
    case ElementKind::Ellipse: return slot(ellipse);
    case ElementKind::Line: return slot(line);
    case ElementKind::Use: return slot(use);
    case ElementKind::Image: return slot(image);
    case ElementKind::Text:
    case ElementKind::Span:
    case ElementKind::Anchor: return slot(text); // an "a" within a text is a span
    // With -1 Read goes on to try the attribute as a style property.
    default: return -1;
    }
}

bool IsGradientKind(ElementKind kind) {
    return kind == ElementKind::LinearGradient || kind == ElementKind::RadialGradient;
}

/// The id of "url(#id)" (blanks allowed around it), or the text itself.
wxString UrlId(const wxString& text) {
    // For "url(#a)", 7 characters long, Mid(5, 1) gives "a": 5 characters go in front and one
    // behind. Text that passes both tests has at least 6 characters, so the length can't go below
    // zero; "url(#)" gives an empty id, which ById answers with null.
    const wxString trimmed = Trimmed(text);
    if (trimmed.StartsWith(wxS("url(#")) && trimmed.EndsWith(wxS(")")))
        return Trimmed(trimmed.Mid(5, trimmed.length() - 6));
    return text;
}

/// The points of a "points" list: pairs of complete numbers; a pair with
/// another text is skipped, an odd last number ignored.
void ReadPoints(const wxString& text, std::vector<double>& xs, std::vector<double>& ys) {
    const wchar_t* s = text.wc_str();
    const std::size_t n = text.length();
    std::size_t pos = 0;
    // Reads the next item between blanks and commas: 0 at the end of the list, 1 for a number, 2
    // for other text. An item that is a number just in part, such as "3px", counts as 2 and is
    // still consumed, so that x and y stay in step.
    auto token = [&](double& value) {
        while (pos < n && (IsBlank(s[pos]) || s[pos] == L',')) ++pos;
        std::size_t end = pos;
        while (end < n && !IsBlank(s[end]) && s[end] != L',') ++end;
        if (end == pos) return 0; // no more tokens
        double v = 0;
        std::size_t used = 0;
        const bool number = ConvertNumber(s, pos, end, v, &used) && used == end - pos;
        pos = end;
        value = v;
        return number ? 1 : 2;
    };
    while (true) {
        double x = 0, y = 0;
        // Both halves are read before either is judged. "1,2 a,3 4" gives the point (1, 2), drops
        // the pair "a,3" whole, and ends at the 4, which has no partner.
        const int first = token(x);
        if (first == 0) break;
        const int second = token(y);
        if (second == 0) break;
        if (first == 1 && second == 1) {
            xs.push_back(x);
            ys.push_back(y);
        }
    }
}

/// Whether a "systemLanguage" list names English: a language "en" or
/// "en-..." (any case) between its commas.
bool NamesEnglish(const wxString& list) {
    const wchar_t* s = list.wc_str();
    const std::size_t n = list.length();
    std::size_t pos = 0;
    // Runs once even for an empty list, where the one empty entry names nothing. In "de, en-GB"
    // the first pass takes "de"; the second starts after the comma, trims the blank and finds "en"
    // followed by a hyphen.
    while (pos <= n) {
        std::size_t end = pos;
        while (end < n && s[end] != L',') ++end;
        std::size_t first = pos, last = end;
        while (first < last && IsBlank(s[first])) ++first;
        while (last > first && IsBlank(s[last - 1])) --last;
        const bool e = last - first >= 2 && (s[first] == L'e' || s[first] == L'E') &&
                       (s[first + 1] == L'n' || s[first + 1] == L'N');
        // The third character is looked at when the entry is longer than two, so the read stays
        // within it. It keeps "eng" from passing as English.
        if (e && (last - first == 2 || s[first + 2] == L'-')) return true;
        pos = end + 1;
    }
    return false;
}

/// The elements a "switch" may choose: those SVG draws there. Others (a
/// title, a description) are passed over.
bool SwitchMayChoose(const wxString& name) {
    // Whether a child may be chosen doesn't depend on KindOf: "foreignObject" is listed here
    // though it has no kind of its own, and a switch that chooses it passes over the children
    // after it.
    static const wxString kNames[] = {wxS("a"),       wxS("circle"),   wxS("ellipse"), wxS("foreignObject"),
                                      wxS("g"),       wxS("image"),    wxS("line"),    wxS("path"),
                                      wxS("polygon"), wxS("polyline"), wxS("rect"),    wxS("svg"),
                                      wxS("switch"),  wxS("text"),     wxS("use")};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

/// A stop offset: a number or a percentage, clamped to 0..1.
double StopOffset(const wxString& input) {
    // "40%" gives 0.4, "1.5" is clamped to 1, and a text without a percent sign that is no length
    // gives 0.
    const wxString text = Trimmed(input);
    double value = 0;
    if (text.EndsWith(wxS("%"))) {
        if (WholeNumber(text.Left(text.length() - 1), value)) value /= 100;
    } else if (!ReadLength(text, value)) {
        value = 0;
    }
    return std::clamp(value, 0.0, 1.0);
}

/// A coordinate of a gradient: a percentage, a length, or `def`.
double GradientNumber(const wxString& input, double def) {
    // A percentage becomes a fraction, "50%" giving 0.5. Text that does not read gives back def
    // exactly, which OwnGradientValues relies on to tell unreadable values from numbers.
    const wxString text = Trimmed(input);
    double value = def;
    if (text.EndsWith(wxS("%"))) return WholeNumber(text.Left(text.length() - 1), value) ? value / 100 : def;
    if (text.empty()) return def;
    return ReadLength(text, value) ? value : def;
}

/// Takes a viewport attribute of a nested "svg" into `viewport`; false for
/// another attribute. Read as the viewport is drawn: a length that does not
/// read, or a text longer than a length can be, is the default (0 for x and
/// y, the parent viewport's for width and height); a viewBox longer than
/// four numbers can be is none.
bool ReadViewportAttribute(const wxString& name, const wxString& value, SvgViewport& viewport) {
    // Writes to its target on success alone, so a value that does not read leaves the viewport's
    // default standing.
    auto length = [&](double& number) {
        double read = 0;
        if (!value.empty() && value.length() <= kMaxValueLength && ReadLength(value, read)) {
            number = read;
            return true;
        }
        return false;
    };
    // The percent form is tried first and kept as written, 50 for "50%", with the kind telling how
    // the number is meant. If neither form reads, number and kind both keep their defaults.
    auto extent = [&](double& number, SvgViewport::Extent& kind) {
        if (value.length() > kMaxValueLength) return;
        const wxString text = Trimmed(value);
        double percent = 0;
        if (text.EndsWith(wxS("%")) && text.Left(text.length() - 1).ToCDouble(&percent)) {
            number = percent;
            kind = SvgViewport::Extent::Percent;
        } else if (length(number)) {
            kind = SvgViewport::Extent::Length;
        }
    };
    if (name == wxS("x")) {
        length(viewport.x);
    } else if (name == wxS("y")) {
        length(viewport.y);
    } else if (name == wxS("width")) {
        extent(viewport.width, viewport.widthExtent);
    } else if (name == wxS("height")) {
        extent(viewport.height, viewport.heightExtent);
    } else if (name == wxS("viewBox")) {
        if (value.length() <= 4 * kMaxValueLength) viewport.viewBox = SvgPathParser().ParseViewBox(value);
    } else if (name == wxS("preserveAspectRatio")) {
        viewport.placement = ReadPlacement(value);
    } else {
        // False sends Read on to its other branches. An attribute named above gives true even when
        // its value did not read, so it is not tried again as a style property.
        return false;
    }
    return true;
}

} // namespace

// The match is on the whole name as written, so an empty name or one with a prefix, such as
// "svg:rect", gives Other.
ElementKind KindOf(const wxString& name) {
    // Looked at for every element read: one comparison of a letter before
    // any of the names.
    const wchar_t first = name.empty() ? 0 : name[0].GetValue();
    for (const KindName& k : kKinds)
        if (k.name[0] == first && name == k.name) return k.kind;
    return ElementKind::Other;
}

// The sheet may be null, in which case Read skips the class rules. The id table exists from the
// start, so ById can be called before IndexIds and finds nothing.
SvgDrawing::SvgDrawing(Work work, std::shared_ptr<const SvgStyleSheet> sheet)
    : m_work(std::move(work)), m_sheet(std::move(sheet)), m_ids(std::make_unique<Index>()) {}

// Defined here because destroying m_ids needs the complete Index, which this source file defines.
SvgDrawing::~SvgDrawing() = default;

// Calls visit, when given, for each element reached, after its id has been entered; a false from
// it ends the walk, as a refused charge does. Nodes that aren't elements are passed without a
// call.
bool SvgDrawing::IndexIds(const wxXmlNode* root, const std::function<bool(const wxXmlNode*)>& visit) {
    return VisitTree(
        root, [this](double units) { return Charge(units); },
        [&](const wxXmlNode* node, int) {
            if (node->GetType() != wxXML_ELEMENT_NODE) return Walk::Pass;
            wxString id;
            if (node->GetAttribute(wxS("id"), &id) && !id.empty()) {
                if (!Charge(kWorkPerCharacter * static_cast<double>(id.length()))) return Walk::Stop;
                // Where several elements share an id, emplace leaves the first one met in place
                // and made is false, so a duplicate costs its characters but no memory.
                const auto [entry, made] = m_ids->ids.emplace(id, node);
                // A new id is kept for the rest of the drawing.
                if (made && !Keep(sizeof(*entry) + kTableEntryBytes + HeldTextBytes(id.length()))) {
                    // The entry went in before it was paid for, since its size is taken from the
                    // entry itself. It is taken out again so that the table holds nothing unpaid.
                    m_ids->ids.erase(entry);
                    return Walk::Stop;
                }
            }
            if (visit && !visit(node)) return Walk::Stop;
            return Walk::Enter;
        });
}

// Memory is paid from the same budget as work, by turning bytes into units. On false the caller
// must not store what it was about to keep.
bool SvgDrawing::Keep(std::size_t bytes) { return Charge(kWorkPerKeptByte * static_cast<double>(bytes)); }

// Null stands for an empty id, an unknown one, or a budget that is spent. The charge covers
// hashing and comparing, which grow with the length of the id.
const wxXmlNode* SvgDrawing::ById(const wxString& id) {
    if (id.empty() || !Charge(kWorkPerCharacter * static_cast<double>(id.length()))) return nullptr;
    const auto it = m_ids->ids.find(id);
    return it == m_ids->ids.end() ? nullptr : it->second;
}

// If the id is unknown or names something other than a gradient, the paint stays as ReadValue left
// it. Otherwise the fallback goes along inside the paint, for use should the gradient prove
// unusable later.
void SvgDrawing::ResolveReference(SvgValue& value) {
    if (value.reference.empty()) return;
    const wxXmlNode* target = ById(value.reference);
    if (target && IsGradientKind(KindOf(target->GetName()))) {
        value.paint.kind = SvgPaint::kGradient;
        value.paint.gradient = target;
        value.paint.fallback = value.fallback;
    }
}

// Class rules come from a sheet that can't know this drawing's ids, so their references are looked
// up here, once per rule however many elements use the class. The key is the address of the value,
// so the sheet's values must not move while the drawing lives; m_sheet holds the sheet for that.
const SvgValue& SvgDrawing::Resolved(const SvgValue& value) {
    if (value.reference.empty()) return value;
    const auto known = m_resolved.find(&value);
    if (known != m_resolved.end()) return known->second;
    SvgValue resolved = value;
    ResolveReference(resolved);
    // A reference that the budget ends is not resolved (nor kept).
    if (!Keep(sizeof(std::pair<const SvgValue* const, SvgValue>) + kTableEntryBytes +
              HeldTextBytes(value.reference.length())))
        return value;
    return m_resolved.emplace(&value, std::move(resolved)).first->second;
}

// Takes effect at once, so the order of calls decides which declaration of a property wins. A
// value too long raises a notice and is still passed to Apply.
void SvgDrawing::Declare(SvgElement& element, SvgProperty property, const wxString& text) {
    SvgValue value = ReadValue(property, text);
    if (value.tooLong) m_notices |= kLongValue;
    ResolveReference(value);
    element.declared.Apply(value);
}

// Null means the node is no element or the budget ran out; nothing is cached then, and a later
// call starts afresh. An element with too many attributes gives a record with refused set instead,
// so callers have to test both.
const SvgElement* SvgDrawing::Read(const wxXmlNode* node) {
    if (!node || node->GetType() != wxXML_ELEMENT_NODE) return nullptr;
    const auto known = m_elements.find(node);
    if (known != m_elements.end()) return &known->second;

    SvgElement element;
    element.kind = KindOf(node->GetName());
    std::size_t attributes = 0, characters = 0;
    // Stops one attribute past the limit, which is enough to see that there are too many without
    // walking all of them. The sizes are summed first so that the charge comes before any value is
    // parsed.
    for (const wxXmlAttribute* a = node->GetAttributes(); a && attributes <= kMaxAttributes; a = a->GetNext()) {
        ++attributes;
        characters += a->GetValue().length();
    }
    element.attributes = attributes;
    element.characters = characters;
    // What the element keeps for the rest of the drawing is paid with its
    // admission (kWorkPerElement); a gradient's chain, which is read without
    // one, pays its own (see GradientReference).
    if (!Charge(kWorkPerAttribute * static_cast<double>(attributes) +
                kWorkPerCharacter * static_cast<double>(characters)))
        return nullptr;
    if (attributes > kMaxAttributes) {
        // The refused record is cached, so the element is turned away once and later calls find it
        // without counting again. It holds the kind and the counts, but no style, geometry or
        // reference.
        element.refused = true;
        m_notices |= kManyAttributes;
        return &m_elements.emplace(node, std::move(element)).first->second;
    }
    m_characters += characters;

    SvgViewport viewport;
    // These are noted in the loop and used after it, because their precedence must not depend on
    // the order in which the attributes were written.
    const wxString* classes = nullptr;
    const wxString* style = nullptr;
    const wxString* href = nullptr;
    const wxString* xlinkHref = nullptr;
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
        const wxString& name = a->GetName();
        const wxString& value = a->GetValue();
        if (name == wxS("transform")) {
            if (!Charge(kWorkPerTransformCharacter * static_cast<double>(value.length()))) return nullptr;
            element.hasTransform = !value.empty();
            // A list that fails may have changed the matrix part of the way, so the default matrix
            // replaces it whole.
            if (!ReadTransformList(value, element.transform)) element.transform = SvgMatrix();
        } else if (name == wxS("class")) {
            classes = &value;
        } else if (name == wxS("style")) {
            style = &value;
        } else if (name == wxS("href")) {
            href = &value;
        } else if (name == wxS("xlink:href")) {
            xlinkHref = &value;
        } else if (name == (element.kind == ElementKind::Path ? wxS("d") : wxS("points"))) {
            // Records just that there is data. Parsing it is left to OutlineOf, so an element
            // whose shape is not asked for does not pay for it.
            element.hasPathData = !value.empty();
        } else if (name == wxS("clip-path")) {
            const wxXmlNode* clip = ById(UrlId(value));
            // A reference to anything but a clipPath element is dropped, and clipPath stays as it
            // was.
            if (clip && KindOf(clip->GetName()) == ElementKind::ClipPath) element.clipPath = clip;
        } else if (element.kind == ElementKind::Svg && ReadViewportAttribute(name, value, viewport)) {
            // Read once, with the element, however often it is drawn.
        } else if (const int slot = NumberSlot(element.kind, name); slot >= 0) {
            double number = 0;
            if (element.kind == ElementKind::Text || element.kind == ElementKind::Span ||
                element.kind == ElementKind::Anchor) {
                // Of a list of positions the first.
                const bool has = FirstLength(value, number);
                // hasX and hasY tell a position that was read from one that is missing or
                // unreadable, which the number alone can't show.
                if (has) element.numbers[slot] = number;
                if (slot == 0) element.hasX = has;
                if (slot == 1) element.hasY = has;
            } else if (value.length() > kMaxValueLength) {
                m_notices |= kLongValue;
            } else if (!value.empty() && ReadLength(value, number)) {
                element.numbers[slot] = number;
            }
        } else if (!value.empty()) {
            // Presentation attributes are applied during the loop, ahead of the class rules and
            // the style attribute, and so give way to both.
            const SvgProperty property = PropertyOf(name);
            if (property != SvgProperty::None) Declare(element, property, value);
        }
    }
    if (element.kind == ElementKind::Svg) element.viewport = std::make_unique<const SvgViewport>(viewport);
    // The element's reference: xlink's first, as SVG 1.1 writes it.
    const wxString* reference = xlinkHref && !xlinkHref->empty() ? xlinkHref : href;
    // References within the document, "#id", are followed for uses and gradients; other elements
    // keep a null href. The target isn't read here, so a circle of references can't make Read
    // recurse.
    if (reference && reference->StartsWith(wxS("#")) &&
        (element.kind == ElementKind::Use || IsGradientKind(element.kind)))
        element.href = ById(reference->Mid(1));
    // Class rules, then the style attribute: each later one wins.
    if (classes && !classes->empty() && m_sheet && !m_sheet->Empty()) {
        std::vector<const ClassValue*> declarations;
        if (!m_sheet->Declarations(*classes, m_work, declarations)) return nullptr;
        // Resolved looks up a rule's reference among this drawing's ids; the bare declaration
        // would carry its paint without the gradient.
        for (const ClassValue* declaration : declarations) element.declared.Apply(Resolved(*declaration));
    }
    if (style && !style->empty()) {
        // ForEachDeclaration's callback returns nothing and so can't end the iteration. Once a
        // charge is refused, the flag makes the remaining calls return at once without charging
        // again.
        bool stopped = false;
        ForEachDeclaration(*style, [&](const wxString& name, const wxString& value) {
            if (stopped || (stopped = !Charge(kWorkPerDeclaration))) return;
            const SvgProperty property = PropertyOf(name);
            if (property != SvgProperty::None) Declare(element, property, value);
        });
        if (stopped) return nullptr;
    }
    // The element enters the cache as the last step, after each return for a refused charge, so a
    // half-read element can't be found there.
    return &m_elements.emplace(node, std::move(element)).first->second;
}

// Needs Read to have cached the element: for an unread node the answer is null, with nothing read.
// Null also stands for a kind without path data, an outline that came out empty, or a spent
// budget.
const Outline* SvgDrawing::OutlineOf(const wxXmlNode* node) {
    const auto known = m_elements.find(node);
    if (known == m_elements.end()) return nullptr;
    SvgElement& element = known->second;
    // A separate flag is needed because a null outline is a valid result: without it, data that
    // draws nothing would be parsed and charged at each call.
    if (element.outlineRead) return element.outline.get();
    const bool path = element.kind == ElementKind::Path;
    if (!path && element.kind != ElementKind::Polygon && element.kind != ElementKind::Polyline) return nullptr;
    const wxString text = node->GetAttribute(path ? wxS("d") : wxS("points"), wxString());
    if (text.length() > kMaxPathData) {
        // Data over the limit counts as absent from here on: hasPathData is cleared and the flag
        // set, so that later calls return null without fetching the text.
        m_notices |= kLongPathData;
        element.outlineRead = true;
        element.hasPathData = false;
        return nullptr;
    }
    // outlineRead is still false here, so a refused charge is not remembered as an empty outline.
    if (!Charge(kWorkPerPathCharacter * static_cast<double>(text.length()))) return nullptr;
    auto outline = std::make_shared<Outline>();
    if (path) {
        *outline = PathOutline(m_parser.ConvertToAbsolute(m_parser.ParsePathData(text)));
    } else {
        std::vector<double> xs, ys;
        ReadPoints(text, xs, ys);
        // "0,0 10,0 10,10" becomes a move to the first point and two lines; a polygon is then
        // closed back to (0, 0), a polyline stays open.
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (i == 0)
                outline->MoveTo(xs[i], ys[i]);
            else
                outline->LineTo(xs[i], ys[i]);
        }
        if (element.kind == ElementKind::Polygon && !xs.empty()) outline->Close();
        // One coordinate that isn't finite discards the whole outline, which then counts as empty
        // and is stored as null.
        if (!outline->Finite()) *outline = Outline();
    }
    element.outlineRead = true;
    outline->Seal();
    if (!outline->Empty()) element.outline = std::move(outline);
    return element.outline.get();
}

// Empty text is blank, as all_of is true for an empty range. A refused charge also answers true,
// but is not cached.
bool SvgDrawing::Blank(const wxXmlNode* textNode) {
    const auto known = m_blank.find(textNode);
    if (known != m_blank.end()) return known->second;
    const wxString& content = textNode->GetContent();
    if (!Charge(kWorkPerCharacter * static_cast<double>(content.length()) +
                kWorkPerKeptByte *
                    static_cast<double>(sizeof(std::pair<const wxXmlNode* const, bool>) + kTableEntryBytes)))
        return true;
    const wchar_t* s = content.wc_str();
    const bool blank = std::all_of(s, s + content.length(), IsBlank);
    m_blank.emplace(textNode, blank);
    return blank;
}

const wxXmlNode* SvgDrawing::Chosen(const wxXmlNode* switchNode) {
    const auto known = m_chosen.find(switchNode);
    if (known != m_chosen.end()) return known->second;
    const wxXmlNode* chosen = nullptr;
    // The visitor returns false both when it has found its child and when a charge is refused.
    // This flag tells the two apart, so that a search cut short there isn't cached as a choice.
    bool whole = true;
    VisitChildren(
        switchNode, [this](double units) { return Charge(units); },
        [&](const wxXmlNode* child) {
            if (child->GetType() != wxXML_ELEMENT_NODE || !SwitchMayChoose(child->GetName())) return true;
            wxString value;
            // The presence of the attribute is enough to pass the child over, whatever its value,
            // even an empty one.
            if (child->GetAttribute(wxS("requiredExtensions"), &value)) return true;
            if (child->GetAttribute(wxS("systemLanguage"), &value)) {
                if (!Charge(kWorkPerCharacter * static_cast<double>(value.length()))) return whole = false;
                if (!NamesEnglish(value)) return true;
            }
            // The first child that passes wins and ends the search. If none does, the null is
            // cached too, so the children are not searched again.
            chosen = child;
            return false;
        });
    if (!whole || !Keep(sizeof(std::pair<const wxXmlNode* const, const wxXmlNode*>) + kTableEntryBytes)) return nullptr;
    m_chosen.emplace(switchNode, chosen);
    return chosen;
}

const wxXmlNode* SvgDrawing::GradientReference(const wxXmlNode* node) {
    // A gradient of a chain is read without an admission: what its element
    // keeps for the rest of the drawing is charged as it is read.
    if (!m_elements.contains(node) && !Keep(kKeptElementBytes)) return nullptr;
    // Null ends the chain: the gradient has no reference, its target is no gradient, or it could
    // not be read.
    const SvgElement* element = Read(node);
    return element && element->href && IsGradientKind(KindOf(element->href->GetName())) ? element->href : nullptr;
}

const SvgDrawing::GradientOwn* SvgDrawing::OwnGradientValues(const wxXmlNode* node) {
    const auto known = m_gradientOwn.find(node);
    if (known != m_gradientOwn.end()) return &known->second;
    // The order has to match the slot constants of GradientOwn, since the index found here is the
    // one that Gradient looks up, as with kX1 or kFr.
    static const wchar_t* const kNames[] = {L"x1", L"y1", L"x2", L"y2", L"cx", L"cy", L"r", L"fx", L"fy", L"fr"};
    GradientOwn values;
    std::size_t attributes = 0;
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
        ++attributes;
        const wxString& name = a->GetName();
        const wxString& value = a->GetValue();
        if (value.empty()) continue;
        // Looked at in place: a value longer than a number or a keyword
        // means nothing and is not copied.
        if (name == wxS("gradientTransform")) {
            if (!Charge(kWorkPerTransformCharacter * static_cast<double>(value.length()))) return nullptr;
            // Set even if the list does not read: a gradient that gives a broken transform still
            // hides those further along its chain, and Gradient then uses none.
            values.hasTransform = true;
            values.transformValid = ReadTransformList(value, values.transform);
            continue;
        }
        const auto slot =
            std::find_if(std::begin(kNames), std::end(kNames), [&](const wchar_t* n) { return name == n; });
        const bool units = name == wxS("gradientUnits");
        // Unrelated attributes are dropped before the length test, so a long id or style raises no
        // notice here.
        if (slot == std::end(kNames) && !units) continue;
        if (value.length() > kMaxValueLength) {
            m_notices |= kLongValue;
            continue;
        }
        if (units) {
            values.unitsGiven = true;
            values.userSpace = value == wxS("userSpaceOnUse");
            continue;
        }
        const auto i = static_cast<std::size_t>(slot - std::begin(kNames));
        values.given[i] = true;
        // Defaults differ by slot (x2 is 1, cx is 0.5) and are known to Gradient, not here. This
        // marker lets an unreadable value be recorded as given but unreadable, so Gradient can put
        // its own default in.
        constexpr double kUnread = -1e308;
        const double read = GradientNumber(value, kUnread);
        values.readable[i] = read != kUnread;
        values.numbers[i] = read;
    }
    if (!Charge(kWorkPerAttribute * static_cast<double>(attributes) +
                kWorkPerKeptByte *
                    static_cast<double>(sizeof(std::pair<const wxXmlNode* const, GradientOwn>) + kTableEntryBytes)))
        return nullptr;
    return &m_gradientOwn.emplace(node, values).first->second;
}

// Null is the answer for a node that is no gradient and for a refused charge. A gradient without
// any stops still gives a record, with stops left null.
const SvgGradient* SvgDrawing::Gradient(const wxXmlNode* node) {
    if (!node || !IsGradientKind(KindOf(node->GetName()))) return nullptr;
    const auto known = m_gradients.find(node);
    if (known != m_gradients.end()) return known->second.get();
    auto gradient = std::make_unique<SvgGradient>();
    gradient->radial = KindOf(node->GetName()) == ElementKind::RadialGradient;
    // The chain of gradients this one takes attributes from: itself first.
    std::vector<const wxXmlNode*> chain;
    // The length limit also ends circular references: if a refers to b and b back to a, the chain
    // repeats them until it is full. Repeats change nothing, as the first gradient that gives a
    // value wins.
    for (const wxXmlNode* link = node; link && chain.size() < kMaxGradientReferences; link = GradientReference(link)) {
        if (!Charge(kWorkPerNode)) return nullptr;
        chain.push_back(link);
    }
    // Each gradient's own attributes are read once; a gradient takes each
    // from the first of its chain that gives it.
    std::vector<const GradientOwn*> own;
    own.reserve(chain.size());
    for (const wxXmlNode* link : chain) {
        const GradientOwn* values = OwnGradientValues(link);
        if (!values) return nullptr;
        // These pointers lead into m_gradientOwn while later turns of the loop add to it, so that
        // container must keep its entries in place when it grows.
        own.push_back(values);
    }
    // The search stops at the first gradient that gives the attribute, readable or not: an
    // unreadable x1 yields the default rather than the x1 of the next gradient.
    auto number = [&](int slot, double def) {
        for (const GradientOwn* values : own)
            if (values->given[slot]) return values->readable[slot] ? values->numbers[slot] : def;
        return def;
    };
    if (!gradient->radial) {
        gradient->x1 = number(GradientOwn::kX1, 0);
        gradient->y1 = number(GradientOwn::kY1, 0);
        gradient->x2 = number(GradientOwn::kX2, 1);
        gradient->y2 = number(GradientOwn::kY2, 0);
    } else {
        gradient->cx = number(GradientOwn::kCx, 0.5);
        gradient->cy = number(GradientOwn::kCy, 0.5);
        gradient->r = number(GradientOwn::kR, 0.5);
        // The focus defaults to the centre just computed, so cx and cy must be set before it: with
        // cx at 0.3 and no fx given, fx is 0.3.
        gradient->fx = number(GradientOwn::kFx, gradient->cx);
        gradient->fy = number(GradientOwn::kFy, gradient->cy);
        gradient->fr = number(GradientOwn::kFr, 0);
    }
    for (const GradientOwn* values : own)
        if (values->unitsGiven) {
            gradient->userSpace = values->userSpace;
            break;
        }
    for (const GradientOwn* values : own)
        if (values->hasTransform) {
            gradient->hasTransform = values->transformValid;
            gradient->transform = values->transformValid ? values->transform : SvgMatrix();
            break;
        }
    // The stops: those of the first gradient of the chain that has any.
    for (const wxXmlNode* link : chain) {
        // Stop lists are cached under the gradient that holds them, apart from the merged result,
        // so many gradients referring to one list read it once.
        const auto own = m_ownStops.find(link);
        std::shared_ptr<const std::vector<SvgGradientStop>> stops;
        if (own != m_ownStops.end()) {
            stops = own->second;
        } else {
            auto read = std::make_shared<std::vector<SvgGradientStop>>();
            double last = 0;
            const bool whole = VisitChildren(
                link, [this](double units) { return Charge(units); },
                [&](const wxXmlNode* child) {
                    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != wxS("stop")) return true;
                    const SvgElement* stop = Read(child);
                    // Gradient stops get here without an admission of their own, so this charge
                    // pays for the record that Read keeps. A failure ends the visit, and the list
                    // is not stored.
                    if (!stop || !Charge(kWorkPerElement)) return false;
                    if (stop->refused) return true;
                    // Offsets never decrease along the list.
                    last = std::max(last, StopOffset(child->GetAttribute(wxS("offset"), wxS("0"))));
                    read->push_back(SvgGradientStop{last, stop->declared.stopColour});
                    return true;
                });
            // The stops are kept for the rest of the drawing, shared by the
            // gradients that take them.
            if (!whole || !Keep(sizeof(std::pair<const wxXmlNode* const, std::shared_ptr<const int>>) +
                                kTableEntryBytes + 48 + read->size() * sizeof(SvgGradientStop)))
                return nullptr;
            stops = read;
            // Empty lists are stored as well, so a gradient that merely passes on another's stops
            // isn't searched again.
            m_ownStops.emplace(link, stops);
        }
        if (!stops->empty()) {
            gradient->stops = stops;
            break;
        }
    }
    if (!Keep(sizeof(std::pair<const wxXmlNode* const, std::unique_ptr<SvgGradient>>) + kTableEntryBytes +
              sizeof(SvgGradient) + 16))
        return nullptr;
    return m_gradients.emplace(node, std::move(gradient)).first->second.get();
}

} // namespace aquacommon::svg
