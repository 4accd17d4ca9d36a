// Choosing what of a project's tree a report part's pages can print.
#include "report/printed_data.h"

#include <aquacommon/report/report_work.h>

#include <wx/xml/xml.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace aquacommon::report {
namespace {

bool IsElement(const wxXmlNode* node, const wxChar* name) {
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

/// The "detail" elements below a node, not the node itself.
double DetailsBelow(const wxXmlNode* node) {
    double details = 0;
    std::vector<const wxXmlNode*> next{node->GetChildren()};
    while (!next.empty()) {
        const wxXmlNode* n = next.back();
        if (!n) {
            next.pop_back();
            continue;
        }
        next.back() = n->GetNext();
        if (IsElement(n, wxS("detail"))) ++details;
        next.push_back(n->GetChildren());
    }
    return details;
}

/// Frees a detached subtree; returns the "detail" elements it held, the
/// node included.
double Free(wxXmlNode* node) {
    const double details = DetailsBelow(node) + (IsElement(node, wxS("detail")) ? 1 : 0);
    delete node;
    return details;
}

/// Frees a node's children.
void FreeChildren(wxXmlNode* node) {
    for (wxXmlNode* child = node->GetChildren(); child;) {
        wxXmlNode* next = child->GetNext();
        child->SetNext(nullptr);
        Free(child);
        child = next;
    }
    node->SetChildren(nullptr);
}

/// Goes through a node's children in order, keeping each or taking it out
/// of the tree.
class Children {
public:
    explicit Children(wxXmlNode* parent) : m_parent(parent), m_node(parent->GetChildren()) {}
    wxXmlNode* Current() const { return m_node; }
    void Keep() {
        m_last = m_node;
        m_node = m_node->GetNext();
    }
    /// The current child, taken out: detached from its parent and siblings.
    wxXmlNode* TakeOut() {
        wxXmlNode* node = m_node;
        m_node = node->GetNext();
        if (m_last)
            m_last->SetNext(m_node);
        else
            m_parent->SetChildren(m_node);
        node->SetNext(nullptr);
        node->SetParent(nullptr);
        return node;
    }

private:
    wxXmlNode* m_parent;
    wxXmlNode* m_node;
    wxXmlNode* m_last = nullptr;
};

/// Appends an element of the name to the parent, after its last child.
wxXmlNode* Append(wxXmlNode* parent, const wxString& name) {
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    element->SetParent(parent);
    wxXmlNode* last = parent->GetChildren();
    while (last && last->GetNext()) last = last->GetNext();
    if (last)
        last->SetNext(element);
    else
        parent->SetChildren(element);
    return element;
}

wxString Whole(double count) { return wxString::Format(wxS("%.0f"), count); }

/// A project detail the information page prints (its rows, and the plant
/// drawing's project id).
bool IsInformation(const wxXmlNode* node) {
    if (!IsElement(node, wxS("detail")) || node->GetAttribute(wxS("class")) != wxS("project")) return false;
    const wxString name = node->GetAttribute(wxS("name"));
    for (const wxChar* printed : {wxS("prj.no"), wxS("prj.title"), wxS("customer"), wxS("location"), wxS("ac.agent"),
                                  wxS("prj.date"), wxS("mod.date"), wxS("prj.uuid")})
        if (name == printed) return true;
    return false;
}

/// What is chosen of a part's project.
struct Chosen {
    double rows = kAppendixRows; ///< details the appendix lists (0: it is not printed)
    double listed = 0;  ///< details of the project the appendix reaches
    double left = 0;    ///< details of the project not handed over
    double waters = 0;  ///< waters handed over
    double watersLeft = 0;
    bool feed = false;  ///< a water handed over is a feed
};

/// The details below an element (a "details" of the project, or any other
/// child of it whose details the appendix lists), in document order, as
/// the appendix lists "//detail": those up to the appendix's rows stay,
/// with whatever stands between them; after them, of the element's own
/// "detail" children, those that `seen` keeps (another page prints them:
/// they stay where they stand, after the appendix's rows). `seen` is asked
/// of every "detail" child of the element, in order, whether it is within
/// the rows (listed) or not; what it answers for a listed one is not
/// asked. With `prune` false nothing is taken out: the details are only
/// counted.
template <class Seen>
void ChooseListed(wxXmlNode* top, Chosen& chosen, bool prune, Seen&& seen) {
    std::vector<Children> frames;
    frames.emplace_back(top);
    while (!frames.empty()) {
        Children& frame = frames.back();
        wxXmlNode* node = frame.Current();
        if (!node) {
            frames.pop_back();
            continue;
        }
        const bool own = frames.size() == 1 && IsElement(node, wxS("detail"));
        const bool listed = chosen.listed < chosen.rows;
        if (listed || !prune || (own && seen(node, false))) {
            if (listed && own) seen(node, true);
            if (IsElement(node, wxS("detail"))) ++chosen.listed;
            frame.Keep();
            // Its descendants follow it in document order.
            if (node->GetChildren()) frames.emplace_back(node);
            continue;
        }
        chosen.left += Free(frame.TakeOut());
    }
}

/// Appends the project's "unprinted": the counts of what was left out,
/// and the bounds chosen for.
void AppendUnprinted(wxXmlNode* project, const Chosen& chosen, const wxString& within, bool waters) {
    wxXmlNode* unprinted = Append(project, wxS("unprinted"));
    unprinted->AddAttribute(wxS("details"), Whole(chosen.left));
    if (waters) unprinted->AddAttribute(wxS("waters"), Whole(chosen.watersLeft));
    unprinted->AddAttribute(wxS("within"), within);
}

/// Keeps the root's first "project" (the stylesheets read no other) and
/// frees its other children; returns the project, or null.
wxXmlNode* FirstProject(wxXmlNode* root) {
    wxXmlNode* project = nullptr;
    for (Children child(root); child.Current();) {
        if (!project && IsElement(child.Current(), wxS("project"))) {
            project = child.Current();
            child.Keep();
        } else {
            Free(child.TakeOut());
        }
    }
    return project;
}

/// A water handed over: its "details" with their first
/// kGeneralWaterDetails details each, without what stands below them; the
/// count of the details left out in liquid/unprinted.
void ChooseWaterDetails(wxXmlNode* water) {
    double left = 0;
    for (Children child(water); child.Current();) {
        wxXmlNode* details = child.Current();
        if (!IsElement(details, wxS("details"))) {
            Free(child.TakeOut());
            continue;
        }
        child.Keep();
        double kept = 0;
        for (Children d(details); d.Current();) {
            wxXmlNode* detail = d.Current();
            if (IsElement(detail, wxS("detail")) && kept < kGeneralWaterDetails) {
                ++kept;
                FreeChildren(detail);
                d.Keep();
                continue;
            }
            if (IsElement(detail, wxS("detail"))) ++left;
            Free(d.TakeOut());
        }
    }
    if (left > 0) Append(water, wxS("unprinted"))->AddAttribute(wxS("details"), Whole(left));
}

/// The waters of a "liquids" element of the project, in order.
void ChooseWaters(wxXmlNode* liquids, Chosen& chosen) {
    for (Children child(liquids); child.Current();) {
        wxXmlNode* water = child.Current();
        if (!IsElement(water, wxS("liquid"))) {
            Free(child.TakeOut());
            continue;
        }
        // As the stylesheet asks "@id > 0".
        const bool feed = XPathNumber(water->GetAttribute(wxS("id"))) > 0;
        if (chosen.waters < kGeneralWaters) {
            ++chosen.waters;
            chosen.feed = chosen.feed || feed;
            ChooseWaterDetails(water);
            child.Keep();
        } else if (feed && !chosen.feed) {
            // Never printed: it says that the project has feeds.
            ++chosen.waters;
            chosen.feed = true;
            FreeChildren(water);
            child.Keep();
        } else {
            ++chosen.watersLeft;
            Free(child.TakeOut());
        }
    }
}

} // namespace

void ChooseGeneralPrinted(wxXmlNode* root) {
    if (!root) return;
    Chosen chosen;
    wxXmlNode* project = FirstProject(root);
    if (!project) return;
    double information = 0;
    const auto printedElsewhere = [&information](const wxXmlNode* detail, bool listed) {
        if (listed || !IsInformation(detail) || information >= kAppendixRows) return false;
        ++information;
        return true;
    };
    for (Children child(project); child.Current();) {
        wxXmlNode* node = child.Current();
        if (IsElement(node, wxS("details"))) {
            ChooseListed(node, chosen, true, printedElsewhere);
            child.Keep();
        } else if (IsElement(node, wxS("liquids"))) {
            ChooseWaters(node, chosen);
            child.Keep();
        } else {
            Free(child.TakeOut());
        }
    }
    AppendUnprinted(project, chosen,
                    Whole(kAppendixRows) + wxS(" ") + Whole(kGeneralWaters) + wxS(" ") +
                        Whole(kGeneralWaterDetails),
                    true);
}

void ChooseModulePrinted(wxXmlNode* root, int pageList) {
    if (!root) return;
    // The pages chosen, as the stylesheet reads its page list: -1 all.
    const auto bits = static_cast<std::uint32_t>(pageList);
    const bool design = bits & 1, stages = bits & 2, appendix = bits & 8;
    Chosen chosen;
    if (!appendix) chosen.rows = 0;
    wxXmlNode* project = FirstProject(root);
    if (!project) return;
    // The drawings read the last of each of these values, wherever it
    // stands among the project's details: found first.
    static const wxChar* const kDrawn[] = {wxS("feed"),        wxS("bw"),       wxS("treated"),  wxS("airscour"),
                                           wxS("acid"),        wxS("acidtank"), wxS("acidflow"), wxS("base"),
                                           wxS("basetank"),    wxS("baseflow"), wxS("chlorite"), wxS("chloritetank"),
                                           wxS("chloriteflow")};
    std::vector<const wxXmlNode*> lastDrawn(std::size(kDrawn), nullptr);
    for (const wxXmlNode* details = project->GetChildren(); details; details = details->GetNext()) {
        if (!IsElement(details, wxS("details"))) continue;
        for (const wxXmlNode* d = details->GetChildren(); d; d = d->GetNext()) {
            if (!IsElement(d, wxS("detail")) || d->GetAttribute(wxS("class")) != wxS("uf")) continue;
            const wxString name = d->GetAttribute(wxS("name"));
            for (std::size_t i = 0; i < std::size(kDrawn); ++i)
                if (name == kDrawn[i]) lastDrawn[i] = d;
        }
    }
    // The part's title, type and note flags (the first of each), the first
    // rows of the table of system values, whether the plant treats
    // seawater (any such value), and the drawings' values.
    bool own[4] = {false, false, false, false};
    double system = 0;
    bool seawater = false;
    const auto printedElsewhere = [&](const wxXmlNode* detail, bool) {
        const wxString cls = detail->GetAttribute(wxS("class"));
        const wxString name = detail->GetAttribute(wxS("name"));
        bool keep = false;
        if (cls == wxS("project") || cls == wxS("messages")) {
            const int which = cls == wxS("project") ? (name == wxS("mtype") ? 0 : name == wxS("title") ? 1 : -1)
                                                    : (name == wxS("flags1") ? 2 : name == wxS("flags2") ? 3 : -1);
            if (which >= 0 && !own[which]) keep = own[which] = true;
        } else if (cls == wxS("system") && design) {
            keep = ++system <= kModuleSystemRows;
            if (name == wxS("seawater") && detail->GetAttribute(wxS("value")) == wxS("true") && !seawater)
                keep = seawater = true;
        } else if (cls == wxS("uf") && design) {
            keep = std::find(lastDrawn.begin(), lastDrawn.end(), detail) != lastDrawn.end();
        }
        return keep;
    };
    for (Children child(project); child.Current();) {
        wxXmlNode* node = child.Current();
        if (IsElement(node, wxS("unprinted"))) {
            Free(child.TakeOut());
            continue;
        }
        // Of the project's details what its pages print is chosen; what
        // else it holds the appendix lists where it stands, and an RO
        // part's passes its design and stage pages read whole. Without
        // those pages they print nothing.
        const bool details = IsElement(node, wxS("details"));
        const bool passes = IsElement(node, wxS("passes")) && (design || stages);
        if (node->GetType() == wxXML_ELEMENT_NODE && !details && !passes && !appendix) {
            Free(child.TakeOut());
            continue;
        }
        if (node->GetType() == wxXML_ELEMENT_NODE) ChooseListed(node, chosen, details, printedElsewhere);
        child.Keep();
    }
    AppendUnprinted(project, chosen, Whole(kAppendixRows) + wxS(" ") + Whole(kModuleSystemRows), false);
}

double XPathNumber(const wxString& text) {
    const std::string s = text.utf8_string();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t begin = 0, end = s.size();
    while (begin < end && blank(s[begin])) ++begin;
    while (end > begin && blank(s[end - 1])) --end;
    size_t i = begin + (begin < end && s[begin] == '-');
    size_t digits = 0, points = 0;
    for (size_t j = i; j < end; ++j) {
        if (s[j] >= '0' && s[j] <= '9')
            ++digits;
        else if (s[j] == '.' && points == 0)
            ++points;
        else
            return std::numeric_limits<double>::quiet_NaN();
    }
    if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
    double value = 0;
    std::from_chars(s.data() + i, s.data() + end, value);
    return begin < i ? -value : value;
}

} // namespace aquacommon::report
