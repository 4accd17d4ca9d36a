#include <aquacommon/printable_text.h>

#include <glib.h>
#include <pango/pango.h>

#include <algorithm>
#include <string>
#include <vector>

namespace aquacommon {

namespace {

/// The characters the text library starts a new line at.
bool IsLineBreak(wchar_t c) {
    return c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

/// The characters between the words of flowing text.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || IsLineBreak(c); }

constexpr wchar_t kGraphemeJoiner = 0x034F;

/// JoinsPrevious, answered at once for the characters before the first
/// combining mark (U+0300): most characters of most texts.
bool Joins(wchar_t c) { return c >= 0x0300 && JoinsPrevious(c); }

constexpr wchar_t kEllipsis = 0x2026;

/// How far on either side of a cut the text library is asked where its
/// cursor may stand: farther than any cluster a text keeps whole (a base
/// and the most joining characters kept after it), so that only a cluster
/// that is cut short anyway is cut inside. Asking within a window keeps the
/// cost of a cut in proportion to it, whatever the length of the text.
constexpr std::size_t kCutWindow = kMostJoiningKept + 64;

/// The positions of chars[from, to] (`to` included) at which the text
/// library's cursor may stand: the boundaries of the clusters a reader sees
/// as one character (a letter and its marks, a flag's two letters, an emoji
/// sequence). The text before `from` is not looked at (a cluster that
/// starts before it is taken to start there); the character after `to`, if
/// the text goes on to it (`textEnd`), is, so that `to` is judged as the
/// text goes on.
std::vector<bool> CursorPositions(const wchar_t* chars, std::size_t from, std::size_t to, std::size_t textEnd) {
    const std::size_t last = std::min(to + 1, textEnd);
    std::string utf8;
    utf8.reserve((last - from) * 4);
    for (std::size_t i = from; i < last; ++i) {
        auto c = static_cast<gunichar>(chars[i]);
        // What no UTF-8 holds is looked at as a character of its kind, one
        // for one: a zero as another control, a surrogate or a number
        // beyond Unicode as the replacement character.
        if (c == 0)
            c = 1;
        else if (!g_unichar_validate(c))
            c = 0xFFFD;
        char bytes[6];
        utf8.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
    }
    std::vector<PangoLogAttr> attrs(last - from + 1);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1, nullptr, attrs.data(),
                        static_cast<int>(attrs.size()));
    std::vector<bool> positions(to - from + 1);
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = attrs[i].is_cursor_position != 0;
    return positions;
}

/// Where the start of chars[begin, end) kept to at most `bound` characters
/// ends: at the last cursor position within the bound. Where the bound holds
/// none, a bound of more characters than a run of joining characters is
/// held apart at lies within a cluster that is cut short anyway, and is cut
/// there; in a smaller one the cluster is left out whole.
std::size_t StartEnd(const wchar_t* chars, std::size_t begin, std::size_t end, std::size_t bound) {
    const std::size_t cut = begin + bound;
    const std::size_t from = cut - std::min(bound, kCutWindow);
    const std::vector<bool> positions = CursorPositions(chars, from, cut, end);
    // The window's own start is one only where the text starts.
    for (std::size_t at = cut; at > from; --at)
        if (positions[at - from]) return at;
    return cut - from > kMostJoiningInARow ? cut : begin;
}

/// Where the end of chars[begin, end) kept to at most `bound` characters
/// starts: at the first cursor position within the bound. Nothing is kept
/// of a cluster that reaches further than the window: an end never starts
/// with the joining characters of a letter left out.
std::size_t EndStart(const wchar_t* chars, std::size_t begin, std::size_t end, std::size_t bound) {
    const std::size_t cut = end - bound;
    const std::size_t from = cut - std::min(cut - begin, kCutWindow);
    const std::size_t to = cut + std::min(bound, kCutWindow);
    const std::vector<bool> positions = CursorPositions(chars, from, to, end);
    for (std::size_t at = cut; at <= to; ++at)
        if (positions[at - from]) return at;
    return end;
}

/// Appends chars[from, to); with `blanks`, line breaks in it as blanks.
void Put(std::wstring& out, const wchar_t* chars, std::size_t from, std::size_t to, bool blanks) {
    if (!blanks) {
        out.append(chars + from, to - from);
        return;
    }
    for (std::size_t i = from; i < to; ++i) out += IsLineBreak(chars[i]) ? L' ' : chars[i];
}

/// Appends chars[begin, end) bounded to `most` characters: a longer text
/// its start and its end, cut where a cursor may stand, with an ellipsis
/// for what is left out between them. With `blanks`, line breaks in it as
/// blanks.
void AppendBounded(std::wstring& out, const wchar_t* chars, std::size_t begin, std::size_t end, std::size_t most,
                   bool blanks) {
    if (most == 0) return;
    if (end - begin <= most) {
        Put(out, chars, begin, end, blanks);
        return;
    }
    // The ellipsis is one of the characters shown.
    const std::size_t room = most - 1;
    const std::size_t startEnd = StartEnd(chars, begin, end, (room + 1) / 2);
    const std::size_t endStart = EndStart(chars, begin, end, room / 2);
    Put(out, chars, begin, startEnd, blanks);
    out += kEllipsis;
    Put(out, chars, endStart, end, blanks);
}

/// Appends the start of chars[begin, end) and an ellipsis for the rest of
/// the text, left out after it: at most `most` characters in all.
void AppendStart(std::wstring& out, const wchar_t* chars, std::size_t begin, std::size_t end, std::size_t most) {
    const std::size_t room = most - 1;
    Put(out, chars, begin, end - begin <= room ? end : StartEnd(chars, begin, end, room), false);
    out += kEllipsis;
}

/// Whether chars[0, length) holds a run of joining characters longer than
/// the most in a row, or after one base more joining characters and
/// grapheme joiners than the most kept.
bool HasLongJoiningRun(const wchar_t* chars, std::size_t length) {
    std::size_t run = 0, stack = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t c = chars[i];
        const bool joins = Joins(c);
        run = joins ? run + 1 : 0;
        stack = joins || c == kGraphemeJoiner ? stack + 1 : 0;
        if (run > kMostJoiningInARow || stack > kMostJoiningKept) return true;
    }
    return false;
}

/// The text with a U+034F before each joining character that would make a
/// run longer than the most in a row, and after a base no more joining
/// characters and grapheme joiners (those put in too) than the most kept.
std::wstring WithJoinerBreaks(const wchar_t* chars, std::size_t length) {
    std::wstring out;
    out.reserve(length + length / kMostJoiningInARow);
    std::size_t run = 0, stack = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t c = chars[i];
        if (Joins(c)) {
            const bool joiner = run == kMostJoiningInARow;
            if (stack + (joiner ? 2 : 1) > kMostJoiningKept) {
                stack = kMostJoiningKept; // the rest of the run is left out
                continue;
            }
            if (joiner) {
                out += kGraphemeJoiner;
                run = 0;
                ++stack;
            }
            ++run;
            ++stack;
        } else if (c == kGraphemeJoiner) {
            if (stack == kMostJoiningKept) continue;
            run = 0;
            ++stack;
        } else {
            run = stack = 0;
        }
        out += c;
    }
    return out;
}

