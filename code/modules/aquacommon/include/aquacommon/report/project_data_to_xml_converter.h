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

    /// A part the report could not make and left out (see GetAsXml).
    struct MissingPart {
        std::string module; ///< the part's module code; empty for the general part
        std::string reason; ///< why, as the report's line says it, untranslated
        std::string error;  ///< the failure's own text, for a log
        /// The part was made, but its pages stop where it reached what its
        /// project data may cost the report (ReportController): the rest
        /// of them is left out.
        bool cutShort = false;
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
    /// caller's locale and the process locale are not touched. Each
    /// stylesheet reads its tree as it is (see XsltInMemoryTransformer's
    /// Transform of a tree). A module part whose page list is 0 chooses no
    /// page: its tree is taken over and freed, unread, and it adds nothing.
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
    /// The same, but a part that its own data keeps from being made is left
    /// out, and the others are made: a part whose stylesheet fails on its
    /// tree or makes no report markup of it, whose stylesheet reaches the
    /// operations its data pays for (kOperationsPerUnit of
    /// aquacommon/report/report_work.h), whose step reaches the processor
    /// time the part may take (its tree made ready for its stylesheet and
    /// transformed: XsltTimeLimitError), or for which memory runs out.
    /// In its place the result holds a page with a line saying which part
    /// is missing (the general part, or a module by its code) and why, its
    /// texts "msg" elements that the report translates, and `missing` gets
    /// the part, in part order. Faults of the installation or of the host
    /// still throw as above: a stylesheet name refused, a stylesheet that
    /// can't be read or compiled, a part without a tree.
    std::unique_ptr<wxXmlNode> GetAsXml(bool generalHere, std::vector<MissingPart>* missing) const;

    /// One part on the calling thread: takes over the root, transforms it
    /// with the stylesheet and the parameters and returns the root of the
    /// result; frees the input tree however it ends. The errors of GetAsXml.
    static std::unique_ptr<wxXmlNode> ConvertPart(std::unique_ptr<wxXmlNode> root, const wxString& stylesheetPath,
                                                  const wxString& unitSystem, const wxString& decimalSeparator,
                                                  int pageList);

    /// What a part's tree weighs for the budget of its pages, read without
    /// changing it: its size as text, about what its stylesheet reads, and
    /// for each of its details up to the appendix's bound of rows the bytes
    /// that pay for the row it prints there (aquacommon/report/
    /// report_work.h). Throws "Unable to save project data structure to
    /// stream" for a part without a tree.
    static double WeighPart(const wxXmlNode* root);

private:
    Input m_input;
    std::vector<ActiveReport> m_reports;
    mutable bool m_converted = false;
};
