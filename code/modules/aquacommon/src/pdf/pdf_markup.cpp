// The formatted-text writer of the PDF layer: a small markup of inline
// styles, paragraphs, line breaks, links, messages and simple tables.
#include "pdf_impl.h"

#include <aquacommon/one_line.h>
#include <aquacommon/report/report_work.h>
#include <aquacommon/work_meter.h>
#include <aquacommon/xml_parse.h>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/xml/xml.h>

#include <fribidi.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>

using namespace aquacommon::pdf;
namespace work = aquacommon::report;

namespace {

struct Style {
    wxString family;
    wxString fontStyle;
    double size = 10;
    PdfColour colour;
    double rise = 0; // points, upwards
    wxString href;
};

struct Run {
    wxString text;
    Style style;
};

struct Block;

struct TableCell {
    wxString width; // attribute text: user units or percent
    std::vector<Block> blocks;
    bool heading = false; // a <th>
};

struct Block {
    bool table = false;
    int align = PDF_ALIGN_LEFT;
    std::vector<Run> runs;
    bool forceLine = false; // an empty paragraph made by <br> still takes a line
    bool border = false;
    std::vector<std::vector<TableCell>> rows;
};

int ParseAlign(const wxString& value, int fallback) {
    const wxString v = value.Lower();
    if (v == wxS("center")) return PDF_ALIGN_CENTER;
    if (v == wxS("right")) return PDF_ALIGN_RIGHT;
    if (v == wxS("justify")) return PDF_ALIGN_JUSTIFY;
    if (v == wxS("left")) return PDF_ALIGN_LEFT;
    return fallback;
}

/// The text with each run of blanks as one blank, as markup lays out the
/// line ends and indents of its source; with `keepBlanks`, a run without a
/// line end stays as long as it is, a tab as one blank: a project's text
/// ("A    B") is printed as written, and markup's own layout always breaks
/// a line where it indents.
wxString CollapseBlanks(const wxString& text, bool keepBlanks) {
    wxString out;
    out.reserve(text.length());
    const size_t length = text.length();
    const wxStringCharType* chars = text.wx_str();
    const auto white = [](wxStringCharType c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    for (size_t i = 0; i < length;) {
        if (!white(chars[i])) {
            out += chars[i++];
            continue;
        }
        size_t end = i;
        bool lineEnd = false;
        for (; end < length && white(chars[end]); ++end) lineEnd = lineEnd || chars[end] == '\n' || chars[end] == '\r';
        if (keepBlanks && !lineEnd)
            out.append(end - i, ' ');
        else
            out += ' ';
        i = end;
    }
    return out;
}

wxString AllText(const wxXmlNode* node) {
    wxString text;
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            text += child->GetContent();
        else if (child->GetType() == wxXML_ELEMENT_NODE)
            text += AllText(child);
    }
    return text;
}

/// Tags the writer knows that take no attributes.
bool IsPlainTag(const wxString& name) {
    for (const wxChar* tag :
         {wxS("b"), wxS("strong"), wxS("i"), wxS("em"), wxS("u"), wxS("br"), wxS("sup"), wxS("sub"), wxS("msg")})
        if (name == tag) return true;
    return false;
}

/// What the writer does not draw: tags and attributes it does not know, in
/// the order met, each once.
class Unsupported {
public:
    void Tag(const wxString& tag) { Add(wxString::Format(wxS("<%s>"), tag)); }
    void Attribute(const wxString& tag, const wxString& attribute) {
        Add(wxString::Format(wxS("attribute \"%s\" of <%s>"), attribute, tag));
    }
    /// Every attribute of the node not in the list.
    void Attributes(const wxXmlNode* node, const wxString& tag, std::initializer_list<const wxChar*> known) {
        for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
            const wxString name = a->GetName().Lower();
            if (std::none_of(known.begin(), known.end(), [&](const wxChar* k) { return name == k; }))
                Attribute(tag, a->GetName());
        }
    }
    const std::vector<wxString>& Items() const { return m_items; }

private:
    void Add(const wxString& item) {
        if (std::find(m_items.begin(), m_items.end(), item) == m_items.end()) m_items.push_back(item);
    }
    std::vector<wxString> m_items;
};

class Builder {
public:
    /// translator: the document whose TranslateMessage translates msg
    /// contents; null leaves them as they are. What is not drawn goes to unsupported.
    /// Each node read is charged to `meter` (null: none); once it is spent
    /// nothing more is read.
    Builder(std::vector<Block>& out, const PdfDocument* translator, Unsupported& unsupported,
            aquacommon::WorkMeter* meter)
        : m_out(out), m_translator(translator), m_unsupported(unsupported), m_meter(meter) {}

    void Children(const wxXmlNode* node, const Style& style, int align) {
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) Visit(child, style, align);
    }

    void Finish() { m_current = nullptr; }

