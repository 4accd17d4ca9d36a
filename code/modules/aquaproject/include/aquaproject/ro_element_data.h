#pragma once
// The lowest nodes of an RO plant's tree: a stream (a water flow of a pass,
// stage or element) and a membrane element position with its streams.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data_group.h>

#include <wx/string.h>

#include <map>

class wxXmlNode;

/// A plain data group: element "stream" with `id` and `details`.
class AQUAPROJECT_EXPORT StreamData : public ProjectDataGroup {
public:
    explicit StreamData(const LoggerRef& logger);
    StreamData(int id, const LoggerRef& logger);
};

/// One element position of a stage with its streams by id (keys equal the
/// streams' ids). Element "element". Copies take the streams along;
/// assignment keeps the target's logger.
class AQUAPROJECT_EXPORT ElementData : public ProjectDataGroup {
public:
    using StreamMap = std::map<long, StreamData>;

    explicit ElementData(const LoggerRef& logger);

    /// Reads an `element` element: the id (unusable: false, nothing read),
    /// `details`, and the `stream` children of `streams` (an existing stream
    /// reads its element in place, a new one is added under the id it read).
    /// Stops with false at the first failure; nothing is removed.
    bool Load(wxXmlNode* element) override;
    /// Appends `element`: id, `details`, `streams` (always present, every stream).
    void Save(wxXmlNode* parent) const override;

    using ProjectDataGroup::FindDetail;
    /// stream < 0: the element's own detail; otherwise the detail of that
    /// stream, which must exist (std::out_of_range "invalid map<K, T> key").
    DetailData* FindDetail(const wxString& name, long stream);
    const DetailData* FindDetail(const wxString& name, long stream) const;

    /// The stream with that id, inserted empty when missing.
    StreamData* InsertStream(long id);
    DetailList* GetStreamDetails(long id);
    const DetailList* GetStreamDetails(long id) const;
    const StreamMap& GetStreams() const { return m_streams; }

private:
    StreamMap m_streams;
};
