#pragma once
// The data groups of a project tree: the base of the ion-exchange and RO
// groups, the liquid group, and the project library's own exception.
#include <aquaproject/aquaproject_export.h>
#include <aquaproject/detail_list.h>
#include <aquaproject/logger.h>

#include <wx/string.h>

#include <exception>
#include <ostream>
#include <string>

class wxXmlNode;

/// The project library's exception: one message. It derives from
/// std::exception (what() is the message as UTF-8), so the host's and the
/// GUI's handlers of std::exception catch it too.
class AQUAPROJECT_EXPORT DelvarisException : public std::exception {
public:
    DelvarisException() = default;
    explicit DelvarisException(const wxString& message) : m_message(message), m_what(message.utf8_string()) {}
    DelvarisException(const DelvarisException&) = default;
    DelvarisException(DelvarisException&&) = default;
    DelvarisException& operator=(const DelvarisException&) = default;
    DelvarisException& operator=(DelvarisException&&) = default;
    ~DelvarisException() override;

    const wxString& GetErrorMessage() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    wxString m_message;
    std::string m_what;
};

/// Base of every node of a project tree that carries details. XML form: an
/// element named by the element name with the attribute `id` ("%d") and a
/// `details` child holding one `detail` element per valid detail.
/// Assignment takes id, details and element name; the target keeps its
/// logger (and its list's logger). The logger must outlive the group.
class AQUAPROJECT_EXPORT ProjectDataGroup {
public:
    ProjectDataGroup(const ProjectDataGroup& other);
    /// Takes the details and the element name; the source keeps an empty
    /// element name and no details.
    ProjectDataGroup(ProjectDataGroup&& other) noexcept;
    ProjectDataGroup& operator=(const ProjectDataGroup& other);
    ProjectDataGroup& operator=(ProjectDataGroup&& other) noexcept;
    virtual ~ProjectDataGroup();

    long GetId() const { return m_id; }
    void SetId(long id) { m_id = id; }
    DetailList* GetDetails() { return &m_details; }
    const DetailList* GetDetails() const { return &m_details; }
    const std::string& GetElementName() const { return m_elementName; }

    /// Reads the `id` attribute (a whole 32-bit decimal number, else false and
    /// nothing changes), then every child named exactly "details" into the
    /// list, stopping with false at the first that fails. True also when
    /// there is no `details` child. A null element gives false.
    virtual bool Load(wxXmlNode* element);
    /// Appends the group's element as the last child of `parent` (null: nothing).
    /// Lets the detail's wrong-type exception pass.
    virtual void Save(wxXmlNode* parent) const;
    /// The detail or null (the list logs the missing key once).
    virtual const DetailData* FindDetail(const wxString& key) const;
    virtual DetailData* FindDetail(const wxString& key);

    /// Exchanges ids and detail maps; element names and loggers stay.
    friend AQUAPROJECT_EXPORT void swap(ProjectDataGroup& a, ProjectDataGroup& b);

protected:
    ProjectDataGroup(long id, std::string elementName, const LoggerRef& logger);
    const LoggerRef& GetLogger() const { return m_logger; }

private:
    long m_id;
    LoggerRef m_logger;
    DetailList m_details;
    std::string m_elementName;
};

/// One water of a project (liquid 0 the blend or raw water, 1..n the feeds).
/// Same XML shape as a data group, element name "liquid". Assignment takes
/// the id and the detail map only.
class AQUAPROJECT_EXPORT LiquidData {
public:
    explicit LiquidData(const LoggerRef& logger);
    LiquidData(const LiquidData& other);
    LiquidData(LiquidData&& other) noexcept;
    LiquidData& operator=(const LiquidData& other);
    LiquidData& operator=(LiquidData&& other) noexcept;
    virtual ~LiquidData();

    long GetId() const { return m_id; }
    void SetId(long id) { m_id = id; }
    DetailList* GetDetails() { return &m_details; }
    const DetailList* GetDetails() const { return &m_details; }

    /// The detail or null; a missing key is logged twice (the list's message,
    /// then "LiquidData Detail: <key> doesn't exist.").
    const DetailData* FindDetail(const wxString& key) const;
    DetailData* FindDetail(const wxString& key);

    /// As ProjectDataGroup::Load.
    bool Load(wxXmlNode* element);
    /// Appends a `liquid` element to `parent` (null: nothing).
    void Save(wxXmlNode* parent) const;

private:
    long m_id;
    LoggerRef m_logger;
    DetailList m_details;
};

/// The liquid's details as the detail list's operator<< writes them.
AQUAPROJECT_EXPORT std::ostream& operator<<(std::ostream& out, const LiquidData& liquid);
