#pragma once
// In-memory XSLT of report data and translation of marked XML texts.
#include <aquacommon/aquacommon_export.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/string.h>

class wxXmlDocument;
class wxXmlNode;
class IPOParser;

/// The stylesheet file of a run could not be read or compiled: a fault of
/// the installed stylesheets, never of the data they transform. Its text is
/// "Failed to parse XSLT stylesheet: " followed by the path.
class AQUACOMMON_EXPORT XsltStylesheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~XsltStylesheetError() override;
};

/// A run stopped by its bound of operations (LimitOperations): its result,
/// whatever was made of it, is never handed out. Its text is "XSLT
/// transformation reached its limit of operations".
class AQUACOMMON_EXPORT XsltOperationLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~XsltOperationLimitError() override;
};

/// A run stopped by its allowance of processor time (LimitSeconds): its
/// result, whatever was made of it, is never handed out. Its text is "XSLT
/// transformation reached its limit of processor time".
class AQUACOMMON_EXPORT XsltTimeLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~XsltTimeLimitError() override;
};

/// A run stopped by its bound of memory (LimitMemory): its result, whatever
/// was made of it, is never handed out. Its text is "XSLT transformation
/// reached its limit of memory".
class AQUACOMMON_EXPORT XsltMemoryLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~XsltMemoryLimitError() override;
};

/// One XSLT run: a stylesheet file applied to an XML text held in memory,
/// or to a toolkit tree handed over as it is.
/// Each run (each report task) uses its own transformer; several run at once
/// on different threads. A stylesheet file parsed once is kept and reused by
/// later runs while the file is unchanged.
///
/// Safety: the input XML is parsed without entity substitution, DTD loading
/// or network access; the stylesheet may not write files, create directories
/// or use the network; the string parameters reach it as literals whatever
/// they hold. The run formats numbers in the "C" locale on the calling thread
/// only; the process locale is never touched.
class AQUACOMMON_EXPORT XsltInMemoryTransformer {
public:
    XsltInMemoryTransformer();
    ~XsltInMemoryTransformer();
    XsltInMemoryTransformer(const XsltInMemoryTransformer&) = delete;
    XsltInMemoryTransformer& operator=(const XsltInMemoryTransformer&) = delete;

    /// Applies the stylesheet to the XML text with the parameters
    /// "unitsystem" and "decsep" (strings) and "pagelist" (the number).
    /// Returns the root of the result tree; the caller owns it.
    /// Throws std::runtime_error with one of:
    ///  "Failed to parse XSLT stylesheet: " + path (an XsltStylesheetError);
    ///  "Failed to parse XML document";
    ///  "XSLT transformation failed" [+ "\nError: " msg + "\nLine: " n [+ "\nFile: " file]];
    ///  "Failed to convert transformation result to string";
    ///  "Unable to load xml structure from xslt transformed buffer";
    ///  "PDF Report: Markup invalid.".
    wxXmlNode* Transform(const wxString& xml, const wxString& stylesheetPath, const wxString& unitSystem,
                         const wxString& decimalSeparator, int pageList);
    /// The same for XML text already held as UTF-8 bytes.
    wxXmlNode* Transform(std::string_view utf8Xml, const wxString& stylesheetPath, const wxString& unitSystem,
                         const wxString& decimalSeparator, int pageList);
    /// The same for a toolkit tree, which is only read: the stylesheet reads
    /// a document of the XML library made from the tree node by node, never
    /// the tree written as text and parsed again, so no bound of the parser
    /// on the size of a text refuses it and nothing is read twice. The
    /// document holds what the parser would make of the tree written as
    /// text, but for white space the writer would add between elements:
    /// names as they are (no namespaces), each text and attribute value as
    /// UTF-8 with a character XML does not take (a control character but
    /// tab and the line ends, U+FFFE, U+FFFF) or one UTF-8 can't encode (a
    /// lone surrogate) as U+FFFD, adjacent texts and CDATA sections as one
    /// text, comments and processing instructions as they are. The errors of
    /// the text form, but "Failed to parse XML document" only for a root
    /// that is not an element and for elements nested deeper than the
    /// parser takes them (257); the stylesheet's is an XsltStylesheetError,
    /// raised before the tree is read. std::bad_alloc when memory runs out.
    /// `read`, when given, is called once the document is made, before the
    /// stylesheet runs: from then on the tree is no longer read and may be
    /// freed (on another thread too).
    wxXmlNode* Transform(const wxXmlNode& root, const wxString& stylesheetPath, const wxString& unitSystem,
                         const wxString& decimalSeparator, int pageList, const std::function<void()>& read = {});
    /// With true, the result document is freed piece by piece while its tree
    /// is made, so that the two are never whole at once. For a thread whose
    /// heap is used again next: one that gives its heap's top back whenever
    /// it is freed would give and take it again for each piece.
    void FreeResultWhileCopying(bool free);
    /// Bounds the runs that follow: each may take at most this many of the
    /// stylesheet processor's operations of each kind (an instruction of the
    /// stylesheet carried out; a step of an XPath expression evaluated: a
    /// node visited, a value compared), 0 for no bound. A run that reaches
    /// it stops where it is and throws XsltOperationLimitError. Counted the
    /// same on every machine, so a part's stylesheet ends or stops the same
    /// wherever it runs.
    void LimitOperations(unsigned long operations);
    /// Bounds the runs that follow by the processor time of the thread
    /// that runs them: each may take at most `seconds` of it, counted from
    /// the moment it is asked for (Transform), the reading of its input
    /// included, what the `read` of Transform takes not; 0 or less,
    /// infinity or no number for no bound. A run that
    /// reaches it stops where it is, at the stylesheet's next instruction or
    /// the next step of the XPath expression it evaluates, and throws
    /// XsltTimeLimitError. A timer on the thread's processor-time clock
    /// tells the run, through a realtime signal whose handler the first
    /// bounded run installs (SIGRTMIN + 5, restarting calls it interrupts);
    /// the timer is deleted before the run ends, so that no signal of it
    /// reaches the thread afterwards. Counted on the machine the run takes
    /// place on: where every machine must agree, the bound of operations
    /// decides.
    void LimitSeconds(double seconds);
    /// Bounds the runs that follow by the memory the stylesheet's work
    /// holds: the nodes it makes on the run's thread (its result, the
    /// trees its variables hold, a document it reads) with their texts, at
    /// their size, less those it frees, and the text it is adding to; at
    /// most `bytes` of them at once, 0 or less, infinity or no number for
    /// no bound. Counted from inside the run, as each node is made, on the
    /// run's thread alone (other threads' work is none of it): a run that
    /// reaches it stops there, as its clock stops it, and throws
    /// XsltMemoryLimitError. Counted the same on every machine.
    void LimitMemory(double bytes);
    /// The operations the last run took, both kinds added up (counted only
    /// under a bound).
    unsigned long Operations() const;
    /// The most bytes the last run held at once, as LimitMemory counts them
    /// (counted only under a bound).
    double Memory() const;

private:
    struct Impl;

