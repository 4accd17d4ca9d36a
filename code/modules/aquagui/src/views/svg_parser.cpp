// Reading plant drawings for the views. The canvas is the report's drawing
// of the document turned into pixels, and paint, fonts, class rules and
// lengths are resolved by the report's converter, so a drawing on screen
// looks as it does in the report; this file reads what the views draw on
// top: the texts, with the values of the moment, and embedded pictures.
#include <aquagui/views/svg_parser.h>

#include <aquacommon/svg/svg_bounds.h>
#include <aquacommon/svg/svg_drawing.h>
#include <aquacommon/svg/svg_path_parser.h>
#include <aquacommon/svg/svg_picture.h>
#include <aquacommon/svg/svg_png.h>
#include <aquacommon/svg/svg_style.h>
#include <aquacommon/svg/svg_style_sheet.h>
#include <aquacommon/svg/svg_to_pdf_converter.h>
#include <aquacommon/svg/svg_values.h>
#include <aquacommon/svg/svg_work.h>
#include <aquacommon/one_line.h>
#include <aquacommon/text_runs.h>
#include <aquacommon/utf8.h>
#include <aquacommon/work_meter.h>

#include <fmt/format.h>

#include <pango/pangocairo.h>

#include <wx/base64.h>
#include <wx/fontutil.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

using aquacommon::svg::CoveredShare;
using aquacommon::svg::ElementKind;
using aquacommon::svg::Invert;
using aquacommon::svg::KindOf;
using aquacommon::svg::kWorkPerCharacter;
using aquacommon::svg::kWorkPerElement;
using aquacommon::svg::kWorkPerRun;
using aquacommon::svg::Multiply;
using aquacommon::svg::SvgDrawing;
using aquacommon::svg::SvgElement;
using aquacommon::svg::VisitChildren;
using aquacommon::svg::VisitTree;
using aquacommon::svg::Walk;

namespace {

constexpr double kPi = 3.14159265358979323846;
/// Elements nested deeper than this are not read; the report draws none of
/// them either.
constexpr int kMaxDepth = 256;
/// Tspans nested deeper than this are not read (as in the report).
constexpr int kMaxSpanDepth = 64;
/// A text larger than this many user units is not drawn: the font library
/// counts sizes in integers of 1/1024 point, which such sizes overflow, and
/// no canvas is near that size.
constexpr double kMaxFontSize = 10000;
/// The faces the graphics library keeps when no text uses them (the glyphs
/// it keeps are counted by aquacommon::svg::GlyphCache).
constexpr std::size_t kFacesKept = 256;
/// Points per user unit (one unit is a pixel at 96 per inch).
constexpr double kPointsPerUnit = 0.75;
/// Painting a picture costs some thirty times what filling its area costs,
/// and more where it is drawn smaller than it is: each of its pixels is
/// filtered into the area (measured: 7 ms for a small picture over a canvas
/// of a million pixels, 58 ms for one of 2048 x 2048 pixels, 0.24 ms for a
/// see-through fill).
constexpr double kPictureWork = 32;
/// What painting a picture costs, in units of work for each area counted
/// above (measured on pictures painted by the thousand, each a little larger
/// than it is drawn, on a canvas of a million pixels).
constexpr double kPictureWorkPerArea = 49152;
/// The canvas's pixels that price was measured on: a larger canvas (up to
/// kMaxPictureSide squared, four times as many) paints as many more pixels
/// for the same share of its area (measured: 20 pictures over a canvas of
/// 2048 x 2048, 0.64 to 0.82 s a paint, 20 ns a unit before the price
/// grew with the canvas, against 7 to 9 ns over a million pixels).
constexpr double kPictureWorkPixels = 1e6;

void Trace(const std::string& text) { std::fputs(text.c_str(), stdout); }

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

Affine2DMatrix ToAffine(const SvgMatrix& m) { return Affine2DMatrix::FromSvg(m.a, m.b, m.c, m.d, m.e, m.f); }

bool IsTextNode(const wxXmlNode* node) {
    return node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE;
}

/// The node's attribute `name`, looked at in place (a copy would cost its
/// length); null when it has none.
const wxString* AttributeOf(const wxXmlNode* node, const wxString& name) {
    for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
        if (a->GetName() == name) return &a->GetValue();
    return nullptr;
}

/// A text of the drawing that a run or picture keeps as it is (a class
/// list, an id): kept only as long as a meaning of it can be, so no run
/// carries a copy of a long text. No id of a project value is longer.
wxString KeptText(const wxXmlNode* node, const wxString& name) {
    const wxString* text = AttributeOf(node, name);
    return text && text->length() <= aquacommon::svg::kMaxValueLength ? *text : wxString();
}

/// What an element hands on to its content.
struct Inherited {
    SvgStyle paint;
    SvgTextStyle font;
};

/// The texts that the elements with an id in one text element own: the
/// report puts a replacement into an element's first text that is not only
/// blanks, else its first text, else a new text at its end (a run of no
/// text stands for it); elements are replaced in document order, so an
/// inner element's id wins. Found once per text element.
struct Owners {
    std::unordered_map<const wxXmlNode*, wxString> texts;
    std::unordered_map<const wxXmlNode*, wxString> withoutText;
};

/// The runs of one text element being read.
struct TextState {
    Affine2DMatrix transform;
    wxString cls;
    double chunkX = 0;
    double baseline = 0;
    double pendingDx = 0;
    int flow = SvgParserBase::TextElement::kNewChunk;
    int anchor = SvgParserBase::TextElement::kStart;
    bool lastWasSpace = true; ///< leading blanks of the text are dropped
    /// Characters of the text element so far, against kMaxTextLength.
    std::size_t length = 0;
    /// The runs of the chunk being read (owned by the result).
    std::vector<SvgParserBase::TextElement*> chunk;
    const Owners* owners = nullptr;
    /// The turn, skew and scale of the text on the canvas (a, b, c, d).
    std::array<double, 4> face{1, 0, 0, 1};
};

int AnchorCode(SvgTextAnchor anchor) {
    if (anchor == SvgTextAnchor::Middle) return SvgParserBase::TextElement::kMiddle;
    if (anchor == SvgTextAnchor::End) return SvgParserBase::TextElement::kEnd;
    return SvgParserBase::TextElement::kStart;
}

/// Width and height of a PNG picture from its header; false when the data
/// is no PNG.
bool PngSize(const wxMemoryBuffer& data, unsigned long& width, unsigned long& height) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* bytes = static_cast<const unsigned char*>(data.GetData());
    if (data.GetDataLen() < 24 || !std::equal(signature, signature + 8, bytes)) return false;
    auto number = [&](int at) {
        return (static_cast<unsigned long>(bytes[at]) << 24) | (static_cast<unsigned long>(bytes[at + 1]) << 16) |
               (static_cast<unsigned long>(bytes[at + 2]) << 8) | static_cast<unsigned long>(bytes[at + 3]);
    };
    width = number(16);
    height = number(20);
    return true;
}