private:
    std::vector<Block>& m_out;
    const PdfDocument* m_translator;
    Unsupported& m_unsupported;
    aquacommon::WorkMeter* m_meter;
    Block* m_current = nullptr;
    int m_currentAlign = PDF_ALIGN_LEFT;

    Block& Current(int align) {
        if (!m_current) {
            m_out.push_back(Block{});
            m_current = &m_out.back();
            m_current->align = align;
        }
        return *m_current;
    }
    void Close() { m_current = nullptr; }

    void AddText(const wxString& text, const Style& style, int align) {
        if (text.empty()) return;
        Block& block = Current(align);
        if (!block.runs.empty() && block.runs.back().style.fontStyle == style.fontStyle &&
            block.runs.back().style.size == style.size && block.runs.back().style.colour == style.colour &&
            block.runs.back().style.rise == style.rise && block.runs.back().style.href == style.href &&
            block.runs.back().style.family == style.family) {
            block.runs.back().text += text;
        } else {
            block.runs.push_back({text, style});
        }
    }

    void Visit(const wxXmlNode* node, const Style& parent, int align) {
        if (m_meter && !m_meter->Charge(work::kWorkPerMarkupNode)) return;
        if (node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE) {
            if (m_meter && !m_meter->Charge(work::kWorkPerCharacter * static_cast<double>(node->GetContent().length())))
                return;
            AddText(CollapseBlanks(node->GetContent(), true), parent, align);
            return;
        }
        if (node->GetType() != wxXML_ELEMENT_NODE) return;
        const wxString name = node->GetName().Lower();
        Style style = parent;
        if (name == wxS("p"))
            m_unsupported.Attributes(node, name, {wxS("align")});
        else if (name == wxS("font") || name == wxS("span"))
            m_unsupported.Attributes(node, name, {wxS("color"), wxS("colour"), wxS("size"), wxS("face")});
        else if (name == wxS("a"))
            m_unsupported.Attributes(node, name, {wxS("href")});
        else if (name == wxS("table"))
            m_unsupported.Attributes(node, name, {wxS("border")});
        else if (IsPlainTag(name))
            m_unsupported.Attributes(node, name, {});
        if (name == wxS("b") || name == wxS("strong")) {
            style.fontStyle += wxS("B");
        } else if (name == wxS("i") || name == wxS("em")) {
            style.fontStyle += wxS("I");
        } else if (name == wxS("u")) {
            style.fontStyle += wxS("U");
        } else if (name == wxS("br")) {
            Block& block = Current(align);
            if (block.runs.empty()) block.forceLine = true;
            Close();
            return;
        } else if (name == wxS("p")) {
            Close();
            const int pAlign = ParseAlign(node->GetAttribute(wxS("align")), align);
            Current(pAlign);
            Children(node, style, pAlign);
            Close();
            return;
        } else if (name == wxS("font") || name == wxS("span")) {
            wxString colour = node->GetAttribute(wxS("color"));
            if (colour.empty()) colour = node->GetAttribute(wxS("colour"));
            if (!colour.empty()) {
                wxColour parsed(colour);
                if (parsed.IsOk()) style.colour = PdfColour(parsed);
            }
            double size = 0;
            if (node->GetAttribute(wxS("size")).ToCDouble(&size) && size > 0) style.size = size;
            const wxString face = node->GetAttribute(wxS("face"));
            if (!face.empty()) style.family = face;
        } else if (name == wxS("sup")) {
            style.rise += parent.size * 0.33;
            style.size = parent.size * 0.7;
        } else if (name == wxS("sub")) {
            style.rise -= parent.size * 0.15;
            style.size = parent.size * 0.7;
        } else if (name == wxS("a")) {
            style.href = node->GetAttribute(wxS("href"));
            if (!style.href.empty()) {
                style.colour = PdfColour(0, 0, 255);
                style.fontStyle += wxS("U");
            }
        } else if (name == wxS("msg")) {
            // A message's text is looked up with its blanks collapsed.
            const wxString text = CollapseBlanks(AllText(node), false);
            AddText(m_translator ? m_translator->TranslateMessage(text) : text, style, align);
            return;
        } else if (name == wxS("table")) {
            Close();
            Block table;
            table.table = true;
            const wxString border = node->GetAttribute(wxS("border"));
            table.border = !border.empty() && border != wxS("0");
            for (const wxXmlNode* tr = node->GetChildren(); tr; tr = tr->GetNext()) {
                if (tr->GetType() != wxXML_ELEMENT_NODE) continue;
                const wxString trName = tr->GetName().Lower();
                m_unsupported.Attributes(tr, trName, {});
                // Row groups are transparent.
                std::vector<const wxXmlNode*> rows;
                if (trName == wxS("tr"))
                    rows.push_back(tr);
                else if (trName == wxS("thead") || trName == wxS("tbody")) {
                    for (const wxXmlNode* r = tr->GetChildren(); r; r = r->GetNext()) {
                        if (r->GetType() != wxXML_ELEMENT_NODE) continue;
                        if (r->GetName().Lower() == wxS("tr")) {
                            m_unsupported.Attributes(r, wxS("tr"), {});
                            rows.push_back(r);
                        } else {
                            m_unsupported.Tag(r->GetName());
                        }
                    }
                } else {
                    m_unsupported.Tag(tr->GetName());
                }
                for (const wxXmlNode* row : rows) {
                    std::vector<TableCell> cells;
                    for (const wxXmlNode* td = row->GetChildren(); td; td = td->GetNext()) {
                        if (td->GetType() != wxXML_ELEMENT_NODE) continue;
                        const wxString tdName = td->GetName().Lower();
                        if (tdName != wxS("td") && tdName != wxS("th")) {
                            m_unsupported.Tag(td->GetName());
                            continue;
                        }
                        m_unsupported.Attributes(td, tdName, {wxS("width"), wxS("align")});
                        TableCell cell;
                        cell.width = td->GetAttribute(wxS("width"));
                        cell.heading = tdName == wxS("th");
                        Style cellStyle = style;
                        if (tdName == wxS("th")) cellStyle.fontStyle += wxS("B");
                        const int cellAlign = ParseAlign(td->GetAttribute(wxS("align")), PDF_ALIGN_LEFT);
                        if (m_meter && !m_meter->Charge(work::kWorkPerMarkupNode)) break;
                        Builder inner(cell.blocks, m_translator, m_unsupported, m_meter);
                        inner.Children(td, cellStyle, cellAlign);
                        cells.push_back(std::move(cell));
                    }
                    if (!cells.empty()) table.rows.push_back(std::move(cells));
                }
            }
            m_out.push_back(std::move(table));
            Close();
            return;
        } else {
            // Its text is still written, without whatever the tag meant.
            m_unsupported.Tag(node->GetName());
        }
        Children(node, style, align);
    }
};

/// A line of a paragraph, or a row of a table inside a table's cell: as
/// tall as `height`, drawn with its top at a y by `draw` (an empty line
/// draws nothing), between `left` and `right`.
struct Slice {
    double height = 0;
    std::function<void(double)> draw;
    double left = 0, right = 0;
    double positionedGlyphs = 0; ///< glyphs it places one by one (LineGlyphs)
    double missingGlyphs = 0;    ///< characters it draws as boxes of their codes (LineGlyphs)
    double runs = 0;             ///< runs it is shown in (LineGlyphs)
};

/// What drawing a line costs: the line, its runs beyond the first, its
/// glyphs placed one by one and the boxes it draws for characters no
/// installed font has.
double LineWork(const Slice& slice) {
    return work::kWorkPerLine + work::kWorkPerLineRun * std::fmax(0, slice.runs - 1) +
           work::kWorkPerPositionedGlyph * slice.positionedGlyphs + work::kWorkPerMissingGlyph * slice.missingGlyphs;
}

