#include "project_io.h"

#include <wx/xml/xml.h>

#include <charconv>
#include <climits>

namespace aquaproject::projectio {

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer buf = s.utf8_str();
    return std::string(buf.data(), buf.length());
}

wxString FromUtf8(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

wxString IdText(long id) {
    char text[24];
    const auto res = std::to_chars(text, text + sizeof text, static_cast<int>(id));
    wchar_t wide[24];
    std::size_t n = 0;
    for (const char* c = text; c != res.ptr; ++c) wide[n++] = static_cast<wchar_t>(*c);
    return wxString(wide, n);
}

bool ParseId(const wxString& text, long& id) {
    if (text.empty()) return false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') i = 1;
    if (i == text.length()) return false;
    long long value = 0;
    for (; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c.GetValue() - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (text[0] == '-') value = -value;
    if (value > INT_MAX || value < INT_MIN) return false;
    id = static_cast<long>(value);
    return true;
}

wxXmlNode* NewRoot(wxXmlDocument& doc, const char* rootName) {
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, rootName);
    doc.SetRoot(root);
    return root;
}

wxXmlNode* FirstElementChild(const wxXmlNode* node) {
    if (node == nullptr) return nullptr;
    for (wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE) return child;
    return nullptr;
}

} // namespace aquaproject::projectio
