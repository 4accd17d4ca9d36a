#pragma once
// From the project's XML trees to one report XML tree: every report part is
// transformed by its stylesheet, the parts at the same time, and the results
// are joined in a fixed order.
#include <aquacommon/aquacommon_export.h>

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class wxXmlNode;

class AQUACOMMON_EXPORT ProjectDataToXmlConverter {
public:
    /// The project data tree of one calculation module.
    struct ModuleXml {
        wxXmlNode* root = nullptr; ///< root element; see Input for who owns it
        wxString module;           ///< module type code such as "RO" or "UF"
    };

    /// What the host hands over. Copying it copies the pointers, not the trees.
    /// The roots are detached trees of their own (no parent, no document) and
    /// distinct. A conversion takes over every root it transforms and frees it:
    /// the general root always, a module root when a chosen report part
    /// matches its module; the other module roots stay the caller's.
    struct Input {
        wxXmlNode* root = nullptr; ///< general project data, input of the general part
        std::vector<ModuleXml> modules;
        wxString unitSystem;       ///< stylesheet parameter "unitsystem"
        wxString xsltDirectory;    ///< folder of the stylesheets
        wxString decimalSeparator; ///< stylesheet parameter "decsep"
    };

    /// One report part the user chose.
    struct ActiveReport {
        std::string module;   ///< module type code, compared exactly with ModuleXml::module
        int pageList = 0;     ///< bit mask of the chosen pages, stylesheet parameter "pagelist"
        std::string xsltFile; ///< stylesheet file name inside the stylesheet folder
    };

    /// The general part's stylesheet, in the stylesheet folder.
    static constexpr const char* kGeneralStylesheet = "general_specification.xsl";

    ProjectDataToXmlConverter(const Input& input, const std::vector<ActiveReport>& reports);

    /// Transforms the general tree (page list -1) and, in the order of the
    /// Input's modules, each module tree for which a chosen part exists (the
    /// first chosen part of that module decides page list and stylesheet) and
    /// returns the general result with the children of every module result
    /// appended in that order; the caller owns it. The parts run as parallel
    /// tasks, each formatting numbers in the "C" locale on its own thread; the
    /// caller's locale and the process locale are not touched.
    ///
    /// Call it once. Throws std::runtime_error:
    ///  - before anything is taken over (every tree stays the caller's):
    ///    "Report project data trees must be distinct trees of their own" when
    ///    two parts would get the same root or a root still has a parent;
    ///    "Report project data trees were already converted" on a second call;
    ///  - otherwise the trees are consumed (see Input) and the error is the
    ///    first failed part's in start order: "Report stylesheet name not
    ///    allowed: " + name for a name that is not a plain file name, "Unable
    ///    to save project data structure to stream", or one of
    ///    XsltInMemoryTransformer's (a missing stylesheet gives "Failed to
    ///    parse XSLT stylesheet: " + its path). All parts have ended and their
    ///    results are freed when it throws.
    ///
    /// With `generalHere` the general part runs on the calling thread rather
    /// than on one of its own that the calling thread would only wait for:
    /// its documents and its result are then made in the calling thread's
    /// heap, where a report built from the result next takes up their memory
    /// again as they are freed.
    std::unique_ptr<wxXmlNode> GetAsXml(bool generalHere) const;
    std::unique_ptr<wxXmlNode> GetAsXml() const;

    /// One part on the calling thread: takes over the root, writes it as
    /// UTF-8 text indented by 2, transforms that text with the stylesheet and
    /// the parameters and returns the root of the result; frees the input
    /// tree however it ends. The errors of GetAsXml.
    static std::unique_ptr<wxXmlNode> ConvertPart(std::unique_ptr<wxXmlNode> root, const wxString& stylesheetPath,
                                                  const wxString& unitSystem, const wxString& decimalSeparator,
                                                  int pageList);

private:
    Input m_input;
    std::vector<ActiveReport> m_reports;
    mutable bool m_converted = false;
};
