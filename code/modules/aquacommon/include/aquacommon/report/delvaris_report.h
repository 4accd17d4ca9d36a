#pragma once
// The PDF report document: a PdfDocument that knows the report's
// configuration, fonts, page header and metadata, and builds its pages by
// walking a report XML tree whose elements are drawing instructions.
//
// Lengths are in the document's user unit (millimetres by default), font
// sizes in points; the page header assumes the landscape A4 page.
// Nothing here throws of its own: a missing logo or font file draws
// nothing, unknown elements are skipped. What an element handler throws
// leaves CreateReport unchanged.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/pdf/pdf_document.h>
#include <aquacommon/report/message_text_formatter.h>
#include <aquacommon/report/report_diagram_factory.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/report/translation_provider.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquadata/keyed_hash.h>

#include <wx/gdicmn.h>
#include <wx/hashmap.h>
#include <wx/mstream.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class wxXmlNode;
class TranslateXmlNodes;
class BaseDiagram;
class DelvarisReportDiagram;

/// What the host fills in for one report; moved into the report, which then
/// owns the diagram factory and the message formatter.
struct AQUACOMMON_EXPORT DelvarisReportConfig {
    struct FontInfo {
        /// "UTF" (a family with regular and bold faces), "CJK" (a family for
        /// Chinese, Japanese or Korean text), "CJK-UNI" (a font file, its
        /// bold face in the file named with "-Bold" before the extension),
        /// anything else: no font is added.
        wxString kind;
        /// The family, or for "CJK-UNI" the font file name.
        wxString name;
    };

    DelvarisReportConfig();
    ~DelvarisReportConfig();
    DelvarisReportConfig(DelvarisReportConfig&&) noexcept;
    DelvarisReportConfig& operator=(DelvarisReportConfig&&) noexcept;
    DelvarisReportConfig(const DelvarisReportConfig&) = delete;
    DelvarisReportConfig& operator=(const DelvarisReportConfig&) = delete;

    int orientation = wxLANDSCAPE;
    wxString unit = wxS("mm");
    int paperFormat = wxPAPER_A4;
    wxString longTitle;     ///< second header line; empty: none
    wxString shortTitle;    ///< third header line; empty: none
    wxString versionInfo;   ///< program version, part of the creator entry
    wxString unitSystem;    ///< unit-system id for messages and plant graphics
    wxString author;        ///< author entry
    wxString projectNumber; ///< title entry: number ": " title " (" agent ")"
    wxString projectTitle;
    wxString projectAgent;
    wxString pdfFileName;           ///< file written by CreateAndSaveFile
    wxString companyLogo;           ///< image of the companylogo element; empty: none
    wxString locale = wxS("en_GB"); ///< kept for the host; the report does not read it
    wxString resourceDirectory;     ///< folder of the header logos and stylesheets
    wxString fontSearchPath;        ///< folder added to the font manager's search path
    FontInfo font;                  ///< the report font
    /// Project UUID to that project's plant graphics in step order (step 1 first).
    std::map<wxString, std::vector<SvgGraphicInfo<ArchiveLoadPolicy>>> projectGraphics;
    std::unique_ptr<DelvarisReportDiagramFactory> diagramFactory; ///< maker of picture diagrams
    std::unique_ptr<MessageTextFormatter> messageFormatter;       ///< none: module messages are left out
    /// What each part of a report made by the report pipeline may cost (see
    /// aquacommon/report/report_work.h); the tests measure prices with
    /// smaller budgets.
    aquacommon::WorkRate workRate = aquacommon::report::kReportWork;
};

class AQUACOMMON_EXPORT DelvarisReport : public PdfDocument {
public:
    using XmlHandler = std::function<void(const wxXmlNode*)>;
    /// A part of the report whose meter ran out: its pages stop where it
    /// reached, and the rest of its elements are passed over.
    struct CutPart {
        std::string module; ///< the part's module code; empty for the general part
        std::string reason; ///< why, as the report's last page says it, untranslated
        std::string detail; ///< the meter's figures, for a log
    };
    using DiagramHandler = std::function<void(const wxXmlNode*, const wxPoint&, double)>;

    /// The provider translates every report text into the printout language
    /// and must outlive the report.
    DelvarisReport(DelvarisReportConfig&& config, const ITranslationProvider& translationProvider);
    ~DelvarisReport() override;