/// The kinds the walk reads: the elements that the report's converter draws
/// or enters, and pictures, which only the views draw.
bool Read(ElementKind kind) {
    switch (kind) {
    case ElementKind::Group:
    case ElementKind::Anchor:
    case ElementKind::Text:
    case ElementKind::Image:
    case ElementKind::Use:
    case ElementKind::Switch:
    case ElementKind::Svg: return true;
    default: return false;
    }
}

/// The walk over a document that collects texts and pictures where the
/// report draws its shapes (through references, switches and nested
/// drawings; nothing that SVG draws only when referred to), with the
/// report's bounds on what one drawing may cost.
class Reader {
public:
    /// `area` is the drawing's area in the root's user units (its viewBox,
    /// else its size) and `painted` what its canvas already painted, in
    /// areas; `canvasPixels` the canvas's size in pixels and `canvasScale`
    /// its pixels per user unit of the root.
    Reader(std::shared_ptr<const aquacommon::svg::SvgStyleSheet> sheet, SvgParserBase::ParserResult& result,
           const std::map<wxString, int>& fontFamilies, const SvgViewBox& area, double painted, double canvasPixels,
           double canvasScale, aquacommon::WorkMeter& meter)
        : m_meter(meter),
          m_drawing([this](double units) { return Work(units); }, std::move(sheet)),
          m_result(result),
          m_fontFamilies(fontFamilies),
          m_area(area),
          m_painted(painted),
          m_canvasPixels(canvasPixels),
          m_canvasScale(canvasScale),
          m_viewportWidth(area.width),
          m_viewportHeight(area.height) {}

    /// Reads the document's elements below `root`.
    void ReadDocument(const wxXmlNode* root) {
        if (m_drawing.Sheet() && m_drawing.Sheet()->LongValues()) Refuse(kLongValue);
        if (!m_drawing.IndexIds(root)) return;
        const SvgElement* own = m_drawing.Read(root);
        TakeNotices();
        if (!own || own->refused) return;
        const Inherited inherited{own->declared.Paint(aquacommon::svg::InitialStyle()),
                                  own->declared.Font(SvgTextStyle())};
        ReadChildren(root, inherited, SvgMatrix(), 1);
    }

private:
    /// A font as the texts name it: first family, size, bold, italic,
    /// underlined, struck through. A run takes its key once, and its family
    /// from the key.
    using FontKey = std::tuple<wxString, double, bool, bool, bool, bool>;

    enum Refusal : unsigned {
        kManyAttributes = 1,
        kManyElements = 2,
        kMuchText = 4,
        kManyPixels = 8,
        kMuchPainting = 16,
        kManyFonts = 32,
        kLongText = 64,
        kMuchWork = 128,
        kLargeGlyphs = 256,
        kLongValue = 512,
        kInflatingPicture = 1024,
    };

    void ReadChildren(const wxXmlNode* node, const Inherited& inherited, const SvgMatrix& transform, int depth) {
        // Every child, read or not, costs its look at every reference.
        VisitChildren(node, Charge(), [&](const wxXmlNode* child) {
            if (m_stopped) return false;
            ReadElement(child, inherited, transform, depth);
            return true;
        });
    }

    void ReadElement(const wxXmlNode* node, const Inherited& inherited, const SvgMatrix& parentTransform, int depth) {
        if (node->GetType() != wxXML_ELEMENT_NODE || depth > kMaxDepth) return;
        const ElementKind kind = KindOf(node->GetName());
        if (!Read(kind)) return;
        const SvgElement* e = Admit(node);
        if (!e || !e->Displayed()) return;

        const SvgMatrix own = e->hasTransform ? e->transform : SvgMatrix();
        const SvgMatrix total = Multiply(parentTransform, own);
        SvgMatrix inverse;
        // A singular transform shows nothing, nor does one beyond finite numbers.
        if (!Invert(own, inverse) || !Invert(total, inverse)) return;

        if (kind == ElementKind::Image) {
            ReadImage(node, *e, total);
            return;
        }
        const Inherited mine{e->declared.Paint(inherited.paint), e->declared.Font(inherited.font)};
        switch (kind) {
        case ElementKind::Group:
        case ElementKind::Anchor: ReadChildren(node, mine, total, depth + 1); break;
        case ElementKind::Text: ReadTextElement(node, *e, mine, total); break;
        case ElementKind::Use: ReadUse(node, *e, mine, total, depth); break;
        case ElementKind::Switch:
            if (const wxXmlNode* chosen = m_drawing.Chosen(node)) ReadElement(chosen, mine, total, depth + 1);
            break;
        case ElementKind::Svg: ReadNestedDrawing(node, *e, mine, total, depth); break;
        default: break;
        }
    }

    /// A reference: its target shifted by its x and y, a symbol's children
    /// (a symbol shows only through references).
    void ReadUse(const wxXmlNode* node, const SvgElement& use, const Inherited& inherited, const SvgMatrix& transform,
                 int depth) {
        const wxXmlNode* target = use.href;
        if (!target) return;
        // A reference back into the chain being read would never end.
        if (std::find(m_useChain.begin(), m_useChain.end(), node) != m_useChain.end()) return;
        const SvgMatrix shifted = Multiply(transform, SvgMatrix{1, 0, 0, 1, use.numbers[0], use.numbers[1]});
        SvgMatrix inverse;
        if (!Invert(shifted, inverse)) return;
        m_useChain.push_back(node);
        if (KindOf(target->GetName()) == ElementKind::Symbol) {
            const SvgElement* symbol = Admit(target);
            if (symbol && symbol->Displayed()) {
                const Inherited own{symbol->declared.Paint(inherited.paint), symbol->declared.Font(inherited.font)};
                ReadChildren(target, own, shifted, depth + 1);
            }
        } else {
            ReadElement(target, inherited, shifted, depth + 1);
        }
        m_useChain.pop_back();
    }

