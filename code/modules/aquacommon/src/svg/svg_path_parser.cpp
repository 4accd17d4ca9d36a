// Path data, inline style text and viewBox of SVG drawings.
#include <aquacommon/svg/svg_path_parser.h>

#include "svg_numbers.h"
#include "svg_style_text.h"

using namespace aquacommon::svg;

namespace {

using Cmd = SvgPathCommand;

/// How many numbers a command kind takes (by its absolute kind).
unsigned NumberCount(int type) {
    // The path reader takes this many numbers for each command, and ConvertToAbsolute uses it to
    // tell whether a command is complete.
    switch (type) {
    case Cmd::PathMoveTo:
    case Cmd::PathMoveToRel:
    case Cmd::PathLineTo:
    case Cmd::PathLineToRel:
    case Cmd::PathSmoothQuadTo:
    case Cmd::PathSmoothQuadToRel: return 2;
    case Cmd::PathHorizontalTo:
    case Cmd::PathHorizontalToRel:
    case Cmd::PathVerticalTo:
    case Cmd::PathVerticalToRel: return 1;
    case Cmd::PathCurveTo:
    case Cmd::PathCurveToRel: return 6;
    case Cmd::PathSmoothCurveTo:
    case Cmd::PathSmoothCurveToRel:
    case Cmd::PathQuadTo:
    case Cmd::PathQuadToRel: return 4;
    case Cmd::PathArcTo:
    case Cmd::PathArcToRel: return 7;
    default: return 0;
    }
}

// Gives 0 for a letter that is no path command; ParsePathData then passes over the letter alone.
int TypeOfLetter(wchar_t c) {
    switch (c) {
    case L'M': return Cmd::PathMoveTo;
    case L'm': return Cmd::PathMoveToRel;
    case L'L': return Cmd::PathLineTo;
    case L'l': return Cmd::PathLineToRel;
    case L'H': return Cmd::PathHorizontalTo;
    case L'h': return Cmd::PathHorizontalToRel;
    case L'V': return Cmd::PathVerticalTo;
    case L'v': return Cmd::PathVerticalToRel;
    case L'C': return Cmd::PathCurveTo;
    case L'c': return Cmd::PathCurveToRel;
    case L'S': return Cmd::PathSmoothCurveTo;
    case L's': return Cmd::PathSmoothCurveToRel;
    case L'Q': return Cmd::PathQuadTo;
    case L'q': return Cmd::PathQuadToRel;
    case L'T': return Cmd::PathSmoothQuadTo;
    case L't': return Cmd::PathSmoothQuadToRel;
    case L'A': return Cmd::PathArcTo;
    case L'a': return Cmd::PathArcToRel;
    case L'Z':
    case L'z': return Cmd::PathClose;
    default: return 0;
    }
}

// Rests on the numbering of the kinds: between PathMoveTo and PathClose the relative ones are
// even, each one above its absolute kind. ConvertToAbsolute subtracts 1 on the same ground, so new
// kinds have to keep this order.
bool IsRelative(int type) { return type >= Cmd::PathMoveTo && type < Cmd::PathClose && type % 2 == 0; }

bool IsNumberStart(wchar_t c) { return IsDigit(c) || c == L'+' || c == L'-' || c == L'.'; }

} // namespace

SvgPathParser::SvgPathParser() = default;

bool SvgPathParser::IsCommandChar(wxUniChar c) {
    const auto v = c.GetValue();
    return (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
}

// The comma counts as a blank, so "10,20" and "10 20" read the same.
bool SvgPathParser::IsWhitespace(wxUniChar c) {
    const auto v = c.GetValue();
    return v == '\t' || v == '\n' || v == '\r' || v == ' ' || v == ',';
}

void SvgPathParser::SkipWhitespace(const wxString& text, std::size_t& pos) {
    const wchar_t* s = text.wc_str();
    const std::size_t n = text.length();
    while (pos < n && IsWhitespace(s[pos])) ++pos;
}

// Leaves pos after all ScanNumber accepted, even if less of it converts. Numbers need no
// separator: "10-5" reads as 10 and -5, "1.5.5" as 1.5 and .5. Where no number stands, the value
// is 0 and pos stays after the blanks.
double SvgPathParser::ParseNumber(const wxString& text, std::size_t& pos) {
    SkipWhitespace(text, pos);
    const wchar_t* s = text.wc_str();
    const std::size_t start = pos;
    pos = ScanNumber(s, text.length(), pos);
    double value = 0;
    ConvertNumber(s, start, pos, value);
    return value;
}

// The list always ends up with exactly count entries, 0 standing for a number that is not there;
// the fixed indexes used by the callers depend on this.
void SvgPathParser::ParseParameters(const wxString& text, std::size_t& pos, std::vector<double>& out, unsigned count) {
    out.clear();
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) out.push_back(ParseNumber(text, pos));
}

