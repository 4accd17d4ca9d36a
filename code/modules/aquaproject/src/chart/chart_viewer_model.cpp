#include <aquaproject/chart_viewer_model.h>
#include <aquaproject/model_catalogue.h>

#include <cmath>

namespace {

// A range a chart can scale: its ticks and every point's place divide by
// the span, which for two finite ends may still overflow (-1e308 to 1e308).
bool Drawable(double start, double end) {
    return std::isfinite(start) && std::isfinite(end) && start < end && std::isfinite(end - start);
}

} // namespace

ChartViewerModel::ChartViewerModel(const std::string& resin, DIAGRAM_TYPE diagramType, MEDIUM medium, double startValue,
                                   double endValue)
    : m_resin(resin),
      m_diagramType(diagramType),
      m_mediumType(medium),
      m_startValue(startValue),
      m_endValue(endValue) {}

ChartViewerModel::~ChartViewerModel() = default;

void ChartViewerModel::DoSetStartValue(double v) {
    if (Drawable(v, m_endValue)) m_startValue = v;
}

void ChartViewerModel::DoSetEndValue(double v) {
    if (Drawable(m_startValue, v)) m_endValue = v;
}

std::vector<std::string> ChartViewerModel::DoGetResinNames() const { return GetModelCatalogue().GetResinNames(); }

std::vector<std::pair<long, wxString>> ChartViewerModel::DoGetResins() const {
    const std::vector<std::string> names = DoGetResinNames();
    std::vector<std::pair<long, wxString>> resins;
    resins.reserve(names.size());
    long index = 0;
    // Catalogue texts are UTF-8; the current locale's conversion would lose
    // every name with a non-ASCII letter under the C locale.
    for (const std::string& name : names) resins.emplace_back(index++, wxString::FromUTF8(name.data(), name.size()));
    return resins;
}

double ChartViewerModel::DoGetPressureDropCoefficient(const std::string& resin) const {
    return GetModelCatalogue().GetPressureDropCoefficient(resin);
}

std::reference_wrapper<const BedExpansionI> ChartViewerModel::DoGetBedExpansionCoefficient(const std::string& resin) {
    m_bedExpansion = BedExpansionDesktopFactory::Create(resin);
    return std::cref(*m_bedExpansion);
}