    /// A nested drawing: its content placed into its viewport.
    void ReadNestedDrawing(const wxXmlNode* node, const SvgElement& svg, const Inherited& inherited,
                           const SvgMatrix& transform, int depth) {
        SvgMatrix content;
        double x = 0, y = 0, width = 0, height = 0, contentWidth = 0, contentHeight = 0;
        if (!SvgToPdfConverter::NestedViewport(svg, m_viewportWidth, m_viewportHeight, content, x, y, width, height,
                                               contentWidth, contentHeight))
            return;
        const SvgMatrix inner = Multiply(Multiply(transform, SvgMatrix{1, 0, 0, 1, x, y}), content);
        SvgMatrix inverse;
        if (!Invert(inner, inverse)) return;
        const double outerWidth = m_viewportWidth, outerHeight = m_viewportHeight;
        m_viewportWidth = contentWidth;
        m_viewportHeight = contentHeight;
        ReadChildren(node, inherited, inner, depth + 1);
        m_viewportWidth = outerWidth;
        m_viewportHeight = outerHeight;
    }

    // ---- Texts ------------------------------------------------------------------

    void ReadTextElement(const wxXmlNode* node, const SvgElement& e, const Inherited& own, const SvgMatrix& transform) {
        Trace("SvgParser::ParseXMLForElementsToDraw creating text element\n");
        TextState state;
        state.transform = ToAffine(transform);
        state.cls = KeptText(node, wxS("class"));
        state.chunkX = e.numbers[0];
        state.pendingDx = e.numbers[2];
        state.baseline = e.numbers[1] + e.numbers[3];
        state.anchor = AnchorCode(own.font.textAnchor);
        // The size of a glyph on the canvas: the font size times the scale
        // the text is drawn at, along its largest axis.
        state.face = {transform.a * m_canvasScale, transform.b * m_canvasScale, transform.c * m_canvasScale,
                      transform.d * m_canvasScale};
        const auto [a, b, c, d] = state.face;
        m_glyphStretch = (std::hypot(a + d, b - c) + std::hypot(a - d, b + c)) / 2;
        state.owners = OwnersOf(node);
        if (!state.owners) return;
        Collect(node, own, state, 0);
        FinishChunk(state);
    }

    /// The owners of the texts of a text element, found once.
    const Owners* OwnersOf(const wxXmlNode* text) {
        const auto known = m_owners.find(text);
        if (known != m_owners.end()) return known->second.get();
        auto owners = std::make_unique<Owners>();
        const bool whole = VisitTree(text, Charge(), [&](const wxXmlNode* node, int depth) {
            if (node->GetType() != wxXML_ELEMENT_NODE) return Walk::Pass;
            const wxString* id = nullptr;
            for (const wxXmlAttribute* a = node->GetAttributes(); a && !id; a = a->GetNext())
                if (a->GetName() == wxS("id")) id = &a->GetValue();
            if (id && !id->empty()) {
                const wxString kept = id->length() <= aquacommon::svg::kMaxValueLength ? *id : wxString();
                // The owner is kept with the text element for the rest of the drawing.
                if (!Work(kWorkPerCharacter * static_cast<double>(id->length()) +
                          aquacommon::svg::kWorkPerKeptByte *
                              static_cast<double>(sizeof(std::pair<const wxXmlNode* const, wxString>) +
                                                  aquacommon::svg::kTableEntryBytes +
                                                  aquacommon::svg::HeldTextBytes(kept.length()))))
                    return Walk::Stop;
                const wxXmlNode* first = nullptr;
                const wxXmlNode* firstFilled = nullptr;
                if (!FirstTexts(node, first, firstFilled)) return Walk::Stop;
                if (const wxXmlNode* target = firstFilled ? firstFilled : first)
                    owners->texts[target] = kept;
                else
                    owners->withoutText[node] = kept;
            }
            return depth >= kMaxSpanDepth ? Walk::Pass : Walk::Enter;
        });
        if (!whole || !Work(aquacommon::svg::kWorkPerKeptByte *
                            static_cast<double>(sizeof(std::pair<const wxXmlNode* const, std::unique_ptr<Owners>>) +
                                                aquacommon::svg::kTableEntryBytes + sizeof(Owners) + 16)))
            return nullptr;
        return m_owners.emplace(text, std::move(owners)).first->second.get();
    }

    /// The element's first text, and its first that is not only blanks
    /// (each text known blank or not once).
    bool FirstTexts(const wxXmlNode* element, const wxXmlNode*& first, const wxXmlNode*& firstFilled) {
        bool spent = false;
        VisitTree(element, Charge(), [&](const wxXmlNode* node, int) {
            if (!IsTextNode(node)) return Walk::Enter;
            if (!first) first = node;
            const bool blank = m_drawing.Blank(node);
            if (m_stopped) {
                spent = true;
                return Walk::Stop;
            }
            if (!blank) firstFilled = node;
            return firstFilled ? Walk::Stop : Walk::Pass;
        });
        return !spent && !m_stopped;
    }

    void Collect(const wxXmlNode* node, const Inherited& inherited, TextState& state, int depth) {
        // Every child is looked at, read or not, at every reference.
        VisitChildren(node, Charge(), [&](const wxXmlNode* child) {
            if (IsTextNode(child)) {
                if (!ReadText(child->GetContent().length())) return false;
                const auto owner = state.owners->texts.find(child);
                AddRun(child->GetContent(), owner == state.owners->texts.end() ? wxString() : owner->second, inherited,
                       state);
            } else if (child->GetType() == wxXML_ELEMENT_NODE &&
                       (child->GetName() == wxS("tspan") || child->GetName() == wxS("a"))) {
                Span(child, inherited, state, depth + 1);
            }
            return !m_stopped;
        });
        const auto empty = state.owners->withoutText.find(node);
        if (empty != state.owners->withoutText.end()) AddRun(wxString(), empty->second, inherited, state);
    }

    void Span(const wxXmlNode* node, const Inherited& parent, TextState& state, int depth) {
        if (depth > kMaxSpanDepth) return;
        const SvgElement* e = Admit(node);
        if (!e || !e->Displayed()) return;
        const Inherited own{e->declared.Paint(parent.paint), e->declared.Font(parent.font)};
        if (e->hasX || e->hasY) {
            // A position of its own starts a new chunk, anchored as the span says.
            FinishChunk(state);
            if (e->hasX) {
                state.flow = SvgParserBase::TextElement::kNewChunk;
                state.chunkX = e->numbers[0];
                state.pendingDx = 0;
            } else {
                state.flow = SvgParserBase::TextElement::kAfterChunk;
            }
            if (e->hasY) state.baseline = e->numbers[1];
            state.anchor = AnchorCode(own.font.textAnchor);
        }
        state.pendingDx += e->numbers[2];
        state.baseline += e->numbers[3];
        Collect(node, own, state, depth);
    }

