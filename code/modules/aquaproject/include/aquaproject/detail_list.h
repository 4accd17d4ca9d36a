#pragma once
// The details of one data group, keyed by class + "/" + name, with their XML
// form (one "detail" element per detail) and the catalogue's default groups.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_data.h>
#include <aquaproject/logger.h>
#include <aquaproject/model_catalogue.h>

#include <wx/string.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

class wxXmlNode;

/// Owns its details by value. A pointer from GetDetail stays valid until the
/// list is assigned to, destroyed or moved from. Keys compare code point by
/// code point (case-sensitive). A missing key is reported to the logger as
/// "Detail: <key> doesn't exist." and answered with a null pointer.
class AQUAPROJECT_EXPORT DetailList {
public:
    using Map = std::map<wxString, DetailData>;
    using const_iterator = Map::const_iterator;

    explicit DetailList(const LoggerRef& logger);
    /// Copy and move construction take the details and the logger handle.
    DetailList(const DetailList& other);
    DetailList(DetailList&& other) noexcept;
    /// Assignment replaces the details only; the list keeps its own logger.
    DetailList& operator=(const DetailList& other);
    DetailList& operator=(DetailList&& other) noexcept;
    virtual ~DetailList();

    unsigned int Size() const { return static_cast<unsigned int>(m_details.size()); }
    bool IsEmpty() const { return m_details.empty(); }
    const_iterator begin() const { return m_details.begin(); }
    const_iterator end() const { return m_details.end(); }
    const_iterator Begin() const { return begin(); }
    const_iterator End() const { return end(); }

    /// Inserts a copy under `key` exactly as given; false (nothing changed)
    /// when the key exists. A null pointer inserts nothing and gives false.
    bool AddDetail(const wxString& key, const DetailData& detail);
    bool AddDetail(const wxString& key, const DetailData* detail);

    DetailData* GetDetail(const wxString& key);
    const DetailData* GetDetail(const wxString& key) const;
    /// Whether the list holds the key; a missing key is not reported.
    bool Contains(const wxString& key) const { return m_details.find(key) != m_details.end(); }

    /// "string"/"date" details get the empty text (a date becomes now), every
    /// other detail the text "0".
    void ClearValues();
    /// As ClearValues, leaving string and date details alone.
    void ClearNumericValues();
    /// Every detail whose key `other` also holds becomes a full copy of it.
    void CopyValues(const DetailList& other);

    /// Reads the "detail" children of `parent` (name compared lower-cased).
    /// Unknown keys are inserted (and reported); known ones take only value
    /// and range flag. A "double" detail whose value is empty or missing has
    /// no value (NaN). A known key held by a detail of another class and
    /// name (class "a/b" and name "c" against "a" and "b/c") is another
    /// detail: it is invalid, never merged, and the load running names both
    /// (ProjectLoad::RefuseMerged). Stops with false at the first invalid
    /// detail, keeping what was read before. A null parent reads nothing and
    /// gives false.
    bool Load(const wxXmlNode* parent);
    /// Adds the catalogue's default details of the group (GetModelCatalogue);
    /// existing keys stay. Catalogue exceptions pass.
    void LoadGroup(const wxString& moduleType, const wxString& attributeClass);
    /// The details a catalogue group's rows make, in the catalogue's order:
    /// one per row with a class and a name, its default as value and as
    /// default text (range flag 0).
    static std::vector<DetailData> DefaultsOf(const std::vector<AttributeRow>& rows);
    /// Adds a copy of each of `defaults` whose key the list lacks (the first
    /// of a key counts); existing keys stay. LoadGroup is this with the
    /// group's DefaultsOf.
    void AddDefaults(const std::vector<DetailData>& defaults);
    /// Appends one ordinary "detail" element per valid detail in key order; a
    /// null parent writes nothing. Characters no XML document can carry are
    /// left out of the values. A value whose kind disagrees with its type
    /// text throws DetailTypeError (the elements before it stay appended).
    void Save(wxXmlNode* parent) const;

    const LoggerRef& GetLogger() const { return m_logger; }

private:
    Map::iterator FindDetail(const wxString& key);
    Map::const_iterator FindDetail(const wxString& key) const;
    void LogMissing(const wxString& key) const;
    /// Inserts the detail's element after `last` (null: as the first child); returns it.
    wxXmlNode* InsertDetailNode(wxXmlNode* parent, wxXmlNode* last, const DetailData& detail) const;
    /// One detail element into the list (see Load); false when it is invalid.
    bool LoadDetailNode(const wxXmlNode* node);
    static bool IsDetailNode(const wxXmlNode* node);
    void ClearValuesOf(bool numericOnly);

    Map m_details;
    LoggerRef m_logger;
};

/// One line per detail in key order: key, ": ", the value of "double" and
/// "string" details (nothing for other types), "\n".
AQUAPROJECT_EXPORT std::ostream& operator<<(std::ostream& out, const DetailList& list);
