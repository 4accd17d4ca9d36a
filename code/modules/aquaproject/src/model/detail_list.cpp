#include <aquaproject/detail_list.h>

#include <wx/xml/xml.h>

#include <algorithm>

namespace {

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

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

wxString KeyOf(const DetailData& d) { return d.GetClass() + "/" + d.GetName(); }

// Wide names: a narrow one would be converted by the C library on every read.
wxString Attribute(const wxXmlNode* node, const wchar_t* name, const wxString& fallback) {
    return node->GetAttribute(name, fallback);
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
    m_logger.Log("Detail: " + Utf8(key) + " doesn't exist.", LogLocation{});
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
    long rangeFlag = 0;
    // A range flag that is no whole number counts as "within the limits".
    if (!Attribute(node, L"rangeflag", wxS("0")).ToLong(&rangeFlag, 10)) rangeFlag = 0;
    return DetailData(Attribute(node, L"class", wxString()), Attribute(node, L"name", wxString()),
                      Attribute(node, L"type", wxString()), Attribute(node, L"unit", wxString()),
                      Attribute(node, L"value", wxString()), rangeFlag, wxString());
}

bool DetailList::Load(const wxXmlNode* parent) {
    if (parent == nullptr) return false;
    for (const wxXmlNode* child = parent->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || !IsDetailNode(child)) continue;
        const DetailData read = ExtractDetailFromXmlNode(child);
        if (!read.IsOk()) return false;
        const wxString key = KeyOf(read);
        const auto it = FindDetail(key);
        if (it == m_details.end()) {
            m_details.emplace(key, read);
            continue;
        }
        // The stored detail keeps its own type and limits; the text is parsed
        // by the element's type, written back by it and read by the stored type.
        it->second.SetValueFromString(read.GetValueAsString());
        it->second.SetRangeFlag(read.GetRangeFlag());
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
    wxString value = detail.GetValueAsString();
    // XML 1.0 cannot carry these characters (the vertical tab among them):
    // written out, a single one would make the whole document unreadable.
    if (std::any_of(value.begin(), value.end(), IsNonXmlChar)) value = WithoutNonXmlChars(value);
    // Wide literals: narrow ones would go through the C library's conversion
    // for every detail written.
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, wxS("detail"));
    node->AddAttribute(wxS("class"), detail.GetClass());
    node->AddAttribute(wxS("name"), detail.GetName());
    node->AddAttribute(wxS("type"), detail.GetType());
    node->AddAttribute(wxS("unit"), detail.GetUnit());
    node->AddAttribute(wxS("value"), value);
    node->AddAttribute(wxS("rangeflag"), wxString() << detail.GetRangeFlag());
    // AddChild walks the whole child list; inserting after the known last
    // child keeps writing a large list linear.
    parent->InsertChildAfter(node, last);
    return node;
}

void DetailList::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    wxXmlNode* last = parent->GetChildren();
    while (last != nullptr && last->GetNext() != nullptr) last = last->GetNext();
    for (const auto& [key, detail] : m_details)
        if (detail.IsOk()) last = InsertDetailNode(parent, last, detail);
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