/// The base direction of a paragraph: that of its first letter of a strong
/// direction outside isolates, as the bidirectional algorithm finds it;
/// left to right when it has none.
PangoDirection BaseDirection(const std::string& utf8) {
    int isolates = 0;
    const char* const end = utf8.data() + utf8.size();
    for (const char* p = utf8.data(); p < end; p = g_utf8_next_char(p)) {
        const FriBidiCharType type = fribidi_get_bidi_type(g_utf8_get_char(p));
        if (FRIBIDI_IS_ISOLATE(type)) {
            if (type != FRIBIDI_TYPE_PDI)
                ++isolates;
            else if (isolates > 0)
                --isolates;
        } else if (isolates == 0 && FRIBIDI_IS_LETTER(type)) {
            return FRIBIDI_IS_RTL(type) ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
        }
    }
    return PANGO_DIRECTION_LTR;
}

/// A run's part of the text of a paragraph.
struct Span {
    const Run* run;
    size_t begin, end; ///< bytes of the paragraph's text
    PangoFontDescription* font;
};
/// The text of a paragraph and its runs' spans of it.
struct ParagraphText {
    std::string utf8;
    std::vector<Span> spans;
    ParagraphText() = default;
    ParagraphText(const ParagraphText&) = delete;
    ParagraphText& operator=(const ParagraphText&) = delete;
    ~ParagraphText() {
        for (const Span& span : spans) pango_font_description_free(span.font);
    }
};
/// A window of a paragraph's text as the text library laid it out; lives
/// as long as a line of it is to be drawn.
struct TextWindow {
    PangoLayout* layout = nullptr;
    size_t base = 0; ///< where in the paragraph's text it starts
    std::shared_ptr<const ParagraphText> text;
    TextWindow() = default;
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;
    ~TextWindow() {
        if (layout) g_object_unref(layout);
    }
};

/// The most bytes of a paragraph the text library lays out at once. It
/// breaks the lines of a text in time growing with the square of the
/// text's length (a word of 16,000 letters took two seconds), so a long
/// paragraph is laid out a window at a time: the lines of a window but
/// its last, which its end may have cut, are the paragraph's, and the next
/// window starts where that last line started.
constexpr size_t kWindowBytes = 512;

