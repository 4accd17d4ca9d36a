#pragma once
// The plant drawing of the SVG benchmarks: what plant overviews hold, ten
// drawn elements in one group per step (groups placed by transforms,
// rectangles plain, rounded and one in ten with a gradient, circles,
// ellipses, lines, dashed polylines, polygons, paths with curves and arcs,
// and a label in each group; classes from a style element for some).
#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace bench {

/// Ten drawn elements and one group per step.
inline std::string Drawing(int elements) {
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1120\" height=\"790\" viewBox=\"0 0 1120 790\">\n"
        "<defs><linearGradient id=\"steel\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
        "stop-color=\"#f4f4f4\"/><stop offset=\"1\" stop-color=\"#8a8f96\"/></linearGradient></defs>\n"
        "<style>.pipe{fill:none;stroke:#234;stroke-width:2} .label{font-family:DejaVu Sans;font-size:6px}</style>\n";
    const int groups = std::max(1, elements / 10);
    const int columns = 40;
    for (int g = 0; g < groups; ++g) {
        const double x = 5 + (g % columns) * 27.8, y = 5 + ((g / columns) % 28) * 28;
        svg += fmt::format("<g transform=\"translate({:.1f} {:.1f})\">", x, y);
        svg += fmt::format("<rect x=\"1\" y=\"1\" width=\"12\" height=\"9\" rx=\"2\" fill=\"{}\" stroke=\"#234\"/>",
                           g % 10 == 0 ? "url(#steel)" : "#cde");
        svg += "<circle cx=\"19\" cy=\"5\" r=\"4\" fill=\"#fc3\" stroke=\"#234\" stroke-width=\"1.5\"/>";
        svg += "<ellipse cx=\"19\" cy=\"14\" rx=\"4\" ry=\"2\" style=\"fill:#8ac;stroke:none\"/>";
        svg += "<line x1=\"0\" y1=\"12\" x2=\"14\" y2=\"12\" stroke=\"#234\" stroke-width=\"0.8\"/>";
        svg += "<polyline points=\"0,16 4,18 8,16 12,18\" fill=\"none\" stroke=\"#080\" stroke-dasharray=\"2,1\"/>";
        svg += "<polygon points=\"22,18 26,20 22,22\" fill=\"#234\"/>";
        svg += "<path class=\"pipe\" d=\"M 14 6 C 16 2 18 2 20 6 S 24 10 26 6\"/>";
        svg += "<path d=\"M 2 20 a 3 3 0 1 0 6 0 a 3 3 0 1 0 -6 0 z M 4 20 h 2 v 1 h -2 z\" fill-rule=\"evenodd\" "
               "fill=\"#f80\"/>";
        svg += "<rect x=\"10\" y=\"19\" width=\"6\" height=\"4\" fill=\"#fff\" stroke=\"#999\" stroke-width=\"0.5\"/>";
        svg += fmt::format("<text class=\"label\" x=\"7\" y=\"27\" text-anchor=\"middle\">P{}</text>", g);
        svg += "</g>\n";
    }
    return svg + "</svg>\n";
}

} // namespace bench
