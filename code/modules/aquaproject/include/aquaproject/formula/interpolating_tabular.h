#pragma once
// A table of values over an x grid and a y grid, read by linear interpolation
// and held at the nearest end outside the grids (no extrapolation).
#include <aquaproject/aquaproject_export.h>

#include <cstdint>
#include <utility>
#include <vector>

class AQUAPROJECT_EXPORT InterpolatingTabular {
public:
    /// A catalogue lookup table: the points' x become the x grid and their y
    /// the values, both in the table's order; the y grid is the single value
    /// 0. The x values must ascend (grids are searched from the start).
    explicit InterpolatingTabular(const std::vector<std::pair<double, double>>& lookup);
    /// `values` holds the value at (i, j) at position i * yGrid.size() + j;
    /// both grids ascending. Sizes are not checked here: a value the
    /// evaluation needs but the table lacks throws there.
    InterpolatingTabular(std::vector<double> values, std::vector<double> xGrid, std::vector<double> yGrid);

    /// The value at (x, y): linear along y in the two grid rows around x,
    /// then linear along x between them; a point on the grid gives its value.
    /// Throws std::out_of_range "Matrix index out of range" when a needed
    /// value lies outside the table (an empty table included).
    double Evaluate(double x, double y) const;

    /// True when the table holds no values.
    bool IsEmpty() const { return m_values.empty(); }

private:
    double At(std::int32_t i, std::int32_t j) const;

    std::vector<double> m_values;
    std::int32_t m_nx = 0;
    std::int32_t m_ny = 0;
    std::vector<double> m_xGrid;
    std::vector<double> m_yGrid;
};
