#include "report_readback.h"

#include <testsupport/paths.h>

#include <fmt/format.h>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>

namespace readback {

namespace {

// ---- Letters --------------------------------------------------------------------

std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c >> 5 == 6 ? 2 : c >> 4 == 14 ? 3 : c >> 3 == 30 ? 4 : 1;
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

std::string Encode(std::u32string_view text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool RightToLeftLetter(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool LeftToRightLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c < 0x0590 && c != 0xD7 && c != 0xF7) ||
           (c >= 0x0900 && c < 0xFB1D && !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F));
}

/// The first strong letter's direction: +1 left to right, -1 right to left, 0 none.
int Direction(std::u32string_view text) {
    for (const char32_t c : text) {
        if (RightToLeftLetter(c)) return -1;
        if (LeftToRightLetter(c)) return 1;
    }
    return 0;
}

constexpr std::u32string_view kEllipsis = U"\u2026";

std::string Utf8(const poppler::ustring& text) {
    const poppler::byte_array bytes = text.to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

std::string Format(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

// ---- Lines and words ------------------------------------------------------------

double Overlap(double a0, double a1, double b0, double b1) { return std::min(a1, b1) - std::max(a0, b0); }

/// Pieces on one line: they share at least half of the lower one's height.
bool SameLine(const Box& a, const Box& b) {
    return Overlap(a.y0, a.y1, b.y0, b.y1) >= 0.5 * std::min(a.Height(), b.Height());
}

Box Union(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

/// Joins a line's pieces (from the left) into the words the page shows:
/// pieces closer than a tenth of their height belong to one word. A word of
/// a right-to-left script was given a letter a piece where the page shows
/// it: its letters are read from the right.
std::vector<Word> JoinPieces(std::vector<Word> pieces) {
    std::vector<Word> words;
    std::vector<std::vector<Word>> groups;
    for (Word& piece : pieces) {
        if (!groups.empty()) {
            const Word& last = groups.back().back();
            const double gap = piece.box.x0 - last.box.x1;
            const double height = std::min(piece.box.Height(), last.box.Height());
            // Pieces printed over each other stay apart: only a kerned
            // letter reaches into the one before, and a word is of one
            // direction.
            const int a = Direction(Decode(last.text)), b = Direction(Decode(piece.text));
            if (gap < 0.1 * height && gap > -0.2 * height && (a == b || a == 0 || b == 0)) {
                groups.back().push_back(std::move(piece));
                continue;
            }
        }
        groups.push_back({std::move(piece)});
    }
    for (auto& group : groups) {
        Word word;
        word.page = group.front().page;
        word.box = group.front().box;
        std::u32string shown; // as the page shows it, from the left
        for (const Word& piece : group) {
            word.box = Union(word.box, piece.box);
            std::u32string letters = Decode(piece.text);
            // A piece of several right-to-left letters comes in reading order.
            if (letters.size() > 1 && Direction(letters) < 0) std::reverse(letters.begin(), letters.end());
            shown += letters;
        }
        word.rightToLeft = Direction(shown) < 0;
        if (word.rightToLeft) {
            // Read from the right; a run of digits or Latin letters inside
            // keeps its own order.
            std::u32string read(shown.rbegin(), shown.rend());
            for (size_t i = 0; i < read.size();) {
                if (!RightToLeftLetter(read[i]) && read[i] != U' ' && read[i] != kEllipsis[0]) {
                    size_t j = i;
                    while (j < read.size() && !RightToLeftLetter(read[j]) && read[j] != U' ' && read[j] != kEllipsis[0])
                        ++j;
                    std::reverse(read.begin() + static_cast<long>(i), read.begin() + static_cast<long>(j));
                    i = j;
                } else {
                    ++i;
                }
            }
            shown = read;
        }
        word.text = Encode(shown);
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<Line> Lines(const std::vector<Word>& pieces) {
    std::vector<Word> sorted = pieces;
    std::sort(sorted.begin(), sorted.end(), [](const Word& a, const Word& b) {
        return a.box.MiddleY() != b.box.MiddleY() ? a.box.MiddleY() < b.box.MiddleY() : a.box.x0 < b.box.x0;
    });
    std::vector<std::vector<Word>> groups;
    std::vector<Box> boxes;
    for (Word& piece : sorted) {
        // The lines a piece may belong to are the last few: they are sorted.
        bool placed = false;
        for (size_t k = groups.size(); k-- > 0 && groups.size() - k <= 3;) {
            if (SameLine(boxes[k], piece.box)) {
                boxes[k] = Union(boxes[k], piece.box);
                groups[k].push_back(std::move(piece));
                placed = true;
                break;
            }
        }
        if (!placed) {
            boxes.push_back(piece.box);
            groups.push_back({std::move(piece)});
        }
    }
    std::vector<Line> lines;
    for (size_t k = 0; k < groups.size(); ++k) {
        std::sort(groups[k].begin(), groups[k].end(), [](const Word& a, const Word& b) { return a.box.x0 < b.box.x0; });
        lines.push_back({boxes[k], JoinPieces(std::move(groups[k]))});
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.box.y0 < b.box.y0; });
    return lines;
}

/// The pictures pdftohtml finds on each page, in points.
void ReadPictures(Document& document, std::string_view pdf, const std::filesystem::path& scratch) {
    const auto file = scratch / "readback.pdf";
    if (!testsupport::WriteFileBytes(file, std::string(pdf))) return;
    const auto base = scratch / "readback-pictures";
    int status = 0;
    testsupport::RunCommand(
        "pdftohtml -q -xml -zoom 1 -nodrm '" + file.string() + "' '" + base.string() + "' >/dev/null 2>&1", &status);
    const std::string xml = testsupport::ReadFileBytes(base.string() + ".xml");
    static const std::regex pageRe(R"re(<page number="(\d+)")re");
    static const std::regex imageRe(
        R"re(<image top="(-?[\d.]+)" left="(-?[\d.]+)" width="([\d.]+)" height="([\d.]+)")re");
    int page = 0;
    std::istringstream lines(xml);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, pageRe))
            page = std::stoi(m[1]);
        else if (std::regex_search(line, m, imageRe) && page >= 1 && page <= static_cast<int>(document.pages.size())) {
            const double top = std::stod(m[1]), left = std::stod(m[2]);
            document.pages[static_cast<size_t>(page - 1)].pictures.push_back(
                {{left, top, left + std::stod(m[3]), top + std::stod(m[4])}, page});
        }
    }
}

// ---- Reading a text -------------------------------------------------------------

struct Position {
    size_t page = 0, line = 0, word = 0;
};

const Word& At(const Document& d, const Position& p) { return d.pages[p.page].lines[p.line].words[p.word]; }

/// The word of the line next in reading direction, when one stands within a
/// few blanks of it.
std::optional<Position> NextOnLine(const Document& d, const Position& p, bool rtl) {
    const Line& line = d.pages[p.page].lines[p.line];
    const Word& word = line.words[p.word];
    const double most = 4 * word.box.Height();
    if (!rtl && p.word + 1 < line.words.size() && line.words[p.word + 1].box.x0 - word.box.x1 < most)
        return Position{p.page, p.line, p.word + 1};
    if (rtl && p.word > 0 && word.box.x0 - line.words[p.word - 1].box.x1 < most)
        return Position{p.page, p.line, p.word - 1};
    return std::nullopt;
}

/// The first word, in reading direction, of a line within the column.
std::optional<size_t> StartWithin(const Line& line, const Box& column, bool rtl) {
    std::optional<size_t> found;
    const double slack = 2;
    for (size_t i = 0; i < line.words.size(); ++i) {
        const Box& b = line.words[i].box;
        if (b.x1 < column.x0 - slack || b.x0 > column.x1 + slack) continue;
        if (!found || (rtl ? b.x0 > line.words[*found].box.x0 : b.x0 < line.words[*found].box.x0)) found = i;
    }
    return found;
}

/// The start of the next line of the column below the current one, on this
/// page, or at the top of the next page's body.
std::optional<Position> NextLine(const Document& d, const Position& p, const Box& column, bool rtl, double bodyTop) {
    const Page& page = d.pages[p.page];
    const Line& current = page.lines[p.line];
    for (size_t l = p.line + 1; l < page.lines.size(); ++l) {
        const Line& line = page.lines[l];
        if (line.box.y0 < current.box.y1 - 0.5 * current.box.Height()) continue;
        if (line.box.y0 - current.box.y1 > 1.2 * current.box.Height()) break;
        if (const auto start = StartWithin(line, column, rtl)) return Position{p.page, l, *start};
    }
    if (p.page + 1 < d.pages.size()) {
        const Page& next = d.pages[p.page + 1];
        const auto words = [](const Line& line) {
            std::string joined;
            for (const Word& w : line.words) joined += w.text + " ";
            return joined;
        };
        for (size_t l = 0; l < next.lines.size(); ++l) {
            if (next.lines[l].box.y0 < bodyTop) continue;
            // Headings that stand again at the top of the page the text
            // goes on to (a section's, a table's columns) are none of it.
            bool again = false;
            for (size_t k = 0; k < p.line && !again; ++k)
                again = page.lines[k].box.y0 >= bodyTop && words(page.lines[k]) == words(next.lines[l]);
            if (again) continue;
            if (const auto start = StartWithin(next.lines[l], column, rtl)) return Position{p.page + 1, l, *start};
        }
    }
    return std::nullopt;
}

bool EndsWith(std::u32string_view text, std::u32string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

/// The word without a hyphen the text library put where it broke a word.
std::u32string WithoutBreakHyphen(std::u32string word) {
    if (!word.empty() && (word.back() == U'-' || word.back() == U'\u2010' || word.back() == U'\u00AD')) word.pop_back();
    return word;
}

} // namespace

// ---- Reading --------------------------------------------------------------------

Document Read(std::string_view pdf, const std::filesystem::path& scratch) {
    Document document;
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    if (!doc || doc->is_locked()) {
        document.error = "the reader could not open the document";
        return document;
    }
    document.title = Utf8(doc->info_key("Title"));
    for (int index = 0; index < doc->pages(); ++index) {
        std::unique_ptr<poppler::page> page(doc->create_page(index));
        Page read;
        read.number = index + 1;
        if (!page) {
            document.pages.push_back(std::move(read));
            continue;
        }
        const poppler::rectf rect = page->page_rect(poppler::media_box);
        read.width = rect.width();
        read.height = rect.height();
        for (const poppler::text_box& box : page->text_list()) {
            const poppler::rectf r = box.bbox();
            Word piece;
            piece.text = Utf8(box.text());
            piece.box = {r.left(), r.top(), r.right(), r.bottom()};
            piece.page = read.number;
            piece.rightToLeft = Direction(Decode(piece.text)) < 0;
            if (!piece.text.empty()) read.pieces.push_back(std::move(piece));
        }
        read.lines = Lines(read.pieces);
        document.pages.push_back(std::move(read));
    }
    ReadPictures(document, pdf, scratch);
    return document;
}

std::string Describe(const Word& word) {
    return "p" + std::to_string(word.page) + " '" + word.text + "' [" + Format(word.box.x0) + "," +
           Format(word.box.y0) + " " + Format(word.box.Width()) + "x" + Format(word.box.Height()) + "]";
}

// ---- What the eye sees ---------------------------------------------------------

namespace {

/// The words of a page, from its lines.
std::vector<const Word*> PageWords(const Page& page) {
    std::vector<const Word*> words;
    for (const Line& line : page.lines)
        for (const Word& word : line.words) words.push_back(&word);
    return words;
}

} // namespace

std::vector<std::string> OutsideTheirPage(const Document& document, double tolerance) {
    std::vector<std::string> found;
    for (const Page& page : document.pages)
        for (const Word* word : PageWords(page))
            if (const Word& piece = *word; piece.box.x0 < -tolerance || piece.box.y0 < -tolerance ||
                                           piece.box.x1 > page.width + tolerance ||
                                           piece.box.y1 > page.height + tolerance)
                found.push_back(Describe(piece) + " beyond the page of " + Format(page.width) + "x" +
                                Format(page.height));
    return found;
}

std::vector<std::string> OverEachOther(const Document& document, double tolerance) {
    std::vector<std::string> found;
    for (const Page& page : document.pages) {
        std::vector<const Word*> pieces = PageWords(page);
        std::sort(pieces.begin(), pieces.end(), [](const Word* a, const Word* b) { return a->box.y0 < b->box.y0; });
        for (size_t i = 0; i < pieces.size(); ++i)
            for (size_t j = i + 1; j < pieces.size() && pieces[j]->box.y0 < pieces[i]->box.y1; ++j) {
                const Box& a = pieces[i]->box;
                const Box& b = pieces[j]->box;
                const double across = Overlap(a.x0, a.x1, b.x0, b.x1);
                const double down = Overlap(a.y0, a.y1, b.y0, b.y1);
                if (across > tolerance && down > std::min(a.Height(), b.Height()) / 3)
                    found.push_back(Describe(*pieces[i]) + " and " + Describe(*pieces[j]) + " print over each other");
            }
    }
    return found;
}

std::vector<std::string> UnderPictures(const Document& document, double tolerance) {
    std::vector<std::string> found;
    for (const Page& page : document.pages)
        for (const Picture& picture : page.pictures)
            for (const Word* word : PageWords(page)) {
                const Word& piece = *word;
                const Box& b = piece.box;
                const Box& p = picture.box;
                if (Overlap(b.x0, b.x1, p.x0, p.x1) > tolerance && Overlap(b.y0, b.y1, p.y0, p.y1) > tolerance)
                    found.push_back(Describe(piece) + " lies under the picture at [" + Format(p.x0) + "," +
                                    Format(p.y0) + " " + Format(p.Width()) + "x" + Format(p.Height()) + "]");
            }
    return found;
}

// ---- Texts ---------------------------------------------------------------------

bool IsRightToLeft(std::string_view text) { return Direction(Decode(text)) < 0; }

std::vector<std::string> WordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

Reading ReadText(const Document& document, const Word& first, std::string_view text, bool oneLine) {
    Reading reading;
    const std::vector<std::string> words = WordsOf(text);
    const bool rtl = IsRightToLeft(text);
    if (words.empty()) {
        reading.whole = true;
        return reading;
    }
    // Where the first word stands.
    Position at;
    bool located = false;
    for (size_t l = 0; !located && first.page >= 1 && static_cast<size_t>(first.page) <= document.pages.size() &&
                       l < document.pages[static_cast<size_t>(first.page - 1)].lines.size();
         ++l) {
        const Line& line = document.pages[static_cast<size_t>(first.page - 1)].lines[l];
        for (size_t w = 0; w < line.words.size(); ++w)
            if (std::abs(line.words[w].box.x0 - first.box.x0) < 0.01 &&
                std::abs(line.words[w].box.y0 - first.box.y0) < 0.01) {
                at = {static_cast<size_t>(first.page - 1), l, w};
                located = true;
                break;
            }
    }
    if (!located) {
        reading.problem = "the first word " + Describe(first) + " is not on its page";
        return reading;
    }
    Box column = first.box;
    size_t index = 0;
    std::u32string rest = Decode(words[0]);
    // A text cut at its start shows its end after a mark.
    {
        const std::u32string shown = Decode(At(document, at).text);
        if (shown.size() > kEllipsis.size() && shown.substr(0, 1) == kEllipsis) {
            const std::u32string tail = shown.substr(1);
            bool found = false;
            for (size_t k = 0; k < words.size() && !found; ++k)
                if (EndsWith(Decode(words[k]), WithoutBreakHyphen(tail)) || EndsWith(Decode(words[k]), tail)) {
                    reading.cut = true;
                    reading.shown = At(document, at).text;
                    index = k + 1;
                    found = true;
                }
            if (!found) {
                reading.problem = "it starts with " + Describe(At(document, at)) + ", no end of a word of the text";
                return reading;
            }
            if (index == words.size()) {
                reading.whole = false;
                return reading;
            }
            rest = Decode(words[index]);
            const auto next = NextOnLine(document, at, rtl);
            const auto below = next || oneLine ? next : NextLine(document, at, column, rtl, document.bodyTop);
            if (!below) {
                reading.problem = "nothing after " + Describe(At(document, at));
                return reading;
            }
            at = *below;
        }
    }
    while (true) {
        const Word& word = At(document, at);
        const std::u32string shown = Decode(word.text);
        column = Union(column, word.box);
        if (!reading.shown.empty()) reading.shown += ' ';
        reading.shown += word.text;
        if (shown == rest) {
            if (++index == words.size()) {
                // Read to its end; a text cut at its start is not whole.
                reading.whole = !reading.cut;
                return reading;
            }
            rest = Decode(words[index]);
        } else if (shown == kEllipsis || (EndsWith(shown, kEllipsis) &&
                                          rest.substr(0, shown.size() - 1) == shown.substr(0, shown.size() - 1))) {
            reading.cut = true;
            return reading;
        } else {
            const std::u32string piece = WithoutBreakHyphen(shown);
            if (!piece.empty() && piece.size() < rest.size() && rest.substr(0, piece.size()) == piece) {
                // A word broken at the end of its line goes on at the next.
                rest = rest.substr(piece.size());
                if (const auto next = oneLine ? std::nullopt : NextLine(document, at, column, rtl, document.bodyTop)) {
                    at = *next;
                    continue;
                }
                reading.problem = fmt::format("it ends inside a word, after {}, without a mark: '{}' and {} more of "
                                              "its words are not printed",
                                              Describe(word), Encode(rest), words.size() - index - 1);
                return reading;
            }
            reading.problem = "'" + Encode(rest) + "' expected, " + Describe(word) + " found";
            return reading;
        }
        // The next word: beside on the line, else at the start of the
        // column's next line, whichever holds it.
        const auto beside = NextOnLine(document, at, rtl);
        const auto below = oneLine ? std::nullopt : NextLine(document, at, column, rtl, document.bodyTop);
        const auto starts = [&](const std::optional<Position>& p) {
            if (!p) return false;
            const std::u32string candidate = WithoutBreakHyphen(Decode(At(document, *p).text));
            return !candidate.empty() && (rest.substr(0, candidate.size()) == candidate ||
                                          candidate.substr(0, 1) == kEllipsis || EndsWith(candidate, kEllipsis));
        };
        if (starts(beside)) {
            at = *beside;
        } else if (starts(below)) {
            at = *below;
        } else if (const auto found = beside ? beside : below) {
            reading.problem = "after " + Describe(word) + " '" + Encode(rest) + "' expected, " +
                              Describe(At(document, *found)) + " found";
            return reading;
        } else {
            reading.problem = fmt::format("it ends after {} without a mark: '{}' and {} more of its words are not "
                                          "printed",
                                          Describe(word), Encode(rest), words.size() - index - 1);
            return reading;
        }
    }
}

std::optional<Word> FirstWordBeside(const Document& document, std::string_view label, std::string_view text,
                                    int firstPage, int lastPage) {
    const std::vector<std::string> labelWords = WordsOf(label);
    if (labelWords.empty()) return std::nullopt;
    const bool rtl = IsRightToLeft(text);
    for (const Page& page : document.pages) {
        if (page.number < firstPage || page.number > lastPage) continue;
        for (const Line& line : page.lines)
            for (size_t w = 0; w + labelWords.size() <= line.words.size(); ++w) {
                bool match = true;
                for (size_t k = 0; k < labelWords.size() && match; ++k) match = line.words[w + k].text == labelWords[k];
                if (!match) continue;
                const size_t after = w + labelWords.size();
                if (after >= line.words.size()) continue;
                return rtl ? line.words.back() : line.words[after];
            }
    }
    return std::nullopt;
}

Reading ReadTextBeside(const Document& document, std::string_view label, std::string_view text, int firstPage,
                       int lastPage) {
    const auto first = FirstWordBeside(document, label, text, firstPage, lastPage);
    if (!first) {
        Reading reading;
        reading.problem = "no line of pages " + std::to_string(firstPage) + " to " + std::to_string(lastPage) +
                          " holds the label '" + std::string(label) + "' with a word after it";
        return reading;
    }
    return ReadText(document, *first, text, false);
}

// ---- Numbers with units ---------------------------------------------------------

std::optional<double> Number(std::string_view text, char separator, int* decimals) {
    // Digits with the separator, an exponent after them.
    size_t i = 0;
    std::string plain;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) plain += text[i++];
    size_t digits = 0, after = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            ++digits;
            if (point) ++after;
        } else if (c == separator && !point && digits > 0) {
            plain += '.';
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || (point && after == 0)) return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        plain += text.substr(i, text.size() - i);
        i = text.size();
        if (plain.find_first_of("0123456789", plain.find_first_of("Ee")) == std::string::npos) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    if (decimals) *decimals = static_cast<int>(after);
    try {
        return std::stod(plain);
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<Quantity> Quantities(const Page& page, const std::vector<std::string>& units, char separator) {
    std::vector<Quantity> found;
    const auto isUnit = [&](const std::string& text) {
        return std::find(units.begin(), units.end(), text) != units.end();
    };
    for (size_t l = 0; l < page.lines.size(); ++l) {
        const Line& line = page.lines[l];
        for (size_t w = 0; w + 1 < line.words.size(); ++w) {
            const Word& number = line.words[w];
            const Word& unit = line.words[w + 1];
            int decimals = 0;
            const auto value = Number(number.text, separator, &decimals);
            if (!value || !isUnit(unit.text) || unit.box.x0 - number.box.x1 > 1.5 * number.box.Height()) continue;
            Quantity q;
            q.number = number.text;
            q.value = *value;
            q.decimals = decimals;
            q.unit = unit.text;
            q.numberWord = number;
            q.unitWord = unit;
            q.rowFirst = line.words.front().text;
            for (size_t k = 0; k < w; ++k) {
                // A stage's place ("1.2") is written with a point in every
                // language: a grid's first column, as a number is.
                if (Number(line.words[k].text, separator) || isUnit(line.words[k].text) ||
                    (k == 0 && Number(line.words[k].text, '.'))) {
                    q.inGrid = true;
                    continue;
                }
                if (!q.rowLabel.empty()) q.rowLabel += ' ';
                q.rowLabel += line.words[k].text;
            }
            if (q.inGrid) {
                // The heading of its column: the grid's rows are walked
                // upwards from the number's to the first that holds words
                // over the column that are no numbers. A row starts with a
                // line whose first word stands in the column of the rows'
                // labels (where the number's line starts) and goes on with
                // the lines below it that start elsewhere: the cells of a
                // row of several lines, a heading wrapped onto a second line
                // in one column ("concentrate.hco" over "3") while its
                // neighbours' headings take one. So a heading's row is read
                // whole, and what stands above it (the band above, or the
                // page's header over a table that goes on at the top of a
                // page) never is. A gap of half a line ends the grid: its
                // rows stand closer (the bands of a table stand apart by
                // more, so a column whose heading is missing is not given
                // the heading of the band above).
                const Box span{number.box.x0, number.box.y0, unit.box.x1, unit.box.y1};
                const double labelX = line.words.front().box.x0;
                std::vector<std::string> row; // the row's words over the column, from its top
                bool rowText = false;
                double lastTop = line.box.y0;
                for (size_t k = l; k-- > 0;) {
                    const Line& above = page.lines[k];
                    if (lastTop - above.box.y1 > 0.5 * above.box.Height()) break;
                    lastTop = above.box.y0;
                    // The words over the column, and those a blank apart
                    // from them: a heading wider than its column's numbers.
                    // A blank is narrower than the margins of two cells
                    // side by side (2 mm, some 0.6 of a line of 9-point
                    // type), so that headings of several words in
                    // neighbouring columns ("Feed Na", "Feed NH4") stay apart.
                    std::vector<bool> over(above.words.size());
                    for (size_t i = 0; i < above.words.size(); ++i)
                        over[i] = Overlap(above.words[i].box.x0, above.words[i].box.x1, span.x0, span.x1) > 0;
                    const auto near = [&](size_t a, size_t b) {
                        return above.words[b].box.x0 - above.words[a].box.x1 < 0.45 * above.box.Height();
                    };
                    for (size_t i = 1; i < over.size(); ++i)
                        if (over[i - 1] && near(i - 1, i)) over[i] = true;
                    for (size_t i = over.size(); i-- > 1;)
                        if (over[i] && near(i - 1, i)) over[i - 1] = true;
                    std::string text;
                    for (size_t i = 0; i < above.words.size(); ++i) {
                        if (!over[i]) continue;
                        const Word& word = above.words[i];
                        text += (text.empty() ? "" : " ") + word.text;
                        rowText = rowText || !(Number(word.text, separator) || isUnit(word.text));
                    }
                    if (!text.empty()) row.insert(row.begin(), text);
                    if (std::abs(above.words.front().box.x0 - labelX) > 0.5 * above.box.Height()) continue;
                    // The row is whole: a heading, or a row of numbers to
                    // pass over.
                    if (rowText) {
                        for (const std::string& part : row) q.heading += (q.heading.empty() ? "" : " ") + part;
                        break;
                    }
                    row.clear();
                }
            }
            found.push_back(std::move(q));
        }
    }
    return found;
}

std::string PageText(const Page& page, double top) {
    std::string text;
    for (const Line& line : page.lines) {
        if (line.box.y0 < top) continue;
        for (size_t w = 0; w < line.words.size(); ++w) text += (w ? " " : "") + line.words[w].text;
        text += '\n';
    }
    return text;
}

} // namespace readback