/// The kept characters of a line place: its first lines, each bounded; the
/// last of them, when lines after it are left out, its start and an
/// ellipsis.
std::wstring KeptLines(const wchar_t* chars, std::size_t length, std::size_t lines, std::size_t most) {
    std::wstring kept;
    if (lines == 1) {
        // One line: only its two ends are looked at.
        kept.reserve(std::min(length, most));
        AppendBounded(kept, chars, 0, length, most, true);
        return kept;
    }
    kept.reserve(std::min(length, lines * (most + 1)));
    std::size_t begin = 0;
    for (std::size_t line = 0; line < lines; ++line) {
        std::size_t end = begin;
        while (end < length && !IsLineBreak(chars[end])) ++end;
        if (line > 0) kept += L'\n';
        // A carriage return and a line feed end one line.
        const std::size_t next =
            end == length ? length : end + (chars[end] == L'\r' && end + 1 < length && chars[end + 1] == L'\n' ? 2 : 1);
        if (line + 1 == lines && next < length) {
            // The lines left out after the last one shown: its start and
            // an ellipsis.
            AppendStart(kept, chars, begin, end, most);
            break;
        }
        AppendBounded(kept, chars, begin, end, most, false);
        if (end == length) break;
        begin = next;
    }
    return kept;
}

/// The kept characters of flowing text: its blanks and its words, each
/// word bounded; of a longer text than the most in all its start and its
/// end with an ellipsis between them, the word they meet in bounded too.
std::wstring KeptWords(const wchar_t* chars, std::size_t length, std::size_t most, std::size_t total) {
    std::wstring joined;
    if (length > total) {
        joined.reserve(total);
        AppendBounded(joined, chars, 0, length, total, false);
        chars = joined.data();
        length = joined.size();
    }
    std::wstring kept;
    kept.reserve(length);
    for (std::size_t begin = 0; begin < length;) {
        std::size_t end = begin;
        const bool blank = IsBlank(chars[begin]);
        while (end < length && IsBlank(chars[end]) == blank) ++end;
        AppendBounded(kept, chars, begin, end, blank ? end - begin : most, false);
        begin = end;
    }
    return kept;
}

