#include <aquaproject/project_load.h>

#include <aquaproject/detail_list.h>
#include <aquaproject/model_catalogue.h>

#include "project_io.h"

#include <aquacommon/utf8.h>
#include <aquadata/keyed_hash.h>

#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// The heap a string of `chars` characters takes beyond its object: none for
// up to three, which it holds itself; else its characters and their end, as
// the allocator hands out blocks (8 bytes of header, 16-byte steps, at
// least 32).
double StringBytes(std::size_t chars) {
    if (chars <= 3) return 0;
    const std::size_t block = ((chars + 1) * sizeof(wchar_t) + 8 + 15) & ~std::size_t{15};
    return static_cast<double>(std::max<std::size_t>(block, 32));
}

std::wstring_view View(const wxString& s) { return std::wstring_view(s.wx_str(), s.length()); }

// What a detail of these texts keeps: its entry, its key and its texts (a
// text value `valueTexts` times: a default keeps it as its value and as its
// default).
double DetailBytes(std::wstring_view cls, std::wstring_view name, std::wstring_view type, std::wstring_view unit,
                   std::wstring_view value, int valueTexts) {
    double bytes = ProjectLoad::kDetailBytes + StringBytes(cls.length() + 1 + name.length()) +
                   StringBytes(cls.length()) + StringBytes(name.length()) + StringBytes(type.length()) +
                   StringBytes(unit.length());
    if (type == L"string") bytes += valueTexts * StringBytes(value.length());
    return bytes;
}

// The texts of a detail element as the detail list reads them (the first
// attribute of a name counts): class, name, type, unit, value; null for one
// it lacks.
struct DetailTexts {
    const wxString* field[5] = {};

    explicit DetailTexts(const wxXmlNode* element) {
        static constexpr std::wstring_view kFields[] = {L"class", L"name", L"type", L"unit", L"value"};
        for (const wxXmlAttribute* a = element->GetAttributes(); a != nullptr; a = a->GetNext()) {
            const std::wstring_view name = View(a->GetName());
            for (std::size_t i = 0; i < std::size(kFields); ++i) {
                if (field[i] == nullptr && name == kFields[i]) {
                    field[i] = &a->GetValue();
                    break;
                }
            }
        }
    }
    std::wstring_view operator[](std::size_t i) const {
        return field[i] == nullptr ? std::wstring_view() : View(*field[i]);
    }
    // What the detail keeps in the project.
    double Bytes() const { return DetailBytes((*this)[0], (*this)[1], (*this)[2], (*this)[3], (*this)[4], 1); }
};

// Whether an element is a detail, as the detail list tells (any case).
bool IsDetail(const wxXmlNode* element) {
    const wxString& name = element->GetName();
    return name.length() == 6 && (View(name) == L"detail" || name.IsSameAs(wxS("detail"), false));
}

// The node after `node` in document order within the subtree of `top`
// (null after its last), so that a tree as deep as the parser let the
// document nest is walked without recursion.
const wxXmlNode* NextInDocumentOrder(const wxXmlNode* node, const wxXmlNode* top) {
    if (node->GetChildren() != nullptr) return node->GetChildren();
    while (node != top && node->GetNext() == nullptr) node = node->GetParent();
    return node == top ? nullptr : node->GetNext();
}

// The value of an element's first attribute of that name, as the tree's
// readers take it (GetAttribute); null when it has none.
const wxString* AttributeOf(const wxXmlNode* element, std::wstring_view name) {
    for (const wxXmlAttribute* a = element->GetAttributes(); a != nullptr; a = a->GetNext())
        if (View(a->GetName()) == name) return &a->GetValue();
    return nullptr;
}

bool HasSlash(const wxString& text) { return View(text).find(L'/') != std::wstring_view::npos; }

// A text of the document as a message shows it: its first 64 characters.
wxString Shown(const wxString& text) {
    constexpr std::size_t kShown = 64;
    return text.length() <= kShown ? text : text.Left(kShown) + wxString::FromUTF8("\u2026");
}