    /// Builds the whole document from the report tree (the root itself draws
    /// nothing), adds the disclaimer page, closes the document and returns its
    /// bytes, which live as long as the report. Call one of the three builds once.
    const wxMemoryOutputStream& CreateReport(wxXmlNode* root);
    /// The same build from a tree it takes over: each element below the root
    /// is freed as soon as its pages are built, so the pages take up the
    /// memory of the tree they are built from.
    const wxMemoryOutputStream& CreateReport(std::unique_ptr<wxXmlNode> root);
    /// The same build, each element below the root translated first with
    /// `translation` (which must outlive the call; null: none), on the
    /// meter of the part the element belongs to: each node it visits and
    /// each text it looks up is charged before (kWorkPerTranslatedNode,
    /// kWorkPerMessageLookup and kWorkPerCharacter), and a part whose meter
    /// runs out is translated no further, as it is walked no further.
    const wxMemoryOutputStream& CreateReport(std::unique_ptr<wxXmlNode> root, const TranslateXmlNodes* translation);
    /// The same build, leaving the document open.
    void Create(wxXmlNode* root);
    /// The same build, then writes the file pdfFileName; false when it could
    /// not be written completely.
    bool CreateAndSaveFile(wxXmlNode* root);

    /// Switches the user unit ("pt", "mm", "cm", "in"); the position and
    /// everything drawn stay as they are.
    void SetUnit(const wxString& unit);
    /// Closes the current subpath and paints it: 1 stroke, 2 fill, 3 fill and
    /// stroke (fills by the filling rule in force), anything else discards it.
    void ClosePdfPath(int style);
    /// Mirrors the y axis, then applies the matrix (a, b, c, d, e, f) in points.
    void TransformWithYAxis(double a, double b, double c, double d, double e, double f);

    /// The parts cut short by their meters, in part order; empty when every
    /// part printed all it had (and for a report of elements without parts).
    /// Once the report is written, then also each part (and the report's own
    /// pages after the parts, as the general part's) some of whose pages
    /// the document's writer refused and wrote empty, or whose drawings on
    /// them it refused and left out (PdfDocument::PagesWrittenEmpty,
    /// PagesWithDrawingsLeftOut): the report's last page, drawn before, does
    /// not name these.
    const std::vector<CutPart>& CutParts() const { return m_cutParts; }
    /// The parts of the report that could not be made at all (the pipeline
    /// left them out, a line in each one's place), which the report's last
    /// page names before the parts cut short: a reader who turns to it sees
    /// everything the report lacks. Set before the report is built.
    void SetPartsLeftOut(std::vector<CutPart> parts) { m_leftOutParts = std::move(parts); }
    /// What each part walked cost its meter, in part order: the units
    /// charged and its budget.
    /// Its pages (1-based, first and last; none where last < first), and how
    /// many of them were written on its own meter when it ended; a part's
    /// pages that cost little are kept unwritten instead (`kept`) and
    /// written with the report's own pages, on the report's own meter.
    struct PartWork {
        std::string module;
        double used = 0;
        double budget = 0;
        int firstPage = 0;
        int lastPage = 0;
        int pagesWritten = 0;
        bool kept = false;
    };
    const std::vector<PartWork>& PartsWork() const { return m_partsWork; }
    /// What the report's own work cost its own meter: the pages of its
    /// parts kept unwritten (written at a part's end, where the next part
    /// could make the document write them on its clock, or when the
    /// document closes), its own closing pages, the document written at
    /// its close and its pages freed then. Each is charged before it is
    /// done; the units charged, the budget, the pages written on it, the
    /// processor time its work took of its allowance, and whether a
    /// ceiling was reached.
    struct OwnWork {
        double used = 0;
        double budget = 0;
        int pagesWritten = 0;
        double seconds = 0;
        double allowance = 0;
        bool spent = false;
        bool overTime = false;
    };
    const OwnWork& ReportsOwnWork() const { return m_own; }

    /// The page header, drawn at the start of every page.
    void Header() override;
    /// Markup messages go through the same provider as every other report
    /// text, so they stay in the printout language.
    wxString TranslateMessage(const wxString& text) const override;

    using PdfDocument::AddPage;

