// The plant overview elements of the report: an SVG graphic of the project
// or from a file, with project values in its texts, drawn as vector graphics.
#include <aquacommon/language.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>
#include <aquacommon/xml_helpers.h>

#include "diagrams/diagram_parameters.h"

#include <fmt/format.h>

#include <wx/log.h>
#include <wx/xml/xml.h>

#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

/// Why the report is incomplete where a plant drawing is not drawn whole,
/// as its last page says it: texts of the message catalogue.
constexpr const char* kDrawingCutShort = "Its plant drawing stops where it reached the work the drawing may cost.";
constexpr const char* kDrawingWithoutMemory = "Its plant drawing is left out: there was not enough memory to draw it.";
constexpr const char* kDrawingLeftOutForWork =
    "Its plant drawing is left out: drawing it would cost more than the work its part has left.";

/// The required "stepid": a decimal whole number.
int ReadStepId(const wxXmlNode* node) {
    const wxString text = XMLHelpers::AttributeAsString(node, wxS("stepid"), wxString());
    if (text.empty()) throw std::runtime_error("XSLT attribute stepid missing");
    const std::optional<int> value = aquacommon::diagrams::WholeInt(text);
    if (!value) throw std::runtime_error("Invalid XSLT attribute stepid");
    return *value;
}

/// Fixed replacements from the node and its following siblings.
std::vector<std::shared_ptr<TextReplaceMapping>> MappingsFrom(const wxXmlNode* first) {
    std::vector<std::shared_ptr<TextReplaceMapping>> mappings;
    for (const wxXmlNode* node = first; node; node = node->GetNext())
        mappings.push_back(
            std::make_shared<StaticReplaceMapping>(XMLHelpers::AttributeAsString(node, wxS("element"), wxString()),
                                                   XMLHelpers::AttributeAsString(node, wxS("value"), wxString())));
    return mappings;
}

/// Splits a report's file name into its folder below "data" and its file
/// name; throws for anything that is not an .svg file inside that folder.
void SplitDataPath(const wxString& name, wxString& folder, wxString& file) {
    const auto refuse = [&] {
        throw std::runtime_error("SvgRenderer: Not an .svg file in the data folder: " + std::string(name.utf8_str()));
    };
    wxString relative = name;
    if (relative.StartsWith(wxS("/"))) relative.Remove(0, 1);
    if (relative.empty() || relative.Contains(wxS("\\"))) refuse();
    const wxArrayString parts = wxSplit(relative, wxS('/'), 0);
    for (const wxString& part : parts)
        if (part.empty() || part == wxS(".") || part == wxS("..")) refuse();
    file = parts.Last();
    if (file.length() <= 4 || !file.Lower().EndsWith(wxS(".svg"))) refuse();
    folder = wxS("data");
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) folder += wxS("/") + parts[i];
}

} // namespace

void DelvarisReport::AddPlantOverview(const wxXmlNode* node) {
    const wxString uuid = XMLHelpers::AttributeAsString(node, wxS("projectuuid"), wxString());
    const int step = ReadStepId(node);
    std::vector<SvgGraphicInfo<ArchiveLoadPolicy>> graphics = GetProjectGraphics(uuid);
    if (step >= 1 && step <= static_cast<int>(graphics.size())) DrawSvgPlantOverview(node, graphics[step - 1]);
}

void DelvarisReport::AddPlantOverviewXml(const wxXmlNode* node) {
    const wxString fileName = XMLHelpers::AttributeAsString(node, wxS("filename"), wxString());
    ReadStepId(node); // required, though its value serves nothing here
    if (fileName.StartsWith(wxS("#zip:"))) {
        SvgGraphicInfo<ArchiveLoadPolicy> graphic = GetGraphicArchive(fileName.Mid(5), node->GetChildren());
        DrawSvgPlantOverview(node, graphic);
    } else {
        SvgGraphicInfo<FileLoadPolicy> graphic = GetGraphic(fileName, node->GetChildren());
        DrawSvgPlantOverview(node, graphic);
    }
}