wxString Quoted(const wxString& text) { return wxS("\"") + Shown(text) + wxS("\""); }

// A pointer mixed into a hash: the addresses are the process's own, never
// chosen by a document.
std::size_t Mixed(std::size_t hash, const void* pointer) {
    return hash ^ (static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(pointer)) * 0x9E3779B97F4A7C15u);
}

// Where ChargeBuilt finds an element with an id read into (see there). The
// texts are the tree's, which outlives the walk; outside texts are hashed
// under the process's key, so no document can make them share a bucket.
struct Collection {
    const wxXmlNode* holder;
    std::wstring_view container;
    bool operator==(const Collection&) const = default;
};

struct CollectionHash {
    std::size_t operator()(const Collection& c) const { return Mixed(aquadata::KeyedHash{}(c.container), c.holder); }
};

struct IdKey {
    std::size_t collection;
    std::wstring_view name;
    long id;
    bool operator==(const IdKey&) const = default;
};

struct IdKeyHash {
    std::size_t operator()(const IdKey& k) const {
        const std::size_t parts[] = {k.collection, static_cast<std::size_t>(k.id), aquadata::KeyedHash{}(k.name)};
        return aquadata::KeyedHashOfBytes(parts, sizeof parts);
    }
};

struct DetailKey {
    const wxXmlNode* list;
    std::wstring text;
    bool operator==(const DetailKey&) const = default;
};

struct DetailKeyHash {
    std::size_t operator()(const DetailKey& k) const { return Mixed(aquadata::KeyedHash{}(k.text), k.list); }
};

// What ChargeBuilt keeps of a detail whose class or name holds a slash:
// the entry of its map with the key's string object (its characters apart).
constexpr double kEntryBytes = 128;

} // namespace

// The budget of a project document's load, in ProjectLoad's units:
//  - perByte 8: the projects measured cost 1.7 to 2.1 units a byte (the
//    storage tests' project of 100,000 details, 10.7 MB: 1.71; detail
//    elements with the shortest texts: 2.01; the example host's projects:
//    1.76 to 1.98; the test modules' ion-exchange project: 2.11; one with 500
//    sequence steps and 500 feed compounds: 1.98): eight is nearly four times
//    the most of them. An element that makes a catalogue group of 40 details
//    it does not carry itself costs some 16,000 units: a document of such
//    elements, some 400 units a byte, is refused as soon as they are counted.
//  - base 4 Mi units: a small project costs a few thousand units, and each
//    catalogue group it needs one look-up (some 20,000 units with its rows);
//    the base leaves room for a hundred times that, some 0.1 s of work.
//  - cap 128 Mi units: seven times what the project of 100,000 details needs
//    (18 Mi), twice what the largest document of such details needs (310,000
//    details in 33.4 MB, just under the 32 MiB a load accepts: 57 Mi).
//  - the ceiling of processor time follows the budget: a unit is meant to
//    cost 30 ns, so a load may take four times that for its budget (0.5 s
//    for the smallest document, 1 s more for each megabyte), up to the
//    cap's units at four times their meant cost, 16.1 s (from 16.3 MB on).
//    A fixed ceiling of 4 s below that left the largest honest documents
//    1.2 times their cost instead of four: 310,000 details took 2.1 to 3.6 s
//    in a fresh process (a fresh heap, whose pages are all new: some 45 ns a
//    unit), and were refused with their allowance halved (a machine twice
//    as slow) or beside other work. Measured (RelWithDebInfo, processor
//    time from the meter's start to the end of the second pass): the
//    storage tests' projects of 1,000 to 100,000 details 4 to 10 ns a unit
//    with either parser, 0.08 s for the largest; its first load into a
//    fresh heap 41 ns a unit and 0.75 s. Where the largest load's time goes
//    (perf, a fresh process): reading the tree 45 % (the toolkit's nodes,
//    attributes and strings: 18 blocks of the heap for each detail element,
//    as the toolkit's own loader makes them), reading it into the project
//    35 % (a detail, its key and its texts: 7 blocks more), freeing the tree
//    9 %, the first pass 4 %, inflating and checking the archive 7 %; a
//    fifth of it all is the kernel's first touch of the fresh pages.
//  - the ceiling of memory beside it: a unit may keep 2 bytes, so a load
//    may grow the process's memory by 8 bytes a unit and
//    aquacommon::kMemoryRoom. Measured: the storage tests' project of
//    100,000 details (10.7 MB, 90 M units) grows it by 200 to 300 MiB while
//    it loads, some 25 bytes a byte of its document (3 a unit of the
//    budget), against an allowance of 812 MiB; the largest document of
//    ordinary details (310,000 in 33.4 MB, at the cap) by 580 to 690 MiB
//    (its loads pass in every form with the allowance scaled to 0.6 and are
//    refused at 0.5), against 1,152 MiB. Memory is not stretched by a busy
//    machine as time is: less room than time's holds.
const aquacommon::WorkRate ProjectLoad::kRate{
    8, 4.0 * (1 << 20), 128.0 * (1 << 20), 30e-9, aquacommon::kAllowanceFactor * 30e-9 * 128.0 * (1 << 20), 2};

