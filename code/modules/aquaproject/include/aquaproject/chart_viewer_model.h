#pragma once
// The model behind the resin chart viewer: the viewer's current choices and
// what its charts need from the catalogue.
#include <aquaproject/aquaproject_export.h>

#include <aquacommon/bed_expansion.h>
#include <aquadata/dbobjects.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

/// The chosen diagram: the id of the viewer's diagram-type choice item.
/// Any value the viewer's list uses is valid.
enum DIAGRAM_TYPE : long { DIAGRAM_PRESSURE_DROP = 0, DIAGRAM_BED_EXPANSION = 1 };
/// The chosen medium: the id of the viewer's medium choice item.
enum MEDIUM : long { MEDIUM_WATER = 0, MEDIUM_OTHER = 1 };

namespace curve_calculations {

/// A dynamic viscosity in cP (mPa s): with a temperature, one parameter set
/// of a chart of a medium other than water.
struct Viscosity {
    double value = 0.0;

    friend bool operator==(const Viscosity&, const Viscosity&) = default;
};

} // namespace curve_calculations

/// GUI thread only. Catalogue reads go through GetModelCatalogue() (the bed-
/// expansion law through the common library's factory); their exceptions
/// (no open catalogue) pass to the caller.
class AQUAPROJECT_EXPORT ChartViewerModel {
public:
    /// The host gives the initial choices; the range is taken as given.
    ChartViewerModel(const std::string& resin, DIAGRAM_TYPE diagramType, MEDIUM medium, double startValue,
                     double endValue);
    ~ChartViewerModel();
    ChartViewerModel(const ChartViewerModel&) = delete;
    ChartViewerModel& operator=(const ChartViewerModel&) = delete;

    std::string DoGetResin() const { return m_resin; }
    void DoSetResin(const std::string& resin) { m_resin = resin; }
    DIAGRAM_TYPE DoGetDiagramType() const { return m_diagramType; }
    void DoSetDiagramType(DIAGRAM_TYPE type) { m_diagramType = type; }
    MEDIUM DoGetMediumType() const { return m_mediumType; }
    void DoSetMediumType(MEDIUM medium) { m_mediumType = medium; }

    double DoGetStartValue() const { return m_startValue; }
    double DoGetEndValue() const { return m_endValue; }
    /// Takes v only when it is finite, less than the end value and the span
    /// from v to the end value is finite (-1e308 to 1e308 is not).
    void DoSetStartValue(double v);
    /// Takes v only when it is finite, greater than the start value and the
    /// span from the start value to v is finite.
    void DoSetEndValue(double v);

    /// The catalogue's resin names (UTF-8), in its order.
    std::vector<std::string> DoGetResinNames() const;
    /// The same names with their position, counted from 0.
    std::vector<std::pair<long, wxString>> DoGetResins() const;
    /// The resin's pressure-drop coefficient; 0 when the catalogue has none.
    double DoGetPressureDropCoefficient(const std::string& resin) const;
    /// Fetches the resin's bed-expansion law and keeps it in place of the one
    /// held before. The reference stays valid until the next call or the
    /// model's end; when fetching throws, the previous law stays.
    std::reference_wrapper<const BedExpansionI> DoGetBedExpansionCoefficient(const std::string& resin);

protected:
    /// Catalogue records the host's viewer keeps with the model; no operation
    /// here reads or writes them, the model only owns them. Empty at first.
    std::vector<DBObjects::Resin> m_records;

private:
    std::string m_resin;
    DIAGRAM_TYPE m_diagramType;
    MEDIUM m_mediumType;
    double m_startValue;
    double m_endValue;
    std::unique_ptr<BedExpansionI> m_bedExpansion;
};
