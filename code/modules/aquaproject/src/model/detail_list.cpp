#include <aquaproject/detail_list.h>

#include <aquacommon/utf8.h>
#include <aquashared/number_converter.h>

#include "project/project_io.h"

#include <wx/datetime.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <charconv>
#include <future>
#include <iterator>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using aquacommon::FromUtf8;
using aquacommon::Utf8;

bool IsNonXmlChar(wxUniChar c) {
    const auto v = c.GetValue();
    return (v < 0x20 && v != 0x9 && v != 0xA && v != 0xD) || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE ||
           v == 0xFFFF;
}

wxString WithoutNonXmlChars(const wxString& text) {
    wxString kept;
    kept.reserve(text.length());
    for (const wxUniChar c : text)
        if (!IsNonXmlChar(c)) kept += c;
    return kept;
}

// The value as written into a document. XML 1.0 cannot carry some
// characters (the vertical tab among them): written out, a single one would
// make the whole document unreadable, so they are left out.
wxString XmlValueText(const DetailData& detail) {
    wxString value = detail.GetValueAsString();
    if (std::any_of(value.begin(), value.end(), IsNonXmlChar)) value = WithoutNonXmlChars(value);
    return value;
}

wxString KeyOf(const DetailData& d) {
    wxString key;
    key.reserve(d.GetClass().length() + 1 + d.GetName().length());
    key += d.GetClass();
    key += wxS('/');
    key += d.GetName();
    return key;
}

} // namespace

DetailList::DetailList(const LoggerRef& logger) : m_logger(logger) {}
DetailList::DetailList(const DetailList& other) = default;
DetailList::DetailList(DetailList&& other) noexcept : m_details(std::move(other.m_details)), m_logger(other.m_logger) {}

DetailList& DetailList::operator=(const DetailList& other) {
    if (this != &other) m_details = other.m_details;
    return *this;
}

DetailList& DetailList::operator=(DetailList&& other) noexcept {
    if (this != &other) m_details = std::move(other.m_details);
    return *this;
}

DetailList::~DetailList() = default;

void DetailList::LogMissing(const wxString& key) const {
    // Reading a document into an empty list reports every key: the message
    // is made in a buffer kept for the purpose.
    thread_local std::string message;
    message = "Detail: ";
    if (!projectio::AppendUtf8(message, key)) message = "Detail: " + Utf8(key);
    message += " doesn't exist.";
    m_logger.Log(message, LogLocation{});
}

DetailList::Map::iterator DetailList::FindDetail(const wxString& key) {
    const auto it = m_details.find(key);
    if (it == m_details.end()) LogMissing(key);
    return it;
}

DetailList::Map::const_iterator DetailList::FindDetail(const wxString& key) const {
    const auto it = m_details.find(key);
    if (it == m_details.end()) LogMissing(key);
    return it;
}

bool DetailList::AddDetail(const wxString& key, const DetailData& detail) {
    return m_details.emplace(key, detail).second;
}

bool DetailList::AddDetail(const wxString& key, const DetailData* detail) {
    // A null detail comes from a lookup that has already been reported.
    return detail != nullptr && AddDetail(key, *detail);
}

DetailData* DetailList::GetDetail(const wxString& key) {
    const auto it = FindDetail(key);
    return it == m_details.end() ? nullptr : &it->second;
}

const DetailData* DetailList::GetDetail(const wxString& key) const {
    const auto it = FindDetail(key);
    return it == m_details.end() ? nullptr : &it->second;
}

bool DetailList::InsertDetail(const DetailData& detail) {
    if (!detail.IsOk()) return false;
    return m_details.emplace(KeyOf(detail), detail).second;
}

void DetailList::ClearValuesOf(bool numericOnly) {
    for (auto& [key, detail] : m_details) {
        if (detail.IsString() || detail.IsDate()) {
            if (!numericOnly) detail.SetValueFromString(wxString());
        } else {
            detail.SetValueFromString("0");
        }
    }
}

void DetailList::ClearValues() { ClearValuesOf(false); }

void DetailList::ClearNumericValues() { ClearValuesOf(true); }

void DetailList::CopyValues(const DetailList& other) {
    for (const auto& [key, detail] : other.m_details) {
        const auto it = m_details.find(key);
        if (it != m_details.end()) it->second = detail;
    }
}

