// Drawings as pictures: the report's converter draws the shapes onto a page
// that is then turned into pixels, so a drawing on screen looks as it looks
// in the report, with the same bounds on what one drawing may cost.
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/report/translation_provider.h>
#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_picture.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>
#include <aquacommon/svg/svg_work.h>

#include <wx/xml/xml.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace aquacommon::svg {

using aquacommon::WorkMeter;

namespace {

class NoTranslation : public ITranslationProvider {
public:
    std::string Translate(const std::string&) const override { return {}; }
};

const NoTranslation kNoTranslation;

/// A page in points with nothing on it but the drawing.
class PictureReport : public DelvarisReport {
public:
    PictureReport() : DelvarisReport(Config(), kNoTranslation) {}
    void Header() override {}

private:
    static DelvarisReportConfig Config() {
        DelvarisReportConfig config;
        config.orientation = wxPORTRAIT;
        config.unit = wxS("pt");
        return config;
    }
};

/// A node without its children: type, name, content and attributes.
std::unique_ptr<wxXmlNode> CopyOwn(const wxXmlNode& node) {
    auto copy = std::make_unique<wxXmlNode>(node.GetType(), node.GetName(), node.GetContent(), node.GetLineNumber());
    copy->SetNoConversion(node.GetNoConversion());
    wxXmlAttribute* last = nullptr;
    for (const wxXmlAttribute* attribute = node.GetAttributes(); attribute; attribute = attribute->GetNext()) {
        auto* own = new wxXmlAttribute(attribute->GetName(), attribute->GetValue());
        if (last)
            last->SetNext(own);
        else
            copy->SetAttributes(own);
        last = own;
    }
    return copy;
}

/// A copy of the document without its "text" and "image" elements: the
/// views draw those themselves (texts with the values of the moment), and a
/// picture's data, which may be most of the drawing, is not copied for a
/// canvas that does not show it; nor is the content of other text, which
/// only a style sheet has for the canvas. Each node is charged as it is
/// looked at.
void CopyWhatTheCanvasShows(const wxXmlDocument& from, wxXmlDocument& to, WorkMeter* meter) {
    auto work = [meter](double units) { return !meter || meter->Charge(units); };
    std::unique_ptr<wxXmlNode> top;
    if (const wxXmlNode* source = from.GetDocumentNode()) {
        top = CopyOwn(*source);
        std::vector<std::pair<const wxXmlNode*, wxXmlNode*>> next{{source, top.get()}};
        bool whole = true;
        while (whole && !next.empty()) {
            const auto [original, copy] = next.back();
            next.pop_back();
            wxXmlNode* last = nullptr;
            whole = VisitChildren(original, work, [&](const wxXmlNode* child) {
                if (child->GetType() == wxXML_ELEMENT_NODE &&
                    (child->GetName() == wxS("text") || child->GetName() == wxS("image")))
                    return;
                const bool text =
                    child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE;
                if (text && original->GetName() != wxS("style")) {
                    auto* own = new wxXmlNode(child->GetType(), wxString(), wxString());
                    copy->InsertChildAfter(own, last);
                    last = own;
                    return;
                }
                wxXmlNode* own = CopyOwn(*child).release();
                copy->InsertChildAfter(own, last);
                last = own;
                if (child->GetChildren()) next.emplace_back(child, own);
            });
        }
    }
    to.SetDocumentNode(top.release());
}

/// Points of the page the drawing is drawn into: any size within the page
/// would do, as the page is recorded as shapes and turned into pixels at
/// the end.
constexpr double kDrawingPoints = 500;

} // namespace

wxImage ShapesPicture(const wxXmlDocument& document, int width, int height, double* painted, WorkMeter* meter,
                      std::shared_ptr<const SvgStyleSheet> sheet) {
    if (painted) *painted = 0;
    if (!document.GetRoot() || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return wxImage();
    wxXmlDocument copy;
    CopyWhatTheCanvasShows(document, copy, meter);

    const double scale = kDrawingPoints / std::max(width, height);
    const double w = width * scale, h = height * scale;
    PictureReport page;
    page.SetMargins(0, 0, 0);
    page.SetAutoPageBreak(false, 0);
    page.AddPage();
    page.SetXY(0, 0);
    SvgToPdfConverter converter;
    converter.SetWorkMeter(meter);
    converter.SetStyleSheet(std::move(sheet));
    converter.ConvertSvgToPdf(copy.GetRoot(), &page, 0, 0, w, h);
    if (painted) *painted = converter.PaintedAreas();
    return page.RenderPage(1, 0, 0, w, h, width, height);
}

} // namespace aquacommon::svg
