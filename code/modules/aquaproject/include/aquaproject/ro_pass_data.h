#pragma once
// The middle levels of an RO plant's tree: a pass with its stages and
// streams, and a stage with its element positions and streams.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/logger.h>
#include <aquaproject/project_data_group.h>
#include <aquaproject/ro_element_data.h>

#include <wx/string.h>

#include <map>

class wxXmlNode;

/// One stage (element "stage"): elements and streams by id. Saving writes
/// only the elements its count covers: "cycle/element.count" when the stage
/// has it, else "stage/element.count"; a missing count (neither detail) or
/// one that is not a long throws DetailTypeError and appends nothing.
/// Loading keeps every element of the file.
class AQUAPROJECT_EXPORT StageData : public ProjectDataGroup {
public:
    using ElementMap = std::map<long, ElementData>;
    using StreamMap = std::map<long, StreamData>;

    explicit StageData(const LoggerRef& logger);
    StageData(int id, const LoggerRef& logger);

    /// Reads a `stage` element: id, `details`, `streams`, `elements`,
    /// merging into existing children by id. Stops with false at the first
    /// failure; what was read stays.
    bool Load(wxXmlNode* stage) override;
    /// Appends `stage`: id, `details`, `streams` (all), `elements` (ids up to
    /// the count, in id order).
    void Save(wxXmlNode* parent) const override;

    using ProjectDataGroup::FindDetail;
    /// element < 0 and stream < 0: the stage's own detail; element < 0 and
    /// stream >= 0: the detail of that stage stream; element >= 0: that
    /// element's FindDetail (name, stream). A missing child throws
    /// std::out_of_range ("invalid map<K, T> key").
    DetailData* FindDetail(const wxString& name, long element, long stream);
    const DetailData* FindDetail(const wxString& name, long element, long stream) const;
    /// element < 0: the stage stream's details or null; otherwise the element
    /// must exist (std::out_of_range) and its stream's details or null.
    DetailList* FindStreamDetails(long element, long stream);
    const DetailList* FindStreamDetails(long element, long stream) const;

    DetailList* GetElementDetails(long id);
    DetailList* GetStreamDetails(long id);
    const DetailList* GetStreamDetails(long id) const;
    /// The element or stream with that id, inserted empty when missing.
    ElementData* InsertElement(long id);
    StreamData* InsertStream(long id);
    const ElementMap& GetElements() const { return m_elements; }
    const StreamMap& GetStreams() const { return m_streams; }

private:
    ElementMap m_elements;
    StreamMap m_streams;
};

/// One pass (element "pass"): stages and streams by id. Saving writes the
/// stages up to "pass/stage.count"; a closed-circuit pass (one with
/// "pass/ccd.cycle.count.rounded") writes stages 1 to 3 and the cycle stages
/// 101 up to 100 + the cycle count. A missing count or one that is not a
/// long throws DetailTypeError and appends nothing. Loading keeps every
/// stage of the file.
class AQUAPROJECT_EXPORT PassData : public ProjectDataGroup {
public:
    using StageMap = std::map<long, StageData>;
    using StreamMap = std::map<long, StreamData>;

    explicit PassData(const LoggerRef& logger);
    PassData(int id, const LoggerRef& logger);

    /// Reads a `pass` element: id, `details`, `streams`, `stages`, merging
    /// into existing children by id. Stops with false at the first failure.
    bool Load(wxXmlNode* pass) override;
    /// Appends `pass`: id, `details`, `streams` (all), `stages` (selected).
    void Save(wxXmlNode* parent) const override;

    using ProjectDataGroup::FindDetail;
    /// stage < 0 and stream < 0: the pass's own detail; stage < 0 and stream
    /// >= 0: that pass stream's detail; stage >= 0: that stage's FindDetail
    /// (name, element, stream). A missing child throws std::out_of_range.
    DetailData* FindDetail(const wxString& name, long stage, long element, long stream);
    const DetailData* FindDetail(const wxString& name, long stage, long element, long stream) const;
    /// stage < 0: the pass stream's details or null; otherwise the stage must
    /// exist (std::out_of_range), then StageData::FindStreamDetails.
    DetailList* FindStreamDetails(long stage, long element, long stream);
    const DetailList* FindStreamDetails(long stage, long element, long stream) const;

    StageData* GetStage(long id);
    DetailList* GetStageDetails(long id);
    StreamData* GetStream(long id);
    DetailList* GetStreamDetails(long id);
    const DetailList* GetStreamDetails(long id) const;
    /// The stage or stream with that id, inserted empty when missing.
    StageData* InsertStage(long id);
    StreamData* InsertStream(long id);
    const StageMap& GetStages() const { return m_stages; }
    const StreamMap& GetStreams() const { return m_streams; }

private:
    StageMap m_stages;
    StreamMap m_streams;
};