    void DoTransform(std::string_view utf8Xml, const wxString& stylesheetPath, const wxString& unitSystem,
                     const wxString& decimalSeparator, int pageList);
    /// The stylesheet of the path, kept for the run; XsltStylesheetError.
    void LoadStylesheet(const wxString& stylesheetPath);
    /// Applies the stylesheet to the input document with the parameters.
    void Apply(const wxString& unitSystem, const wxString& decimalSeparator, int pageList);
    void SerialiseResult();
    void ConvertResultStringToXmlDoc();
    wxXmlNode* GetXmlDocumentDetachedRoot();

    std::unique_ptr<Impl> m_impl;
};

/// Replaces, in place, element texts and attribute values by their
/// translations from the host's IPOParser.
class AQUACOMMON_EXPORT TranslateXmlNodes {
public:
    /// Kind 0: the text of the element (its first child's content);
    /// kind 1: the named attribute of the element.
    struct Rule {
        int kind;
        std::string element;
        std::string attribute;
    };

    /// The parser must outlive this object.
    TranslateXmlNodes(const IPOParser& parser, std::string language, std::vector<Rule> rules);

    /// Translates the node, its following siblings and all their descendants.
    /// The first rule whose element name equals a node's name (exactly)
    /// applies; empty texts and empty translations change nothing. A
    /// translated attribute moves to the end of the node's attribute list.
    void Translate(wxXmlNode* node) const;

    /// What translating costs, in the units of the caller's meter: each
    /// node visited, and each text or value looked up, besides each of its
    /// characters.
    struct Prices {
        double node;
        double lookup;
        double character;
    };
    /// The same, each node charged to `charge` before it is visited and
    /// each look-up before it is made, in document order; once `charge`
    /// says no (its meter is spent) the pass stops there and returns false,
    /// leaving what follows as it is. Walked without recursion.
    bool Translate(wxXmlNode* node, const Prices& prices, const std::function<bool(double)>& charge) const;

private:
    /// The node's text or value translated, the look-up charged first;
    /// false where the charge said no.
    bool TranslateOne(wxXmlNode* node, const Prices& prices, const std::function<bool(double)>& charge) const;

    const IPOParser& m_parser;
    std::string m_language;
    std::vector<Rule> m_rules;
    /// The rules' element and attribute names, compared with a node's as
    /// they are.
    std::vector<std::pair<wxString, wxString>> m_names;
};
