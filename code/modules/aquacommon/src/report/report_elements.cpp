// The walk over the report XML and the handlers of its elements.
#include <aquacommon/printable_text.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/xml_helpers.h>

#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

/// The current position cut toward zero, the default of "x"/"y" pairs.
wxPoint CurrentPoint(const PdfDocument& doc) {
    return wxPoint(static_cast<int>(doc.GetX()), static_cast<int>(doc.GetY()));
}

const std::pair<wxString, wxString> kXY{wxS("x"), wxS("y")};
const std::pair<wxString, wxString> kSize{wxS("width"), wxS("height")};

/// Calls `visit` with each text node (and CDATA section) below `node`; a
/// stack of its own keeps a deep tree from exhausting the call stack.
template <class Visit>
void ForEachText(const wxXmlNode* node, Visit&& visit) {
    std::vector<wxXmlNode*> next{node->GetChildren()};
    while (!next.empty()) {
        wxXmlNode* current = next.back();
        if (!current) {
            next.pop_back();
            continue;
        }
        next.back() = current->GetNext();
        if (current->GetType() == wxXML_TEXT_NODE || current->GetType() == wxXML_CDATA_SECTION_NODE) visit(*current);
        next.push_back(current->GetChildren());
    }
}

/// The formatted text of an element with its texts printable as flowing
/// text (a project's texts reach it through the stylesheets): null when
/// every text is printable as it is, else a copy with the printable texts.
std::unique_ptr<wxXmlNode> PrintableMarkup(const wxXmlNode* node) {
    bool whole = true;
    ForEachText(node, [&whole](const wxXmlNode& text) {
        if (whole && !aquacommon::IsPrintable(text.GetContent(), aquacommon::kFlowingText)) whole = false;
    });
    if (whole) return nullptr;
    auto copy = std::make_unique<wxXmlNode>(*node);
    ForEachText(copy.get(), [](wxXmlNode& text) {
        text.SetContent(aquacommon::PrintableText(text.GetContent(), aquacommon::kFlowingText));
    });
    return copy;
}

} // namespace

void DelvarisReport::CreateXMLHandlerMap() {
    auto bind = [this](void (DelvarisReport::*handler)(const wxXmlNode*)) -> XmlHandler {
        return [this, handler](const wxXmlNode* node) { (this->*handler)(node); };
    };
    RegisterXmlHandler(wxS("projecttype"), bind(&DelvarisReport::GetProjectTypeFromXML));
    RegisterXmlHandler(wxS("projecttitle"), bind(&DelvarisReport::GetProjectTitleFromXML));
    RegisterXmlHandler(wxS("page"), [this](const wxXmlNode* node) { AddPage(node); });
    RegisterXmlHandler(wxS("companylogo"), bind(&DelvarisReport::AddCompanyLogo));
    RegisterXmlHandler(wxS("bookmark"), bind(&DelvarisReport::AddBookmark));
    RegisterXmlHandler(wxS("setxy"), bind(&DelvarisReport::SetPosition));
    RegisterXmlHandler(wxS("ln"), bind(&DelvarisReport::AddLineFeed));
    RegisterXmlHandler(wxS("cell"), bind(&DelvarisReport::AddCell));
    RegisterXmlHandler(wxS("xmlcell"), bind(&DelvarisReport::AddXMLCell));
    RegisterXmlHandler(wxS("diagram"), bind(&DelvarisReport::AddDiagram));
    // Virtual: the drawing of these lives with the messages and the plant graphics.
    RegisterXmlHandler(wxS("notes"), bind(&DelvarisReport::AddMessages));
    RegisterXmlHandler(wxS("plantoverview"), bind(&DelvarisReport::AddPlantOverview));
    RegisterXmlHandler(wxS("plantoverview_xml"), bind(&DelvarisReport::AddPlantOverviewXml));
}

void DelvarisReport::RegisterXmlHandler(const wxString& element, XmlHandler handler) {
    m_xmlHandlers[element.Lower()] = std::move(handler);
}