    wxString GetLongTitle() const;
    bool HasLongTitle() const;
    wxString GetShortTitle() const;
    bool HasShortTitle() const;
    wxString GetVersionInfo() const;
    wxString GetUnitSystem() const;
    wxString GetProjectNumber() const;
    wxString GetProjectTitle() const;
    wxString GetProjectAgent() const;
    wxString GetPdfFileName() const;
    bool HasCompanyLogo() const;
    wxString GetDefaultFont() const;
    void SetDefaultFont(const wxString& font);
    wxString GetModuleType() const;
    void SetModuleType(const wxString& moduleType);
    wxString GetTimeStamp() const;
    wxString GetCurrentComponenType() const;
    void SetCurrentComponentType(const wxString& type);
    bool HasROCC() const;
    void SetHasROCC(bool hasROCC);
    wxString GetDelvarisLogoFilePath() const;
    wxString GetCorvantLogoFilePath() const;
    /// The file name in the resource directory, as an absolute path.
    wxString GetFullXSLTFilePath(const wxString& fileName) const;

protected:
    // ---- Set-up before the walk ---------------------------------------------
    void PrepareReportSettings();
    void SetupPageNumbering();
    void SetReportMetaData();
    void SetupFontSearchPath();
    void SetReportBaseLayout();
    void AddSpecialFonts();
    /// Regular face, and the bold one only when the regular one was added.
    bool AddFontUTF(const wxString& family);
    void AddFontCJK_UNI(const wxString& fileName);
    bool AddFontCJK_UNI_Regular(const wxString& fileName);
    bool AddFontCJK_UNI_Bold(const wxString& fileName);
    void AddDefaultFont();
    void EnableTranslation();
    /// Automatic page breaks on or off; the break margin stays as set.
    void EnableAutoPageBreak();
    void DisableAutoPageBreak();

    // ---- The walk and its tables ----------------------------------------------
    /// Dispatches every element below node (not node itself) in document
    /// order, each before its children; unknown elements are transparent.
    ///
    /// The report pipeline begins each part's elements with a "reportpart"
    /// element ("module": its code, empty for the general part; "bytes":
    /// the size of the project data its stylesheet read): from there on the
    /// walk charges that part's meter (a WorkMeter at the configuration's
    /// workRate for that size), the elements walked, the pages begun and
    /// all that their handlers draw. Once a part's meter is spent its
    /// remaining elements are passed over, and the part is cut short
    /// (CutParts). Elements before the first "reportpart" are not metered:
    /// a host that builds its own report tree answers for it.
    ///
    /// A "bound" element ("pages": how many pages from where it begins)
    /// holds what may print over at most that many pages: its elements and
    /// the markup's rows and lines stop where the bound is reached, and its
    /// "leftout" child (passed over otherwise) is walked then to say what
    /// was left out.
    void CreateReportPartFromXML(const wxXmlNode* node);
    /// Charges the current part's meter; false once it is spent (true
    /// outside parts).
    bool ChargePart(double units);
    /// Whether the current part's meter is spent.
    bool PartSpent() const;
    /// The handler of one element (name without regard to letter case), without its children.
    void CallXmlNodeHandler(const wxXmlNode* node);
    /// Adds or replaces the handler of an element name (stored lower-cased).
    void RegisterXmlHandler(const wxString& element, XmlHandler handler);
    /// Adds or replaces the handler of a diagram type (stored lower-cased).
    void RegisterDiagramHandler(const wxString& type, DiagramHandler handler);
    void CallDiagramNodeHandler(const wxXmlNode* node);

    // ---- Element handlers -------------------------------------------------------
    /// The text a cell or the module line prints: the element's text, its
    /// "msg" children (the report's own words) counting as text in the
    /// printout language. Each message looked up is charged to the current
    /// part before (kWorkPerMessageLookup); once its meter is spent the
    /// rest of the messages are not looked up.
    wxString PrintedText(const wxXmlNode* node);
    void GetProjectTypeFromXML(const wxXmlNode* node);
    void GetProjectTitleFromXML(const wxXmlNode* node);
    void AddPage(const wxXmlNode* node);
    void AddCompanyLogo(const wxXmlNode* node);
    void AddBookmark(const wxXmlNode* node);
    void SetPosition(const wxXmlNode* node);
    void AddLineFeed(const wxXmlNode* node);
    /// A cell: its text cut with a mark to its width. A cell marked
    /// repeat="head" (a column heading) is part of the running head from
    /// it on, and one marked repeat="place" the line below the headings
    /// that says where the rows stand (without text: no such line); each
    /// head cell after another cell or element starts a new running head.
    void AddCell(const wxXmlNode* node);
    void AddXMLCell(const wxXmlNode* node);
    /// Dispatches the diagram by its type with automatic page breaks off;
    /// afterwards they are on with the bottom margin as it was before, also
    /// when the diagram throws. A diagram without "y" stands at the current
    /// y (see BeginDrawing and EndDrawing for where it lands and where the
    /// position is afterwards).
    void AddDiagram(const wxXmlNode* node);