namespace {

// The load whose second pass runs on this thread (ProjectLoad::Reading).
thread_local ProjectLoad* t_reading = nullptr;

} // namespace

ProjectLoad::ProjectLoad(std::size_t documentBytes)
    : ProjectLoad(kRate, documentBytes,
                  static_cast<double>(aquaproject::projectio::kProjectBudgetFactor) *
                          static_cast<double>(documentBytes) +
                      static_cast<double>(aquaproject::projectio::kProjectAllowanceBytes)) {}

ProjectLoad::Reading::Reading(ProjectLoad& load) noexcept : m_outer(t_reading) { t_reading = &load; }

ProjectLoad::Reading::~Reading() { t_reading = m_outer; }

bool ProjectLoad::ElementRead() noexcept { return t_reading == nullptr || t_reading->m_meter.Done(1); }

ProjectLoad::ProjectLoad(const aquacommon::WorkRate& rate, std::size_t documentBytes, double builtBudget)
    : m_meter(documentBytes, rate), m_builtBudget(builtBudget) {}

ProjectLoad ProjectLoad::Unmetered() {
    constexpr double kNoEnd = std::numeric_limits<double>::infinity();
    return ProjectLoad(aquacommon::WorkRate{0, kNoEnd, kNoEnd}, 0, kNoEnd);
}

bool ProjectLoad::Keep(double bytes) noexcept {
    m_built += bytes;
    return !BuildsTooMuch();
}

bool ProjectLoad::ChargeDocument(std::string_view bytes) {
    m_documentCharged = true;
    // Counted in blocks with small counters, which the compiler turns into
    // vector instructions: the scan costs a fraction of a walk of the tree.
    constexpr std::size_t kBlock = 64;
    std::size_t markup = 0, equals = 0, at = 0;
    for (; at + kBlock <= bytes.size(); at += kBlock) {
        unsigned char lt = 0, eq = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            lt += static_cast<unsigned char>(bytes[at + i] == '<');
            eq += static_cast<unsigned char>(bytes[at + i] == '=');
        }
        markup += lt;
        equals += eq;
    }
    for (; at < bytes.size(); ++at) {
        markup += bytes[at] == '<';
        equals += bytes[at] == '=';
    }
    // A '<' begins an element or another node, with at most one text node
    // before it.
    return Charge(kByteUnits * static_cast<double>(bytes.size()) +
                  (kElementUnits + kNodeUnits) * static_cast<double>(markup) +
                  kAttributeUnits * static_cast<double>(equals));
}

