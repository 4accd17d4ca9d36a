#pragma once
// An SVG drawing of a plant with what it needs to be shown: the document as
// a load policy read it (from the image archive or from a file), the unit
// system its values are shown in, and the replacements that put project
// values into its text elements. A value type: copies share the loaded
// document and the replacement objects; each copy has its own working
// document, in which texts are replaced before a drawing.
//
// The class is defined here so that every library using it compiles it in;
// the policies' Load and the helpers below are exported by aquacommon.
// Everything runs on the thread that owns the user interface.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/replacement.h>

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>
#include <vector>

/// Drawings from the image archive "aquabase.zrc" (a zip read through
/// "#zip:" URLs).
struct AQUACOMMON_EXPORT ArchiveLoadPolicy {
    /// Reads the entry `entryName` of the archive resourcePath +
    /// "aquabase.zrc" (no separator is inserted: a folder must end with one,
    /// as "data/"). An entry that is no well-formed XML gives a document
    /// without root. Throws std::runtime_error "SvgRenderer: File not found
    /// in archive" when the entry can't be opened, "SvgRenderer: Invalid
    /// entry name in archive" for a name holding "#" or ":" (it would be
    /// read as another URL), "SvgRenderer: Entry too large in archive" beyond
    /// 16 MiB, what one drawing may read (or when its tree would take more
    /// memory than the reader of outside XML grants its size, more than
    /// 128 MiB, or more than the process can have) and "SvgRenderer: Drawing nested too
    /// deeply" beyond 512 levels. The entry is read as outside XML (see
    /// aquacommon::ParseXml): one with a document type declaration, or in
    /// UTF-16, reads as no drawing.
    static std::shared_ptr<wxXmlDocument> Load(const wxString& entryName, const wxString& resourcePath);
};

/// Drawings from plain files.
struct AQUACOMMON_EXPORT FileLoadPolicy {
    /// Reads resourcePath/fileName (the separator is inserted when missing).
    /// Throws std::runtime_error "SvgRenderer: File not found at path: " +
    /// path, "SvgRenderer: Failed to open file: " + path, "SvgRenderer:
    /// Failed to parse XML from file: <path> error: line: <l>, column: <c>,
    /// message: <m>" (a document type declaration and a zero byte count as
    /// faults there: the file is read as outside XML, see
    /// aquacommon::ParseXml), "SvgRenderer: File too large: " + path (over 16
    /// MiB, or a tree larger than that reader grants its size, than 128 MiB
    /// or than the process can have) and
    /// "SvgRenderer: Drawing nested too deeply: " + path (beyond 512 levels).
    static std::shared_ptr<wxXmlDocument> Load(const wxString& fileName, const wxString& resourcePath);
};

/// The node and its following siblings, each followed by the matching
/// nodes of its subtree (pre-order), that are of the given type.
AQUACOMMON_EXPORT std::vector<wxXmlNode*> GetNodesOfType(wxXmlNode* node, const wxXmlNodeType& type);

namespace aquacommon {
class WorkMeter;
struct WorkRate;
} // namespace aquacommon