    // ---- Diagram handlers: the element, its position and its width ---------------
    /// "pass": an RO pass diagram, closed-circuit when the project is (HasROCC),
    /// drawn on a 460 x 180 template.
    void AddROPassDiagram(const wxXmlNode* node, const wxPoint& position, double width);
    /// "overview": an RO overview diagram on a 540 x 200 template.
    void AddROOverviewDiagram(const wxXmlNode* node, const wxPoint& position, double width);
    /// "uf_design", "uf_backwash", "uf_overview", "uf_overview_seawater": the
    /// picture the configuration's diagram factory makes for types 0 to 3.
    void AddUFDesignDiagram(const wxXmlNode* node, const wxPoint& position, double width);
    void AddUFBackwashDiagram(const wxXmlNode* node, const wxPoint& position, double width);
    void AddUFOverviewDiagram(const wxXmlNode* node, const wxPoint& position, double width);
    void AddUFOverviewDiagramSeawater(const wxXmlNode* node, const wxPoint& position, double width);
    /// Draws the diagram with its labels off through a device context in
    /// millimetres onto a template of templateWidth x templateHeight, and
    /// places that at (x, y) scaled to width (0: its own size), the height
    /// in proportion; at the top of the next page when it does not fit
    /// (BeginDrawing).
    void DrawDiagram(BaseDiagram& diagram, double x, double y, double width, double templateWidth,
                     double templateHeight);
    /// Places the picture on a template of its pixel size in user units,
    /// filling it, at (x, y) scaled to width, the height in proportion; at
    /// the top of the next page when it does not fit (BeginDrawing). Null
    /// draws nothing. Every placed picture is its own image in the PDF.
    void DrawDiagram(const DelvarisReportDiagram* diagram, int x, int y, int width);

    // ---- Drawings in the flow of the page -------------------------------------
    /// Where the page body starts: the header leaves the position there.
    static constexpr double kBodyTop = 30;
    /// The report's top margin: where a page begins before its header.
    static constexpr double kTopMargin = 25;
    /// The top of a drawing `height` high that would start at `y`: `y` when
    /// it ends above the page's bottom margin, or when a new page would not
    /// hold it either (it is taller than the page body); else the body top
    /// of a new page, its header drawn. Call it when the drawing's size is
    /// known and before it is drawn; EndDrawing after.
    double BeginDrawing(double y, double height);
    /// After a drawing placed at (x, top) with that size: tells
    /// DrawingPlaced, then, for a drawing that stood at the current y
    /// (`inFlow`) or began a new page, puts the position back where it was
    /// before the drawing, at the drawing's top, and makes the height of the
    /// last cell the tallest of the drawings standing at that top on this
    /// page: the next drawing of a row can stand beside it, and a line break
    /// without height moves below the row. Any other drawing leaves the
    /// position as it was.
    void EndDrawing(bool inFlow, double x, double top, double width, double height);
    /// Told of every diagram and plant overview placed, with its box on the
    /// current page (user units); does nothing here.
    virtual void DrawingPlaced(double x, double y, double width, double height);

