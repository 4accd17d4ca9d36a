#pragma once
// The RO diagrams' layout tables, checked on what a diagram drew: the same
// expectations serve the toolkit's SVG device context and the display-free
// drawing through a graphics context.
//
// Every number below is worked out from the layout rules with the report's
// settings (margins 10/12, stages 80 x 24, pump radius 8, throttles 20 x 10,
// circulation height 11, spacing 5, feed 40 (60 closed-circuit), last-stage
// line 15, concentrate offset 18, ERD lines 5/10) on the 460 x 180 canvas,
// and the overview's defaults on its 540 x 200 canvas.
#include "svg_shapes.h"

#include <aquacommon/report/ro_overview_diagram.h>
#include <aquacommon/report/ro_pass_diagram.h>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace rolayout {

using svgtest::HasCircle;
using svgtest::HasFilledOutline;
using svgtest::HasSegment;
using svgtest::Point;
using svgtest::Shape;

inline const std::string kCyan = "#00ffff";
inline const std::string kBlue = "#0000ff";
inline const std::string kBlack = "#000000";
inline const std::string kWhite = "#ffffff";

/// A report "diagram" element with the given "parameter" children.
class Element {
public:
    explicit Element(std::initializer_list<std::pair<const char*, const char*>> parameters,
                     std::initializer_list<const char*> passes = {}) {
        std::string xml = "<diagram>";
        auto pass = passes.begin();
        for (const auto& [name, value] : parameters) {
            xml += std::string("<parameter name=\"") + name + "\" value=\"" + value + "\"";
            if (pass != passes.end()) {
                if (**pass) xml += std::string(" pass=\"") + *pass + "\"";
                ++pass;
            }
            xml += "/>";
        }
        xml += "</diagram>";
        wxStringInputStream in(wxString::FromUTF8(xml));
        EXPECT_TRUE(m_doc.Load(in));
    }
    const wxXmlNode* Node() const { return m_doc.GetRoot(); }

private:
    wxXmlDocument m_doc;
};

/// Report pass with three stages: throttles in stages 1 and 3 ("throttling.stages"
/// 5), a booster before stage 2, a turbocharger driving the booster of stage 3.
inline Element ThreeStagesWithTurbocharger() {
    return Element({{"stage.count", "3"},
                    {"throttling.perm", "true"},
                    {"throttling.stages", "5"},
                    {"booster", "true"},
                    {"booster.stage", "2"},
                    {"erd.type", "TURBO"},
                    {"erd.bp.stage", "3"}});
}

/// Stage box i at left edge x, top t: cyan above, blue below the diagonal.
inline void ExpectStage(const std::vector<Shape>& s, int x, int t) {
    SCOPED_TRACE("stage box at " + std::to_string(x) + "," + std::to_string(t));
    EXPECT_TRUE(HasFilledOutline(s, kCyan, {{double(x), double(t)}, {x + 80.0, double(t)}, {x + 80.0, t + 24.0}}));
    EXPECT_TRUE(HasFilledOutline(s, kBlue, {{double(x), double(t)}, {double(x), t + 24.0}, {x + 80.0, t + 24.0}}));
}

inline void ExpectRightArrow(const std::vector<Shape>& s, double x, double y) {
    EXPECT_TRUE(HasFilledOutline(s, kBlack, {{x, y}, {x - 5, y - 2}, {x - 5, y + 2}}))
        << "right arrow at " << x << "," << y;
}
inline void ExpectLeftArrow(const std::vector<Shape>& s, double x, double y) {
    EXPECT_TRUE(HasFilledOutline(s, kBlack, {{x, y}, {x + 5, y - 2}, {x + 5, y + 2}}))
        << "left arrow at " << x << "," << y;
}
inline void ExpectUpArrow(const std::vector<Shape>& s, double x, double y) {
    EXPECT_TRUE(HasFilledOutline(s, kBlack, {{x, y}, {x - 2, y + 5}, {x + 2, y + 5}}))
        << "up arrow at " << x << "," << y;
}
inline void ExpectDownArrow(const std::vector<Shape>& s, double x, double y) {
    EXPECT_TRUE(HasFilledOutline(s, kBlack, {{x, y}, {x - 2, y - 5}, {x + 2, y - 5}}))
        << "down arrow at " << x << "," << y;
}
inline bool HasDownArrow(const std::vector<Shape>& s, double x, double y) {
    return HasFilledOutline(s, kBlack, {{x, y}, {x - 2, y - 5}, {x + 2, y - 5}});
}

