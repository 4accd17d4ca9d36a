// The boxes the graphics library keeps for a clip.
//
// Cairo keeps a clip whose outline runs along the device's axes only (a
// rectangle, bars, a grid) as a list of boxes, the outline's area cut into
// rectangles that do not overlap, and intersects the boxes of a clip set
// inside another one with it. A clip of other edges it keeps as its outline
// and the boxes it had, cut to the outline's extents. Every drawing call
// under a clip copies its boxes and keeps the copy with the call in the
// recording, 16 bytes a box (measured: a text of 4,096 runs under a clip of
// 100 bars across and 100 down, 10,100 boxes, took 1.3 s and 640 MB to
// record; the same under a turned clip of the same bars 12 ms). So a clip's
// boxes are what a call under it costs, and they are counted here the way
// cairo makes them: the clip is set once more on a scratch recording, in
// cairo's own grid of 1/256 of a device unit scaled up to whole units, where
// every box lies on whole units and cairo lists them
// (cairo_copy_clip_rectangle_list; in the device's space it lists a clip
// only when its boxes lie on whole pixels).
#include "pdf_impl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace aquacommon::pdf;

namespace {

/// Units of cairo's grid in a unit of the device's space.
constexpr double kGrid = 256;

/// Where cairo's grid ends: coordinates beyond it wrap around. A clip's
/// box beyond the recording is cut away by cairo, and the scratch works
/// within the recording's extents and a unit around them.
constexpr double kGridEnd = 8e6;

/// A coordinate of the device's space in the grid, held to `low`..`high`
/// (grid units): cairo rounds it to its grid as here.
double ToGrid(double device, double low, double high) {
    const double grid = device * kGrid;
    if (!(grid >= low)) return low; // below, or no number
    return std::nearbyint(std::min(grid, high));
}

/// The extents of a recording in the grid, a device unit wider on each
/// side; those of an unbounded one within the grid's end.
cairo_rectangle_t GridExtents(cairo_surface_t* surface) {
    cairo_rectangle_t extents{};
    const double end = kGridEnd / kGrid - 2;
    if (!surface || !cairo_recording_surface_get_extents(surface, &extents)) return {-end, -end, 2 * end, 2 * end};
    const double x0 = std::max(-end, extents.x - 1), y0 = std::max(-end, extents.y - 1);
    const double x1 = std::min(end, extents.x + extents.width + 1);
    const double y1 = std::min(end, extents.y + extents.height + 1);
    return {std::floor(x0) * kGrid, std::floor(y0) * kGrid, std::max(0.0, std::ceil(x1) - std::floor(x0)) * kGrid,
            std::max(0.0, std::ceil(y1) - std::floor(y0)) * kGrid};
}

/// The rectangle of an outline that is one rectangle along the axes (a
/// move and three or four lines around it, closed or not); false for any
/// other outline.
bool OneRectangle(const cairo_path_t& path, cairo_rectangle_t& rectangle) {
    double xs[5], ys[5];
    int points = 0;
    bool closed = false;
    for (int i = 0; i < path.num_data; i += path.data[i].header.length) {
        const cairo_path_data_t& d = path.data[i];
        switch (d.header.type) {
        case CAIRO_PATH_CLOSE_PATH: closed = true; continue;
        case CAIRO_PATH_CURVE_TO: return false;
        case CAIRO_PATH_MOVE_TO:
            // Cairo follows a close with a move to where the outline began.
            if (closed) continue;
            if (points > 0) return false;
            break;
        case CAIRO_PATH_LINE_TO:
            if (closed || points == 5) return false;
            break;
        }
        xs[points] = path.data[i + 1].point.x;
        ys[points] = path.data[i + 1].point.y;
        ++points;
    }
    if (points == 5 && (xs[4] != xs[0] || ys[4] != ys[0])) return false;
    if (points < 4) return false;
    if (!((xs[0] == xs[1] && ys[1] == ys[2] && xs[2] == xs[3] && ys[3] == ys[0]) ||
          (ys[0] == ys[1] && xs[1] == xs[2] && ys[2] == ys[3] && xs[3] == xs[0])))
        return false;
    const double x0 = std::min({xs[0], xs[1], xs[2], xs[3]}), x1 = std::max({xs[0], xs[1], xs[2], xs[3]});
    const double y0 = std::min({ys[0], ys[1], ys[2], ys[3]}), y1 = std::max({ys[0], ys[1], ys[2], ys[3]});
    rectangle = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

/// The boxes of `before` (null: no clip) cut to the rectangle.
std::shared_ptr<const ClipBoxList> Cut(const ClipBoxList* before, const cairo_rectangle_t& r) {
    auto boxes = std::make_shared<ClipBoxList>();
    if (!(r.width > 0 && r.height > 0)) return boxes;
    if (!before) {
        boxes->push_back(r);
        return boxes;
    }
    for (const cairo_rectangle_t& b : *before) {
        const double x0 = std::max(b.x, r.x), y0 = std::max(b.y, r.y);
        const double x1 = std::min(b.x + b.width, r.x + r.width), y1 = std::min(b.y + b.height, r.y + r.height);
        if (x1 > x0 && y1 > y0) boxes->push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return boxes;
}

/// Whether the outline runs along the axes only (each subpath closed by
/// the fill), and whether it has any point.
struct OutlineShape {
    bool alongAxes = true;
    bool points = false;
};

OutlineShape ShapeOf(const cairo_path_t& path) {
    OutlineShape shape;
    double x = 0, y = 0, startX = 0, startY = 0;
    const auto edgeTo = [&](double toX, double toY) {
        if (toX != x && toY != y) shape.alongAxes = false;
        x = toX;
        y = toY;
    };
    for (int i = 0; i < path.num_data; i += path.data[i].header.length) {
        const cairo_path_data_t& d = path.data[i];
        shape.points = shape.points || d.header.length > 1;
        switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO:
            edgeTo(startX, startY);
            x = startX = path.data[i + 1].point.x;
            y = startY = path.data[i + 1].point.y;
            break;
        case CAIRO_PATH_LINE_TO: edgeTo(path.data[i + 1].point.x, path.data[i + 1].point.y); break;
        case CAIRO_PATH_CURVE_TO: shape.alongAxes = false; break;
        case CAIRO_PATH_CLOSE_PATH: edgeTo(startX, startY); break;
        }
    }
    edgeTo(startX, startY);
    return shape;
}

/// The points of an outline.
double PointsOf(const cairo_path_t& path) {
    double points = 0;
    for (int i = 0; i < path.num_data; i += path.data[i].header.length) points += path.data[i].header.length - 1;
    return points;
}

/// The boxes cairo keeps for the outline `path` (in the grid) set as the
/// clip, under the rule, inside the clip of the boxes `before` (null:
/// none), on a recording of the grid extents `extents`. Null when cairo
/// could not list them.
std::shared_ptr<const ClipBoxList> BoxesAfter(const ClipBoxList* before, const cairo_path_t& path,
                                              cairo_fill_rule_t rule, const cairo_rectangle_t& extents) {
    if (before && before->empty()) return std::make_shared<ClipBoxList>(); // everything clipped already
    const OutlineShape shape = ShapeOf(path);
    const bool alongAxes = shape.alongAxes;
    if (!shape.points) return std::make_shared<ClipBoxList>(); // no outline: everything clipped

    cairo_surface_t* scratch = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, &extents);
    cairo_t* cr = cairo_create(scratch);
    if (before) {
        for (const cairo_rectangle_t& b : *before) cairo_rectangle(cr, b.x, b.y, b.width, b.height);
        cairo_clip(cr);
    }
    if (alongAxes) {
        cairo_append_path(cr, &path);
        cairo_set_fill_rule(cr, rule);
    } else {
        // Kept as an outline, with the boxes cut to its extents (of its
        // curves, not of their control points) in whole device units.
        cairo_append_path(cr, &path);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
        cairo_new_path(cr);
        x0 = std::floor(x0 / kGrid) * kGrid;
        y0 = std::floor(y0 / kGrid) * kGrid;
        cairo_rectangle(cr, x0, y0, std::ceil(x1 / kGrid) * kGrid - x0, std::ceil(y1 / kGrid) * kGrid - y0);
    }
    cairo_clip(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    std::shared_ptr<ClipBoxList> boxes;
    if (list->status == CAIRO_STATUS_SUCCESS)
        boxes = std::make_shared<ClipBoxList>(list->rectangles, list->rectangles + list->num_rectangles);
    cairo_rectangle_list_destroy(list);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return boxes;
}

/// The boxes an outline of rectangles turned against the device's axes
/// (all by one turn: bars, a grid) would be kept as if it were turned back
/// onto them, the rule by which a clip is kept or clips away what it holds
/// whatever its turn; 0 for an outline of any other edges. `path` is in the
/// device's space.
double TurnedBackBoxes(const cairo_path_t& path, cairo_fill_rule_t rule) {
    // The rectangles' corners, a subpath each (a move and three or four
    // lines, closed or not).
    struct Point {
        double x, y;
    };
    std::vector<std::array<Point, 4>> rectangles;
    std::vector<Point> corners;
    bool curves = false;
    const auto endSubpath = [&] {
        if (corners.size() == 5 && corners[4].x == corners[0].x && corners[4].y == corners[0].y) corners.pop_back();
        if (corners.size() == 4) rectangles.push_back({corners[0], corners[1], corners[2], corners[3]});
        // A move alone (cairo's after a close) outlines nothing.
        const bool rectangle = corners.size() <= 1 || corners.size() == 4;
        corners.clear();
        return rectangle;
    };
    for (int i = 0; i < path.num_data && !curves; i += path.data[i].header.length) {
        const cairo_path_data_t& d = path.data[i];
        switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO:
            if (!endSubpath()) return 0;
            corners.push_back({path.data[i + 1].point.x, path.data[i + 1].point.y});
            break;
        case CAIRO_PATH_LINE_TO: corners.push_back({path.data[i + 1].point.x, path.data[i + 1].point.y}); break;
        case CAIRO_PATH_CURVE_TO: curves = true; break;
        case CAIRO_PATH_CLOSE_PATH:
            // Cairo follows a close with a move to where the subpath began.
            if (!endSubpath()) return 0;
            break;
        }
    }
    if (curves || !endSubpath() || rectangles.size() < 2) return 0;
    // Turned back by the turn of the clip's longest side: the outline's
    // points lie on the graphics library's grid, which turns a short side
    // by degrees (a side of 0.05 points by up to two), so that a clip
    // judged by a short side was judged by a turn it does not have and kept
    // where the same clip along the axes clips away everything.
    Point a{0, 0}, b{0, 0};
    double longest = -1;
    for (const auto& rectangle : rectangles)
        for (int c = 0; c < 2; ++c) {
            const Point& from = rectangle[static_cast<std::size_t>(c)];
            const Point& to = rectangle[static_cast<std::size_t>(c + 1)];
            const double length = std::hypot(to.x - from.x, to.y - from.y);
            if (length > longest) {
                longest = length;
                a = from;
                b = to;
            }
        }
    const double turn = std::atan2(b.y - a.y, b.x - a.x);
    const double cosine = std::cos(turn), sine = std::sin(turn);
    // A rectangle turned back lies along the axes within the rounding of
    // its corners to the graphics library's grid.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    std::vector<cairo_rectangle_t> turnedBack;
    turnedBack.reserve(rectangles.size());
    for (const auto& rectangle : rectangles) {
        double xs[4], ys[4];
        for (int c = 0; c < 4; ++c) {
            xs[c] = (rectangle[c].x * cosine + rectangle[c].y * sine) * kGrid;
            ys[c] = (rectangle[c].y * cosine - rectangle[c].x * sine) * kGrid;
        }
        const double tolerance =
            4 + 1e-9 * std::max({std::fabs(xs[0]), std::fabs(ys[0]), std::fabs(xs[2]), std::fabs(ys[2])});
        const auto same = [&](double u, double v) { return std::fabs(u - v) <= tolerance; };
        if (!((same(xs[0], xs[1]) && same(ys[1], ys[2]) && same(xs[2], xs[3]) && same(ys[3], ys[0])) ||
              (same(ys[0], ys[1]) && same(xs[1], xs[2]) && same(ys[2], ys[3]) && same(xs[3], xs[0]))))
            return 0;
        const double left = std::nearbyint(std::min({xs[0], xs[1], xs[2], xs[3]}));
        const double right = std::nearbyint(std::max({xs[0], xs[1], xs[2], xs[3]}));
        const double top = std::nearbyint(std::min({ys[0], ys[1], ys[2], ys[3]}));
        const double bottom = std::nearbyint(std::max({ys[0], ys[1], ys[2], ys[3]}));
        if (!(std::fabs(left) < kGridEnd && std::fabs(right) < kGridEnd && std::fabs(top) < kGridEnd &&
              std::fabs(bottom) < kGridEnd))
            return 0;
        turnedBack.push_back({left, top, right - left, bottom - top});
        x0 = std::min(x0, left);
        y0 = std::min(y0, top);
        x1 = std::max(x1, right);
        y1 = std::max(y1, bottom);
    }
    // The rectangles as an outline, on a scratch of their extents.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A1, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    for (const cairo_rectangle_t& r : turnedBack) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_path_t* outline = cairo_copy_path(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    double boxes = 0;
    if (outline->status == CAIRO_STATUS_SUCCESS) {
        const cairo_rectangle_t extents{x0 - kGrid, y0 - kGrid, x1 - x0 + 2 * kGrid, y1 - y0 + 2 * kGrid};
        const std::shared_ptr<const ClipBoxList> kept = BoxesAfter(nullptr, *outline, rule, extents);
        boxes = kept ? static_cast<double>(kept->size()) : HUGE_VAL;
    }
    cairo_path_destroy(outline);
    return boxes;
}

} // namespace