bool ProjectLoad::ChargeTree(const wxXmlNode* element) {
    // A load without a budget has nothing to count, and a document counted
    // from its markup nothing more.
    if (m_documentCharged || std::isinf(m_meter.Budget())) return true;
    // In document order without recursion: the walk goes as deep as the
    // parser let the document nest.
    const wxXmlNode* node = element;
    while (node != nullptr) {
        double units = kNodeUnits;
        if (node->GetType() == wxXML_ELEMENT_NODE) {
            units = kElementUnits;
            for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext())
                units += kAttributeUnits;
        }
        if (!Charge(units)) return false;
        node = NextInDocumentOrder(node, element);
    }
    return true;
}

bool ProjectLoad::ChargeBuilt(const wxXmlNode* element) {
    if (element == nullptr) return true;
    const bool counted = !std::isinf(m_builtBudget);
    // Where each element with an id is read into: the children of one name
    // of a node, directly or within a container element of one name. Each
    // parent of such an element is placed once, by its own id or, for a
    // container, by its parent and name.
    std::unordered_map<Collection, std::size_t, CollectionHash> collections;
    std::unordered_map<const wxXmlNode*, std::size_t> parents;
    // Each collection's ids, with the text each was first written as.
    std::unordered_map<IdKey, const wxString*, IdKeyHash> ids;
    // Each detail list's keys that a slash in a class or name makes, with
    // the class and name that made them. Two different pairs join to one key
    // only when one's class ends where the other's name goes on: both hold
    // a slash, so the other details need no look-up.
    std::unordered_map<DetailKey, std::pair<const wxString*, const wxString*>, DetailKeyHash> keys;
    // In document order without recursion, as ChargeTree walks.
    for (const wxXmlNode* node = element; node != nullptr; node = NextInDocumentOrder(node, element)) {
        if (node->GetType() != wxXML_ELEMENT_NODE) continue;
        const wxXmlNode* parent = node->GetParent();
        if (IsDetail(node)) {
            const DetailTexts texts(node);
            if (counted && !Keep(texts.Bytes())) return false;
            const wxString* cls = texts.field[0];
            const wxString* name = texts.field[1];
            if (cls == nullptr || name == nullptr || (!HasSlash(*cls) && !HasSlash(*name))) continue;
            if (!Charge(kEntryUnits)) return false;
            std::wstring key;
            key.reserve(cls->length() + 1 + name->length());
            key.append(View(*cls)).append(1, L'/').append(View(*name));
            if (counted && !Keep(kEntryBytes + StringBytes(key.length()))) return false;
            // A detail is read into the list of the element holding its `details`.
            const wxXmlNode* list = parent != nullptr ? parent->GetParent() : nullptr;
            const auto [at, added] = keys.try_emplace(DetailKey{list, std::move(key)}, cls, name);
            if (!added && *at->second.first != *cls) {
                m_merged = MergedDetails(*at->second.first, *at->second.second, *cls, *name);
                return false;
            }
            continue;
        }
        const wxString* text = AttributeOf(node, L"id");
        if (text == nullptr) continue;
        if (counted && !Keep(kGroupBytes)) return false;
        long id = 0;
        if (node == element || !aquaproject::projectio::ParseId(*text, id)) continue;
        if (!Charge(kEntryUnits)) return false;
        auto placed = parents.find(parent);
        if (placed == parents.end()) {
            Collection collection{parent, {}};
            if (parent != element && AttributeOf(parent, L"id") == nullptr && parent->GetParent() != nullptr)
                collection = Collection{parent->GetParent(), View(parent->GetName())};
            const std::size_t number = collections.try_emplace(collection, collections.size()).first->second;
            placed = parents.emplace(parent, number).first;
        }
        const auto [at, added] = ids.try_emplace(IdKey{placed->second, View(node->GetName()), id}, text);
        if (!added && *at->second != *text) {
            m_merged = Shown(node->GetName()) + wxS(" ids ") + Quoted(*at->second) + wxS(" and ") + Quoted(*text);
            return false;
        }
    }
    return true;
}