inline void ExpectLine(const std::vector<Shape>& s, Point a, Point b) {
    EXPECT_TRUE(HasSegment(s, a, b)) << "line " << a.x << "," << a.y << " - " << b.x << "," << b.y;
}

/// The number of filled outlines of a colour (stage boxes: one cyan each).
inline size_t CountFilled(const std::vector<Shape>& s, const std::string& fill) {
    return svgtest::Filled(s, fill).size();
}

/// Circles of radius r (pumps 8, an isobaric booster 6).
inline size_t CountCircles(const std::vector<Shape>& s, double r) {
    size_t n = 0;
    for (const auto& c : svgtest::Circles(s))
        if (svgtest::Near(c.r, r, 0.6)) ++n;
    return n;
}

/// ThreeStagesWithTurbocharger on 460 x 180: gaps 8 and 12, feed line at 24,
/// feed pump from x 22.
inline void ExpectThreeStagesWithTurbocharger(const std::vector<Shape>& s) {
    ExpectStage(s, 50, 12);
    ExpectStage(s, 138, 48);
    ExpectStage(s, 226, 84);
    EXPECT_EQ(CountFilled(s, kCyan), 3u);

    // Feed with its pump, arrow into stage 1.
    ExpectLine(s, {0, 24}, {22, 24});
    EXPECT_TRUE(HasCircle(s, {30, 24}, 8));
    ExpectLine(s, {38, 24}, {49, 24});
    ExpectRightArrow(s, 49, 24);

    // Permeate collector from x 178 to the arrow at 367.
    ExpectLine(s, {178, 24}, {367, 24});
    ExpectRightArrow(s, 367, 24);

    // Concentrate of stage 1 into stage 2 through the booster; of stage 2
    // into stage 3 through the booster the turbocharger drives.
    ExpectLine(s, {90, 37}, {90, 60});
    ExpectLine(s, {90, 60}, {106, 60});
    EXPECT_TRUE(HasCircle(s, {114, 60}, 8));
    ExpectLine(s, {122, 60}, {137, 60});
    ExpectRightArrow(s, 137, 60);
    ExpectLine(s, {178, 73}, {178, 96});
    EXPECT_TRUE(HasCircle(s, {202, 96}, 8));
    ExpectRightArrow(s, 225, 96);

    // Permeate outlets: throttles in stages 1 and 3, a plain line in stage 2.
    EXPECT_TRUE(HasFilledOutline(s, kWhite, {{144, 19}, {144, 29}, {164, 19}, {164, 29}}));
    ExpectLine(s, {232, 60}, {252, 60});
    EXPECT_FALSE(HasFilledOutline(s, kWhite, {{232, 55}, {232, 65}, {252, 55}, {252, 65}}));
    EXPECT_TRUE(HasFilledOutline(s, kWhite, {{320, 91}, {320, 101}, {340, 91}, {340, 101}}));
    ExpectLine(s, {266, 60}, {266, 24});
    ExpectUpArrow(s, 266, 25);
    ExpectLine(s, {354, 96}, {354, 24});
    ExpectUpArrow(s, 354, 25);

    // Last stage: a device and no recirculation, so the line ends at 123
    // without an arrow, where the turbocharger takes the concentrate.
    ExpectLine(s, {266, 109}, {266, 123});
    EXPECT_FALSE(HasDownArrow(s, 266, 123));
    ExpectLine(s, {266, 123}, {210, 123});
    EXPECT_TRUE(HasCircle(s, {202, 123}, 8));
    ExpectLine(s, {194, 123}, {189, 123});
    ExpectLine(s, {189, 123}, {189, 133});
    ExpectDownArrow(s, 189, 134);
    // The dashed grey shaft up to the booster it drives.
    EXPECT_TRUE(HasSegment(s, {202, 115}, {202, 104}, "#808080"));
}

/// Report pass with two stages and an isobaric device.
inline Element TwoStagesIsobaric() { return Element({{"stage.count", "2"}, {"erd.type", "ISOBARIC"}}); }

