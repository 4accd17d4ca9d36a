#pragma once
// Schematic pictures of an ultrafiltration (UF) train, painted on a
// wxGraphicsContext: the design scheme, the backwash scheme and the plant
// overviews with and without acid and base dosing.
//
// Every drawing is laid out on a reference canvas of 640 x 360 units and
// scaled uniformly (the smaller of width / 640 and height / 360) to the size
// it is given, from the context's origin. A drawing paints completely in its
// constructor, leaving the context's transform, pen, brush and font as they
// were; the context must be valid during the constructor only. A null
// context paints nothing.
#include <aquacommon/aquacommon_export.h>

#include <wx/gdicmn.h>
#include <wx/geometry.h>
#include <wx/string.h>

#include <memory>

class wxGraphicsContext;
class wxGraphicsPath;

namespace uf {

/// The layout of the UF drawings on the reference canvas. Positions derive
/// from the module and box sizes; the box size is the side of every square
/// tank or box and the unit of the spacings. Only the size setters of the
/// drawings change a field afterwards (the scale).
struct AQUACOMMON_EXPORT GraphGeometry {
    /// Fills the layout; the scale from the drawing's width and height.
    GraphGeometry(wxGraphicsContext* context, double width, double height);

    /// min(height / reference height, width / reference width).
    static double ScaleFor(double width, double height);

    wxGraphicsContext* context; ///< not owned
    int referenceWidth = 640;
    int referenceHeight = 360;
    int moduleHeight = 180;
    int moduleWidth = 60;
    int boxSize = 60;
    wxPoint2DDouble centre;          ///< centre of the membrane module (320, 180)
    wxPoint2DDouble topTank;         ///< top-left of the backwash-water tank (515, 30)
    wxPoint2DDouble leftAnchor;      ///< (140, 90); no element depends on it
    wxPoint2DDouble leftBox;         ///< top-left of the air-scour box (170, 180)
    wxPoint2DDouble firstDosingBox;  ///< acid tank (365, 180)
    wxPoint2DDouble secondDosingBox; ///< base tank (440, 180)
    wxPoint2DDouble thirdDosingBox;  ///< chlorite tank (515, 180)
    double feedLineY;                ///< 315
    double topLineY;                 ///< 60, through the middle of the top tank
    double dosingOffset = 10.0;
    double scale;
};

/// Module, feed from the left into its bottom, permeate from its top to the right.
class AQUACOMMON_EXPORT DesignGraph {
public:
    DesignGraph(wxGraphicsContext* context, double width, double height, const wxString& feedLabel);
    DesignGraph(DesignGraph&&) noexcept;
    DesignGraph& operator=(DesignGraph&&) noexcept;
    DesignGraph(const DesignGraph&) = delete;
    DesignGraph& operator=(const DesignGraph&) = delete;
    ~DesignGraph();

    /// The drawing's size: 640 and 360 times the scale, rounded (halves away from zero).
    int GetWidth() const;
    int GetHeight() const;
    wxSize GetSize() const;
    /// Changes the scale the size queries answer with; does not paint again.
    void SetSize(const wxSize& size);
    void SetSize(int width, int height);

private:
    std::unique_ptr<GraphGeometry> m_geometry;
};

/// Module fed from below, backwash water from the top tank into its top.
/// The first text is not drawn.
class AQUACOMMON_EXPORT BackwashGraph {
public:
    BackwashGraph(wxGraphicsContext* context, double width, double height, const wxString& firstText,
                  const wxString& backwashLabel);
    BackwashGraph(BackwashGraph&&) noexcept;
    BackwashGraph& operator=(BackwashGraph&&) noexcept;
    BackwashGraph(const BackwashGraph&) = delete;
    BackwashGraph& operator=(const BackwashGraph&) = delete;
    ~BackwashGraph();

    int GetWidth() const;
    int GetHeight() const;
    wxSize GetSize() const;
    void SetSize(const wxSize& size);
    void SetSize(int width, int height);

private:
    std::unique_ptr<GraphGeometry> m_geometry;
};

/// The whole plant: feed and drain, backwash tank, permeate, air scour and
/// the acid, base and chlorite dosings.
class AQUACOMMON_EXPORT OverviewGraph {
public:
    OverviewGraph(wxGraphicsContext* context, double width, double height, const wxString& feedLabel,
                  const wxString& backwashTankText, const wxString& permeateLabel, const wxString& airScourText,
                  const wxString& acidTankText, const wxString& acidFlowLabel, const wxString& baseTankText,
                  const wxString& baseFlowLabel, const wxString& chloriteTankText, const wxString& chloriteFlowLabel);
    OverviewGraph(OverviewGraph&&) noexcept;
    OverviewGraph& operator=(OverviewGraph&&) noexcept;
    OverviewGraph(const OverviewGraph&) = delete;
    OverviewGraph& operator=(const OverviewGraph&) = delete;
    ~OverviewGraph();

    int GetWidth() const;
    int GetHeight() const;
    wxSize GetSize() const;
    void SetSize(const wxSize& size);
    void SetSize(int width, int height);

private:
    std::unique_ptr<GraphGeometry> m_geometry;
};

/// The plant overview for seawater: as OverviewGraph without acid and base.
class AQUACOMMON_EXPORT OverviewGraphSeawater {
public:
    OverviewGraphSeawater(wxGraphicsContext* context, double width, double height, const wxString& feedLabel,
                          const wxString& backwashTankText, const wxString& permeateLabel, const wxString& airScourText,
                          const wxString& chloriteTankText, const wxString& chloriteFlowLabel);
    OverviewGraphSeawater(OverviewGraphSeawater&&) noexcept;
    OverviewGraphSeawater& operator=(OverviewGraphSeawater&&) noexcept;
    OverviewGraphSeawater(const OverviewGraphSeawater&) = delete;
    OverviewGraphSeawater& operator=(const OverviewGraphSeawater&) = delete;
    ~OverviewGraphSeawater();

    int GetWidth() const;
    int GetHeight() const;
    wxSize GetSize() const;
    void SetSize(const wxSize& size);
    void SetSize(int width, int height);

private:
    std::unique_ptr<GraphGeometry> m_geometry;
};

} // namespace uf

namespace drawUtilities {

/// Adds a line from `from` to `to` with an arrow head at `to` to the path:
/// two strokes from the tip, turned by minus and plus angle (degrees) from
/// the way back along the line, each about length long (the head points are
/// cut toward zero to whole offsets). A line of zero length gets no head.
AQUACOMMON_EXPORT void AddArrowToPath(wxGraphicsPath* path, const wxPoint2DDouble& from, const wxPoint2DDouble& to,
                                      double length, double angle);

} // namespace drawUtilities