std::vector<SvgPathCommand> SvgPathParser::ParsePathData(const wxString& text) {
    // One parser can read several texts, so the pen goes back to the origin for each.
    m_currentX = m_currentY = m_lastControlX = m_lastControlY = 0.0;
    std::vector<SvgPathCommand> commands;
    const wchar_t* s = text.wc_str();
    const std::size_t n = text.length();
    std::size_t pos = 0;

    // Another number can be read: only a character that starts one counts,
    // so reading always advances.
    auto numbersFollow = [&] {
        SkipWhitespace(text, pos);
        return pos < n && IsNumberStart(s[pos]);
    };
    auto add = [&](int type) {
        SvgPathCommand command;
        command.type = type;
        ParseParameters(text, pos, command.params, NumberCount(type));
        // The state follows the pen; nothing read depends on it.
        const auto& p = command.params;
        const bool rel = IsRelative(type);
        const double bx = rel ? m_currentX : 0, by = rel ? m_currentY : 0;
        switch (type) {
        case Cmd::PathHorizontalTo:
        case Cmd::PathHorizontalToRel: m_currentX = bx + p[0]; break;
        case Cmd::PathVerticalTo:
        case Cmd::PathVerticalToRel: m_currentY = by + p[0]; break;
        case Cmd::PathCurveTo:
        case Cmd::PathCurveToRel:
        case Cmd::PathSmoothCurveTo:
        case Cmd::PathSmoothCurveToRel:
        case Cmd::PathQuadTo:
        case Cmd::PathQuadToRel:
            // The pair before the end point is the last control point: numbers 2 and 3 of the six
            // of a cubic curve, 0 and 1 of the four of a smooth or quadratic one. The fall-through
            // then takes the end point.
            m_lastControlX = bx + p[p.size() - 4];
            m_lastControlY = by + p[p.size() - 3];
            [[fallthrough]];
        default:
            if (p.size() >= 2) {
                m_currentX = bx + p[p.size() - 2];
                m_currentY = by + p[p.size() - 1];
            }
        }
        commands.push_back(std::move(command));
    };
    // Further pairs after a moveto are lines, relative if the move was: "m 1 1 2 2" gives a
    // relative move and a relative line.
    auto implicitLines = [&](int moveType) {
        const int lineType = moveType == Cmd::PathMoveTo ? Cmd::PathLineTo : Cmd::PathLineToRel;
        while (numbersFollow()) add(lineType);
    };

    while (pos < n) {
        SkipWhitespace(text, pos);
        if (pos >= n) break;
        const wchar_t c = s[pos];
        if (IsCommandChar(c)) {
            ++pos;
            const int type = TypeOfLetter(c);
            if (type == Cmd::PathMoveTo || type == Cmd::PathMoveToRel) {
                add(type);
                implicitLines(type);
            } else if (type == Cmd::PathClose) {
                commands.push_back(SvgPathCommand{Cmd::PathClose, {}});
            } else if (type != 0) {
                while (numbersFollow()) add(type);
            }
            continue;
        }
        const int last = commands.empty() ? 0 : commands.back().type;
        // Reached when an unknown letter stood between a move and more numbers: in "M 0 0 X 5 5"
        // the X is skipped and 5 5 becomes a line. After any other command such numbers end the
        // reading.
        if ((last == Cmd::PathMoveTo || last == Cmd::PathMoveToRel) && numbersFollow()) {
            implicitLines(last);
            continue;
        }
        break; // a number without a command, or a character that is neither
    }
    // Commands read before the point where reading stopped are kept.
    return commands;
}