bool DetailList::IsDetailNode(const wxXmlNode* node) {
    return node != nullptr && node->GetName().IsSameAs(wxS("detail"), false);
}

DetailData DetailList::ExtractDetailFromXmlNode(const wxXmlNode* node) {
    // One pass over the attributes; the first of a name counts, as with
    // GetAttribute.
    enum { kClass, kName, kType, kUnit, kValue, kRange, kCount };
    static const wchar_t* const names[kCount] = {L"class", L"name", L"type", L"unit", L"value", L"rangeflag"};
    const wxString* found[kCount] = {};
    for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
        const wxString& name = a->GetName();
        for (int i = 0; i < kCount; ++i) {
            if (found[i] == nullptr && name.IsSameAs(names[i])) {
                found[i] = &a->GetValue();
                break;
            }
        }
    }
    const wxString none;
    auto text = [&](int i) -> const wxString& { return found[i] != nullptr ? *found[i] : none; };
    long rangeFlag = 0;
    // A range flag that is no whole number counts as "within the limits".
    if (found[kRange] != nullptr && !found[kRange]->ToLong(&rangeFlag, 10)) rangeFlag = 0;
    return DetailData(text(kClass), text(kName), text(kType), text(kUnit), text(kValue), rangeFlag, none);
}

namespace {

// A detail kept by the reader as its attribute texts (see CapturedDetailsNode):
// its range flag, read as from a detail node.
long CapturedRangeFlag(const projectio::CapturedDetailsNode& captured, std::size_t i) {
    using Node = projectio::CapturedDetailsNode;
    if (!captured.Has(i, Node::kRangeFlag)) return 0;
    const std::string_view flag = captured.Text(i, Node::kRangeFlag);
    if (flag == "0") return 0;
    if (flag == "1") return 1;
    if (flag == "-1") return -1;
    long rangeFlag = 0;
    // No whole number counts as "within the limits".
    if (!projectio::FromValidUtf8(flag.data(), flag.size()).ToLong(&rangeFlag, 10)) rangeFlag = 0;
    return rangeFlag;
}

std::wstring_view View(const wxString& s) { return std::wstring_view(s.wx_str(), s.length()); }

} // namespace

bool DetailList::LoadTexts(std::string_view cls, std::string_view name, std::string_view type, std::string_view unit,
                           std::string_view value, long rangeFlag) {
    const DetailData::ReadKey made;
    // The key "class/name", decoded on the stack for the common short ones.
    wchar_t local[256];
    std::wstring heap;
    wchar_t* key = local;
    if (cls.size() + name.size() + 1 > std::size(local)) {
        heap.resize(cls.size() + name.size() + 1);
        key = heap.data();
    }
    const std::size_t classLength = projectio::DecodeValidUtf8(cls, key);
    const std::size_t nameLength =
        classLength == std::string::npos ? std::string::npos : projectio::DecodeValidUtf8(name, key + classLength + 1);
    const bool valid = !(name == "?" || name.empty() || cls.empty());
    if (valid && nameLength != std::string::npos) {
        key[classLength] = L'/';
        const std::size_t keyLength = classLength + 1 + nameLength;
        // Documents list their details in key order: a key after the last one
        // gets its node at the end, built in place.
        if (m_details.empty() || View(std::prev(m_details.end())->first) < std::wstring_view(key, keyLength)) {
            const auto it = m_details.emplace_hint(m_details.end(), std::piecewise_construct,
                                                   std::forward_as_tuple(key, keyLength),
                                                   std::forward_as_tuple(made, cls, name, type, unit, value, rangeFlag));
            LogMissing(it->first);
            return true;
        }
    }
    return LoadDetail(DetailData(made, cls, name, type, unit, value, rangeFlag));
}

bool DetailList::LoadDetail(DetailData&& read) {
    if (!read.IsOk()) return false;
    wxString key = KeyOf(read);
    // Documents list their details in key order: a key after the last one
    // is placed without a search.
    const bool afterLast = m_details.empty() || std::prev(m_details.end())->first < key;
    const auto it = afterLast ? m_details.end() : m_details.lower_bound(key);
    if (it == m_details.end() || key < it->first) {
        LogMissing(key);
        m_details.emplace_hint(it, std::move(key), std::move(read));
        return true;
    }
    // The stored detail keeps its own type and limits; the text is parsed
    // by the element's type, written back by it and read by the stored type.
    it->second.SetValueFromString(read.GetValueAsString());
    it->second.SetRangeFlag(read.GetRangeFlag());
    return true;
}