wxString ProjectLoad::MergedDetails(const wxString& class1, const wxString& name1, const wxString& class2,
                                    const wxString& name2) {
    return wxS("details of class ") + Quoted(class1) + wxS(" and name ") + Quoted(name1) + wxS(", and of class ") +
           Quoted(class2) + wxS(" and name ") + Quoted(name2);
}

bool ProjectLoad::RefuseMerged(const wxString& what) {
    if (t_reading != nullptr && t_reading->m_merged.empty()) t_reading->m_merged = what;
    return false;
}

bool ProjectLoad::RefuseIncomplete(const wxString& what) {
    if (t_reading != nullptr && t_reading->m_incomplete.empty()) t_reading->m_incomplete = what;
    return false;
}

ProjectLoad::Group* ProjectLoad::FindGroup(const wxString& moduleType, const wxString& attributeClass) {
    auto key = std::make_pair(moduleType, attributeClass);
    const auto found = m_groups.find(key);
    if (found != m_groups.end()) return &found->second;
    if (!Charge(kLookupUnits)) return nullptr;
    const std::vector<AttributeRow> rows =
        GetModelCatalogue().GetAttributes(aquacommon::Utf8(moduleType), aquacommon::Utf8(attributeClass));
    if (!Charge(kRowUnits * static_cast<double>(rows.size()))) return nullptr;
    Group group;
    group.details = DetailList::DefaultsOf(rows);
    for (std::size_t i = 0; i < group.details.size(); ++i)
        group.positions.try_emplace(group.details[i].GetClass() + "/" + group.details[i].GetName(), i);
    group.marks.assign(group.details.size(), 0);
    group.bytes.reserve(group.details.size());
    for (const DetailData& d : group.details) {
        const wxString value = d.IsString() ? d.GetStringValue() : wxString();
        group.bytes.push_back(
            DetailBytes(View(d.GetClass()), View(d.GetName()), View(d.GetType()), View(d.GetUnit()), View(value), 2));
    }
    return &m_groups.emplace(std::move(key), std::move(group)).first->second;
}

const std::vector<DetailData>* ProjectLoad::Defaults(const wxString& moduleType, const wxString& attributeClass) {
    const Group* group = FindGroup(moduleType, attributeClass);
    return group == nullptr ? nullptr : &group->details;
}

bool ProjectLoad::ChargeDefaults(const wxString& moduleType, const wxString& attributeClass, const wxXmlNode* element) {
    Group* group = FindGroup(moduleType, attributeClass);
    if (group == nullptr) return false;
    // The keys the element writes, each once, as its group's loader reads
    // them (every `details` child; the first attribute of a name counts).
    ++group->mark;
    std::size_t written = 0;
    for (const wxXmlNode* details = element->GetChildren(); details != nullptr; details = details->GetNext()) {
        if (details->GetType() != wxXML_ELEMENT_NODE || details->GetName() != "details") continue;
        for (const wxXmlNode* detail = details->GetChildren(); detail != nullptr; detail = detail->GetNext()) {
            if (detail->GetType() != wxXML_ELEMENT_NODE || !detail->GetName().IsSameAs(wxS("detail"), false)) continue;
            const auto at = group->positions.find(detail->GetAttribute("class") + "/" + detail->GetAttribute("name"));
            if (at == group->positions.end() || group->marks[at->second] == group->mark) continue;
            group->marks[at->second] = group->mark;
            ++written;
        }
    }
    const auto all = static_cast<double>(group->details.size());
    if (!Charge(kDefaultUnits * all + kDefaultKeptUnits * (all - static_cast<double>(written)))) return false;
    // Counted, not judged: a document of such elements spends its work
    // budget first, and is refused for that; the project's memory is judged
    // when the whole load has been charged (ProjectData::ChargeLoad).
    if (std::isinf(m_builtBudget)) return true;
    for (std::size_t i = 0; i < group->details.size(); ++i)
        if (group->marks[i] != group->mark) m_built += group->bytes[i];
    return true;
}