void DelvarisReport::RegisterDiagramHandler(const wxString& type, DiagramHandler handler) {
    m_diagramHandlers[type.Lower()] = std::move(handler);
}

void DelvarisReport::CreateReportPartFromXML(const wxXmlNode* node) {
    if (!node) return;
    // Depth first, each element before its children; an explicit stack keeps
    // a deeply nested tree from exhausting the call stack.
    std::vector<const wxXmlNode*> next{node->GetChildren()};
    while (!next.empty()) {
        const wxXmlNode* current = next.back();
        if (!current) {
            next.pop_back();
            continue;
        }
        next.back() = current->GetNext();
        if (current->GetType() != wxXML_ELEMENT_NODE) continue;
        CallXmlNodeHandler(current);
        next.push_back(current->GetChildren());
    }
}

void DelvarisReport::CallXmlNodeHandler(const wxXmlNode* node) {
    if (!node) return;
    const auto handler = m_xmlHandlers.find(node->GetName().Lower());
    if (handler != m_xmlHandlers.end()) handler->second(node);
}

void DelvarisReport::CallDiagramNodeHandler(const wxXmlNode* node) {
    const wxString type = XMLHelpers::AttributeAsString(node, wxS("type"), wxString()).Lower();
    // Without "y" the diagram stands at the current y, rounded up to the
    // whole millimetre the handlers take, so that it never reaches into
    // what stands above it.
    const bool inFlow = !node->HasAttribute(wxS("y"));
    const int currentY = static_cast<int>(std::clamp(std::ceil(GetY()), 0.0, 1e9));
    const wxPoint position = XMLHelpers::AttributePairAsPoint(node, kXY, wxPoint(0, inFlow ? currentY : 0));
    const double width = XMLHelpers::AttributeAsInt(node, wxS("width"));
    const auto handler = m_diagramHandlers.find(type);
    if (handler == m_diagramHandlers.end()) return;
    class InFlow {
    public:
        InFlow(bool& flag, bool value) : m_flag(flag) { m_flag = value; }
        ~InFlow() { m_flag = false; }
        InFlow(const InFlow&) = delete;
        InFlow& operator=(const InFlow&) = delete;

    private:
        bool& m_flag;
    };
    const InFlow flow(m_diagramInFlow, inFlow);
    handler->second(node, position, width);
}

// ---- Element handlers ------------------------------------------------------------

void DelvarisReport::GetProjectTypeFromXML(const wxXmlNode* node) {
    m_currentComponentType = XMLHelpers::GetNodeContent(node);
    m_hasROCC = m_currentComponentType == wxS("ROCC");
}

void DelvarisReport::GetProjectTitleFromXML(const wxXmlNode* node) { m_moduleType = XMLHelpers::GetNodeContent(node); }

void DelvarisReport::AddPage(const wxXmlNode*) { AddPage(-1, true); }

void DelvarisReport::AddCompanyLogo(const wxXmlNode* node) {
    if (!HasCompanyLogo()) return;
    const wxPoint at = XMLHelpers::AttributePairAsPoint(node, kXY, CurrentPoint(*this));
    SetXYByPoint(at);
    ImageByPoint(m_config.companyLogo, at, 40, 0);
}

void DelvarisReport::AddBookmark(const wxXmlNode* node) {
    const double position = XMLHelpers::AttributeAsDouble(node, wxS("position"));
    const int level = XMLHelpers::AttributeAsInt(node, wxS("level"));
    // In the printout language, like every text of the report.
    const wxString label = TranslateText(XMLHelpers::AttributeAsString(node, wxS("label"), wxString()));
    Bookmark(label, level, position);
}

void DelvarisReport::SetPosition(const wxXmlNode* node) {
    SetXYByPoint(XMLHelpers::AttributePairAsPoint(node, kXY, CurrentPoint(*this)));
}

