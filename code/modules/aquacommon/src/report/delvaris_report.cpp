// Construction, set-up, page header and builds of the report document.
#include <aquacommon/one_line.h>
#include <aquacommon/pdf/pdf_font_manager.h>
#include <aquacommon/printable_text.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/xslt_transformer.h>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <iostream>
#include <utility>

namespace {

const wxString kRegular;
const wxString kBold = wxS("B");

/// Header geometry on the landscape A4 page.
constexpr double kLogoWidth = 30;
constexpr double kLongTitleWidth = 200;
constexpr double kShortTitleWidth = 120;
constexpr double kModuleTypeWidth = 80;

} // namespace

DelvarisReport::DelvarisReport(DelvarisReportConfig&& config, const ITranslationProvider& translationProvider)
    : PdfDocument(config.orientation, config.unit, static_cast<wxPaperSize>(config.paperFormat)),
      m_config(std::move(config)),
      m_translationProvider(&translationProvider) {
    CreateTimestampString();
    CreateCorvantLogoFilePath();
    CreateDelvarisLogoFilePath();
    CreateXMLHandlerMap();
    CreateDiagramHandlerMap();
}

DelvarisReport::~DelvarisReport() = default;

// ---- Builds -----------------------------------------------------------------

void DelvarisReport::BuildPages(wxXmlNode* root) {
    PrepareReportSettings();
    ShareReport(root);
    CreateReportPartFromXML(root);
    AddClosingPages();
}

void DelvarisReport::AddClosingPages() {
    StartPart(nullptr);
    // The report's own pages, on its own meter (its budget holds them).
    OnOwnMeter(0, 0, [this] {
        AddDisclaimer();
        if (!m_cutParts.empty() || !m_leftOutParts.empty()) AddCutPartsPage();
    });
}

void DelvarisReport::CloseOnOwnMeter(const std::function<void()>& close) {
    namespace work = aquacommon::report;
    // The pages kept unwritten are written when the document closes, each
    // page's total and links written, and what the pages hold freed:
    // all on the report's own meter, charged before.
    const double kept = UnitsUnwritten();
    const double closing = kept + work::kWorkPerPageClosed * PageNo();
    const double freeing = work::kWorkPerUnitFreed * kept + work::kWorkPerPageFreed * PageNo();
    OnOwnMeter(closing, closing, close);
    OnOwnMeter(freeing, freeing, [this] { FreePages(); });
}

const wxMemoryOutputStream& DelvarisReport::CreateReport(wxXmlNode* root) {
    BuildPages(root);
    CloseOnOwnMeter([this] { Close(); });
    NoteRefusedPages();
    return CloseAndGetBuffer();
}

const wxMemoryOutputStream& DelvarisReport::CreateReport(std::unique_ptr<wxXmlNode> root) {
    return CreateReport(std::move(root), nullptr);
}

const wxMemoryOutputStream& DelvarisReport::CreateReport(std::unique_ptr<wxXmlNode> root,
                                                         const TranslateXmlNodes* translation) {
    namespace work = aquacommon::report;
    const auto charge = [this](double units) { return ChargePart(units); };
    PrepareReportSettings();
    ShareReport(root.get());
    if (root) {
        // Each element is walked alone below a root of its own, then freed.
        wxXmlNode holder(wxXML_ELEMENT_NODE, wxString());
        while (wxXmlNode* element = root->GetChildren()) {
            root->SetChildren(element->GetNext());
            element->SetNext(nullptr);
            holder.SetChildren(element);
            // Translated on the meter of its part (its "reportpart" walked
            // before it), which a spent meter stops: the walk then passes
            // over what is left of the part untranslated.
            if (translation && !PartSpent() && element->GetName() != wxS("reportpart"))
                translation->Translate(element,
                                       {work::kWorkPerTranslatedNode, work::kWorkPerMessageLookup,
                                        work::kWorkPerCharacter},
                                       charge);
            CreateReportPartFromXML(&holder);
            holder.SetChildren(nullptr);
            delete element;
        }
    }
    AddClosingPages();
    CloseOnOwnMeter([this] { Close(); });
    NoteRefusedPages();
    return CloseAndGetBuffer();
}

void DelvarisReport::Create(wxXmlNode* root) { BuildPages(root); }

bool DelvarisReport::CreateAndSaveFile(wxXmlNode* root) {
    BuildPages(root);
    bool saved = false;
    CloseOnOwnMeter([&] { saved = SaveAsFile(m_config.pdfFileName); });
    NoteRefusedPages();
    return saved;
}

// ---- Construction steps ---------------------------------------------------------

void DelvarisReport::CreateTimestampString() {
    const wxDateTime now = wxDateTime::Now();
    m_timeStamp = now.FormatISODate() + wxS(" ") + now.FormatISOTime();
}