    // ---- Module messages, disclaimer and plant overviews -----------------------
    /// "notes": after a line break of 5, the active messages of the module
    /// "mtype" (exact code; another draws nothing more), switched on by the
    /// 32-bit flag words "flags1" (messages 0 to 31) and "flags2" (32 to 63).
    /// Before the line break, the elements inside its child "some" where a
    /// list is printed, or inside its child "none" where no message is
    /// active; its other children are not walked.
    virtual void AddMessages(const wxXmlNode* node);
    /// Each text translated by the provider and completed by the configured
    /// message formatter, as a bulleted list in the current font; nothing
    /// without a formatter.
    void PrintMessages(const std::vector<std::string>& texts, const std::string& moduleType);
    /// "plantoverview": the graphic "stepid" (1 the first) of the project
    /// "projectuuid" in the configuration's projectGraphics; nothing when
    /// there is none. Throws std::runtime_error "XSLT attribute stepid
    /// missing" or "Invalid XSLT attribute stepid".
    virtual void AddPlantOverview(const wxXmlNode* node);
    /// "plantoverview_xml": the graphic "filename" ("#zip:" and an entry of
    /// data/aquabase.zrc, or an .svg file below the folder "data"), with the
    /// element's children as fixed replacements ("element" id, "value"
    /// text). The same errors as AddPlantOverview for "stepid".
    virtual void AddPlantOverviewXml(const wxXmlNode* node);
    /// A new page with the disclaimer: heading, text, and the closed-circuit
    /// note when the last project type was "ROCC".
    void AddDisclaimer();
    /// The heading, also an outline entry of level 0.
    virtual void AddDisclaimerHeader();
    /// The general disclaimer text, justified.
    virtual void AddDisclaimerMainPart();
    /// The closed-circuit note below the current position, indented by the
    /// cell margin. Translations are inserted into its markup as text.
    virtual void AddROCCDisclaimer();

    // ---- Plant graphics ---------------------------------------------------------
    /// An .svg file named relative to the folder "data" (a leading "/" is
    /// allowed; no "..", ".", empty or backslash parts), with the mappings
    /// from the node `firstMapping` and its following siblings. A name that
    /// is no such file, or a drawing that can't be loaded, gives a graphic
    /// without document (logged at debug level: "Could not create Graphic").
    SvgGraphicInfo<FileLoadPolicy> GetGraphic(const wxString& fileName, const wxXmlNode* firstMapping) const;
    /// The entry of data/aquabase.zrc, with the mappings as GetGraphic.
    SvgGraphicInfo<ArchiveLoadPolicy> GetGraphicArchive(const wxString& entryName, const wxXmlNode* firstMapping) const;
    /// A copy of the project's graphics; empty when the UUID has none.
    std::vector<SvgGraphicInfo<ArchiveLoadPolicy>> GetProjectGraphics(const wxString& projectUuid) const;
    /// Draws the graphic with its texts replaced, at the element's "x", "y"
    /// (offsets from the current position) and "w", "h" (0: 270 and 190),
    /// under the application language "en_EN"; at the top of the next page
    /// when its box does not fit (BeginDrawing). Without "y" it stands at the
    /// current y and the position follows EndDrawing; otherwise the current
    /// position stays (unless the drawing began a new page).
    template <class LoadPolicy>
    void DrawSvgPlantOverview(const wxXmlNode* node, SvgGraphicInfo<LoadPolicy>& graphic);

    // ---- Page header parts --------------------------------------------------------
    void AddHeaderLogos();
    void AddMainTitle();
    void AddLongTitle();
    void AddShortTitle();
    void AddModuleType();
    void AddHeaderLine();
    void AddTimestamp();
    void AddPageNumber();

    // ---- Helpers ------------------------------------------------------------------
    /// The provider's translation of a text; the text itself when there is none.
    wxString TranslateText(const wxString& text) const;
    bool ImageByPoint(const wxString& file, const wxPoint& point, double w = 0, double h = 0,
                      const wxString& type = wxString(), const PdfLink& link = PdfLink(), int maskImage = 0);
    void SetXYByPoint(const wxPoint& point);
    const DelvarisReportConfig& GetConfig() const { return m_config; }
    const ITranslationProvider& GetTranslationProvider() const { return *m_translationProvider; }

private:
    void CreateTimestampString();
    void CreateCorvantLogoFilePath();
    void CreateDelvarisLogoFilePath();
    void CreateXMLHandlerMap();
    void CreateDiagramHandlerMap();
    /// Ends the part being walked (its meter spent: cut short) and begins
    /// the one of the "reportpart" element; null ends the last.
    void StartPart(const wxXmlNode* node);
    /// Shares out what the whole report may cost among the parts of the
    /// "reportpart" elements below `root` (see m_partsBudget).
    void ShareReport(const wxXmlNode* root);
    /// The budget the project data of a "reportpart" element (its "bytes")
    /// pays for, before the report's bound shares it out.
    double PartBudget(const wxXmlNode* part) const;
    /// A part's budget (PartBudget) as the report's cap shares it out.
    double SharedBudget(double budget) const;
    /// Walks `first` and what is below it, and with `siblings` the elements
    /// after it and below them (CreateReportPartFromXML).
    void WalkElements(const wxXmlNode* first, bool siblings);
    /// Walks a "bound" element's children within its pages.
    void WalkBound(const wxXmlNode* node);
    /// The last page, after the disclaimer, of a report whose parts were
    /// left out or cut short: which, and why.
    void AddCutPartsPage();
    /// One line of that page for each of `parts`, below `sentence`.
    void AddPartsLines(const char* sentence, const std::vector<CutPart>& parts);
    void BuildPages(wxXmlNode* root);
    void AddUFDiagram(const wxXmlNode* node, const wxPoint& position, double width, int diagramType);
    /// Places a recorded template as a diagram: at (x, y) scaled to width,
    /// or at the top of the next page (BeginDrawing, EndDrawing).
    void PlaceTemplate(int id, double x, double y, double width);

