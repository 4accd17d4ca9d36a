#pragma once
// One compound of the feed of an ion-exchange project.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/logger.h>

#include <wx/string.h>

class wxXmlNode;

/// An id and details of class "feedcompound" ("feedcompound/name",
/// "feedcompound/formula", "feedcompound/conc.meql", ...). Element
/// "feedcompound". Copy and move construction take the list with its logger;
/// assignment takes the id and the details, the target keeps its logger.
class AQUAPROJECT_EXPORT FeedCompoundData {
public:
    explicit FeedCompoundData(const LoggerRef& logger);
    FeedCompoundData(const FeedCompoundData& other) = default;
    FeedCompoundData(FeedCompoundData&& other) noexcept = default;
    FeedCompoundData& operator=(const FeedCompoundData& other) = default;
    FeedCompoundData& operator=(FeedCompoundData&& other) noexcept = default;
    virtual ~FeedCompoundData();

    long GetId() const { return m_id; }
    void SetId(long id) { m_id = id; }
    DetailList* GetDetails() { return &m_details; }
    const DetailList* GetDetails() const { return &m_details; }
    /// The detail or null (the list logs a missing key).
    DetailData* FindDetail(const wxString& key);
    const DetailData* FindDetail(const wxString& key) const;

    /// Reads the `id` attribute (unusable: false, nothing read) and every
    /// `details` child into the list (adding to what is there), stopping with
    /// false at the first that fails. The element's own name is not checked.
    bool Load(wxXmlNode* element);
    /// Appends `feedcompound` with `id` ("%d") and `details` (null: nothing).
    void Save(wxXmlNode* parent) const;

private:
    long m_id = 0;
    DetailList m_details;
};