namespace aquacommon::svg {
/// Puts the texts of the replacements for the unit system into the subtree
/// of `node`, as SvgGraphicInfo::ReplaceTexts describes it. A text gets at
/// most kMaxTextLength characters of its value, and replacing ends (logged
/// as a warning) before the replaced texts hold more than kMaxTextRead
/// characters: more than one drawing may read (see svg_bounds.h). Each
/// replacement is asked for its value once. Every node visited and every
/// node searched for an element's text is charged to `meter`, the
/// drawing's budget of work (see aquacommon/svg/svg_work.h), or to a
/// budget of the replacement's own, set from the size of the subtree; when
/// it runs out, replacing ends there with a warning (once per meter).
AQUACOMMON_EXPORT void ReplaceTexts(wxXmlNode* node, const std::vector<std::shared_ptr<TextReplaceMapping>>& mappings,
                                    const wxString& unitSystem, aquacommon::WorkMeter* meter = nullptr);
/// Puts `value` into the element's own text: its first text (or character
/// data) in its subtree that is not only blanks, else its first text, else
/// a new text child. Nothing outside the element changes. Each node looked
/// at is charged to `meter` when one is given: false, and the text left as
/// it was unless its place was found, when the budget ran out.
AQUACOMMON_EXPORT bool SetOwnText(wxXmlNode* element, const wxString& value, aquacommon::WorkMeter* meter = nullptr);
/// Makes `to` a copy of `from`: its whole tree, version and encoding. Takes
/// time in proportion to the tree's size however many children or
/// attributes an element has (the toolkit's own copy walks the chain for
/// each one it appends). Each node is charged to `meter`, when one is given,
/// before it is copied: kWorkPerNode, kWorkPerCopiedNode, and its attributes
/// and characters at their prices (see aquacommon/svg/svg_work.h; CopyWork
/// for a whole tree). False, and `to` holds the part copied (each element
/// with the children copied before the budget ran out), when the budget ran
/// out.
AQUACOMMON_EXPORT bool CopyDocument(const wxXmlDocument& from, wxXmlDocument& to,
                                    aquacommon::WorkMeter* meter = nullptr);
/// The units CopyDocument charges for copying `document` whole.
AQUACOMMON_EXPORT double CopyWork(const wxXmlDocument& document);
/// What the budgets of a reading that copies a loaded drawing into a working
/// document, puts its values in and draws the copy are sized by, in one
/// walk of the loaded document: the bytes of its root element's tree
/// (DrawingBytes) and the units of copying the whole document (CopyWork);
/// and the nodes and elements of the root element's tree, each of which
/// drawing the copy visits, an element admitted at least once where it is
/// drawn (DrawingWork).
struct LoadedDrawingSize {
    std::size_t bytes = 0;
    double copy = 0;
    double nodes = 0;
    double elements = 0;
};
/// What drawing a copy of the loaded drawing of `size` costs at the least,
/// as its meter prices it (DrawingMeter): its characters read into its
/// tree, each node of it visited and each element admitted once
/// (kWorkPerCharacter, kWorkPerNode, kWorkPerElement); the copy's units
/// not included.
AQUACOMMON_EXPORT double DrawingWork(const LoadedDrawingSize& size);
/// The size of the loaded drawing `loaded` (none: a drawing of no bytes).
AQUACOMMON_EXPORT LoadedDrawingSize SizeOfLoaded(const wxXmlDocument* loaded);
/// The budget of copying the loaded drawing: the units of the whole copy
/// and the base of `rate` (room for a copy's set-up), with the allowances
/// of processor time and memory the rate gives them (without its fixed
/// ceiling of time), counted from now. Its units always hold the copy; an
/// allowance may cut it short.
AQUACOMMON_EXPORT aquacommon::WorkMeter CopyMeter(const LoadedDrawingSize& size, const aquacommon::WorkRate& rate);
/// The budget of putting the values into the copy and drawing it: the
/// budget `rate` gives the drawing's bytes, with the characters read into
/// its tree charged, and its allowances counted from now. Made after the
/// copy, apart from the copy's meter, so that a copy cut short by its
/// allowances is drawn as far as it was copied, within the drawing's own.
AQUACOMMON_EXPORT aquacommon::WorkMeter DrawingMeter(const LoadedDrawingSize& size, const aquacommon::WorkRate& rate);
/// The trace lines of loading a graphic, on standard output.
AQUACOMMON_EXPORT void TraceGraphicLoad(const wxString& unitSystem, const wxString& fileName,
                                        const wxString& resourcePath);
} // namespace aquacommon::svg

template <class LoadPolicy>
class SvgGraphicInfo {
public:
    using Mappings = std::vector<std::shared_ptr<TextReplaceMapping>>;

    /// No document, an empty working document, unit system "iso", no replacements.
    SvgGraphicInfo() = default;

    /// Loads the drawing through the policy (file name and resource path as
    /// UTF-8); what Load throws leaves the constructor.
    SvgGraphicInfo(const std::string& fileName, const std::string& resourcePath, const std::string& unitSystem,
                   const Mappings& mappings)
        : m_unitSystem(wxString::FromUTF8(unitSystem)), m_mappings(mappings) {
        const wxString file = wxString::FromUTF8(fileName), resource = wxString::FromUTF8(resourcePath);
        aquacommon::svg::TraceGraphicLoad(m_unitSystem, file, resource);
        m_document = LoadPolicy::Load(file, resource);
    }

    /// In the subtree of `node` (the node and its descendants), every
    /// element whose non-empty "id" a replacement names (the first such
    /// replacement counts) gets that replacement's text for the unit system
    /// as its own text (see SetOwnText), bounded as the drawing's own texts
    /// are (see aquacommon::svg::ReplaceTexts).
    /// `meter`, when given, is the drawing's budget of work, which the
    /// replacement charges (see aquacommon::svg::ReplaceTexts).
    void ReplaceTexts(wxXmlNode* node, aquacommon::WorkMeter* meter = nullptr) {
        aquacommon::svg::ReplaceTexts(node, m_mappings, m_unitSystem, meter);
    }

    /// Makes the working document a fresh copy of the loaded one (an empty
    /// document when none was loaded), so replacements never reach the
    /// shared document and a graphic can be drawn again. The copy takes time
    /// and memory in proportion to the drawing's tree: a reading charges it
    /// to `meter`, the copy's budget (see aquacommon::svg::CopyMeter), made
    /// before the copy so that its ceilings hold the copy. False when the
    /// budget ran out during the copy: the working document holds the part
    /// copied (see aquacommon::svg::CopyDocument).
    bool ResetWorkingDocument(aquacommon::WorkMeter* meter = nullptr) {
        if (m_document) return aquacommon::svg::CopyDocument(*m_document, m_workingDocument, meter);
        m_workingDocument = wxXmlDocument();
        return true;
    }

    const std::shared_ptr<wxXmlDocument>& GetDocument() const { return m_document; }
    wxXmlDocument& GetWorkingDocument() { return m_workingDocument; }
    const wxString& GetUnitSystem() const { return m_unitSystem; }
    void SetUnitSystem(const wxString& unitSystem) { m_unitSystem = unitSystem; }
    const Mappings& GetMappings() const { return m_mappings; }

private:
    std::shared_ptr<wxXmlDocument> m_document;
    wxXmlDocument m_workingDocument;
    wxString m_unitSystem = wxS("iso");
    Mappings m_mappings;
};
