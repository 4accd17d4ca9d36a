#pragma once
// What the nodes of the ion-exchange and RO trees share when they address
// children and read and write their elements. Internal to the library.
#include <aquaproject/detail_list.h>
#include <aquaproject/project_load.h>

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace aquaproject::tree {

/// The text of a failed tree address, the same for every level.
inline constexpr const char* kMissingChild = "invalid map<K, T> key";

/// The child under `id`; std::out_of_range (kMissingChild) when there is none.
template <class Map>
auto& ChildAt(Map& children, long id) {
    const auto it = children.find(id);
    if (it == children.end()) throw std::out_of_range(kMissingChild);
    return it->second;
}

/// The object a shared holder under `id` points to; a missing key or an empty
/// holder throws std::out_of_range (kMissingChild), never a null dereference.
template <class Map>
auto& SharedChildAt(Map& children, long id) {
    auto& holder = ChildAt(children, id);
    if (!holder) throw std::out_of_range(kMissingChild);
    return *holder;
}

/// The `id` attribute of an element: a whole 32-bit decimal number, else -1.
long NodeId(const wxXmlNode* node);
/// Reads the `id` attribute into `id`; false (and `id` unchanged) when it is
/// missing, empty or not a whole 32-bit decimal number.
bool ReadId(const wxXmlNode* element, long& id);
/// An element node of that name (exact, case-sensitive).
bool IsElement(const wxXmlNode* node, const char* name);

/// The id and every `details` child of a plain group element: false for a
/// null element or an unusable id (nothing read) or at the first `details`
/// that fails (what was read before stays).
bool LoadIdAndDetails(wxXmlNode* element, long& id, DetailList& details);

/// Reads the children named `name` of `container` into `children`, merging
/// by id: a child whose id is present reads its element in place; any other
/// is read by a new node from `make` () and inserted under the id it read
/// (an id already present keeps its node). False at the first failed read;
/// what was read before stays. Each child is visited once: a load's first
/// pass has charged it (ProjectLoad::ChargeTree), and its second pass counts
/// it (ProjectLoad::ElementRead; false once the load is spent).
template <class Map, class Make>
bool LoadChildren(wxXmlNode* container, const char* name, Map& children, Make make) {
    for (wxXmlNode* child = container->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (!IsElement(child, name)) continue;
        if (!ProjectLoad::ElementRead()) return false;
        const auto existing = children.find(NodeId(child));
        if (existing != children.end()) {
            if (!existing->second.Load(child)) return false;
            continue;
        }
        auto node = make();
        if (!node.Load(child)) return false;
        const long id = node.GetId();
        children.try_emplace(id, std::move(node));
    }
    return true;
}

/// A new element `name` with the attribute `id` ("%d") and a filled `details`
/// child. The detail list's wrong-type exception passes (nothing leaks).
std::unique_ptr<wxXmlNode> NewGroupElement(const wxString& name, long id, const DetailList& details);

/// Appends children in order without walking the child list every time.
class ChildAppender {
public:
    explicit ChildAppender(wxXmlNode* parent);
    /// Takes ownership of `child`.
    void Append(wxXmlNode* child);
    /// Lets a child's own Save append itself to a holder, then moves what it
    /// appended behind the last child.
    template <class Group>
    void AppendSaved(const Group& group) {
        wxXmlNode holder(wxXML_ELEMENT_NODE, wxString());
        group.Save(&holder);
        MoveChildrenOf(holder);
    }

private:
    void MoveChildrenOf(wxXmlNode& holder);

    wxXmlNode* m_parent;
    wxXmlNode* m_last;
};

/// Appends every child of the map to `container` in key order, each through
/// its own Save (see ChildAppender::AppendSaved).
template <class Map>
void AppendAllSaved(wxXmlNode* container, const Map& children) {
    ChildAppender out(container);
    for (const auto& [id, child] : children) out.AppendSaved(child);
}

/// A detail's typed value, or the fallback when the detail is missing. The
/// detail's wrong-type exception passes.
double DoubleOr(const DetailData* detail, double fallback);
long LongOr(const DetailData* detail, long fallback);
bool BoolOr(const DetailData* detail, bool fallback);
wxString TextOr(const DetailData* detail, const wxString& fallback);

/// The long value of a count detail that saving needs. A missing detail
/// throws DetailTypeError ("Detail: <key> doesn't exist."), a detail of
/// another type its own wrong-type error.
long RequiredCount(const DetailList& details, const wxString& key);

} // namespace aquaproject::tree