    /// Adds text with blanks collapsed as SVG does by default: line ends
    /// removed, tabs as blanks, runs of blanks as one.
    void AddRun(const wxString& content, const wxString& id, const Inherited& style, TextState& state) {
        const std::size_t room =
            aquacommon::svg::kMaxTextLength - std::min(state.length, aquacommon::svg::kMaxTextLength);
        wxString text;
        text.reserve(std::min(content.length(), room + 1));
        for (wxChar c : content) {
            if (text.length() > room) break; // what follows is cut anyway
            if (c == '\n' || c == '\r') continue;
            if (c == '\t') c = ' ';
            if (c == ' ') {
                if (state.lastWasSpace) continue;
                state.lastWasSpace = true;
            } else {
                state.lastWasSpace = false;
            }
            text += c;
        }
        if (text.length() > room) {
            text.Truncate(room);
            Refuse(kLongText);
        }
        state.length += text.length();
        if (text.empty() && id.empty()) return;
        const double size = style.font.fontSize;
        const double top = state.baseline - size;
        if (!Finite({state.chunkX, state.pendingDx, top}) || !(size > 0 && size <= kMaxFontSize)) return;
        // The text library renders each glyph whole at the size it is shown
        // and keeps it: a glyph costs its area, and one larger than a
        // screen along any axis is not drawn (the font library fails on one
        // larger than it counts, however thin).
        if (!(size * m_glyphStretch <= aquacommon::svg::kMaxGlyphPixels)) {
            Refuse(kLargeGlyphs);
            return;
        }

        const FontKey key = KeyOf(style.font);
        const wxString& family = std::get<0>(key);
        const wxFont* font = FontOf(key);
        if (!font) return;
        // The renderer lays each run out once, in this order: a font the text
        // library no longer keeps is looked up again (a text of characters no
        // installed font has tries every installed font), and the text is
        // laid out in as many runs as the text library cuts it into, and
        // painted run by run. A layout of many runs costs more a run: the
        // text library walks the line's list of runs for each run it adds
        // (measured: 3.4 us a run for 128 runs, 10.3 us for 4,096), so the
        // runs beyond the first are charged twice.
        bool missing = false;
        const std::size_t runs = RunsOf(*font, size, text);
        const double shaping =
            aquacommon::svg::TextShapingWork(text, runs, &missing) + aquacommon::svg::TextShapingWork(wxString(), runs);
        const double load =
            aquacommon::svg::FontLoadWork(wxString(), size) + (missing ? aquacommon::svg::FallbackFontWork() : 0);
        if (!Work(kWorkPerRun +
                  (aquacommon::svg::kWorkPerGlyph +
                   aquacommon::svg::GlyphPixels(size, state.face) * aquacommon::svg::kWorkPerGlyphPixel) *
                      static_cast<double>(text.length()) +
                  shaping + m_fontUse.WorkOf({key, missing}, load) + m_rendering.WorkOf(key, state.face, text) +
                  m_fontsAlike.WorkOf({aquacommon::svg::FoldedFamilies(family), std::get<2>(key), std::get<3>(key)},
                                      size)))
            return;

        auto run = std::make_unique<SvgParserBase::TextElement>();
        run->m_id = id;
        run->m_text = text;
        run->m_x = state.chunkX;
        run->m_y = top;
        run->m_dx = state.pendingDx;
        run->m_flow = state.flow;
        run->m_anchor = state.anchor;
        run->m_transform = state.transform;
        run->m_class = state.cls;
        SetPaint(style.paint, *run);
        SetFont(style.font, family, *font, *run);
        state.pendingDx = 0;
        state.flow = SvgParserBase::TextElement::kInChunk;
        state.chunk.push_back(run.get());
        m_result.m_elements.push_back(std::move(run));
    }

    /// Trailing blanks of a chunk take no room.
    void FinishChunk(TextState& state) {
        while (!state.chunk.empty()) {
            SvgParserBase::TextElement* last = state.chunk.back();
            while (!last->m_text.empty() && last->m_text.Last() == ' ') last->m_text.RemoveLast();
            if (!last->m_text.empty() || !last->m_id.empty()) break;
            // The runs of a chunk are the last elements of the list.
            m_result.m_elements.pop_back();
            state.chunk.pop_back();
        }
        state.chunk.clear();
    }