/// Lays blocks out line by line and draws them, breaking pages where a
/// line or a table's row needs one.
class Layout {
public:
    Layout(PdfDocument& doc, PdfDocument::Impl& d) : m_doc(doc), m_d(d) {}
    ~Layout() {
        for (PangoContext* context : m_contexts)
            if (context) g_object_unref(context);
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    /// Draws the blocks between left and right, the first line from firstX,
    /// from y down; returns the y below them.
    double Blocks(const std::vector<Block>& blocks, double left, double right, double firstX, double y) {
        double x = firstX;
        for (const Block& block : blocks) {
            if (Unseen(y) || Spent() || m_d.m_limitReached) break;
            if (block.table) {
                y = Table(block, left, right, y);
            } else {
                Paragraph paragraph(*this, block, left, right, x);
                for (Slice line; paragraph.Next(line);) {
                    if (line.draw && !Charge(LineWork(line))) return y;
                    BreakIfNeeded(y, line.height);
                    // A line that starts below the page is not seen, nor is any
                    // after it; nor one the print limit kept from a new page.
                    if (y >= m_d.PageHeight() || m_d.m_limitReached || m_d.BeyondPrintLimit(y)) return y;
                    if (line.draw) line.draw(y);
                    y += line.height;
                }
            }
            x = left;
        }
        return y;
    }

private:
    PdfDocument& m_doc;
    PdfDocument::Impl& m_d;
    /// The contexts paragraphs are laid out in, left to right and right to
    /// left: a layout takes its base direction from its context.
    PangoContext* m_contexts[2] = {nullptr, nullptr};

    PangoContext* Context(PangoDirection direction) {
        PangoContext*& context = m_contexts[direction == PANGO_DIRECTION_RTL ? 1 : 0];
        if (!context) {
            context = m_d.NewContext();
            pango_context_set_base_dir(context, direction);
        }
        return context;
    }

    /// Charges the document's meter (SetWorkMeter); false once it is spent:
    /// nothing more is laid out or drawn.
    bool Charge(double units) { return !m_d.m_meter || m_d.m_meter->Charge(units); }
    bool Spent() const { return m_d.m_meter && m_d.m_meter->Spent(); }

    /// Whether a page can be broken at all here (the document may still
    /// refuse when asked).
    bool Breakable() const { return !m_d.m_inHeader && !m_d.m_openTemplate; }

    /// Whether nothing from y on can be seen: it is below the page, and no
    /// new page can be started.
    bool Unseen(double y) const { return y >= m_d.PageHeight() && !Breakable(); }

    void UseFont(const Style& style) {
        const wxString family = style.family.empty() ? m_d.m_font.family : style.family;
        m_d.m_font.family = family;
        m_d.m_font.style = style.fontStyle;
        m_d.m_font.sizePt = style.size;
        m_d.UpdateFontDescription();
    }

    double LineHeight(double maxSize) const {
        const double sizeUser = maxSize / m_d.m_k;
        return m_d.m_lineHeight > 0 ? std::max(m_d.m_lineHeight, sizeUser) : 1.25 * sizeUser;
    }

    /// The bottom of the room a page gives text.
    double Bottom() const { return m_d.PageHeight() - m_d.m_bMargin; }

    /// Starts a new page, the font kept; false when the document refuses.
    bool NewPage(double& y) {
        if (!Breakable() || !m_doc.AcceptPageBreak()) return false;
        // No page is begun beyond the print limit's last page: what would go
        // on to it is where the limit is reached, and what is said of it
        // stands on that last page, not alone at the top of the next one.
        if (m_d.OnLastPageOfLimit()) {
            m_d.m_limitReached = true;
            return false;
        }
        const aquacommon::pdf::FontSpec font = m_d.m_font;
        m_doc.AddPage(m_d.m_pages.back()->orientation);
        m_d.m_font = font;
        m_d.UpdateFontDescription();
        y = m_d.m_y;
        return true;
    }

    void BreakIfNeeded(double& y, double h) {
        if (y + h > Bottom()) NewPage(y);
    }

    /// The lines of a paragraph: its runs laid out by the text library as
    /// one paragraph with their styles, wrapped between left and right (the
    /// first line from firstX) at blanks and, where a word is longer than
    /// the line, between its characters; every line in the paragraph's base
    /// direction. Laid out a window at a time (kWindowBytes), as far as the
    /// lines are asked for.
    class Paragraph {
    public:
        Paragraph(Layout& layout, const Block& block, double left, double right, double firstX)
            : m_layout(layout),
              m_d(layout.m_d),
              m_left(left),
              m_right(right),
              m_firstX(firstX),
              m_align(block.align),
              m_forceLine(block.forceLine && block.runs.empty()),
              m_text(std::make_shared<ParagraphText>()) {
            // The runs the font library can't draw at their size are left out.
            cairo_t* cr = m_d.Cr();
            double largest = 0;
            for (const Run& run : block.runs) {
                layout.UseFont(run.style);
                if (!m_d.DrawableSize(cr)) continue;
                const wxString writable = m_d.Writable(aquacommon::OneLine(run.text));
                const wxScopedCharBuffer utf8 = writable.utf8_str();
                if (utf8.length() == 0) continue;
                const size_t begin = m_text->utf8.size();
                m_text->utf8.append(utf8.data(), utf8.length());
                m_text->spans.push_back(
                    {&run, begin, m_text->utf8.size(), pango_font_description_copy(m_d.m_fontDesc)});
                largest = std::max(largest, run.style.size + std::min(std::fabs(run.style.rise), kMaxGlyphSize));
            }
            // The font of the last run, as after any paragraph.
            if (!block.runs.empty()) layout.UseFont(block.runs.back().style);
            // Leading blanks of a paragraph are dropped, as those of every line.
            SkipBlanks();
            m_direction = BaseDirection(m_text->utf8);
            // A window's lines stay within the text library's coordinates
            // (whole 1/1024 points in an int) at the largest size.
            m_windowBytes =
                static_cast<size_t>(std::clamp(std::floor((1 << 29) / (2 * std::max(largest, 1.0) * PANGO_SCALE)), 16.0,
                                               static_cast<double>(kWindowBytes)));
            const double k = m_d.m_k;
            // Within what the text library's units hold, far beyond any page.
            const double width = std::clamp(right - left, 0.0, 1e9 / (k * PANGO_SCALE));
            m_width = static_cast<int>(std::floor(width * k * PANGO_SCALE));
            m_indent = static_cast<int>(std::floor(std::clamp(firstX - left, 0.0, width) * k * PANGO_SCALE));
        }

        /// The next line; false after the last.
        bool Next(Slice& line) {
            if (m_text->utf8.size() <= m_at && !m_window) {
                if (!m_forceLine) return false;
                // An empty paragraph of a line break still takes a line.
                m_forceLine = false;
                line = {m_layout.LineHeight(m_d.m_font.sizePt), {}};
                return true;
            }
            for (;;) {
                if (m_usable == 0 && !NextWindow()) return false;
                PangoLayoutLine* pangoLine = static_cast<PangoLayoutLine*>(m_lines->data);
                m_lines = m_lines->next;
                --m_usable;
                const bool first = m_firstLine;
                m_firstLine = false;
                const bool last = m_usable == 0 && m_at >= m_text->utf8.size();
                if (MakeLine(pangoLine, first, last, line)) return true;
            }
        }

    private:
        Layout& m_layout;
        PdfDocument::Impl& m_d;
        double m_left, m_right, m_firstX;
        int m_align;
        bool m_forceLine;
        std::shared_ptr<ParagraphText> m_text;
        PangoDirection m_direction = PANGO_DIRECTION_LTR;
        size_t m_windowBytes = kWindowBytes;
        int m_width = 0;         ///< Pango units
        int m_indent = 0;        ///< of the first line, Pango units
        size_t m_at = 0;         ///< where the next window starts
        size_t m_windowSpan = 0; ///< the first span that reaches the next window
        size_t m_lineSpan = 0;   ///< the first span that reaches the next line
        std::shared_ptr<TextWindow> m_window;
        GSList* m_lines = nullptr; ///< the window's lines from the next on
        size_t m_usable = 0;       ///< of them, those that are the paragraph's
        bool m_firstLine = true;

        void SkipBlanks() {
            while (m_at < m_text->utf8.size() && m_text->utf8[m_at] == ' ') ++m_at;
        }

        /// A layout of the paragraph's direction and font.
        PangoLayout* NewLayout() {
            PangoLayout* layout = pango_layout_new(m_layout.Context(m_direction));
            pango_layout_set_auto_dir(layout, FALSE);
            pango_layout_set_font_description(layout, m_text->spans.front().font);
            return layout;
        }

        /// The attributes of the text [begin, end) as a layout of it holds
        /// them; the spans that reach it are looked for from `first` on.
        PangoAttrList* Attributes(size_t begin, size_t end, size_t first) {
            PangoAttrList* attributes = pango_attr_list_new();
            const auto add = [attributes](PangoAttribute* attribute, size_t from, size_t to) {
                attribute->start_index = static_cast<guint>(from);
                attribute->end_index = static_cast<guint>(to);
                pango_attr_list_insert(attributes, attribute);
            };
            // Breaks inside a word add nothing to it: a hyphen could be
            // read as a sign or a dash of a number or a name.
            add(pango_attr_insert_hyphens_new(FALSE), 0, end - begin);
            const std::vector<Span>& spans = m_text->spans;
            while (first < spans.size() && spans[first].end <= begin) ++first;
            for (size_t i = first; i < spans.size() && spans[i].begin < end; ++i) {
                const Span& span = spans[i];
                const size_t from = std::max(span.begin, begin) - begin;
                const size_t to = std::min(span.end, end) - begin;
                const Style& style = span.run->style;
                add(pango_attr_font_desc_new(span.font), from, to);
                add(pango_attr_foreground_new(style.colour.GetRed() * 257, style.colour.GetGreen() * 257,
                                              style.colour.GetBlue() * 257),
                    from, to);
                if (style.fontStyle.Contains(wxS("U"))) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to);
                // A rise beyond the largest glyph is off the page whatever it
                // is, and stays within the text library's units.
                const double rise = std::clamp(style.rise, -kMaxGlyphSize, kMaxGlyphSize);
                if (rise != 0) add(pango_attr_rise_new(static_cast<int>(std::lround(rise * PANGO_SCALE))), from, to);
            }
            const double alpha = std::clamp(m_d.m_state.fillAlpha, 0.0, 1.0);
            if (alpha < 1) {
                // Zero would mean no alpha of its own.
                add(pango_attr_foreground_alpha_new(static_cast<guint16>(std::max(1.0, std::round(alpha * 65535)))), 0,
                    end - begin);
            }
            return attributes;
        }

        /// Lays the next window out; false at the end of the text.
        bool NextWindow() {
            const std::string& text = m_text->utf8;
            if (m_at >= text.size()) return false;
            auto window = std::make_shared<TextWindow>();
            window->base = m_at;
            window->text = m_text;
            window->layout = NewLayout();
            PangoLayout* layout = window->layout;
            pango_layout_set_width(layout, m_width);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            if (m_firstLine) pango_layout_set_indent(layout, m_indent);
            const std::vector<Span>& spans = m_text->spans;
            while (m_windowSpan < spans.size() && spans[m_windowSpan].end <= m_at) ++m_windowSpan;
            size_t end = m_at;
            int count = 0;
            for (size_t size = m_windowBytes;; size *= 2) {
                // A window ends between two characters; one that holds less
                // than a line is laid out again twice as long.
                end = std::min(text.size(), m_at + size);
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
                if (!m_layout.Charge(work::kWorkPerShapedByte * static_cast<double>(end - m_at))) {
                    m_at = text.size();
                    m_usable = 0;
                    m_window.reset();
                    return false;
                }
                PangoAttrList* attributes = Attributes(m_at, end, m_windowSpan);
                pango_layout_set_text(layout, text.data() + m_at, static_cast<int>(end - m_at));
                pango_layout_set_attributes(layout, attributes);
                pango_attr_list_unref(attributes);
                count = pango_layout_get_line_count(layout);
                if (end == text.size() || count >= 2) break;
            }
            m_lines = pango_layout_get_lines_readonly(layout);
            if (end == text.size()) {
                m_usable = static_cast<size_t>(count);
                m_at = end;
            } else {
                m_usable = static_cast<size_t>(count - 1);
                const PangoLayoutLine* lastLine = static_cast<const PangoLayoutLine*>(g_slist_last(m_lines)->data);
                m_at += static_cast<size_t>(lastLine->start_index);
                SkipBlanks();
            }
            m_window = std::move(window);
            return m_usable > 0;
        }

        /// The slice of a line of the current window: false for a line of
        /// blanks alone.
        bool MakeLine(PangoLayoutLine* pangoLine, bool first, bool last, Slice& slice) {
            const std::string& text = m_text->utf8;
            const size_t base = m_window->base;
            size_t begin = base + static_cast<size_t>(pangoLine->start_index);
            size_t end = begin + static_cast<size_t>(pangoLine->length);
            // Blanks at its ends take no room.
            while (begin < end && text[begin] == ' ') ++begin;
            while (end > begin && text[end - 1] == ' ') --end;
            if (begin == end) return false;
            // As high as its largest letters.
            const std::vector<Span>& spans = m_text->spans;
            while (m_lineSpan < spans.size() && spans[m_lineSpan].end <= begin) ++m_lineSpan;
            double maxSize = 0;
            for (size_t i = m_lineSpan; i < spans.size() && spans[i].begin < end; ++i)
                maxSize = std::max(maxSize, spans[i].run->style.size);
            const double k = m_d.m_k;
            const double h = m_layout.LineHeight(maxSize);
            // Where its letters lie within the line, in its own order.
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(pangoLine, static_cast<int>(begin - base), static_cast<int>(end - base),
                                           &ranges, &count);
            int low = 0, high = 0;
            for (int r = 0; r < count; ++r) {
                low = r == 0 ? ranges[0] : std::min(low, ranges[2 * r]);
                high = r == 0 ? ranges[1] : std::max(high, ranges[2 * r + 1]);
            }
            g_free(ranges);
            // The layout places its first line after the indent.
            int offset = first ? m_indent : 0;
            const double from = static_cast<double>(low - offset) / PANGO_SCALE / k;
            const double width = static_cast<double>(high - low) / PANGO_SCALE / k;
            const double lineLeft = first ? m_firstX : m_left;
            double dx = 0;
            if (m_align == PDF_ALIGN_CENTER)
                dx = (m_right - lineLeft - width) / 2;
            else if (m_align == PDF_ALIGN_RIGHT)
                dx = m_right - lineLeft - width;
            double x = lineLeft + dx - from; // the line's origin
            std::shared_ptr<TextWindow> window = m_window;
            // Blanks stretch in a justified line but the paragraph's last: the
            // line is laid out again alone, as wide as the room (the text
            // library leaves a broken line short by the blank it broke at).
            if (m_align == PDF_ALIGN_JUSTIFY && !last && text.find(' ', begin) < end &&
                m_layout.Charge(work::kWorkPerShapedByte * static_cast<double>(end - begin))) {
                window = std::make_shared<TextWindow>();
                window->base = begin;
                window->text = m_text;
                window->layout = NewLayout();
                PangoAttrList* attributes = Attributes(begin, end, m_lineSpan);
                pango_layout_set_text(window->layout, text.data() + begin, static_cast<int>(end - begin));
                pango_layout_set_attributes(window->layout, attributes);
                pango_attr_list_unref(attributes);
                PangoRectangle logical;
                pango_layout_get_extents(window->layout, nullptr, &logical);
                const double room = std::clamp((m_right - lineLeft) * k * PANGO_SCALE, 0.0, 1e9);
                pango_layout_set_width(window->layout, std::max(logical.width, static_cast<int>(std::floor(room))));
                pango_layout_set_justify(window->layout, TRUE);
                pango_layout_set_justify_last_line(window->layout, TRUE);
                pangoLine = pango_layout_get_line_readonly(window->layout, 0);
                offset = 0;
                x = lineLeft;
            }
            const double baselineBelowTop = 0.5 * h + 0.3 * maxSize / k;
            // The spans of links on the line.
            std::vector<size_t> links;
            for (size_t i = m_lineSpan; i < spans.size() && spans[i].begin < end; ++i)
                if (!spans[i].run->style.href.empty()) links.push_back(i);
            slice.height = h;
            const GlyphCounts glyphs = LineGlyphs(pangoLine);
            slice.positionedGlyphs = glyphs.positioned;
            slice.missingGlyphs = glyphs.missing;
            slice.runs = glyphs.runs;
            slice.left = x + from;
            slice.right = slice.left + width;
            if (window != m_window) { // stretched over the room
                slice.left = lineLeft;
                slice.right = std::max(m_right, lineLeft);
            }
            // The paragraph may be gone when the line is drawn; its layout is not.
            slice.draw = [&layout = m_layout, window = std::move(window), pangoLine, begin, end, x, h, baselineBelowTop,
                          links = std::move(links), offset](double y) {
                layout.DrawLine(*window, pangoLine, begin, end, x, y, h, y + baselineBelowTop, links, offset);
            };
            return true;
        }
    };

