/*
 * Holds one feed compound as an id and a detail list, and moves both between memory and a
 * `feedcompound` XML element.
 */
#include <aquaproject/feed_compound_data.h>

#include "project/tree_xml.h"

#include <wx/xml/xml.h>

namespace tree = aquaproject::tree;

FeedCompoundData::FeedCompoundData(const LoggerRef& logger) : m_details(logger) {}

FeedCompoundData::~FeedCompoundData() = default;

DetailData* FeedCompoundData::FindDetail(const wxString& key) { return m_details.GetDetail(key); }

const DetailData* FeedCompoundData::FindDetail(const wxString& key) const { return m_details.GetDetail(key); }

bool FeedCompoundData::Load(wxXmlNode* element) { return tree::LoadIdAndDetails(element, m_id, m_details); }

void FeedCompoundData::Save(wxXmlNode* parent) const {
    if (parent == nullptr) return;
    // The finished element is released here because wxXmlNode::AddChild makes the parent its
    // owner.
    parent->AddChild(tree::NewGroupElement("feedcompound", m_id, m_details).release());
}