    static void SetPaint(const SvgStyle& paint, SvgParserBase::TextElement& run) {
        // Black: SVG's fill when none is given, and the report's for what
        // does not read; a gradient shows its fallback colour.
        const SvgPaint& fill = paint.fill;
        PdfColour colour;
        bool none = fill.kind == SvgPaint::kNone;
        if (fill.kind == SvgPaint::kColour) colour = fill.colour;
        if (fill.kind == SvgPaint::kGradient) {
            none = fill.fallback == SvgPaint::kNone;
            if (fill.fallback == SvgPaint::kColour) colour = fill.colour;
        }
        const double opacity = std::clamp(std::isfinite(paint.fillOpacity) ? paint.fillOpacity : 1.0, 0.0, 1.0);
        const auto alpha = static_cast<unsigned char>(std::lround(opacity * 255));
        run.m_colour = wxColour(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), alpha);
        run.m_invisible = none || alpha == 0;
        // The style as it was resolved, written short.
        run.m_style[wxS("fill")] = fill.kind == SvgPaint::kUnset ? wxString()
                                   : none                        ? wxString(wxS("none"))
                                                                 : aquacommon::svg::ColourText(colour);
        run.m_style[wxS("fill-opacity")] = wxString::FromCDouble(opacity);
    }

    /// The font of a text: one font per family, size and style, shared by
    /// every text in it (a font costs a look-up that the font library
    /// keeps); null (logged) for a font beyond the drawing's bound.
    const wxFont* FontOf(const FontKey& key) {
        const auto& [first, size, bold, italic, underlined, struck] = key;
        const auto known = m_fonts.find(key);
        if (known != m_fonts.end()) return &known->second;
        if (m_fonts.size() >= aquacommon::svg::kMaxFonts) {
            Refuse(kManyFonts);
            return nullptr;
        }
        wxFontInfo info(size * kPointsPerUnit);
        const auto family = m_fontFamilies.find(first);
        info.Family(family == m_fontFamilies.end() ? wxFONTFAMILY_DEFAULT : static_cast<wxFontFamily>(family->second));
        // A named face is looked up by name, as the report looks it up; the
        // generic names choose a family.
        const bool generic =
            first.empty() || first == wxS("serif") || first == wxS("sans-serif") || first == wxS("monospace");
        if (!generic) info.FaceName(first);
        if (bold) info.Bold();
        if (italic) info.Italic();
        info.Underlined(underlined);
        info.Strikethrough(struck);
        return &m_fonts.emplace(key, wxFont(info)).first->second;
    }

    void SetFont(const SvgTextStyle& font, const wxString& family, const wxFont& shared,
                 SvgParserBase::TextElement& run) const {
        const wxString sizeText = wxString::FromCDouble(font.fontSize);
        Trace("SvgParser::FontSizeStringToPt called with fontSize: " + std::string(sizeText.utf8_str()) + "\n");
        Trace("SvgParser::FontSizeStringToPt converting with unit: px\n");
        Trace("SvgParser::SetFontStylesOnTextElement called\n");
        Trace("SvgParser::SetFontStylesOnTextElement setting family\n");
        if (shared.GetWeight() == wxFONTWEIGHT_BOLD) Trace("SvgParser::SetFontStylesOnTextElement making bold\n");
        if (shared.GetStyle() == wxFONTSTYLE_ITALIC) Trace("SvgParser::SetFontStylesOnTextElement making italic\n");
        run.m_font = shared;
        run.m_size = font.fontSize;
        // The family the font is made of, and the keywords, written short.
        run.m_style[wxS("font-family")] = family;
        run.m_style[wxS("font-size")] = sizeText;
        run.m_style[wxS("font-weight")] = aquacommon::svg::WeightText(font.fontWeight);
        run.m_style[wxS("font-style")] = aquacommon::svg::StyleText(font.fontStyle);
        run.m_style[wxS("text-anchor")] = aquacommon::svg::AnchorText(font.textAnchor);
        run.m_style[wxS("text-decoration")] = aquacommon::svg::DecorationText(font.textDecoration);
    }

    // ---- Pictures ---------------------------------------------------------------

    /// The pixels of the canvas the picture's box touches, a pixel at least
    /// either way and no more than the canvas has, those it covers in part
    /// (along its edges, which the painter composites through a mask of
    /// what the box covers of them) counted twice, times the picture's own
    /// pixels the painter filters into one of them along each of its axes:
    /// one where it is enlarged, as many as it is shrunk by where it is
    /// shrunk (a picture of 4 pixels a fifth of a pixel thin, 20); none for
    /// a picture shrunk beyond the 16,384th at which the views no longer
    /// paint it.
    double FilteredPixels(const SvgMatrix& transform, const SvgParserBase::ImageElement& picture) const {
        const double w = picture.m_width * m_canvasScale, h = picture.m_height * m_canvasScale;
        const double boxW = std::fabs(transform.a) * w + std::fabs(transform.c) * h;
        const double boxH = std::fabs(transform.b) * w + std::fabs(transform.d) * h;
        const double columns = std::min(boxW + 1, m_area.width * m_canvasScale + 1),
                     rows = std::min(boxH + 1, m_area.height * m_canvasScale + 1);
        const double touched = std::max(columns, 1.0) * std::max(rows, 1.0);
        const double covered = std::max(columns - 2, 0.0) * std::max(rows - 2, 0.0);
        const double across = std::hypot(transform.a, transform.b) * w, down = std::hypot(transform.c, transform.d) * h;
        const double alongWidth = across > 0 ? std::max(1.0, picture.m_image.GetWidth() / across) : 1;
        const double alongHeight = down > 0 ? std::max(1.0, picture.m_image.GetHeight() / down) : 1;
        if (!(alongWidth < 16384 && alongHeight < 16384)) return 0;
        const double pixels = (2 * touched - covered) * alongWidth * alongHeight;
        return std::isfinite(pixels) && pixels > 0 ? pixels : 0;
    }

    void ReadImage(const wxXmlNode* node, const SvgElement& e, const SvgMatrix& transform) {
        Trace("SvgParser::ParseXMLForElementsToDraw creating image element\n");
        auto element = std::make_unique<SvgParserBase::ImageElement>();
        element->m_id = KeptText(node, wxS("id"));
        element->m_class = KeptText(node, wxS("class"));
        element->m_transform = ToAffine(transform);
        element->m_x = e.numbers[0];
        element->m_y = e.numbers[1];
        element->m_width = e.numbers[2];
        element->m_height = e.numbers[3];
        if (!Finite({element->m_x, element->m_y, element->m_width, element->m_height})) return;
        // A picture drawn through several references is decoded once.
        auto picture = m_pictures.find(node);
        if (picture == m_pictures.end()) {
            // The reference is looked at in place.
            const wxString* reference = nullptr;
            const wxString* plain = nullptr;
            for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
                if (a->GetName() == wxS("xlink:href") && !reference) reference = &a->GetValue();
                if (a->GetName() == wxS("href") && !plain) plain = &a->GetValue();
            }
            if (!reference) reference = plain;
            picture = m_pictures.emplace(node, reference ? ReadPng(*reference) : wxImage()).first;
        }
        element->m_image = picture->second;
        // Painting a picture costs for the area it covers and the pixels it
        // holds, both filtered, which count against the area one drawing
        // may paint; and at least for every pixel its box touches, each
        // filtered from as many of its own pixels as fall on it along each
        // of its axes (a picture a fifth of a pixel thin across the canvas
        // costs a row of pixels, each filtered from all its pixels across:
        // measured 60 to 125 us a paint for a row of 1,000 pixels, ten times
        // its area).
        double share = 0, filtered = 0;
        if (element->m_width > 0 && element->m_height > 0 && element->m_image.IsOk()) {
            share = CoveredShare(transform, element->m_x, element->m_y, element->m_x + element->m_width,
                                 element->m_y + element->m_height, m_area.x, m_area.y, m_area.x + m_area.width,
                                 m_area.y + m_area.height);
            if (m_canvasPixels > 0) {
                share +=
                    static_cast<double>(element->m_image.GetWidth()) * element->m_image.GetHeight() / m_canvasPixels;
                filtered = FilteredPixels(transform, *element) / m_canvasPixels * kPictureWork;
            }
            share *= kPictureWork;
        }
        if (m_painted + share > aquacommon::svg::kMaxPaintedAreas) {
            Refuse(kMuchPainting);
            return;
        }
        if (!Work(std::max(share, filtered) * kPictureWorkPerArea * std::max(1.0, m_canvasPixels / kPictureWorkPixels)))
            return;
        m_painted += share;
        m_result.m_elements.push_back(std::move(element));
    }

    /// The PNG picture of a data reference; empty for another reference,
    /// data that is no PNG picture, or a picture beyond the pixels left to
    /// the drawing (logged). The reference, which may be as long as the
    /// drawing, is decoded in one pass and copied once, to the narrow text
    /// the decoder takes; that pass is charged by its characters.
    wxImage ReadPng(const wxString& reference) {
        const wchar_t* s = reference.wc_str();
        const std::size_t n = reference.length();
        static const wchar_t kKind[] = L"data:image/png;base64,";
        const std::size_t kindLength = std::size(kKind) - 1;
        if (n < kindLength || !std::equal(kKind, kKind + kindLength, s)) return wxImage();
        if (!Work(kWorkPerCharacter * static_cast<double>(n))) return wxImage();
        // Data references are often broken into lines.
        std::string encoded;
        encoded.reserve(n - kindLength);
        for (std::size_t i = kindLength; i < n; ++i) {
            const wchar_t c = s[i];
            if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') continue;
            if (c >= 0x80) return wxImage(); // no base64
            encoded += static_cast<char>(c);
        }
        const wxMemoryBuffer data = wxBase64Decode(encoded.data(), encoded.size());
        encoded = std::string();
        unsigned long width = 0, height = 0;
        const auto side = static_cast<unsigned long>(aquacommon::svg::kMaxPictureSide);
        if (!PngSize(data, width, height) || width > side || height > side) return wxImage();
        // The header says how much the picture takes once decoded.
        if (m_pixels + width * height > aquacommon::svg::kMaxPicturePixels) {
            Refuse(kManyPixels);
            return wxImage();
        }
        m_pixels += width * height;
        if (!Work(aquacommon::svg::kWorkPerPixel * static_cast<double>(width) * height)) return wxImage();
        // Its data inflates no further than its rows need, and nothing but
        // the chunks of its pixels reaches the picture library.
        const aquacommon::svg::CheckedPng png =
            aquacommon::svg::CheckPng(data.GetData(), data.GetDataLen(), [this](double units) { return Work(units); });
        if (png.verdict == aquacommon::svg::PngVerdict::Inflates) Refuse(kInflatingPicture);
        if (png.verdict != aquacommon::svg::PngVerdict::Passed) return wxImage();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxMemoryInputStream stream(png.bytes.data(), png.bytes.size());
        wxImage image;
        wxLogNull quiet; // a broken picture is drawn as nothing, not reported
        image.LoadFile(stream, wxBITMAP_TYPE_PNG);
        return image;
    }

    // ---- Bounds -------------------------------------------------------------------

    /// What the walks over the tree charge: the drawing's meter.
    struct Charger {
        Reader* reader;
        bool operator()(double units) const { return reader->Work(units); }
    };
    Charger Charge() { return Charger{this}; }

    /// Charges the drawing's meter; false (the reading stops) when its
    /// budget is spent.
    bool Work(double units) {
        if (m_meter.Charge(units)) return true;
        Refuse(kMuchWork);
        return false;
    }

    /// Counts an element about to be read against the bounds, reading it
    /// (once); null when it is not to be read.
    const SvgElement* Admit(const wxXmlNode* node) {
        if (m_stopped) return nullptr;
        const SvgElement* e = m_drawing.Read(node);
        TakeNotices();
        if (!e || m_stopped) return nullptr;
        if (e->refused) {
            Refuse(kManyAttributes);
            return nullptr;
        }
        if (++m_read > SvgToPdfConverter::kMaxDrawnElements) {
            Refuse(kManyElements);
            return nullptr;
        }
        return Work(kWorkPerElement) && ReadText(0) ? e : nullptr;
    }

    bool ReadText(std::size_t characters) {
        if (m_stopped || !Work(kWorkPerCharacter * static_cast<double>(characters))) return false;
        m_textRead += characters;
        if (m_textRead + m_drawing.CharactersRead() <= SvgToPdfConverter::kMaxTextRead) return true;
        Refuse(kMuchText);
        return false;
    }

    void TakeNotices() {
        const unsigned notices = m_drawing.TakeNotices();
        if (notices & SvgDrawing::kLongValue) Refuse(kLongValue);
    }

    void Refuse(Refusal reason) {
        if (reason == kManyElements || reason == kMuchText || reason == kMuchPainting || reason == kMuchWork)
            m_stopped = true;
        if (m_refused & reason) return;
        m_refused |= reason;
        // The meter is shared with the canvas: one of them says why.
        if (reason == kMuchWork && !m_meter.TakeReport()) return;
        if (reason == kLongValue && !m_meter.TakeNotice(aquacommon::svg::kNoticeLongValue)) return;
        std::string text;
        switch (reason) {
        case kManyAttributes:
            text = fmt::format("SVG view: elements with more than {} attributes are not drawn",
                               SvgToPdfConverter::kMaxAttributes);
            break;
        case kManyElements:
            text = fmt::format("SVG view: texts read up to {} elements, the most one drawing may have",
                               SvgToPdfConverter::kMaxDrawnElements);
            break;
        case kMuchText:
            text = fmt::format("SVG view: texts read up to {} characters of attributes and text, the most one "
                               "drawing may have",
                               SvgToPdfConverter::kMaxTextRead);
            break;
        case kManyPixels:
            text = fmt::format("SVG view: pictures beyond {} pixels are not drawn", aquacommon::svg::kMaxPicturePixels);
            break;
        case kMuchPainting:
            text = fmt::format("SVG view: stopped after painting {} times the drawing's area, the most one drawing "
                               "may paint",
                               aquacommon::svg::kMaxPaintedAreas);
            break;
        case kManyFonts:
            text = fmt::format("SVG view: texts in more than {} fonts are not drawn", aquacommon::svg::kMaxFonts);
            break;
        case kLongText:
            text = fmt::format("SVG view: texts are cut after {} characters", aquacommon::svg::kMaxTextLength);
            break;
        case kMuchWork: text = aquacommon::svg::SpentWarning("SVG view", m_meter); break;
        case kLargeGlyphs:
            text = fmt::format("SVG view: texts of glyphs larger than {} pixels are not drawn",
                               aquacommon::svg::kMaxGlyphPixels);
            break;
        case kLongValue:
            text = fmt::format("SVG view: values of more than {} characters are not read",
                               aquacommon::svg::kMaxValueLength);
            break;
        case kInflatingPicture: text = "SVG view: pictures whose data inflate beyond their pixels are not drawn"; break;
        }
        wxLogWarning("%s", wxString::FromUTF8(text));
    }

    /// The runs the text library cuts `text` into, laid out as the
    /// renderer lays it out: in the font `font` at `size` user units, in a
    /// context of the text library's fonts.
    std::size_t RunsOf(const wxFont& font, double size, const wxString& text) {
        // In a font map of the drawing's own, as the renderer lays texts
        // out (see SvgPaintCache::fonts).
        if (!m_textContext) {
            PangoFontMap* fonts = pango_cairo_font_map_new();
            m_textContext.reset(pango_font_map_create_context(fonts));
            g_object_unref(fonts); // the context keeps it
        }
        const wxNativeFontInfo* native = font.IsOk() ? font.GetNativeFontInfo() : nullptr;
        PangoFontDescription* description = native && native->description
                                                ? pango_font_description_copy(native->description)
                                                : pango_font_description_new();
        pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
        const std::size_t runs =
            aquacommon::TextRuns(m_textContext.get(), description, aquacommon::DrawableText(aquacommon::OneLine(text)))
                .size();
        pango_font_description_free(description);
        return runs;
    }

    static FontKey KeyOf(const SvgTextStyle& font) {
        return FontKey{font.fontFamily.First(),
                       font.fontSize,
                       font.fontWeight == SvgFontWeight::Bold,
                       font.fontStyle != SvgFontStyle::Normal,
                       (font.textDecoration & kUnderline) != 0,
                       (font.textDecoration & kLineThrough) != 0};
    }

    aquacommon::WorkMeter& m_meter;
    SvgDrawing m_drawing;
    SvgParserBase::ParserResult& m_result;
    const std::map<wxString, int>& m_fontFamilies;
    const SvgViewBox m_area;
    double m_painted;
    const double m_canvasPixels;
    const double m_canvasScale;
    /// Pixels of the canvas per user unit of the text being read, along the
    /// axis it stretches most.
    double m_glyphStretch = 1;
    double m_viewportWidth;
    double m_viewportHeight;
    std::vector<const wxXmlNode*> m_useChain;
    std::unordered_map<const wxXmlNode*, std::unique_ptr<Owners>> m_owners;
    std::map<FontKey, wxFont> m_fonts;
    /// The fonts the texts used, as the text library keeps them, apart for
    /// texts with characters no installed font has.
    aquacommon::svg::FontUse<std::pair<FontKey, bool>> m_fontUse;
    /// The fonts asked of the text library (folded family, bold, italic;
    /// decorations are the layout's), against the fonts alike it compares
    /// each new one with.
    aquacommon::svg::FontsAlike<std::tuple<wxString, bool, bool>> m_fontsAlike;
    /// The text library's context the runs of texts are asked in.
    struct Unref {
        void operator()(PangoContext* context) const { g_object_unref(context); }
    };
    std::unique_ptr<PangoContext, Unref> m_textContext;
    /// The glyphs the texts rendered, as the view's graphics library keeps
    /// them: those of 256 faces at most, beyond which every paint renders
    /// each glyph again (measured: 6,000 texts of 62 letters under 1,000
    /// turns took 3.7 s a paint, 9.5 s for a reading and three paints,
    /// charged as kept; under 250 turns 0.16 s a repaint); and among them
    /// 16,384 glyphs, each glyph drawn taking one place in the font it is
    /// laid out in and one in the font a paint draws it in (GlyphCache):
    /// one beyond is loaded and rendered again each time it is drawn.
    aquacommon::svg::GlyphRendering<FontKey> m_rendering{aquacommon::svg::kWorkPerGlyphLoadedOnCanvas, false,
                                                         kFacesKept};
    std::unordered_map<const wxXmlNode*, wxImage> m_pictures;
    std::size_t m_pixels = 0;
    std::size_t m_read = 0;
    std::size_t m_textRead = 0;
    bool m_stopped = false;
    unsigned m_refused = 0;
};

} // namespace