inline void ExpectTwoStagesIsobaric(const std::vector<Shape>& s) {
    ExpectStage(s, 50, 12);
    ExpectStage(s, 138, 48);
    // The feed line has no pump of its own: the device's feed pump stands
    // left of the feed pump position.
    ExpectLine(s, {22, 24}, {38, 24});
    EXPECT_FALSE(HasCircle(s, {30, 24}, 8));
    EXPECT_TRUE(HasCircle(s, {23, 24}, 8));
    // Concentrate of the last stage to the exchanger's right side.
    ExpectLine(s, {178, 87}, {31, 87});
    ExpectLeftArrow(s, 31, 87);
    // The exchanger box and its divider.
    ExpectLine(s, {31, 90}, {31, 78});
    ExpectLine(s, {31, 78}, {19, 78});
    ExpectLine(s, {19, 78}, {19, 90});
    ExpectLine(s, {19, 90}, {31, 90});
    ExpectLine(s, {31, 84}, {19, 84});
    // Brine out, feed in, and the booster on the way back to the feed line.
    ExpectLine(s, {12, 87}, {12, 98});
    ExpectDownArrow(s, 12, 98);
    ExpectLine(s, {11, 81}, {11, 24});
    ExpectRightArrow(s, 19, 81);
    EXPECT_TRUE(HasCircle(s, {37, 63}, 6));
    ExpectLine(s, {37, 57}, {37, 24});
    ExpectUpArrow(s, 37, 25);
    ExpectLine(s, {37, 69}, {37, 81});
}

/// A closed-circuit pass: the longer feed line narrows the gaps to 4.
inline void ExpectClosedCircuitStages(const std::vector<Shape>& s) {
    ExpectStage(s, 70, 12);
    ExpectStage(s, 154, 48);
}

/// Overview of two passes with the second pass's concentrate returning
/// before pass 1; flow line at 70, passes at x 110 and 350.
inline Element TwoPassesInterpass(const std::string& count = "2") {
    return Element({{"pass.count", count.c_str()}, {"interpass.recirculation", "true"}}, {"", "2"});
}

inline void ExpectTwoPassesInterpass(const std::vector<Shape>& s) {
    for (const int x : {110, 350}) {
        EXPECT_TRUE(HasFilledOutline(s, kCyan, {{double(x), 50}, {x + 80.0, 50}, {x + 80.0, 90}})) << x;
        EXPECT_TRUE(HasFilledOutline(s, kBlue, {{double(x), 50}, {double(x), 90}, {x + 80.0, 90}})) << x;
        ExpectLine(s, {double(x), 50}, {x + 80.0, 90});
    }
    EXPECT_EQ(CountFilled(s, kCyan), 2u);
    // Feed, F1.1 and F1.2 points.
    ExpectLine(s, {0, 70}, {110, 70});
    ExpectRightArrow(s, 109, 70);
    EXPECT_TRUE(HasCircle(s, {50, 70}, 2));
    EXPECT_TRUE(HasCircle(s, {90, 70}, 2));
    // Permeate of pass 1 feeding pass 2, permeate of pass 2 to 509.
    ExpectLine(s, {190, 70}, {350, 70});
    ExpectRightArrow(s, 349, 70);
    EXPECT_TRUE(HasCircle(s, {290, 70}, 2));
    ExpectLine(s, {430, 70}, {510, 70});
    ExpectRightArrow(s, 509, 70);
    // Concentrates: pass 1 with its arrow, pass 2 without, returning to x 65.
    ExpectLine(s, {150, 90}, {150, 150});
    ExpectDownArrow(s, 150, 149);
    ExpectLine(s, {390, 90}, {390, 150});
    EXPECT_FALSE(HasDownArrow(s, 390, 149));
    ExpectLine(s, {390, 150}, {390, 160});
    ExpectLine(s, {390, 160}, {65, 160});
    ExpectLine(s, {65, 160}, {65, 70});
    ExpectUpArrow(s, 65, 71);
}

/// Overview of one pass with permeate blending.
inline Element OnePassBlending() { return Element({{"pass.count", "1"}, {"permeate.blending", "true"}}); }

inline void ExpectOnePassBlending(const std::vector<Shape>& s) {
    EXPECT_EQ(CountFilled(s, kCyan), 1u);
    ExpectLine(s, {190, 70}, {270, 70});
    ExpectRightArrow(s, 269, 70);
    ExpectLine(s, {30, 70}, {30, 20});
    ExpectLine(s, {30, 20}, {230, 20});
    ExpectLine(s, {230, 20}, {230, 70});
    ExpectDownArrow(s, 230, 71);
    EXPECT_TRUE(HasCircle(s, {230, 42}, 2));  // P1.3
    EXPECT_TRUE(HasCircle(s, {250, 70}, 2));  // P1.2
    EXPECT_FALSE(HasCircle(s, {290, 70}, 2)); // no F2.1
}

} // namespace rolayout
