#pragma once
// The UF pictures of the report: each reads the "parameter" children of its
// report "diagram" element (attributes "name", "value" and "unit", the unit
// "1" when absent and stripped of markup), turns them into label texts
// translated (see below), and paints the
// matching UF drawing (uf_graphs.h) into a white 640 x 360 RGB picture when
// it is made. A null element gives the white picture. Parameter names are
// case-sensitive; a later parameter of a name replaces an earlier one.
// The report gives the pictures its own translation (its printout
// language, not the user interface's); without one, the toolkit's current
// catalogue translates.
//
//   class                       type  name                             reads
//   UFDesignDiagram             0     "uf_design_diagram"              "feed"
//   UFBackwashDiagram           1     "uf_backwash_diagram"            "bw"
//   UFOverviewDiagram           2     "uf_overview_diagram"            "feed", "treated", "airscour",
//                                                                      "acid", "acidtank", "acidflow",
//                                                                      "base", "basetank", "baseflow",
//                                                                      "chlorite", "chloritetank", "chloriteflow"
//   UFOverviewSeawaterDiagram   3     "uf_overview_diagram_seawater"   the same without acid and base
//
// Copies share the picture's pixel data and do not draw again. Drawing
// failures leave the constructor as exceptions.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/report/report_diagram.h>

#include <wx/image.h>
#include <wx/string.h>

#include <functional>

/// A picture's words in the language it is drawn for: the text's
/// translation, or the text itself.
using DiagramTranslator = std::function<wxString(const wxString&)>;

class wxXmlNode;

class AQUACOMMON_EXPORT UFDesignDiagram final : public DelvarisReportDiagram {
public:
    /// The element is read only here; width is kept and not used.
    UFDesignDiagram(const wxXmlNode* element, double width, DiagramTranslator translate = {});
    UFDesignDiagram(const UFDesignDiagram&) = default;
    UFDesignDiagram& operator=(const UFDesignDiagram&) = default;
    ~UFDesignDiagram() override;
    wxImage GetImage() const override { return m_image; }
    wxString GetName() const override { return m_name; }

private:
    void Create() override;
    const wxXmlNode* m_element;
    double m_width;
    DiagramTranslator m_translate;
    wxImage m_image;
    wxString m_name;
};

class AQUACOMMON_EXPORT UFBackwashDiagram final : public DelvarisReportDiagram {
public:
    UFBackwashDiagram(const wxXmlNode* element, double width, DiagramTranslator translate = {});
    UFBackwashDiagram(const UFBackwashDiagram&) = default;
    UFBackwashDiagram& operator=(const UFBackwashDiagram&) = default;
    ~UFBackwashDiagram() override;
    wxImage GetImage() const override { return m_image; }
    wxString GetName() const override { return m_name; }

private:
    void Create() override;
    const wxXmlNode* m_element;
    double m_width;
    DiagramTranslator m_translate;
    wxImage m_image;
    wxString m_name;
};

class AQUACOMMON_EXPORT UFOverviewDiagram final : public DelvarisReportDiagram {
public:
    UFOverviewDiagram(const wxXmlNode* element, double width, DiagramTranslator translate = {});
    UFOverviewDiagram(const UFOverviewDiagram&) = default;
    UFOverviewDiagram& operator=(const UFOverviewDiagram&) = default;
    ~UFOverviewDiagram() override;
    wxImage GetImage() const override { return m_image; }
    wxString GetName() const override { return m_name; }

private:
    void Create() override;
    const wxXmlNode* m_element;
    double m_width;
    DiagramTranslator m_translate;
    wxImage m_image;
    wxString m_name;
};

class AQUACOMMON_EXPORT UFOverviewSeawaterDiagram final : public DelvarisReportDiagram {
public:
    UFOverviewSeawaterDiagram(const wxXmlNode* element, double width, DiagramTranslator translate = {});
    UFOverviewSeawaterDiagram(const UFOverviewSeawaterDiagram&) = default;
    UFOverviewSeawaterDiagram& operator=(const UFOverviewSeawaterDiagram&) = default;
    ~UFOverviewSeawaterDiagram() override;
    wxImage GetImage() const override { return m_image; }
    wxString GetName() const override { return m_name; }

private:
    void Create() override;
    const wxXmlNode* m_element;
    double m_width;
    DiagramTranslator m_translate;
    wxImage m_image;
    wxString m_name;
};