void DelvarisReport::AddLineFeed(const wxXmlNode* node) {
    wxString text;
    const bool given = node->GetAttribute(wxS("height"), &text) && !text.empty();
    Ln(given ? XMLHelpers::AttributeAsDouble(node, wxS("height")) : -1);
}

void DelvarisReport::AddCell(const wxXmlNode* node) {
    const wxPoint size = XMLHelpers::AttributePairAsPoint(node, kSize, wxPoint(0, 0));
    const int fill = XMLHelpers::AttributeAsBool(node, wxS("fill")) ? 1 : 0;
    const int align = XMLHelpers::AttributeAsAlignment(node);
    const int ln = XMLHelpers::AttributeAsBool(node, wxS("ln")) ? 1 : 0;
    const int border = XMLHelpers::AttributeAsBorderType(node);
    // A text wider than the cell is cut with an ellipsis, so that it never
    // runs over the cell's neighbours (a width of 0 reaches the right margin).
    const double width = size.x != 0 ? size.x : GetPageWidth() - GetRightMargin() - GetX();
    const wxString text = aquacommon::PrintableText(XMLHelpers::GetNodeContent(node), aquacommon::kPageLine);
    Cell(size.x, size.y, FittingText(text, width - 2 * GetCellMargin()), border, ln, align, fill);
}

void DelvarisReport::AddXMLCell(const wxXmlNode* node) {
    const int width = XMLHelpers::AttributePairAsPoint(node, kSize, wxPoint(0, 0)).x;
    const double leftMargin = GetLeftMargin();
    const double rightMargin = GetRightMargin();
    SetX(leftMargin);
    if (width > 0) SetRightMargin(GetPageWidth() - GetX() - width);
    const std::unique_ptr<wxXmlNode> printable = PrintableMarkup(node);
    WriteXml(printable ? printable.get() : node);
    SetLeftMargin(leftMargin);
    SetRightMargin(rightMargin);
}

void DelvarisReport::AddDiagram(const wxXmlNode* node) {
    // No automatic page break while a diagram is drawn: whether it begins a
    // new page is decided once, for the whole drawing (BeginDrawing).
    // Afterwards breaks are on again with the bottom margin the report had
    // before, whatever the drawing did to it and however it ended.
    class Restore {
    public:
        explicit Restore(DelvarisReport& report) : m_report(report), m_margin(report.GetBreakMargin()) {}
        ~Restore() { m_report.SetAutoPageBreak(true, m_margin); }
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;

    private:
        DelvarisReport& m_report;
        double m_margin;
    };
    const Restore restore(*this);
    DisableAutoPageBreak();
    CallDiagramNodeHandler(node);
}

// ---- Drawings in the flow of the page ------------------------------------------------

namespace {

/// A drawing that ends this little below the bottom margin still fits: the
/// room asked for by a cell above it is measured with other sums.
constexpr double kFitTolerance = 1e-6;

} // namespace

double DelvarisReport::BeginDrawing(double y, double height) {
    m_drawingStartX = GetX();
    m_drawingBrokePage = false;
    const double bottom = GetPageHeight() - GetBreakMargin();
    const bool fitsHere = !(y + height > bottom + kFitTolerance);
    const bool fitsOnANewPage = !(kBodyTop + height > bottom + kFitTolerance);
    if (PageNo() == 0 || fitsHere || !fitsOnANewPage) return y;
    AddPage(-1, true);
    m_drawingBrokePage = true;
    return GetY();
}

void DelvarisReport::EndDrawing(bool inFlow, double x, double top, double width, double height) {
    DrawingPlaced(x, top, width, height);
    if (!inFlow && !m_drawingBrokePage) return;
    if (m_drawingRow.page == PageNo() && m_drawingRow.top == top)
        m_drawingRow.tallest = std::max(m_drawingRow.tallest, height);
    else
        m_drawingRow = {PageNo(), top, height};
    SetXY(m_drawingStartX, top);
    SetLastCellHeight(m_drawingRow.tallest);
}

void DelvarisReport::DrawingPlaced(double, double, double, double) {}
