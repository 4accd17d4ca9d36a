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
    // The views draw the texts themselves, with the values of the moment;
    // the drawing is read as it is, not copied (the converter changes
    // nothing of it).
    converter.SetDrawTexts(false);
    converter.ConvertSvgToPdf(const_cast<wxXmlNode*>(document.GetRoot()), &page, 0, 0, w, h);
    if (painted) *painted = converter.PaintedAreas();
    return page.RenderPage(1, 0, 0, w, h, width, height);
}

} // namespace aquacommon::svg