    /// Draws a line with its origin at (x, baseline), its box from y
    /// down by h, with the boxes of its links.
    void DrawLine(const TextWindow& window, PangoLayoutLine* pangoLine, size_t begin, size_t end, double x, double y,
                  double h, double baseline, const std::vector<size_t>& links, int offset) {
        cairo_t* cr = m_d.Cr();
        if (!cr) return;
        const double k = m_d.m_k;
        const std::string& text = window.text->utf8;
        if (m_d.Recording()) m_d.Log("text {}", text.substr(begin, end - begin));
        const double alpha = std::clamp(m_d.m_state.fillAlpha, 0.0, 1.0);
        const int mode = m_d.m_textRenderMode;
        cairo_new_path(cr);
        if (mode == PDF_TEXT_RENDER_FILL || mode == PDF_TEXT_RENDER_FILLSTROKE) {
            cairo_move_to(cr, x * k, baseline * k);
            const PdfColour& colour = m_d.m_state.text;
            cairo_set_source_rgba(cr, colour.GetRed() / 255.0, colour.GetGreen() / 255.0, colour.GetBlue() / 255.0,
                                  alpha);
            pango_cairo_show_layout_line(cr, pangoLine);
        }
        if (mode == PDF_TEXT_RENDER_STROKE || mode == PDF_TEXT_RENDER_FILLSTROKE) {
            cairo_new_path(cr);
            cairo_move_to(cr, x * k, baseline * k);
            pango_cairo_layout_line_path(cr, pangoLine);
            if (m_d.ApplyStroke(cr)) cairo_stroke(cr);
        }
        cairo_new_path(cr);
        // A link covers its run where the line shows it: one box for
        // each stretch of it in the order the line is drawn.
        const std::vector<Span>& spans = window.text->spans;
        for (const size_t link : links) {
            const Span& span = spans[link];
            const size_t from = std::max(span.begin, begin) - window.base;
            const size_t to = std::min(span.end, end) - window.base;
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(pangoLine, static_cast<int>(from), static_cast<int>(to), &ranges, &count);
            for (int r = 0; r < count; ++r) {
                const double left = static_cast<double>(ranges[2 * r] - offset) / PANGO_SCALE / k;
                const double right = static_cast<double>(ranges[2 * r + 1] - offset) / PANGO_SCALE / k;
                m_doc.Link(x + left, y, right - left, h, PdfLink(span.run->style.href));
            }
            g_free(ranges);
        }
    }

