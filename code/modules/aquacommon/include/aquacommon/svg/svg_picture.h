#pragma once
// An SVG drawing as a picture, drawn as the report draws it: for views that
// show a drawing on screen and put its texts on top themselves.
#include <aquacommon/aquacommon_export.h>

#include <wx/image.h>

#include <memory>

class wxXmlDocument;

namespace aquacommon {
class WorkMeter;
}

namespace aquacommon::svg {

class SvgStyleSheet;

/// Everything the report draws of the document's drawing (see
/// SvgToPdfConverter), except its "text" elements, as a picture of
/// width × height pixels: the drawing's viewBox (or, without one, its own
/// width and height) placed into the picture as its preserveAspectRatio
/// says, transparent where nothing is drawn. The drawing is bounded as the
/// report bounds it (refusals are logged as warnings); the document is not
/// changed. An empty image for a document without root, a size without
/// pixels, or one beyond kMaxPictureSide pixels a side. `painted`, when
/// given, receives what the drawing painted, in areas of the picture (see
/// kMaxPaintedAreas), for a reader that paints more of it. `meter`, when
/// given, is the drawing's budget of work, which the picture charges (see
/// aquacommon/svg/svg_work.h); without one the picture has a budget of its
/// own. `sheet`, when given, holds the drawing's class rules, read by the
/// caller: the picture does not read them again.
AQUACOMMON_EXPORT wxImage ShapesPicture(const wxXmlDocument& document, int width, int height, double* painted = nullptr,
                                        aquacommon::WorkMeter* meter = nullptr,
                                        std::shared_ptr<const SvgStyleSheet> sheet = nullptr);

/// The largest side of a picture: 2048 pixels (16 MiB a picture), more than
/// a screen shows of a plant drawing.
inline constexpr int kMaxPictureSide = 2048;

} // namespace aquacommon::svg