SvgGraphicInfo<FileLoadPolicy> DelvarisReport::GetGraphic(const wxString& fileName,
                                                          const wxXmlNode* firstMapping) const {
    std::cout << "GetGraphic called with filename: " << fileName.utf8_str() << std::endl;
    try {
        wxString folder, file;
        SplitDataPath(fileName, folder, file);
        return SvgGraphicInfo<FileLoadPolicy>(std::string(file.utf8_str()), std::string(folder.utf8_str()),
                                              std::string(m_config.unitSystem.utf8_str()), MappingsFrom(firstMapping));
    } catch (const std::exception&) {
        wxLogDebug("Could not create Graphic");
        return SvgGraphicInfo<FileLoadPolicy>();
    }
}

SvgGraphicInfo<ArchiveLoadPolicy> DelvarisReport::GetGraphicArchive(const wxString& entryName,
                                                                    const wxXmlNode* firstMapping) const {
    std::cout << "GetGraphic called with filename: " << entryName.utf8_str() << std::endl;
    try {
        return SvgGraphicInfo<ArchiveLoadPolicy>(std::string(entryName.utf8_str()), "data/",
                                                 std::string(m_config.unitSystem.utf8_str()),
                                                 MappingsFrom(firstMapping));
    } catch (const std::exception&) {
        wxLogDebug("Could not create Graphic");
        return SvgGraphicInfo<ArchiveLoadPolicy>();
    }
}

std::vector<SvgGraphicInfo<ArchiveLoadPolicy>> DelvarisReport::GetProjectGraphics(const wxString& projectUuid) const {
    const auto it = m_config.projectGraphics.find(projectUuid);
    if (it == m_config.projectGraphics.end()) {
        wxLogDebug("No graphic for project with UUID %s found", projectUuid);
        return {};
    }
    return it->second;
}

