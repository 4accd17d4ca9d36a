#include <aquaproject/formula/interpolating_tabular.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

std::int32_t GridSize(const std::vector<double>& grid) {
    if (grid.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("grid too large for a table");
    return static_cast<std::int32_t>(grid.size());
}

/// The grid points around v: lower is the point before the first one greater
/// than v (0 when the first already is), upper the first one not less than v
/// (the last when none is). Outside the grid both name the nearest end.
std::pair<std::int32_t, std::int32_t> Bracket(const std::vector<double>& grid, double v) {
    const auto n = static_cast<std::int32_t>(grid.size());
    const auto greater = static_cast<std::int32_t>(std::upper_bound(grid.begin(), grid.end(), v) - grid.begin());
    const auto notLess = static_cast<std::int32_t>(std::lower_bound(grid.begin(), grid.end(), v) - grid.begin());
    return {greater > 0 ? greater - 1 : 0, notLess < n ? notLess : n - 1};
}

double GridValue(const std::vector<double>& grid, std::int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= grid.size()) throw std::out_of_range("Matrix index out of range");
    return grid[static_cast<std::size_t>(i)];
}

} // namespace

InterpolatingTabular::InterpolatingTabular(const std::vector<std::pair<double, double>>& lookup) : m_yGrid{0.0} {
    m_values.reserve(lookup.size());
    m_xGrid.reserve(lookup.size());
    for (const auto& [x, y] : lookup) {
        m_xGrid.push_back(x);
        m_values.push_back(y);
    }
    m_nx = GridSize(m_xGrid);
    m_ny = 1;
}

InterpolatingTabular::InterpolatingTabular(std::vector<double> values, std::vector<double> xGrid,
                                           std::vector<double> yGrid)
    : m_values(std::move(values)),
      m_nx(GridSize(xGrid)),
      m_ny(GridSize(yGrid)),
      m_xGrid(std::move(xGrid)),
      m_yGrid(std::move(yGrid)) {}

double InterpolatingTabular::At(std::int32_t i, std::int32_t j) const {
    // 64-bit arithmetic: i * ny must not wrap for any two 32-bit sizes.
    const long long position = static_cast<long long>(i) * m_ny + j;
    if (i < 0 || j < 0 || j >= m_ny || position >= static_cast<long long>(m_values.size()))
        throw std::out_of_range("Matrix index out of range");
    return m_values[static_cast<std::size_t>(position)];
}

double InterpolatingTabular::Evaluate(double x, double y) const {
    const auto [xlo, xhi] = Bracket(m_xGrid, x);
    const auto [ylo, yhi] = Bracket(m_yGrid, y);
    const double x0 = GridValue(m_xGrid, xlo);
    const double x1 = GridValue(m_xGrid, xhi);
    const double y0 = GridValue(m_yGrid, ylo);
    const double y1 = GridValue(m_yGrid, yhi);

    const auto alongY = [&](std::int32_t row) {
        double v = At(row, ylo);
        if (y0 != y1) v += (At(row, yhi) - v) * (y - y0) / (y1 - y0);
        return v;
    };
    const double m = alongY(xlo);
    const double o = alongY(xhi);
    if (x0 == x1) return m;
    return m + (o - m) * (x - x0) / (x1 - x0);
}