bool DetailList::Load(const wxXmlNode* parent) {
    if (parent == nullptr) return false;
    // The storage forms' reader keeps the detail elements as texts; they come
    // before the node's other children, none of which is a detail element.
    if (const auto* captured = dynamic_cast<const projectio::CapturedDetailsNode*>(parent)) {
        using Node = projectio::CapturedDetailsNode;
        for (std::size_t i = 0; i < captured->Count(); ++i) {
            if (!LoadTexts(captured->Text(i, Node::kClass), captured->Text(i, Node::kName),
                           captured->Text(i, Node::kType), captured->Text(i, Node::kUnit),
                           captured->Text(i, Node::kValue), CapturedRangeFlag(*captured, i)))
                return false;
        }
    }
    for (const wxXmlNode* child = parent->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || !IsDetailNode(child)) continue;
        if (!LoadDetail(ExtractDetailFromXmlNode(child))) return false;
    }
    return true;
}

void DetailList::LoadGroup(const wxString& moduleType, const wxString& attributeClass) {
    for (const AttributeRow& row : GetModelCatalogue().GetAttributes(Utf8(moduleType), Utf8(attributeClass))) {
        if (row.vclass.empty() || row.vname.empty()) continue;
        const wxString cls = FromUtf8(row.vclass);
        const wxString name = FromUtf8(row.vname);
        if (m_details.count(cls + "/" + name) != 0) continue;
        const wxString def = FromUtf8(row.vdefault);
        InsertDetail(DetailData(cls, name, FromUtf8(row.vtype), FromUtf8(row.vunit), def, 0, def));
    }
}

wxXmlNode* DetailList::InsertDetailNode(wxXmlNode* parent, wxXmlNode* last, const DetailData& detail) const {
    // The names are made once: each element only copies them.
    static const wxString kDetail(wxS("detail"));
    static const wxString kNames[] = {wxS("class"), wxS("name"), wxS("type"), wxS("unit"), wxS("value"),
                                      wxS("rangeflag")};
    const wxString value = XmlValueText(detail);
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, kDetail);
    // Attributes are chained in order without walking the chain each time.
    const wxString* values[] = {&detail.GetClass(), &detail.GetName(), &detail.GetType(), &detail.GetUnit(), &value};
    wxXmlAttribute* tail = nullptr;
    auto append = [&](wxXmlAttribute* attr) {
        if (tail == nullptr)
            node->SetAttributes(attr);
        else
            tail->SetNext(attr);
        tail = attr;
    };
    for (int i = 0; i < 5; ++i) append(new wxXmlAttribute(kNames[i], *values[i]));
    append(new wxXmlAttribute(kNames[5], projectio::IntText(detail.GetRangeFlag())));
    // AddChild walks the whole child list; inserting after the known last
    // child keeps writing a large list linear.
    parent->InsertChildAfter(node, last);
    return node;
}

void DetailList::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    wxXmlNode* last = parent->GetChildren();
    while (last != nullptr && last->GetNext() != nullptr) last = last->GetNext();
    if (projectio::SerializedDetailsScope::Active()) {
        SaveSerialized(parent, last);
        return;
    }
    for (const auto& [key, detail] : m_details)
        if (detail.IsOk()) last = InsertDetailNode(parent, last, detail);
}

