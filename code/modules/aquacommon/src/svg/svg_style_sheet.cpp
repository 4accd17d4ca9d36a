// The class rules of a drawing's style sheets, each value read once.
#include <aquacommon/svg/svg_style_sheet.h>
#include <aquacommon/svg/svg_work.h>

#include "svg_values.h"

#include <wx/xml/xml.h>

#include <algorithm>
#include <iterator>

namespace aquacommon::svg {

namespace {

/// The text without its comments, in one pass.
wxString WithoutComments(const wxString& css) {
    wxString text;
    text.reserve(css.length());
    std::size_t pos = 0;
    while (pos < css.length()) {
        const std::size_t open = css.find(wxS("/*"), pos);
        if (open == wxString::npos) {
            text.append(css, pos, wxString::npos);
            break;
        }
        text.append(css, pos, open - pos);
        const std::size_t close = css.find(wxS("*/"), open + 2);
        if (close == wxString::npos) break;
        pos = close + 2;
    }
    return text;
}

bool IsWhiteSpaceChar(wchar_t c) { return IsBlank(c) || c == L'\f'; }

} // namespace

SvgStyleSheet::SvgStyleSheet() = default;
SvgStyleSheet::~SvgStyleSheet() = default;

bool SvgStyleSheet::Add(const wxXmlNode* style, const Work& work) {
    if (!style) return true;
    wxString sheet;
    const bool whole = VisitChildren(style, work, [&](const wxXmlNode* child) {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            sheet += child->GetContent();
    });
    // The sheet is read a few times over (comments, rules, declarations).
    if (!whole || !work(kWorkPerSheetCharacter * static_cast<double>(sheet.length()))) return false;
    // Comments go first: a brace inside one must not end a rule.
    const wxString css = WithoutComments(sheet);
    std::size_t pos = 0;
    while (pos < css.length()) {
        const std::size_t open = css.find(L'{', pos);
        if (open == wxString::npos) break;
        const std::size_t close = css.find(L'}', open);
        if (close == wxString::npos) break;
        const wxString selectors = css.Mid(pos, open - pos);
        const wxString body = css.Mid(open + 1, close - open - 1);
        pos = close + 1;
        std::vector<std::vector<Declaration>*> classes;
        for (const wxString& piece : wxSplit(selectors, wxS(','), 0)) {
            if (!work(kWorkPerClassName)) return false;
            const wxString selector = Trimmed(piece);
            if (selector.length() < 2 || selector[0] != '.') continue;
            const wxString name = selector.Mid(1);
            bool simple = true; // a plain class name, nothing combined with it
            for (wxChar c : name) simple = simple && (wxIsalnum(c) || c == '-' || c == '_');
            if (simple) classes.push_back(&m_classes[name]);
        }
        if (classes.empty()) continue;
        // Each class keeps the last declaration of each property, so an
        // element's classes cost what their properties are, however many
        // rules the sheet repeats; the value is read and kept once for the
        // rule, so a rule costs its selectors times its properties, never
        // times the length of its values.
        bool stopped = false;
        ForEachDeclaration(body, [&](const wxString& name, const wxString& value) {
            if (stopped) return;
            const SvgProperty property = PropertyOf(name);
            if (property == SvgProperty::None || property == SvgProperty::StopColor) return;
            if (!work(kWorkPerDeclaration + static_cast<double>(classes.size()))) {
                stopped = true;
                return;
            }
            auto read = std::make_unique<ClassValue>(ReadValue(property, value));
            m_longValues = m_longValues || read->tooLong;
            if (!read->valid) return;
            m_values.push_back(std::move(read));
            const Declaration declaration{m_order++, m_values.back().get()};
            for (std::vector<Declaration>* declarations : classes) {
                auto it = std::find_if(declarations->begin(), declarations->end(),
                                       [&](const Declaration& d) { return d.value->property == property; });
                if (it == declarations->end())
                    declarations->push_back(declaration);
                else
                    *it = declaration;
            }
        });
        if (stopped) return false;
    }
    return true;
}

bool SvgStyleSheet::AddAll(const wxXmlNode* root, const Work& work) {
    bool whole = true;
    const bool walked = VisitTree(root, work, [&](const wxXmlNode* node, int) {
        if (node->GetType() != wxXML_ELEMENT_NODE) return Walk::Pass;
        if (node->GetName() != wxS("style")) return Walk::Enter;
        whole = Add(node, work);
        return whole ? Walk::Pass : Walk::Stop;
    });
    return walked && whole;
}

bool SvgStyleSheet::Declarations(const wxString& classList, const Work& work,
                                 std::vector<const ClassValue*>& out) const {
    out.clear();
    if (m_classes.empty() || classList.empty()) return true;
    // Each name of the list is looked up once, and each class counts once
    // however often the list names it.
    std::vector<const std::vector<Declaration>*> found;
    const wchar_t* s = classList.wc_str();
    const std::size_t n = classList.length();
    std::size_t pos = 0;
    while (pos < n) {
        while (pos < n && IsWhiteSpaceChar(s[pos])) ++pos;
        std::size_t end = pos;
        while (end < n && !IsWhiteSpaceChar(s[end])) ++end;
        if (end > pos) {
            if (!work(kWorkPerClassName + kWorkPerCharacter * static_cast<double>(end - pos))) return false;
            const auto it = m_classes.find(wxString(s + pos, end - pos));
            if (it != m_classes.end()) found.push_back(&it->second);
        }
        pos = end;
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<const Declaration*> declarations;
    for (const auto* list : found) {
        if (!work(kWorkPerClassDeclaration * static_cast<double>(list->size()))) return false;
        for (const Declaration& declaration : *list) declarations.push_back(&declaration);
    }
    // Later rules of the style sheet win, whatever the order of the class names.
    std::sort(declarations.begin(), declarations.end(),
              [](const Declaration* a, const Declaration* b) { return a->order < b->order; });
    out.reserve(declarations.size());
    for (const Declaration* declaration : declarations) out.push_back(declaration->value);
    return true;
}

} // namespace aquacommon::svg
