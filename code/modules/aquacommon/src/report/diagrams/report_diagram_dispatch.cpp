// The report's diagram table and the two ways a diagram is placed on a page.
// The device context header needs the toolkit's settings seen first.
#include <wx/dc.h>

#include <aquacommon/pdf/pdf_dc.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/report/report_diagram_factory.h>
#include <aquacommon/report/ro_overview_diagram.h>
#include <aquacommon/report/ro_pass_diagram.h>

#include <wx/xml/xml.h>

namespace {

/// Template sizes of the RO diagrams, in millimetres.
constexpr double kPassTemplateWidth = 460;
constexpr double kPassTemplateHeight = 180;
constexpr double kOverviewTemplateWidth = 540;
constexpr double kOverviewTemplateHeight = 200;

} // namespace

void DelvarisReport::CreateDiagramHandlerMap() {
    auto bind = [this](void (DelvarisReport::*handler)(const wxXmlNode*, const wxPoint&, double)) -> DiagramHandler {
        return [this, handler](const wxXmlNode* node, const wxPoint& position, double width) {
            (this->*handler)(node, position, width);
        };
    };
    RegisterDiagramHandler(wxS("pass"), bind(&DelvarisReport::AddROPassDiagram));
    RegisterDiagramHandler(wxS("overview"), bind(&DelvarisReport::AddROOverviewDiagram));
    RegisterDiagramHandler(wxS("uf_design"), bind(&DelvarisReport::AddUFDesignDiagram));
    RegisterDiagramHandler(wxS("uf_backwash"), bind(&DelvarisReport::AddUFBackwashDiagram));
    RegisterDiagramHandler(wxS("uf_overview"), bind(&DelvarisReport::AddUFOverviewDiagram));
    RegisterDiagramHandler(wxS("uf_overview_seawater"), bind(&DelvarisReport::AddUFOverviewDiagramSeawater));
}

void DelvarisReport::AddROPassDiagram(const wxXmlNode* node, const wxPoint& position, double width) {
    ROPassDiagram diagram(node, HasROCC());
    DrawDiagram(diagram, position.x, position.y, width, kPassTemplateWidth, kPassTemplateHeight);
}

void DelvarisReport::AddROOverviewDiagram(const wxXmlNode* node, const wxPoint& position, double width) {
    ROOverviewDiagram diagram(node);
    // The drawing's words are the report's, in its printout language.
    diagram.SetPassWord(TranslateText(wxS("Pass")));
    DrawDiagram(diagram, position.x, position.y, width, kOverviewTemplateWidth, kOverviewTemplateHeight);
}

void DelvarisReport::AddUFDesignDiagram(const wxXmlNode* node, const wxPoint& position, double width) {
    AddUFDiagram(node, position, width, 0);
}

void DelvarisReport::AddUFBackwashDiagram(const wxXmlNode* node, const wxPoint& position, double width) {
    AddUFDiagram(node, position, width, 1);
}

void DelvarisReport::AddUFOverviewDiagram(const wxXmlNode* node, const wxPoint& position, double width) {
    AddUFDiagram(node, position, width, 2);
}

void DelvarisReport::AddUFOverviewDiagramSeawater(const wxXmlNode* node, const wxPoint& position, double width) {
    AddUFDiagram(node, position, width, 3);
}

void DelvarisReport::AddUFDiagram(const wxXmlNode* node, const wxPoint& position, double width, int diagramType) {
    // The factory is stateless and its making is not virtual, so a report
    // configured without one draws with a default one rather than failing.
    const DelvarisReportDiagramFactory fallback;
    const DelvarisReportDiagramFactory& factory = m_config.diagramFactory ? *m_config.diagramFactory : fallback;
    const auto diagram =
        factory.Create({node, diagramType, width, [this](const wxString& text) { return TranslateText(text); }});
    DrawDiagram(diagram.get(), position.x, position.y, static_cast<int>(width));
}

void DelvarisReport::DrawDiagram(BaseDiagram& diagram, double x, double y, double width, double templateWidth,
                                 double templateHeight) {
    const int id = BeginTemplate(0, 0, templateWidth, templateHeight);
    if (id == 0) return;
    {
        // One logical unit is one millimetre, so the canvas fills the template.
        PdfDC dc(this, templateWidth, templateHeight);
        dc.SetMapMode(wxMM_METRIC);
        diagram.Draw(dc, static_cast<int>(templateWidth), static_cast<int>(templateHeight), false);
    }
    EndTemplate();
    PlaceTemplate(id, x, y, width);
}

void DelvarisReport::DrawDiagram(const DelvarisReportDiagram* diagram, int x, int y, int width) {
    if (!diagram) return;
    const wxImage image = diagram->GetImage();
    if (!image.IsOk()) return;
    const double w = image.GetWidth();
    const double h = image.GetHeight();
    const int id = BeginTemplate(0, 0, w, h);
    if (id == 0) return;
    // Images are embedded once per name; each placed picture gets a name of
    // its own so that two diagrams of one kind keep their own pictures.
    const wxString name = wxString::Format(wxS("%s-%d"), diagram->GetName(), ++m_placedPictures);
    Image(name, image, 0, 0, w, h, PdfLink(), 0, false, 75);
    EndTemplate();
    PlaceTemplate(id, x, y, width);
}

void DelvarisReport::PlaceTemplate(int id, double x, double y, double width) {
    double w = width, h = 0;
    GetTemplateSize(id, w, h);
    const double top = BeginDrawing(y, h);
    UseTemplate(id, x, top, width);
    EndDrawing(m_diagramInFlow, x, top, w, h);
}