    /// The slices of blocks inside a table's cell, one after the other:
    /// the lines of its paragraphs, and each row of a table in it as one.
    class Flow {
    public:
        Flow(Layout& layout, const std::vector<Block>& blocks, double left, double right)
            : m_layout(layout), m_blocks(blocks), m_left(left), m_right(right) {}

        /// The next slice; false after the last.
        bool Next(Slice& slice) {
            while (m_block < m_blocks.size()) {
                const Block& block = m_blocks[m_block];
                if (block.table) {
                    if (m_row < block.rows.size() && m_layout.InnerRow(block, m_row++, m_left, m_right, slice))
                        return true;
                } else {
                    if (!m_paragraph)
                        m_paragraph = std::make_unique<Paragraph>(m_layout, block, m_left, m_right, m_left);
                    if (m_paragraph->Next(slice)) return true;
                }
                m_paragraph.reset();
                m_row = 0;
                ++m_block;
            }
            return false;
        }

    private:
        Layout& m_layout;
        const std::vector<Block>& m_blocks;
        double m_left, m_right;
        size_t m_block = 0;
        size_t m_row = 0;
        std::unique_ptr<Paragraph> m_paragraph;
    };

    /// A cell of a row as it is laid out: its slices not yet drawn, taken
    /// from its flow as far as they are needed.
    struct Cell {
        double x, width;
        Flow flow;
        std::deque<Slice> slices;
        double height = 0; ///< of the slices held
        bool ended = false;

        /// Takes slices until those held are taller than `limit` or none is left.
        void Fill(double limit) {
            while (!ended && height <= limit) {
                Slice slice;
                if (!flow.Next(slice)) {
                    ended = true;
                    break;
                }
                height += slice.height;
                slices.push_back(std::move(slice));
            }
        }
        bool Done() const { return ended && slices.empty(); }
    };

    /// The widths of a row's cells: given ones first, the rest share what
    /// is left.
    static std::vector<double> Widths(const std::vector<TableCell>& row, double total) {
        std::vector<double> widths(row.size(), -1);
        double given = 0;
        int open = 0;
        for (size_t i = 0; i < row.size(); ++i) {
            wxString w = row[i].width;
            double value = 0;
            if (w.EndsWith(wxS("%")) && w.RemoveLast().ToCDouble(&value) && value > 0)
                widths[i] = total * value / 100;
            else if (!row[i].width.empty() && row[i].width.ToCDouble(&value) && value > 0)
                widths[i] = value;
            if (widths[i] > 0)
                given += widths[i];
            else
                ++open;
        }
        for (double& w : widths)
            if (w < 0) w = open > 0 ? std::max(0.0, total - given) / open : 0;
        return widths;
    }

    std::vector<Cell> Cells(const std::vector<TableCell>& row, double left, double right) {
        const std::vector<double> widths = Widths(row, right - left);
        const double cm = m_d.m_cMargin;
        std::vector<Cell> cells;
        cells.reserve(row.size());
        double cx = left;
        for (size_t i = 0; i < row.size(); ++i) {
            cells.push_back({cx, widths[i], Flow(*this, row[i].blocks, cx + cm, cx + widths[i] - cm), {}, 0, false});
            cx += widths[i];
        }
        return cells;
    }