const ClipBoxLevel* PdfDocument::Impl::ClipInForce() const {
    if (!m_canvas || m_canvas->clipBoxes.empty()) return nullptr;
    const ClipBoxLevel& innermost = m_canvas->clipBoxes.back();
    // A guarded drawing records from an unclipped state of its own.
    if (m_canvas->guardedOpen > 0 && innermost.depth <= m_canvas->floor) return nullptr;
    return &innermost;
}

const ClipBoxList* PdfDocument::Impl::ClipBoxesInForce() const {
    const ClipBoxLevel* level = ClipInForce();
    return level ? level->boxes.get() : nullptr;
}

bool PdfDocument::Impl::ClipsEverything() const {
    const ClipBoxList* boxes = ClipBoxesInForce();
    return boxes && boxes->empty();
}

void PdfDocument::Impl::Clip(cairo_t* cr, cairo_fill_rule_t rule) {
    // The outline in the device's space.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_identity_matrix(cr);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_set_matrix(cr, &ctm);
    const ClipBoxLevel* outer = ClipInForce();
    const ClipBoxList* before = outer ? outer->boxes.get() : nullptr;
    const cairo_rectangle_t extents = GridExtents(m_canvas ? m_canvas->surface : nullptr);
    std::shared_ptr<const ClipBoxList> boxes;
    // Kept as an outline besides its boxes, it is written with its points.
    double outlinePoints = outer ? outer->outlinePoints : 0;
    if (path->status == CAIRO_STATUS_SUCCESS) {
        std::vector<cairo_path_data_t> data(path->data, path->data + path->num_data);
        for (int i = 0; i < path->num_data; i += path->data[i].header.length)
            for (int p = 1; p < path->data[i].header.length; ++p) {
                cairo_path_data_t& point = data[static_cast<std::size_t>(i + p)];
                point.point.x = ToGrid(point.point.x, extents.x, extents.x + extents.width);
                point.point.y = ToGrid(point.point.y, extents.y, extents.y + extents.height);
            }
        cairo_path_t inGrid = *path;
        inGrid.data = data.data();
        // One rectangle along the axes, the clip of most callers, cuts the
        // boxes there are without a scratch recording.
        cairo_rectangle_t rectangle{};
        boxes = OneRectangle(inGrid, rectangle) ? Cut(before, rectangle) : BoxesAfter(before, inGrid, rule, extents);
        // Turned against the axes, it is kept as its outline, and judged by
        // the boxes it would be kept as turned back onto them: the same
        // clip is kept or clips away what it holds whatever its turn.
        if (boxes && !boxes->empty() && !ShapeOf(inGrid).alongAxes) {
            outlinePoints += PointsOf(*path);
            if (TurnedBackBoxes(*path, rule) > PdfDocument::kMaxClipBoxes) boxes.reset();
        }
    }
    cairo_path_destroy(path);
    if (!boxes || boxes->size() > PdfDocument::kMaxClipBoxes) {
        WarnOnce(kWarnClipBoxes,
                 wxString::Format(wxS("PDF document: a clip of more than %zu boxes clips away everything it holds"),
                                  PdfDocument::kMaxClipBoxes));
        cairo_new_path(cr);
        boxes = std::make_shared<ClipBoxList>();
        outlinePoints = 0;
    }
    KeepPageClip(cr, rule);
    cairo_set_fill_rule(cr, rule);
    cairo_clip(cr);
    if (m_canvas) m_canvas->clipBoxes.push_back({m_canvas->stack.size(), std::move(boxes), outlinePoints, ++m_clipIds});
}