// ---- Affine2DMatrix ------------------------------------------------------------------

Affine2DMatrix::~Affine2DMatrix() = default;

Affine2DMatrix Affine2DMatrix::Rotation(double degrees, double cx, double cy) {
    const double a = degrees * kPi / 180;
    // Quarter turns come out exact.
    auto exact = [](double v) { return std::fabs(v) < 1e-15 ? 0.0 : v; };
    const double c = exact(std::cos(a)), s = exact(std::sin(a));
    // Rotation about (cx, cy): x' = c·x − s·y + cx − c·cx + s·cy, y' = s·x + c·y + cy − s·cx − c·cy.
    return FromSvg(c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy);
}

Affine2DMatrix Affine2DMatrix::Scaling(double sx, double sy) { return FromSvg(sx, 0, 0, sy, 0, 0); }

Affine2DMatrix Affine2DMatrix::Translation(double tx, double ty) { return FromSvg(1, 0, 0, 1, tx, ty); }

Affine2DMatrix Affine2DMatrix::FromSvg(double a, double b, double c, double d, double e, double f) {
    Affine2DMatrix m;
    m.Set(wxMatrix2D(a, b, c, d), wxPoint2DDouble(e, f));
    return m;
}

// ---- SvgParserBase --------------------------------------------------------------------