    /// Draws slices of a cell from y down, clipped to the cell's column
    /// where one reaches beyond it (a letter wider than the column): no
    /// letter crosses its border.
    template <class Slices>
    void DrawInCell(const Cell& cell, const Slices& slices, double y) {
        cairo_t* cr = m_d.Cr();
        if (!cr || slices.empty()) return;
        const bool clip = std::any_of(slices.begin(), slices.end(), [&cell](const Slice& slice) {
            return slice.left < slice.right && (slice.left < cell.x || slice.right > cell.x + cell.width);
        });
        if (clip) {
            const double k = m_d.m_k;
            const double pageHeight = m_d.PageHeight();
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, cell.x * k, -pageHeight * k, std::max(0.0, cell.width) * k, 3 * pageHeight * k);
            cairo_clip(cr);
        }
        for (const Slice& slice : slices) {
            if (slice.draw) {
                if (!Charge(LineWork(slice))) break;
                slice.draw(y);
            }
            y += slice.height;
        }
        if (clip) cairo_restore(cr);
    }

    /// A row of a table inside a cell as one slice: its cells laid out as
    /// far as a page shows them.
    bool InnerRow(const Block& table, size_t index, double left, double right, Slice& slice) {
        if (!Charge(work::kWorkPerTableCell * static_cast<double>(table.rows[index].size()))) return false;
        auto cells = std::make_shared<std::vector<Cell>>(Cells(table.rows[index], left, right));
        double height = LineHeight(m_d.m_font.sizePt);
        for (Cell& cell : *cells) {
            cell.Fill(m_d.PageHeight());
            height = std::max(height, cell.height);
        }
        const bool border = table.border;
        slice.height = height;
        slice.left = left;
        slice.right = right;
        slice.draw = [this, cells, border, height](double y) {
            for (const Cell& cell : *cells) {
                if (border) m_d.DrawCellFrame(cell.x, y, cell.width, height, PDF_BORDER_FRAME, 0);
                DrawInCell(cell, cell.slices, y);
            }
        };
        return true;
    }

    /// The number of heading rows a table opens with: its first rows whose
    /// cells are all headings (<th>), unless all its rows are.
    static size_t HeadingRows(const Block& block) {
        size_t heads = 0;
        while (heads < block.rows.size() && std::all_of(block.rows[heads].begin(), block.rows[heads].end(),
                                                        [](const TableCell& cell) { return cell.heading; }))
            ++heads;
        return heads == block.rows.size() ? 0 : heads;
    }

    /// The height of the rows [from, to) of a table laid out whole; -1 when
    /// one of them is taller than a page.
    double RowsHeight(const Block& block, size_t from, size_t to, double left, double right) {
        const double page = Bottom() - m_d.m_tMargin;
        double total = 0;
        for (size_t i = from; i < to && i < block.rows.size(); ++i) {
            std::vector<Cell> cells = Cells(block.rows[i], left, right);
            double height = LineHeight(m_d.m_font.sizePt);
            for (Cell& cell : cells) {
                cell.Fill(page);
                if (!cell.ended || cell.height > page) return -1;
                height = std::max(height, cell.height);
            }
            total += height;
        }
        return total;
    }

    /// Draws a table's rows from y down; returns the y below them. A row
    /// that does not fit below y starts the next page, below the table's
    /// heading rows drawn again, so that a reader of that page knows its
    /// columns; one taller than a page starts where it is and goes on over
    /// the pages it needs, its frame drawn on each around what that page
    /// holds of it. No row stands alone on a page where the table goes on
    /// or ends: the heading rows start a page together with the first two
    /// rows below them (all of three or fewer), and the last two rows share
    /// a page where two rows or more stand above them on it. Rows are kept
    /// together so only where they take at most half a page, and headings
    /// are drawn again only where they do.
    double Table(const Block& block, double left, double right, double y) {
        // Headings taller than half a page are not drawn again above the
        // rows of each page: they would leave a page little or no room for
        // a row. They are printed once, as a row, over the pages they need.
        size_t heads = HeadingRows(block);
        if (heads > 0) {
            const double headings = RowsHeight(block, 0, heads, left, right);
            if (headings < 0 || headings > (Bottom() - m_d.m_tMargin) / 2) heads = 0;
        }
        const size_t rows = block.rows.size();
        const bool breakable = Breakable() && m_doc.AcceptPageBreak();
        // The body rows drawn on the current page.
        size_t onThePage = 0;
        for (size_t index = 0; index < rows; ++index) {
            if (Unseen(y) || Spent() || m_d.m_limitReached) break;
            if (breakable) {
                // The rows kept together from this one on: where the table
                // starts, its headings and first two rows (all of three or
                // fewer, which no page break leaves a row alone of); the
                // last two.
                size_t keep = 0;
                if (index == 0)
                    keep = rows - heads <= 3 ? rows : heads + 2;
                else if (index + 2 == rows && index >= heads && onThePage >= 2)
                    keep = 2;
                if (keep > 1) {
                    // Rows of at most half a page: a page they start on
                    // holds more above them, a new one holds them.
                    const double height = RowsHeight(block, index, index + keep, left, right);
                    if (height > 0 && y + height > Bottom() && height <= (Bottom() - m_d.m_tMargin) / 2 && NewPage(y)) {
                        onThePage = 0;
                        if (index >= heads) y = Rows(block, 0, heads, left, right, y);
                    }
                }
            }
            const int page = m_doc.PageNo();
            bool seen = true;
            y = Rows(block, index, index + 1, left, right, y, index >= heads ? heads : 0, &seen);
            if (!seen) break;
            if (m_doc.PageNo() != page) onThePage = 0;
            if (index >= heads) ++onThePage;
        }
        return y;
    }

    /// Draws the rows [from, to) of a table from y down; returns the y below
    /// them. A row that starts a new page draws the first `heads` rows of the
    /// table above it there. `seen` becomes false where a row starts below
    /// the page: neither it nor any row after it is seen.
    double Rows(const Block& block, size_t from, size_t to, double left, double right, double y, size_t heads = 0,
                bool* seen = nullptr) {
        for (size_t index = from; index < to; ++index) {
            const std::vector<TableCell>& row = block.rows[index];
            // Once the document's meter is spent no row more is drawn.
            if (Unseen(y) || !Charge(work::kWorkPerTableCell * static_cast<double>(row.size()))) {
                if (seen) *seen = false;
                break;
            }
            std::vector<Cell> cells = Cells(row, left, right);
            const double least = LineHeight(m_d.m_font.sizePt);
            // What a page from its top margin holds, or what is left of
            // this one where no page can be broken: a row taller than that
            // is not laid out further before it is drawn.
            const bool breakable = Breakable() && m_doc.AcceptPageBreak();
            const double limit = breakable ? std::max(Bottom() - m_d.m_tMargin, Bottom() - y) : m_d.PageHeight() - y;
            double height = least;
            bool whole = true;
            for (Cell& cell : cells) {
                cell.Fill(limit);
                height = std::max(height, cell.height);
                whole = whole && cell.ended && cell.height <= limit;
            }
            double needed = height;
            if (!whole || (breakable && height > (Bottom() - m_d.m_tMargin) / 2)) {
                // A row taller than a page starts here, unless not even its
                // first lines fit; so does one taller than half a page, so
                // that it never leaves the rest of a page empty.
                needed = least;
                for (const Cell& cell : cells)
                    if (!cell.slices.empty()) needed = std::max(needed, cell.slices.front().height);
            }
            if (y + needed > Bottom() && NewPage(y) && heads > 0) {
                // The row's cells were laid out before the break: their
                // lines keep, only where they are drawn moves.
                y = Rows(block, 0, heads, left, right, y);
            }
            // A row that starts below the page is not seen, nor is any after
            // it; nor one the print limit kept from a new page.
            if (y >= m_d.PageHeight() || m_d.m_limitReached || m_d.BeyondPrintLimit(y)) {
                if (seen) *seen = false;
                break;
            }
            bool stopped = false;
            for (bool first = true;; first = false) {
                // The part of the row this page holds: of each cell the
                // lines that end above its bottom; where no page can be
                // broken, those that start on the page. On the print
                // limit's last page a row that runs over pages (one that
                // begins there taller than the rest of the page, or the
                // rest of one begun on a page before) ends at the limit's
                // height, as a paragraph's lines do: no page is begun
                // beyond it, and what is said of the rest stands below
                // the row on that page.
                const bool capped = breakable && m_d.OnLastPageOfLimit() && !(first && whole);
                const double room =
                    breakable ? (capped ? std::min(Bottom(), m_d.m_limitY) : Bottom()) - y : m_d.PageHeight() - y;
                std::vector<std::vector<Slice>> parts(cells.size());
                double part = 0;
                bool any = false;
                for (size_t i = 0; i < cells.size(); ++i) {
                    Cell& cell = cells[i];
                    double used = 0;
                    for (;;) {
                        if (cell.slices.empty()) cell.Fill(room);
                        if (cell.slices.empty()) break;
                        const double h = cell.slices.front().height;
                        if (breakable ? used + h > room : used >= room) break;
                        used += h;
                        cell.height -= h;
                        parts[i].push_back(std::move(cell.slices.front()));
                        cell.slices.pop_front();
                    }
                    any = any || !parts[i].empty();
                    part = std::max(part, used);
                }
                if (!any && capped) {
                    // Not a line of it more before the limit.
                    m_d.m_limitReached = stopped = true;
                    break;
                }
                if (!any) {
                    // A line taller than a whole page: it is drawn as far as
                    // the page shows it.
                    for (size_t i = 0; i < cells.size(); ++i) {
                        if (cells[i].slices.empty()) continue;
                        part = std::max(part, cells[i].slices.front().height);
                        cells[i].height -= cells[i].slices.front().height;
                        parts[i].push_back(std::move(cells[i].slices.front()));
                        cells[i].slices.pop_front();
                    }
                }
                bool done = true;
                for (const Cell& cell : cells) done = done && cell.Done();
                if (!breakable) done = true;
                if (done) part = std::max(part, least);
                for (size_t i = 0; i < cells.size(); ++i) {
                    if (block.border) m_d.DrawCellFrame(cells[i].x, y, cells[i].width, part, PDF_BORDER_FRAME, 0);
                    DrawInCell(cells[i], parts[i], y);
                }
                y += part;
                if (done || Spent()) break;
                if (capped || !NewPage(y) || m_d.BeyondPrintLimit(y)) {
                    // A row the print limit cut: no row after it is drawn.
                    stopped = capped || m_d.m_limitReached;
                    if (capped) m_d.m_limitReached = true;
                    break;
                }
                // The rest of the row, and the rows after it on this page,
                // below the table's headings drawn again, as a row that
                // starts a page has them: where they take at most half a
                // page, so that the row goes on on every page it needs.
                if (heads > 0) {
                    const double headings = RowsHeight(block, 0, heads, left, right);
                    if (headings > 0 && headings <= (Bottom() - m_d.m_tMargin) / 2)
                        y = Rows(block, 0, heads, left, right, y);
                }
            }
            if (stopped) {
                if (seen) *seen = false;
                break;
            }
        }
        return y;
    }
};

} // namespace

