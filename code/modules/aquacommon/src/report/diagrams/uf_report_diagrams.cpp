// The UF picture diagrams of the report and their factory.
#include "diagram_parameters.h"

#include <aquacommon/report/report_diagram_factory.h>
#include <aquacommon/report/uf_graphs.h>
#include <aquacommon/report/uf_report_diagrams.h>
#include <aquacommon/xml_helpers.h>

#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/xml/xml.h>

#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

using namespace aquacommon::diagrams;

namespace {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 360;

/// The last value and unit of each parameter name of an element, and the
/// words of the picture in its language.
class Parameters {
public:
    Parameters(const wxXmlNode* element, const DiagramTranslator& translate) : m_translate(translate) {
        ForEachParameter(element, [this](const wxString& name, const wxString& value, const wxXmlNode& parameter) {
            m_read[name] = {value, XMLHelpers::StringWithoutMarkUp(parameter.GetAttribute(wxS("unit"), wxS("1")))};
        });
    }

    bool Has(const wxString& name) const { return m_read.count(name) != 0; }
    /// value + " " + unit; empty when the parameter is absent.
    wxString Quantity(const wxString& name) const {
        const auto it = m_read.find(name);
        return it == m_read.end() ? wxString() : it->second.value + wxS(" ") + it->second.unit;
    }
    wxString Value(const wxString& name) const {
        const auto it = m_read.find(name);
        return it == m_read.end() ? wxString() : it->second.value;
    }

    /// The translated caption, the separator and "value unit"; empty when absent.
    wxString Labelled(const wxString& name, const wxString& caption, const wxString& separator = wxS(": ")) const {
        return Has(name) ? T(caption) + separator + Quantity(name) : wxString();
    }

    /// A dosing tank: the translated value of the chemical's parameter (the
    /// chemical's name is the message id), then ":\n" and the value of its
    /// tank parameter when there is one.
    wxString Tank(const wxString& chemical) const {
        wxString text = Has(chemical) ? T(Value(chemical)) : wxString();
        if (Has(chemical + wxS("tank"))) text += wxS(":\n") + Quantity(chemical + wxS("tank"));
        return text;
    }

    wxString Flow(const wxString& chemical) const { return Quantity(chemical + wxS("flow")); }

    /// A word in the picture's language: the translator's, else the
    /// toolkit's current catalogue's; the text itself when there is none.
    wxString T(const wxString& text) const {
        if (text.empty()) return text;
        if (!m_translate) return wxGetTranslation(text);
        const wxString translated = m_translate(text);
        return translated.empty() ? text : translated;
    }

private:
    const DiagramTranslator& m_translate;
    struct Read {
        wxString value;
        wxString unit;
    };
    std::map<wxString, Read> m_read;
};

/// A white picture of the report's size.
wxImage WhitePicture() {
    wxImage image(kPictureWidth, kPictureHeight, false);
    std::memset(image.GetData(), 255, static_cast<size_t>(kPictureWidth) * kPictureHeight * 3);
    return image;
}

/// Paints into the picture through a graphics context over it; the picture
/// is complete when the context is gone.
template <class Paint>
void PaintPicture(wxImage& image, Paint&& paint) {
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (!gc) throw std::runtime_error("The UF diagram could not be drawn: no graphics context");
    paint(gc.get(), static_cast<double>(image.GetWidth()), static_cast<double>(image.GetHeight()));
}

} // namespace

DelvarisReportDiagram::~DelvarisReportDiagram() = default;

// ---- UFDesignDiagram ------------------------------------------------------------------

UFDesignDiagram::UFDesignDiagram(const wxXmlNode* element, double width, DiagramTranslator translate)
    : m_element(element), m_width(width), m_translate(std::move(translate)), m_name(wxS("uf_design_diagram")) {
    Create();
}

UFDesignDiagram::~UFDesignDiagram() = default;

void UFDesignDiagram::Create() {
    m_image = WhitePicture();
    if (!m_element) return;
    const Parameters p(m_element, m_translate);
    PaintPicture(m_image, [&](wxGraphicsContext* gc, double w, double h) {
        const uf::DesignGraph drawing(gc, w, h, p.Labelled(wxS("feed"), wxS("Feed")));
    });
}