void DelvarisReport::CreateCorvantLogoFilePath() {
    m_corvantLogoFilePath = GetFullXSLTFilePath(wxS("corvant-logo-pdf.gif"));
}

void DelvarisReport::CreateDelvarisLogoFilePath() {
    m_delvarisLogoFilePath = GetFullXSLTFilePath(wxS("delvaris-logo.png"));
}

wxString DelvarisReport::GetFullXSLTFilePath(const wxString& fileName) const {
    wxFileName path(m_config.resourceDirectory, fileName);
    path.MakeAbsolute();
    return path.GetFullPath();
}

// ---- Set-up before the walk ---------------------------------------------------------

void DelvarisReport::PrepareReportSettings() {
    SetupPageNumbering();
    SetReportMetaData();
    SetupFontSearchPath();
    AddSpecialFonts();
    AddDefaultFont();
    SetReportBaseLayout();
    EnableTranslation();
}

void DelvarisReport::SetupPageNumbering() { AliasNbPages(wxS("{nb}")); }

void DelvarisReport::SetReportMetaData() {
    SetAuthor(m_config.author);
    SetTitle(m_config.projectNumber + wxS(": ") + m_config.projectTitle + wxS(" (") + m_config.projectAgent + wxS(")"));
    SetCreator(wxS("Delvaris (") + m_config.versionInfo + wxS(")"));
}

void DelvarisReport::SetupFontSearchPath() {
    std::cout << "------- Adding font search path: " << m_config.fontSearchPath.utf8_str() << std::endl;
    PdfFontManager::GetFontManager()->AddSearchPath(m_config.fontSearchPath);
}

void DelvarisReport::AddSpecialFonts() {
    const wxString& kind = m_config.font.kind;
    const wxString& name = m_config.font.name;
    if (kind == wxS("UTF"))
        AddFontUTF(name);
    else if (kind == wxS("CJK"))
        AddFontCJK(name);
    else if (kind == wxS("CJK-UNI"))
        AddFontCJK_UNI(name);
}

bool DelvarisReport::AddFontUTF(const wxString& family) {
    if (!AddFont(family, kRegular)) return false;
    return AddFont(family, kBold);
}

void DelvarisReport::AddFontCJK_UNI(const wxString& fileName) {
    AddFontCJK_UNI_Regular(fileName);
    AddFontCJK_UNI_Bold(fileName);
}

bool DelvarisReport::AddFontCJK_UNI_Regular(const wxString& fileName) {
    return PdfFontManager::GetFontManager()->RegisterFont(fileName, fileName, 0);
}

bool DelvarisReport::AddFontCJK_UNI_Bold(const wxString& fileName) {
    // The extension starts at the last dot of the file name itself; a dot in
    // a folder name is no extension.
    const size_t slash = fileName.find_last_of(wxS("/\\"));
    const size_t dot = fileName.find_last_of(wxS('.'));
    wxString bold;
    if (dot == wxString::npos || (slash != wxString::npos && dot < slash))
        bold = fileName + wxS("-Bold");
    else
        bold = fileName.substr(0, dot) + wxS("-Bold") + fileName.substr(dot);
    return PdfFontManager::GetFontManager()->RegisterFont(bold, fileName, 0);
}

void DelvarisReport::AddDefaultFont() {
    // Without a configured font the report keeps its built-in family rather
    // than asking for a family without a name.
    if (!m_config.font.name.empty()) m_defaultFont = m_config.font.name;
    SetFont(m_defaultFont, kRegular, 10);
}

void DelvarisReport::SetReportBaseLayout() {
    SetLeftMargin(10);
    SetTopMargin(kTopMargin);
    SetAutoPageBreak(true, 5);
    SetLineHeight(4);
}

void DelvarisReport::EnableTranslation() { SetMessageTranslateMode(true); }

void DelvarisReport::EnableAutoPageBreak() { SetAutoPageBreak(true); }

void DelvarisReport::DisableAutoPageBreak() { SetAutoPageBreak(false); }

// ---- Page header ------------------------------------------------------------------

void DelvarisReport::Header() {
    // Each page begun is charged to the part that begins it (its meter may
    // run out here: the page is still made whole).
    ChargePart(aquacommon::report::kWorkPerPage);
    AddHeaderLogos();
    AddMainTitle();
    AddLongTitle();
    AddShortTitle();
    AddModuleType();
    AddHeaderLine();
    AddTimestamp();
    AddPageNumber();
    AddSectionHead();
    AddRunningHead();
}

void DelvarisReport::AddHeaderLogos() {
    Image(m_delvarisLogoFilePath, 9.5, 10, kLogoWidth, 0);
    Image(m_corvantLogoFilePath, 258, 10, kLogoWidth, 0);
}