void PdfDocument::WriteXml(const wxXmlNode* node) {
    Impl& d = *m_impl;
    if (!node || !d.m_canvas) return;
    std::vector<Block> blocks;
    Style style;
    style.family = d.m_font.family;
    style.fontStyle = d.m_font.style;
    style.size = d.m_font.sizePt;
    style.colour = d.m_state.text;
    Unsupported unsupported;
    Builder builder(blocks, d.m_translateMessages ? this : nullptr, unsupported, d.m_meter);
    builder.Children(node, style, PDF_ALIGN_LEFT);
    builder.Finish();
    for (const wxString& item : unsupported.Items())
        wxLogWarning(wxS("PDF markup: %s is not supported and was left out; its text is written without it."), item);

    const FontSpec font = d.m_font;
    const PdfColour text = d.m_state.text;
    d.EnsureFontMap();
    Layout layout(*this, d);
    const double right = d.PageWidth() - d.m_rMargin;
    const double y = layout.Blocks(blocks, d.m_lMargin, right, d.m_x, d.m_y);
    d.m_font = font;
    d.UpdateFontDescription();
    d.m_state.text = text;
    d.m_x = d.m_lMargin;
    d.m_y = y;
}

void PdfDocument::WriteXml(const wxString& markup) {
    Impl& d = *m_impl;
    if (!d.m_canvas) return;
    // Read by the reader of outside XML, which gathers a long text in time
    // linear in its length. Blanks between tags are text too ("<b>a</b>
    // <i>b</i>", "x &amp; y").
    const wxString body = wxS("<body>") + markup + wxS("</body>");
    const wxScopedCharBuffer utf8 = body.utf8_str();
    aquacommon::XmlParseOptions options;
    options.keepWhitespace = true;
    wxXmlDocument document;
    const bool loaded =
        aquacommon::ParseXml(utf8.data(), utf8.length(), document, options) == aquacommon::XmlParseResult::Read &&
        document.GetRoot();
    if (!loaded) {
        const double h = d.m_lineHeight > 0 ? d.m_lineHeight : 1.25 * d.m_font.sizePt / d.m_k;
        Write(h, markup);
        Ln(h);
        return;
    }
    WriteXml(document.GetRoot());
}