SvgParserBase::Element::~Element() = default;
SvgParserBase::ParserResult::ParserResult() = default;
SvgParserBase::ParserResult::~ParserResult() = default;
SvgParserBase::~SvgParserBase() = default;

SvgParserBase::ParserResult* SvgParserBase::ParseXml(wxXmlDocument* document) { return DoParseXml(document); }

// ---- SvgParser ------------------------------------------------------------------------

SvgParser::SvgParser(const aquacommon::WorkRate& rate)
    : m_rate(rate),
      m_result(std::make_unique<ParserResult>()),
      m_fontFamilies{{wxString(), wxFONTFAMILY_DEFAULT},
                     {wxS("Arial"), wxFONTFAMILY_DEFAULT},
                     {wxS("serif"), wxFONTFAMILY_ROMAN},
                     {wxS("sans-serif"), wxFONTFAMILY_SWISS},
                     {wxS("monospace"), wxFONTFAMILY_TELETYPE}},
      m_aspectAlign{{wxS("none"), 0},     {wxS("xMinYMin"), 1}, {wxS("xMidYMin"), 2}, {wxS("xMaxYMin"), 3},
                    {wxS("xMinYMid"), 4}, {wxS("xMidYMid"), 5}, {wxS("xMaxYMid"), 6}, {wxS("xMinYMax"), 7},
                    {wxS("xMidYMax"), 8}, {wxS("xMaxYMax"), 9}},
      m_meetOrSlice{{wxS("meet"), 0}, {wxS("slice"), 1}} {}

SvgParser::~SvgParser() = default;

int SvgParser::MaxCanvasSide() { return aquacommon::svg::kMaxPictureSide; }