void DelvarisReport::AddMainTitle() {
    SetFont(m_defaultFont, kBold, 15);
    SetXY(125, 10);
    Cell(50, 10, wxS("Delvaris"), PDF_BORDER_NONE, 0, PDF_ALIGN_CENTER);
}

namespace {

/// The smallest size a title of the header is shrunk to.
constexpr double kSmallestTitleSize = 4;

/// The size at which text as wide as `width` at `size` fits the limit:
/// `size`, or smaller so that the text is exactly as wide as the limit.
double FittingSize(double width, double size, double limit) { return width > limit ? size * limit / width : size; }

/// A title as the header shows it, with its size, measured in the
/// document's current font: whole at that size or smaller so that it fits
/// the width; a title that doesn't fit even at the smallest size is cut
/// where the width ends at that size, at the end of a character as a
/// reader sees it, with an ellipsis. The title is made printable first
/// (one line of a page: a project's title comes from its file), and only
/// as much of it is measured as could be shown.
std::pair<wxString, double> FittingTitle(const PdfDocument& doc, const wxString& text, double limit) {
    const wxString title = aquacommon::OneLine(aquacommon::PrintableText(text, aquacommon::kPageLine));
    const double size = doc.GetFontSize();
    // Widths at the current size are those at the smallest size scaled.
    const wxString shown = doc.FittingText(title, limit * size / kSmallestTitleSize);
    if (shown != title) return {shown, kSmallestTitleSize};
    return {title, FittingSize(doc.GetStringWidth(title), size, limit)};
}

} // namespace

const DelvarisReport::FittedTitle& DelvarisReport::FitTitle(FittedTitle& title, const wxString& text, double limit) {
    const wxString family = GetFontFamily();
    const double fontSize = GetFontSize();
    if (title.fitted && title.family == family && title.fontSize == fontSize && title.limit == limit) return title;
    const auto [shown, size] = FittingTitle(*this, text, limit);
    namespace work = aquacommon::report;
    std::vector<std::size_t> boxed;
    aquacommon::svg::TextShapingWork(shown, 1, nullptr, &boxed);
    const std::size_t runs = TextRuns(shown).size();
    const double characters = static_cast<double>(shown.length());
    const double drawing = work::kWorkPerTitleCharacter * std::fmax(0, characters - work::kPlainTitleCharacters) +
                           work::kWorkPerTitleRun * static_cast<double>(runs > 1 ? runs - 1 : 0) +
                           work::kWorkPerTitleGlyph * PlacedGlyphs(shown) +
                           work::kWorkPerMissingGlyph * static_cast<double>(boxed.size());
    title = {family, fontSize, limit, shown, size, drawing, true};
    // Fitting it measured it about as drawing it does.
    ChargePart(drawing);
    return title;
}

double DelvarisReport::HostTitlesWork() {
    SetFont(m_defaultFont, kRegular, 10);
    double work = 0;
    if (HasLongTitle()) work += FitTitle(m_longTitle, m_config.longTitle, kLongTitleWidth).work;
    if (HasShortTitle()) work += FitTitle(m_shortTitle, m_config.shortTitle, kShortTitleWidth).work;
    return work;
}

void DelvarisReport::DrawTitle(const FittedTitle& title, double x, double y, double width, int align) {
    // A title is laid out, drawn and written again on every page that shows
    // it: the page's part pays for what it holds beyond plain letters.
    ChargePart(title.work);
    SetFontSize(title.size);
    SetXY(x, y);
    Cell(width, 5, title.shown, PDF_BORDER_NONE, 0, align);
}

void DelvarisReport::AddLongTitle() {
    if (!HasLongTitle()) return;
    SetFont(m_defaultFont, kRegular, 10);
    DrawTitle(FitTitle(m_longTitle, m_config.longTitle, kLongTitleWidth), 45, 17.5, 206, PDF_ALIGN_CENTER);
}

void DelvarisReport::AddShortTitle() {
    if (!HasShortTitle()) return;
    SetFont(m_defaultFont, kRegular, 10);
    DrawTitle(FitTitle(m_shortTitle, m_config.shortTitle, kShortTitleWidth), 90, 23.5, 120, PDF_ALIGN_CENTER);
}

void DelvarisReport::AddModuleType() {
    SetFont(m_defaultFont, kRegular, 9);
    // Fitted between the cell's margins as the titles are, so that a long
    // name of a module stays clear of the title and the page number.
    DrawTitle(FitTitle(m_moduleTitle, m_moduleType, kModuleTypeWidth - 2 * GetCellMargin()), 45, 23.5,
              kModuleTypeWidth, PDF_ALIGN_LEFT);
}