// ---- UFBackwashDiagram ------------------------------------------------------------------

UFBackwashDiagram::UFBackwashDiagram(const wxXmlNode* element, double width, DiagramTranslator translate)
    : m_element(element), m_width(width), m_translate(std::move(translate)), m_name(wxS("uf_backwash_diagram")) {
    Create();
}

UFBackwashDiagram::~UFBackwashDiagram() = default;

void UFBackwashDiagram::Create() {
    m_image = WhitePicture();
    if (!m_element) return;
    const Parameters p(m_element, m_translate);
    // The backwash scheme is the design scheme with the backwash label in
    // the place of the feed label.
    PaintPicture(m_image, [&](wxGraphicsContext* gc, double w, double h) {
        const uf::DesignGraph drawing(gc, w, h, p.Labelled(wxS("bw"), wxS("BW")));
    });
}

// ---- UFOverviewDiagram -------------------------------------------------------------------

UFOverviewDiagram::UFOverviewDiagram(const wxXmlNode* element, double width, DiagramTranslator translate)
    : m_element(element), m_width(width), m_translate(std::move(translate)), m_name(wxS("uf_overview_diagram")) {
    Create();
}

UFOverviewDiagram::~UFOverviewDiagram() = default;

void UFOverviewDiagram::Create() {
    m_image = WhitePicture();
    if (!m_element) return;
    const Parameters p(m_element, m_translate);
    PaintPicture(m_image, [&](wxGraphicsContext* gc, double w, double h) {
        const uf::OverviewGraph drawing(
            gc, w, h, p.Labelled(wxS("feed"), wxS("Feed")), p.T(wxS("BW")), p.Labelled(wxS("treated"), wxS("Permeate")),
            p.Labelled(wxS("airscour"), wxS("Air scour"), wxS(":\n")), p.Tank(wxS("acid")), p.Flow(wxS("acid")),
            p.Tank(wxS("base")), p.Flow(wxS("base")), p.Tank(wxS("chlorite")), p.Flow(wxS("chlorite")));
    });
}

// ---- UFOverviewSeawaterDiagram -------------------------------------------------------------

UFOverviewSeawaterDiagram::UFOverviewSeawaterDiagram(const wxXmlNode* element, double width,
                                                     DiagramTranslator translate)
    : m_element(element),
      m_width(width),
      m_translate(std::move(translate)),
      m_name(wxS("uf_overview_diagram_seawater")) {
    Create();
}

UFOverviewSeawaterDiagram::~UFOverviewSeawaterDiagram() = default;

void UFOverviewSeawaterDiagram::Create() {
    m_image = WhitePicture();
    if (!m_element) return;
    const Parameters p(m_element, m_translate);
    PaintPicture(m_image, [&](wxGraphicsContext* gc, double w, double h) {
        const uf::OverviewGraphSeawater drawing(gc, w, h, p.Labelled(wxS("feed"), wxS("Feed")), p.T(wxS("BW")),
                                                p.Labelled(wxS("treated"), wxS("Permeate")),
                                                p.Labelled(wxS("airscour"), wxS("Air scour"), wxS(":\n")),
                                                p.Tank(wxS("chlorite")), p.Flow(wxS("chlorite")));
    });
}

// ---- Factory ----------------------------------------------------------------------------------

std::unique_ptr<DelvarisReportDiagram> DelvarisReportDiagramFactory::Create(const Config& config) const {
    switch (config.diagramType) {
    case 0: return std::make_unique<UFDesignDiagram>(config.element, config.width, config.translate);
    case 1: return std::make_unique<UFBackwashDiagram>(config.element, config.width, config.translate);
    case 2: return std::make_unique<UFOverviewDiagram>(config.element, config.width, config.translate);
    case 3: return std::make_unique<UFOverviewSeawaterDiagram>(config.element, config.width, config.translate);
    default: throw std::invalid_argument("Unknown PDF Report diagram");
    }
}