SvgParserBase::ParserResult* SvgParser::DoParseXml(wxXmlDocument* document) {
    Trace("SvgParser::DoParseXml called \n");
    m_document = document;
    m_result = std::make_unique<ParserResult>();
    m_workUsed = 0;
    m_workBudget = 0;
    const wxXmlNode* root = document ? document->GetRoot() : nullptr;
    if (!root) return m_result.get();
    // What can't be had in memory ends the reading like any other bound: a
    // drawing from outside never ends the process.
    try {
        Read(*document);
    } catch (const std::bad_alloc&) {
        m_result = std::make_unique<ParserResult>();
        wxLogWarning("%s", wxS("SVG view: the drawing is not shown: there is not enough memory to read it"));
    }
    return m_result.get();
}

void SvgParser::Read(const wxXmlDocument& document) {
    ParserResult& result = *m_result;
    const wxXmlNode* root = document.GetRoot();
    // One budget for everything the views do with the drawing: its style
    // rules, its canvas and what is drawn on top.
    const std::size_t bytes = aquacommon::svg::DrawingBytes(root);
    aquacommon::WorkMeter meter(bytes, m_rate);
    meter.Charge(kWorkPerCharacter * static_cast<double>(bytes)); // read into its tree
    m_workBudget = meter.Budget();

    // The drawing's class rules are read once, for the canvas and for the
    // texts, which take their style as the report's converter does.
    const auto sheet = std::make_shared<aquacommon::svg::SvgStyleSheet>();
    sheet->AddAll(root, [&](double units) { return meter.Charge(units); });
    // preserveAspectRatio: ["defer"] align [meet|slice]; anything else is
    // SVG's default, xMidYMid meet. A text longer than a value can be is no
    // value (and is not split): looked at in place.
    const wxString* placement = AttributeOf(root, wxS("preserveAspectRatio"));
    const wxArrayString words = placement && placement->length() <= aquacommon::svg::kMaxValueLength
                                    ? wxSplit(wxString(*placement).Trim().Trim(false), wxS(' '), 0)
                                    : wxArrayString();
    std::vector<wxString> parts;
    for (const wxString& word : words)
        if (!word.empty()) parts.push_back(word);
    if (!parts.empty() && parts.front() == wxS("defer")) parts.erase(parts.begin());
    if (!parts.empty() && parts.size() <= 2) {
        const auto align = m_aspectAlign.find(parts[0]);
        const auto meet = parts.size() == 2 ? m_meetOrSlice.find(parts[1]) : m_meetOrSlice.find(wxS("meet"));
        if (align != m_aspectAlign.end() && meet != m_meetOrSlice.end()) {
            result.m_align = align->second;
            result.m_meetOrSlice = meet->second;
        }
    }

    // Four numbers: a longer text is no viewBox.
    const wxString* viewBoxText = AttributeOf(root, wxS("viewBox"));
    const bool longValues = (placement && placement->length() > aquacommon::svg::kMaxValueLength) ||
                            (viewBoxText && viewBoxText->length() > 4 * aquacommon::svg::kMaxValueLength);
    if (longValues && meter.TakeNotice(aquacommon::svg::kNoticeLongValue))
        wxLogWarning("%s", wxString::FromUTF8(fmt::format("SVG view: values of more than {} characters are not read",
                                                          aquacommon::svg::kMaxValueLength)));
    if (viewBoxText && !viewBoxText->empty() && viewBoxText->length() <= 4 * aquacommon::svg::kMaxValueLength) {
        const SvgViewBox box = SvgPathParser().ParseViewBox(*viewBoxText);
        if (box.valid && Finite({box.x, box.y, box.width, box.height}))
            result.m_viewBox = ViewBox{true, box.x, box.y, box.width, box.height};
    }

    // The drawing's area in the root's user units: its viewBox, else its size.
    SvgViewBox area;
    const SvgToPdfConverter lengths;
    const double ownWidth = lengths.ParseLength(root, wxS("width"), 0);
    const double ownHeight = lengths.ParseLength(root, wxS("height"), 0);
    if (result.m_viewBox.present) {
        area =
            SvgViewBox{result.m_viewBox.x, result.m_viewBox.y, result.m_viewBox.width, result.m_viewBox.height, true};
    } else if (ownWidth > 0 && ownHeight > 0) {
        area = SvgViewBox{0, 0, ownWidth, ownHeight, true};
    }

    // The canvas first: what it painted counts against what the pictures
    // may paint.
    double painted = 0;
    double width = ownWidth, height = ownHeight;
    if (!(width > 0) && result.m_viewBox.present) width = result.m_viewBox.width;
    if (!(height > 0) && result.m_viewBox.present) height = result.m_viewBox.height;
    if (width >= 0.5 && height >= 0.5 && Finite({width, height})) {
        const double side = MaxCanvasSide();
        if (width > side || height > side) {
            // Drawn reduced: the drawing's own size becomes its viewBox.
            if (!result.m_viewBox.present) result.m_viewBox = ViewBox{true, 0, 0, width, height};
            const double factor = side / std::max(width, height);
            width = std::max(1.0, std::min(side, width * factor));
            height = std::max(1.0, std::min(side, height * factor));
        }
        const wxImage picture =
            aquacommon::svg::ShapesPicture(document, static_cast<int>(std::lround(width)),
                                           static_cast<int>(std::lround(height)), &painted, &meter, sheet);
        // No picture of a size within bounds: the graphics library failed
        // to paint the shapes (what they asked of it ran out of room). The
        // view shows its texts and pictures without them, and says so.
        if (picture.IsOk())
            result.m_canvas = wxBitmap(picture);
        else
            wxLogWarning("%s", wxS("SVG view: the shapes the graphics library could not draw are left out"));
    }

    const double canvasPixels =
        result.m_canvas.IsOk() ? static_cast<double>(result.m_canvas.GetWidth()) * result.m_canvas.GetHeight() : 0;
    // Canvas pixels per user unit of the root, as its viewBox is fitted.
    double canvasScale = 1;
    if (result.m_canvas.IsOk() && area.valid && area.width > 0 && area.height > 0) {
        const double sx = result.m_canvas.GetWidth() / area.width, sy = result.m_canvas.GetHeight() / area.height;
        canvasScale = result.m_meetOrSlice == 1 ? std::max(sx, sy) : std::min(sx, sy);
        if (result.m_align == 0) canvasScale = std::max(sx, sy);
    }
    Reader reader(sheet, result, m_fontFamilies, area, painted, canvasPixels, canvasScale, meter);
    reader.ReadDocument(root);
    m_workUsed = meter.Used();
}