void DelvarisReport::AddHeaderLine() {
    SetFont(m_defaultFont, kRegular, 9);
    Line(10, 23, 286, 23);
    SetXY(9.5, 23.5);
}

void DelvarisReport::AddTimestamp() {
    Cell(30, 5, m_timeStamp, PDF_BORDER_NONE, 0, PDF_ALIGN_LEFT);
    SetXY(268, 23.5);
}

void DelvarisReport::AddPageNumber() {
    SetFont(wxS("Arial"), kRegular, 0);
    // The one text of the report in which the alias stands for the page
    // count: in a project's texts it is printed as written.
    PageTotalCell(20, 5, wxString::Format(wxS("%d/{nb}"), PageNo()), PDF_BORDER_NONE, 0, PDF_ALIGN_RIGHT);
    SetY(kBodyTop);
    SetFont(m_defaultFont, kRegular, 0);
}

// ---- Drawing helpers ------------------------------------------------------------------

void DelvarisReport::SetUnit(const wxString& unit) { SetScaleFactor(unit); }

void DelvarisReport::ClosePdfPath(int style) {
    const bool oddEven = GetFillingRule() == PDF_FILL_ODDEVEN;
    switch (style) {
    case PDF_STYLE_DRAW: ClosePathAndPaint(PdfPathPaint::Stroke); break;
    case PDF_STYLE_FILL: ClosePathAndPaint(oddEven ? PdfPathPaint::FillEvenOdd : PdfPathPaint::Fill); break;
    case PDF_STYLE_FILLDRAW:
        ClosePathAndPaint(oddEven ? PdfPathPaint::FillStrokeEvenOdd : PdfPathPaint::FillStroke);
        break;
    default: ClosePathAndPaint(PdfPathPaint::None); break;
    }
}

void DelvarisReport::TransformWithYAxis(double a, double b, double c, double d, double e, double f) {
    Transform(1, 0, 0, -1, 0, 0);
    Transform(a, b, c, d, e, f);
}

bool DelvarisReport::ImageByPoint(const wxString& file, const wxPoint& point, double w, double h, const wxString& type,
                                  const PdfLink& link, int maskImage) {
    return Image(file, point.x, point.y, w, h, type, link, maskImage);
}

void DelvarisReport::SetXYByPoint(const wxPoint& point) { SetXY(point.x, point.y); }

wxString DelvarisReport::TranslateText(const wxString& text) const {
    if (text.empty()) return text;
    const std::string translated = m_translationProvider->Translate(text.utf8_string());
    return translated.empty() ? text : wxString::FromUTF8(translated);
}

wxString DelvarisReport::TranslateMessage(const wxString& text) const { return TranslateText(text); }

// ---- Getters and setters ---------------------------------------------------------------

wxString DelvarisReport::GetLongTitle() const { return m_config.longTitle; }
bool DelvarisReport::HasLongTitle() const { return !m_config.longTitle.empty(); }
wxString DelvarisReport::GetShortTitle() const { return m_config.shortTitle; }
bool DelvarisReport::HasShortTitle() const { return !m_config.shortTitle.empty(); }
wxString DelvarisReport::GetVersionInfo() const { return m_config.versionInfo; }
wxString DelvarisReport::GetUnitSystem() const { return m_config.unitSystem; }
wxString DelvarisReport::GetProjectNumber() const { return m_config.projectNumber; }
wxString DelvarisReport::GetProjectTitle() const { return m_config.projectTitle; }
wxString DelvarisReport::GetProjectAgent() const { return m_config.projectAgent; }
wxString DelvarisReport::GetPdfFileName() const { return m_config.pdfFileName; }
bool DelvarisReport::HasCompanyLogo() const { return !m_config.companyLogo.empty(); }
wxString DelvarisReport::GetDefaultFont() const { return m_defaultFont; }
void DelvarisReport::SetDefaultFont(const wxString& font) { m_defaultFont = font; }
wxString DelvarisReport::GetModuleType() const { return m_moduleType; }
void DelvarisReport::SetModuleType(const wxString& moduleType) {
    m_moduleType = moduleType;
    m_moduleTitle.fitted = false;
}
wxString DelvarisReport::GetTimeStamp() const { return m_timeStamp; }
wxString DelvarisReport::GetCurrentComponenType() const { return m_currentComponentType; }
void DelvarisReport::SetCurrentComponentType(const wxString& type) { m_currentComponentType = type; }
bool DelvarisReport::HasROCC() const { return m_hasROCC; }
void DelvarisReport::SetHasROCC(bool hasROCC) { m_hasROCC = hasROCC; }
wxString DelvarisReport::GetDelvarisLogoFilePath() const { return m_delvarisLogoFilePath; }
wxString DelvarisReport::GetCorvantLogoFilePath() const { return m_corvantLogoFilePath; }
