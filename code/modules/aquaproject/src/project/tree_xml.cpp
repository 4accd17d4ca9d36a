/*
 * Converts between the project's group objects and wxXml elements. Loading checks an element's id
 * before its details are touched, and failure is returned as false. Saving builds an element with
 * its details already filled, then links it behind the parent's last child. The small readers at
 * the end supply a fallback for a missing detail, except the count reader, which throws.
 */
#include "tree_xml.h"

#include "project_io.h"

namespace aquaproject::tree {

long NodeId(const wxXmlNode* node) {
    long id = -1;
    return ReadId(node, id) ? id : -1;
}

bool ReadId(const wxXmlNode* element, long& id) {
    if (element == nullptr) return false;
    long read = 0;
    // The empty default sends a missing attribute down the same rejection path as an empty one.
    if (!projectio::ParseId(element->GetAttribute("id", wxString()), read)) return false;
    id = read;
    return true;
}

bool IsElement(const wxXmlNode* node, const char* name) {
    return node != nullptr && node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

bool LoadIdAndDetails(wxXmlNode* element, long& id, DetailList& details) {
    if (!ReadId(element, id)) return false;
    for (wxXmlNode* child = element->GetChildren(); child != nullptr; child = child->GetNext()) {
        // Text, comments and other elements are skipped, so an element with no details child still
        // succeeds.
        if (!IsElement(child, "details")) continue;
        if (!details.Load(child)) return false;
    }
    return true;
}

std::unique_ptr<wxXmlNode> NewGroupElement(const wxString& name, long id, const DetailList& details) {
    auto element = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, name);
    element->AddAttribute("id", projectio::IntText(id));
    auto* detailsNode = new wxXmlNode(wxXML_ELEMENT_NODE, "details");
    // Attached before Save so that `element` owns the node and frees it if Save throws.
    element->AddChild(detailsNode);
    details.Save(detailsNode);
    return element;
}

ChildAppender::ChildAppender(wxXmlNode* parent) : m_parent(parent), m_last(nullptr) {
    for (wxXmlNode* child = parent->GetChildren(); child != nullptr; child = child->GetNext()) m_last = child;
}

void ChildAppender::Append(wxXmlNode* child) {
    // `m_last` is null only while the parent has no children; adding to the parent by another
    // route would make it stale.
    m_parent->InsertChildAfter(child, m_last);
    m_last = child;
}

void ChildAppender::MoveChildrenOf(wxXmlNode& holder) {
    wxXmlNode* child = holder.GetChildren();
    // Detached first, because the holder's destructor deletes whatever children it still has.
    holder.SetChildren(nullptr);
    while (child != nullptr) {
        // Read before the link is cleared, or the rest of the chain would be lost.
        wxXmlNode* next = child->GetNext();
        child->SetNext(nullptr);
        child->SetParent(nullptr);
        Append(child);
        child = next;
    }
}

double DoubleOr(const DetailData* detail, double fallback) {
    return detail == nullptr ? fallback : detail->GetDoubleValue();
}

long LongOr(const DetailData* detail, long fallback) { return detail == nullptr ? fallback : detail->GetLongValue(); }

bool BoolOr(const DetailData* detail, bool fallback) { return detail == nullptr ? fallback : detail->GetBoolValue(); }

wxString TextOr(const DetailData* detail, const wxString& fallback) {
    return detail == nullptr ? fallback : detail->GetStringValue();
}

long RequiredCount(const DetailList& details, const wxString& key) {
    const DetailData* detail = details.GetDetail(key);
    if (detail == nullptr) throw DetailTypeError("Detail: " + projectio::Utf8(key) + " doesn't exist.");
    return detail->GetLongValue();
}

} // namespace aquaproject::tree