template <class LoadPolicy>
void DelvarisReport::DrawSvgPlantOverview(const wxXmlNode* node, SvgGraphicInfo<LoadPolicy>& graphic) {
    // The drawing's work is counted by its own meters, whose budgets follow
    // from the drawing; the part pays for handing it over and placing it,
    // and for the units the drawing's meters count (at the same price of a
    // unit), so that its time is paid for where the part's ceiling of
    // processor time sees it: what copying and drawing it will cost at the
    // least before the work, from the loaded drawing's size (a drawing
    // that would cost more than the part has left is left out), and what
    // the drawing's meters counted beyond that afterwards. The drawing's
    // meter never counts beyond what the part has left.
    if (!ChargePart(aquacommon::report::kWorkPerDrawing)) return;
    const DVLocaleGuard language("en_EN");
    const int x = XMLHelpers::AttributeAsInt(node, wxS("x"));
    const int y = XMLHelpers::AttributeAsInt(node, wxS("y"));
    int w = XMLHelpers::AttributeAsInt(node, wxS("w"));
    int h = XMLHelpers::AttributeAsInt(node, wxS("h"));
    wxLogDebug("DrawSvgPlantOverview - x=%d, y=%d, w=%d, h=%d", x, y, w, h);
    std::cout << fmt::format("DrawSvgPlantOverview - x={}, y={}, w={}, h={}", x, y, w, h);
    if (w == 0) w = 270;
    if (h == 0) h = 190;

    // A drawing the process can't hold a copy of is left out of the report,
    // as one that can't be read is: it never ends the report.
    // Two budgets of work, sized from the loaded drawing: its working copy
    // made, then its values put in and the copy drawn. A copy its budget's
    // allowances cut short is drawn as far as it was copied, with the
    // copy's warning: the drawing's budget is its own.
    // The host is told of a drawing that is not drawn whole, as of a part
    // cut short: the report is then incomplete, and its last page says why.
    wxXmlNode* root = nullptr;
    std::optional<aquacommon::WorkMeter> meter;
    double copied = 0;
    double charged = 0;
    std::string cut;
    try {
        const aquacommon::svg::LoadedDrawingSize size = aquacommon::svg::SizeOfLoaded(graphic.GetDocument().get());
        const double left = m_partMeter ? m_partMeter->Budget() - m_partMeter->Used() : HUGE_VAL;
        charged = size.copy + aquacommon::svg::DrawingWork(size);
        if (charged > left) {
            const std::string detail =
                fmt::format("the plant drawing would cost at least {:.0f} units of work, its part has {:.0f} left",
                            charged, left);
            wxLogWarning("SVG drawing: left out: %s", wxString::FromUTF8(detail));
            m_cutParts.push_back({m_partModule, kDrawingLeftOutForWork, detail});
            return;
        }
        ChargePart(charged);
        aquacommon::WorkMeter copying = aquacommon::svg::CopyMeter(size, aquacommon::svg::kDrawingWork);
        if (!graphic.ResetWorkingDocument(&copying) && copying.TakeReport()) {
            cut = aquacommon::svg::SpentWarning("SVG drawing", copying);
            wxLogWarning("%s", wxString::FromUTF8(cut));
        }
        copied = copying.Used();
        aquacommon::WorkRate rate = aquacommon::svg::kDrawingWork;
        rate.cap = std::fmin(rate.cap, left - copied);
        meter.emplace(aquacommon::svg::DrawingMeter(size, rate));
        root = graphic.GetWorkingDocument().GetRoot();
        if (root) graphic.ReplaceTexts(root, &*meter);
    } catch (const std::bad_alloc&) {
        wxLogWarning("%s", wxS("SVG drawing: left out: there is not enough memory to draw it"));
        m_cutParts.push_back({m_partModule, kDrawingWithoutMemory, "not enough memory to draw the plant drawing"});
        return;
    }
    if (!root) {
        wxLogDebug("SVG root is NULL!");
        return;
    }
    wxLogDebug("SVG attributes - width=%s, height=%s, viewBox=%s", root->GetAttribute(wxS("width"), wxS("not set")),
               root->GetAttribute(wxS("height"), wxS("not set")), root->GetAttribute(wxS("viewBox"), wxS("not set")));
    wxLogDebug("About to call ConvertSvgToPdf with x=%f, y=%f, w=%f, h=%f", static_cast<double>(x),
               static_cast<double>(y), static_cast<double>(w), static_cast<double>(h));
    // Without "y" the drawing stands at the current y; with or without, a
    // box that does not fit above the bottom margin begins the next page,
    // where it stands at the body top.
    const bool inFlow = !node->HasAttribute(wxS("y"));
    const double startX = GetX();
    const double wanted = GetY() + y;
    const double top = BeginDrawing(wanted, h);
    const bool moved = m_drawingBrokePage;
    if (moved) SetX(startX); // the new page's body top is the current y
    SvgToPdfConverter converter;
    converter.SetWorkMeter(&*meter);
    const bool converted = converter.ConvertSvgToPdf(root, this, x, moved ? 0 : y, w, h);
    wxLogDebug("ConvertSvgToPdf returned: %s", converted ? "true" : "false");
    EndDrawing(inFlow, startX + x, top, w, h);
    ChargePart(std::fmax(0, copied + meter->Used() - charged));
    if (meter->Spent() && cut.empty()) cut = aquacommon::svg::SpentWarning("SVG drawing", *meter);
    if (!cut.empty()) m_cutParts.push_back({m_partModule, kDrawingCutShort, cut});
}

template void DelvarisReport::DrawSvgPlantOverview<FileLoadPolicy>(const wxXmlNode*, SvgGraphicInfo<FileLoadPolicy>&);
template void DelvarisReport::DrawSvgPlantOverview<ArchiveLoadPolicy>(const wxXmlNode*,
                                                                      SvgGraphicInfo<ArchiveLoadPolicy>&);