    /// A title of the page header as it is shown (FitTitle): fitted once
    /// for every page that shows it, where fitting a title of many marks
    /// costs more than drawing it. Its text is not kept to be compared on
    /// each page (a project's title may be megabytes long): whoever changes
    /// the text marks it not fitted.
    struct FittedTitle {
        wxString family;    ///< the font it was fitted in, at `fontSize`
        double fontSize = 0;
        double limit = 0;   ///< the width it fits
        wxString shown;     ///< what the header shows of it
        double size = 0;    ///< at this size
        double work = 0;    ///< drawing it on a page (kWorkPerTitleCharacter and after)
        bool fitted = false;
    };
    /// `text` fitted in `limit` in the current font, from `title` when it
    /// was fitted so before (from the same text).
    const FittedTitle& FitTitle(FittedTitle& title, const wxString& text, double limit);
    /// What the host's long and short title cost a page that shows them,
    /// fitted as the header fits them.
    double HostTitlesWork();
    /// Draws a fitted title at (x, y) in a cell of `width`.
    void DrawTitle(const FittedTitle& title, double x, double y, double width, int align);

    std::unordered_map<wxString, XmlHandler, aquadata::KeyedHash, wxStringEqual> m_xmlHandlers;
    std::unordered_map<wxString, DiagramHandler, aquadata::KeyedHash, wxStringEqual> m_diagramHandlers;
    DelvarisReportConfig m_config;
    wxString m_defaultFont = wxS("Arial");
    wxString m_moduleType;
    FittedTitle m_longTitle, m_shortTitle, m_moduleTitle;
    /// What each part's budget holds for the host's titles (ShareReport).
    double m_titlesRoom = 0;
    wxString m_timeStamp;
    wxString m_currentComponentType;
    wxString m_corvantLogoFilePath;
    wxString m_delvarisLogoFilePath;
    bool m_hasROCC = false;
    const ITranslationProvider* m_translationProvider;
    int m_placedPictures = 0; ///< numbers the picture diagrams' images
    /// The diagram element being dispatched has no "y": it stands at the current y.
    bool m_diagramInFlow = false;
    /// Where the position was when the drawing being placed began, and
    /// whether it began a new page (BeginDrawing).
    double m_drawingStartX = 0;
    bool m_drawingBrokePage = false;
    /// The drawings standing side by side at one top of one page, and the
    /// tallest of them: the height a line break below them moves by.
    struct DrawingRow {
        int page = 0;
        double top = 0;
        double tallest = 0;
    };
    DrawingRow m_drawingRow;
    /// The meter of the part being walked, and its module code.
    std::optional<aquacommon::WorkMeter> m_partMeter;
    std::string m_partModule;
    double m_partStart = 0; ///< the thread's processor time when the part began
    /// The pipeline shared the report's processor time so that the other
    /// parts left this one less than it would have had alone.
    bool m_partShared = false;
    /// The report's cap left this part fewer units than its own budget.
    bool m_partUnitsShared = false;
    /// What the parts of the report pay for together (their budgets added
    /// up), and how the cap shares it out (SharedBudget): the whole report
    /// costs no more units than one part may at most, nor more processor
    /// time than one part may at most, however many parts it has. Each
    /// part keeps of its budget up to the constant that pays for its own
    /// pages (or its share of the cap where those of all the parts
    /// together pass it, m_floorShare); what lies beyond goes to
    /// the parts by what they have beyond it (m_beyondShare), so that large
    /// parts can't cut a small one short.
    double m_partsBudget = 0;
    double m_floorShare = 1;
    double m_beyondShare = 1;
    /// The processor seconds the walks of the parts before took less than
    /// they were allowed, not yet handed on, and the budgets of the parts
    /// not yet begun: each part begun gets its share of what is left over
    /// by its budget (StartPart).
    double m_secondsLeftOver = 0;
    double m_budgetAhead = 0;
    std::vector<CutPart> m_cutParts;
    std::vector<CutPart> m_leftOutParts;
    std::vector<PartWork> m_partsWork;
    /// The report's own work (OwnWork), and its meter while it works.
    OwnWork m_own;
    /// The pages written before the part being walked began.
    int m_writtenBeforePart = 0;
    aquacommon::WorkMeter* m_ownMeter = nullptr;
    /// Runs `work` on the report's own meter, with `units` more of budget
    /// (and the processor time they may take) and charged `charged` before.
    void OnOwnMeter(double units, double charged, const std::function<void()>& work);
    /// Writes, or keeps for the end, the pages of the part that ends; `next`
    /// the part after it (null: the report's own pages).
    void EndPartPages(PartWork& part, const wxXmlNode* next);
    /// Closes the document and frees its pages on the report's own meter.
    void CloseOnOwnMeter(const std::function<void()>& close);
    /// Ends the last part, then adds the disclaimer and the page of what
    /// the report lacks, on the report's own meter.
    void AddClosingPages();
    /// The page each part begins on, with its module, in order; the report's
    /// own pages after the parts as the general part's (StartPart).
    std::vector<std::pair<int, std::string>> m_partPages;
    /// Adds the parts of the pages the writer refused to those cut short,
    /// once the document is written.
    void NoteRefusedPages();
    /// A cell as it is printed.
    struct PrintedCell {
        double width = 0, height = 0;
        int border = 0, ln = 0, align = 0, fill = 0;
        wxString text;
        /// Where the runs of the text as it was laid out begin (CellRuns).
        std::vector<std::size_t> runs;
        /// A text wider than the cell goes on below, in the cell's column
        /// (DrawWrappedCell), rather than being cut with an ellipsis.
        bool wrap = false;
    };
    /// Where each run of a cell's text begins, as the text library cuts it
    /// (PdfDocument::TextRuns).
    std::vector<std::size_t> CellRuns(const wxString& text) const;
    void DrawCell(const PrintedCell& cell);
    /// A cell's text over as many lines of the cell's height as it takes,
    /// each in the cell's column, broken after the last blank that fits
    /// (a word longer than the line where the line ends); afterwards the
    /// position is where the cell's "ln" puts it after its last line. Each
    /// line after the first is priced before it is laid out as a cell of
    /// the rest of the text is (the first was, with the element).
    void DrawWrappedCell(const PrintedCell& cell);
    /// The running head: the column headings of the rows being printed and
    /// the line saying where they stand, in their font, drawn below the
    /// page header of each page that a page break starts among the rows,
    /// so that a reader of that page knows the columns and the place. Any
    /// element but a cell or a line feed ends it.
    struct RunningHead {
        std::vector<PrintedCell> cells;
        PrintedCell place;
        wxString family, style;
        double size = 0;
        bool open = false; ///< the last element handled was a head cell
    };
    RunningHead m_runningHead;
    void AddRunningHead();
    /// The heading of the section being printed ("sectionhead": its words,
    /// in their font, bold), drawn below the page header of each page that
    /// a page break starts within the section, above the running head, so
    /// that a page the section goes on to says what it continues. A page
    /// element, a part, the disclaimer and the page of what was left out
    /// end it. While one is held, the page's top margin is below it, so
    /// that what measures a page by its margins measures the room left.
    struct SectionHead {
        PrintedCell cell;
        wxString family;
        double size = 0;
    };
    std::optional<SectionHead> m_sectionHead;
    void SetSectionHead(const wxXmlNode* node);
    void EndSectionHead();
    void AddSectionHead();
    /// Where a page body starts below the header: below the section's
    /// heading where one is held.
    double BodyTop() const;
};