/// Whether flowing text has a word longer than `most`.
bool HasLongWord(const wchar_t* chars, std::size_t length, std::size_t most) {
    std::size_t word = 0;
    for (std::size_t i = 0; i < length; ++i) {
        word = IsBlank(chars[i]) ? 0 : word + 1;
        if (word > most) return true;
    }
    return false;
}

} // namespace

bool JoinsPrevious(wxUniChar c) {
    const auto u = static_cast<gunichar>(c.GetValue());
    if (u == kGraphemeJoiner) return false;
    return g_unichar_ismark(u) || u == 0x200C || u == 0x200D || (u >= 0xFE00 && u <= 0xFE0F) ||
           (u >= 0xE0100 && u <= 0xE01EF) || (u >= 0x1F3FB && u <= 0x1F3FF);
}

namespace {

/// Whether the place keeps every character of the text (whatever it does
/// with its runs of joining characters).
bool KeepsAll(const wchar_t* chars, std::size_t length, const TextPlace& place, std::size_t most) {
    if (place.lines == 0) return length <= place.total && !HasLongWord(chars, length, most);
    if (place.lines == 1) return length <= most && std::none_of(chars, chars + length, IsLineBreak);
    return false;
}

} // namespace

bool IsPrintable(const wxString& text, const TextPlace& place) {
    const std::size_t most = std::max<std::size_t>(place.characters, 2);
    const wchar_t* chars = text.wx_str();
    const std::size_t length = text.length();
    // A place of one line looks at a longer text no further.
    if (place.lines <= 1) return KeepsAll(chars, length, place, most) && !HasLongJoiningRun(chars, length);
    const std::wstring kept = KeptLines(chars, length, place.lines, most);
    return kept.size() == length && std::equal(kept.begin(), kept.end(), chars) && !HasLongJoiningRun(chars, length);
}

namespace {

/// The text bounded to `most` characters a line (a word) and `total` in
/// all, its runs of joining characters held apart.
std::wstring Bounded(const wchar_t* chars, std::size_t length, const TextPlace& place, std::size_t most,
                     std::size_t total) {
    TextPlace bounded = place;
    bounded.total = total;
    std::wstring kept;
    if (KeepsAll(chars, length, bounded, most))
        kept.assign(chars, length);
    else if (place.lines == 0)
        kept = KeptWords(chars, length, most, total);
    else
        kept = KeptLines(chars, length, place.lines, most);
    return HasLongJoiningRun(kept.data(), kept.size()) ? WithJoinerBreaks(kept.data(), kept.size()) : kept;
}

/// A bound less the grapheme joiners a text within it may need.
std::size_t Room(std::size_t bound) {
    return std::max<std::size_t>(bound / (kMostJoiningInARow + 1) * kMostJoiningInARow, 2);
}

} // namespace

wxString PrintableText(const wxString& text, const TextPlace& place) {
    const std::size_t most = std::max<std::size_t>(place.characters, 2);
    const wchar_t* chars = text.wx_str();
    const std::size_t length = text.length();
    // A text its place shows as it is comes back as it is.
    if (IsPrintable(text, place)) return text;
    const wxString bounded(Bounded(chars, length, place, most, place.total));
    if (IsPrintable(bounded, place)) return bounded;
    // The grapheme joiners put in made a line (a word, the whole) longer
    // than its bound: bounded with room for them.
    return wxString(Bounded(chars, length, place, Room(most), Room(place.total)));
}

} // namespace aquacommon