double PdfDocument::ClipBoxes() const {
    const ClipBoxList* boxes = m_impl->ClipBoxesInForce();
    return boxes ? static_cast<double>(boxes->size()) : 0;
}

namespace {

/// The extents of the rectangle (x, y, w, h) of the user units of `cr`
/// (the document's unit `k` points) in the device's space, in whole units
/// as the graphics library takes a call's extents; false beyond numbers.
bool DeviceExtents(cairo_t* cr, double k, double x, double y, double w, double h, double& left, double& top,
                   double& right, double& bottom) {
    left = top = HUGE_VAL;
    right = bottom = -HUGE_VAL;
    for (const double cx : {x, x + w})
        for (const double cy : {y, y + h}) {
            double px = cx * k, py = cy * k;
            cairo_user_to_device(cr, &px, &py);
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
    if (!(left <= right && top <= bottom && std::isfinite(left) && std::isfinite(right) && std::isfinite(top) &&
          std::isfinite(bottom)))
        return false;
    left = std::floor(left);
    top = std::floor(top);
    right = std::ceil(right);
    bottom = std::ceil(bottom);
    return true;
}

/// Whether the box (in the grid) reaches the extents (in device units).
bool Reaches(const cairo_rectangle_t& b, double left, double top, double right, double bottom) {
    return b.x <= right * kGrid && b.x + b.width >= left * kGrid && b.y <= bottom * kGrid &&
           b.y + b.height >= top * kGrid;
}

} // namespace

double PdfDocument::ClipBoxesOver(double x, double y, double w, double h) const {
    const Impl& d = *m_impl;
    const ClipBoxList* boxes = d.ClipBoxesInForce();
    cairo_t* cr = d.Cr();
    if (!boxes || !cr) return 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    // Beyond numbers it may reach all of them.
    if (!DeviceExtents(cr, d.m_k, x, y, w, h, left, top, right, bottom)) return static_cast<double>(boxes->size());
    return static_cast<double>(std::count_if(boxes->begin(), boxes->end(), [&](const cairo_rectangle_t& b) {
        return Reaches(b, left, top, right, bottom);
    }));
}

PdfDocument::ClipWrite PdfDocument::ClipWrittenFor(double x, double y, double w, double h) {
    Impl& d = *m_impl;
    const ClipBoxLevel* level = d.ClipInForce();
    cairo_t* cr = d.Cr();
    if (!cr || !level || level->boxes->empty()) {
        // Without a clip the writer drops the last one once; under one that
        // holds nothing the call draws nothing.
        if (cr && !level) d.m_lastClipCall = ClipCall{};
        return {};
    }
    const ClipBoxList& boxes = *level->boxes;
    ClipCall call{d.m_canvas->surface, level->id};
    const bool finite = DeviceExtents(cr, d.m_k, x, y, w, h, call.x0, call.y0, call.x1, call.y1);
    ClipWrite write;
    write.written = !finite || call != d.m_lastClipCall;
    d.m_lastClipCall = finite ? call : ClipCall{};
    write.points = level->outlinePoints;
    if (!finite) {
        write.boxes = static_cast<double>(boxes.size());
        return write;
    }
    // Within one box of a clip of boxes alone, the call needs no clip.
    const auto within = [&](const cairo_rectangle_t& b) {
        return b.x <= call.x0 * kGrid && b.x + b.width >= call.x1 * kGrid && b.y <= call.y0 * kGrid &&
               b.y + b.height >= call.y1 * kGrid;
    };
    if (write.points == 0 && std::any_of(boxes.begin(), boxes.end(), within)) return write;
    write.boxes = static_cast<double>(std::count_if(boxes.begin(), boxes.end(), [&](const cairo_rectangle_t& b) {
        return Reaches(b, call.x0, call.y0, call.x1, call.y1);
    }));
    return write;
}

bool PdfDocument::ClipsEverything() const { return m_impl->ClipsEverything(); }