std::vector<SvgPathCommand> SvgPathParser::ConvertToAbsolute(const std::vector<SvgPathCommand>& commands) const {
    std::vector<SvgPathCommand> out;
    out.reserve(commands.size());
    double cx = 0, cy = 0;
    double startX = 0, startY = 0;
    // A relative move at the very start counts from the origin, so its numbers are already
    // absolute.
    if (!commands.empty() && commands.front().params.size() >= 2) {
        startX = commands.front().params[0];
        startY = commands.front().params[1];
    }
    for (const SvgPathCommand& in : commands) {
        SvgPathCommand c = in;
        auto& p = c.params;
        const int type = in.type;
        if (IsRelative(type)) {
            c.type = type - 1;
            switch (type) {
            case Cmd::PathHorizontalToRel:
                if (!p.empty()) p[0] += cx;
                break;
            case Cmd::PathVerticalToRel:
                if (!p.empty()) p[0] += cy;
                break;
            // Only the last two of the seven numbers are a position; the pair loop below would
            // also shift the radii, the rotation and the flags.
            case Cmd::PathArcToRel:
                if (p.size() >= 7) {
                    p[5] += cx;
                    p[6] += cy;
                }
                break;
            default: // pairs of x and y
                // Every pair counts from the pen before the command, not from the pair before it:
                // at (10, 10), "c 1 1 2 2 3 3" becomes 11 11 12 12 13 13.
                for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
                    p[i] += cx;
                    p[i + 1] += cy;
                }
                break;
            }
        }
        // Works on the converted kind and numbers, so cx and cy are absolute for the next command.
        switch (c.type) {
        case Cmd::PathHorizontalTo:
            if (!p.empty()) cx = p[0];
            break;
        case Cmd::PathVerticalTo:
            if (!p.empty()) cy = p[0];
            break;
        // The pen returns to the start of the subpath: in "m 10 10 l 5 0 z l 1 1" the last line
        // ends at (11, 11), not (16, 11).
        case Cmd::PathClose:
            cx = startX;
            cy = startY;
            break;
        case Cmd::PathMoveTo:
        case Cmd::PathLineTo:
        case Cmd::PathCurveTo:
        case Cmd::PathSmoothCurveTo:
        case Cmd::PathQuadTo:
        case Cmd::PathSmoothQuadTo:
        case Cmd::PathArcTo:
            // Only a command with all its numbers has an end point.
            if (p.size() >= NumberCount(c.type)) {
                cx = p[p.size() - 2];
                cy = p[p.size() - 1];
            }
            if (c.type == Cmd::PathMoveTo) {
                startX = cx;
                startY = cy;
            }
            break;
        default: break; // unknown kinds are copied and move nothing
        }
        out.push_back(std::move(c));
    }
    return out;
}

// Declarations that are unknown or have no paint bit are passed over; the rest are gathered first
// and then laid over a default SvgStyle.
SvgStyle SvgPathParser::ParseStyle(const wxString& style) const {
    using aquacommon::svg::SvgDeclared;
    using aquacommon::svg::SvgProperty;
    SvgDeclared declared;
    ForEachDeclaration(style, [&](const wxString& name, const wxString& value) {
        const SvgProperty property = aquacommon::svg::PropertyOf(name);
        if (property != SvgProperty::None && (SvgDeclared::Bit(property) & SvgDeclared::PaintBits()))
            declared.Apply(aquacommon::svg::ReadValue(property, value));
    });
    return declared.Paint(SvgStyle());
}

SvgViewBox SvgPathParser::ParseViewBox(const wxString& viewBox) const {
    SvgViewBox box;
    if (viewBox.empty()) return box;
    std::size_t pos = 0;
    std::vector<double> numbers;
    // Reads with the path's number rules, so blanks and commas both separate, and always yields
    // the four entries indexed below.
    ParseParameters(viewBox, pos, numbers, 4);
    box.x = numbers[0];
    box.y = numbers[1];
    box.width = numbers[2];
    box.height = numbers[3];
    // Tells only that the text was not empty; the size is not judged here.
    box.valid = true;
    return box;
}