namespace {

// One `detail` element with the attributes, escapes and value text the node
// of the detail would be written with; false for a text without UTF-8 form.
bool AppendDetailElement(std::string& out, const DetailData& detail) {
    bool ok = true;
    out += "<detail class=\"";
    ok = projectio::AppendEscaped(out, detail.GetClass(), true) && ok;
    out += "\" name=\"";
    ok = projectio::AppendEscaped(out, detail.GetName(), true) && ok;
    out += "\" type=\"";
    ok = projectio::AppendEscaped(out, detail.GetType(), true) && ok;
    out += "\" unit=\"";
    ok = projectio::AppendEscaped(out, detail.GetUnit(), true) && ok;
    out += "\" value=\"";
    if (detail.IsDouble()) {
        // A number's text needs no escape and no conversion.
        out += NumberConverter::ToExactString(detail.GetDoubleValue());
    } else {
        ok = projectio::AppendEscaped(out, XmlValueText(detail), true) && ok;
    }
    out += "\" rangeflag=\"";
    char flag[16];
    out.append(flag, std::to_chars(flag, flag + sizeof flag, detail.GetRangeFlag()).ptr);
    out += "\"/>";
    return ok;
}

// Writes the valid details of [first, last) one after the other, noting where
// each element ends; false when a text had no UTF-8 form.
template <typename Iterator>
bool AppendDetailElements(Iterator first, Iterator last, std::string& out, std::vector<std::size_t>& ends) {
    bool ok = true;
    for (; first != last; ++first) {
        if (!first->second.IsOk()) continue;
        ok = AppendDetailElement(out, first->second) && ok;
        ends.push_back(out.size());
    }
    return ok;
}

} // namespace

void DetailList::SaveSerialized(wxXmlNode* parent, wxXmlNode* last) const {
    auto node = std::make_unique<projectio::SerializedDetailsNode>();
    std::string& out = node->text;
    std::vector<std::size_t>& ends = node->ends;
    // About a hundred bytes per element: one allocation for most lists.
    out.reserve(m_details.size() * 112);
    ends.reserve(m_details.size());
    bool ok = true;
    // Walking a large map waits on memory at every node: a second thread
    // walks the upper half from the end meanwhile. Each detail is read by
    // one thread only, and nothing changes the list while it is written.
    constexpr std::size_t kTwoWalksFrom = 16384;
    auto middle = m_details.begin();
    std::string upper;
    std::vector<std::size_t> upperEnds;
    // Declared after what the second walk writes: waited for before it goes.
    std::future<bool> walk;
    if (m_details.size() >= kTwoWalksFrom) {
        std::advance(middle, static_cast<std::ptrdiff_t>(m_details.size() / 2));
        // The toolkit fills some of its date state on first use without a
        // lock (the time zone; the country whose summer time applies to dates
        // outside the C library's range): filled here, before the second
        // thread exists, so that both walks only read it.
        (void)wxDateTime(1, wxDateTime::Jan, 1850).FormatISODate();
        (void)wxDateTime(1, wxDateTime::Jan, 2000).FormatISODate();
        try {
            walk = std::async(std::launch::async, [&] {
                upper.reserve((m_details.size() - m_details.size() / 2) * 112);
                return AppendDetailElements(std::make_reverse_iterator(m_details.end()),
                                            std::make_reverse_iterator(middle), upper, upperEnds);
            });
        } catch (const std::system_error&) {
            // No thread to be had: a single walk writes the list.
        }
    }
    if (!walk.valid()) {
        ok = AppendDetailElements(m_details.begin(), m_details.end(), out, ends);
    } else {
        bool lowerOk = true;
        try {
            lowerOk = AppendDetailElements(m_details.begin(), middle, out, ends);
        } catch (...) {
            // The first wrong detail in key order is in the lower half.
            walk.wait();
            throw;
        }
        bool upperOk = true;
        try {
            upperOk = walk.get();
        } catch (...) {
            // Found from the end: walk the upper half forward to throw for the
            // first wrong detail in key order, as a single walk would.
            std::string scratch;
            std::vector<std::size_t> scratchEnds;
            AppendDetailElements(middle, m_details.end(), scratch, scratchEnds);
            throw;
        }
        ok = lowerOk && upperOk;
        // The upper half's elements were written last to first.
        for (std::size_t j = upperEnds.size(); j-- > 0;) {
            const std::size_t begin = j == 0 ? 0 : upperEnds[j - 1];
            out.append(upper, begin, upperEnds[j] - begin);
            ends.push_back(out.size());
        }
    }
    node->unencodable = !ok;
    // Like an empty list's nodes: nothing at all.
    if (ends.empty()) return;
    parent->InsertChildAfter(node.release(), last);
}

std::ostream& operator<<(std::ostream& out, const DetailList& list) {
    for (const auto& [key, detail] : list) {
        out << Utf8(key) << ": ";
        if (detail.IsDouble())
            out << detail.GetDoubleValue();
        else if (detail.IsString())
            out << Utf8(detail.GetStringValue());
        out << "\n";
    }
    return out;
}
