// Placing what a document writes when it ends onto pages written before:
// an update appended to a file the document's writer wrote whole.
//
// A document whose pages are written as they finish knows its page total,
// and the targets of some of its links, only when it ends; the graphics
// library writes each page's content when the page is shown. So each such
// page's texts and links are written then, each on a page of its own after
// the document's pages, in the same file (the same fonts), and the update
// moves each onto its page: the later page's content becomes a form drawn
// after the page's own, its links join the page's, and the later pages
// leave the document's page list. The file's earlier objects stay as they
// are; the update adds new versions of the pages it changes, of the page
// list, and the forms, as PDF's incremental updates do.
//
// Only files as the writer writes them are read: a cross-reference table
// (no cross-reference streams), a single page list, each page's content,
// resources and page list given by reference, resource kinds as
// dictionaries of their own. Anything else leaves the file as it is and
// fails.
#include "pdf_impl.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>

namespace aquacommon::pdf {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

bool IsDelimiter(char c) {
    return IsBlank(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '/' || c == '%' ||
           c == '{' || c == '}';
}

/// Past blanks and comments (the writer comments each page with its number).
std::size_t SkipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        if (text[at] == '%') {
            while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
        } else if (IsBlank(text[at])) {
            ++at;
        } else {
            break;
        }
    }
    return at;
}

/// The end of the value that starts at `at` (blanks before it skipped):
/// a dictionary, an array, a string, a name, or a number or keyword; a
/// reference is three values. npos when the text ends inside it.
std::size_t SkipValue(std::string_view text, std::size_t at) {
    at = SkipBlanks(text, at);
    if (at >= text.size()) return std::string_view::npos;
    const char c = text[at];
    if (c == '(') {
        int depth = 0;
        for (std::size_t i = at; i < text.size(); ++i) {
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == '(') {
                ++depth;
            } else if (text[i] == ')' && --depth == 0) {
                return i + 1;
            }
        }
        return std::string_view::npos;
    }
    if (c == '<' && at + 1 < text.size() && text[at + 1] == '<') {
        std::size_t i = at + 2;
        for (;;) {
            i = SkipBlanks(text, i);
            if (i + 1 < text.size() && text[i] == '>' && text[i + 1] == '>') return i + 2;
            i = SkipValue(text, i);
            if (i == std::string_view::npos) return i;
        }
    }
    if (c == '<') {
        const std::size_t end = text.find('>', at);
        return end == std::string_view::npos ? end : end + 1;
    }
    if (c == '[') {
        std::size_t i = at + 1;
        for (;;) {
            i = SkipBlanks(text, i);
            if (i < text.size() && text[i] == ']') return i + 1;
            i = SkipValue(text, i);
            if (i == std::string_view::npos) return i;
        }
    }
    std::size_t i = at + 1;
    while (i < text.size() && !IsDelimiter(text[i])) ++i;
    return i;
}

/// Where a value of a dictionary stands in its text.
struct Span {
    std::size_t begin = 0, end = 0;
};

/// The value of the top-level entry `key` ("/Kids") of the dictionary
/// `dict` (its text from "<<" to ">>"), a reference's three parts as one.
std::optional<Span> Find(std::string_view dict, std::string_view key) {
    std::size_t at = SkipBlanks(dict, 0);
    if (dict.substr(at, 2) != "<<") return std::nullopt;
    at += 2;
    for (;;) {
        at = SkipBlanks(dict, at);
        if (at >= dict.size() || dict[at] != '/') return std::nullopt;
        const std::size_t nameEnd = SkipValue(dict, at);
        if (nameEnd == std::string_view::npos) return std::nullopt;
        const std::string_view name = dict.substr(at, nameEnd - at);
        const std::size_t begin = SkipBlanks(dict, nameEnd);
        std::size_t end = SkipValue(dict, begin);
        if (end == std::string_view::npos) return std::nullopt;
        // "12 0 R": a reference, one value.
        const std::size_t second = SkipValue(dict, end),
                          third = second == std::string_view::npos ? second : SkipValue(dict, second);
        if (third != std::string_view::npos &&
            dict.substr(SkipBlanks(dict, second), third - SkipBlanks(dict, second)) == "R" &&
            std::isdigit(static_cast<unsigned char>(dict[begin])))
            end = third;
        if (name == key) return Span{begin, end};
        at = end;
    }
}

std::optional<long> Number(std::string_view text) {
    text = text.substr(SkipBlanks(text, 0));
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

/// The object numbers of the references in a value ("12 0 R" or an array
/// of them).
std::vector<long> References(std::string_view value) {
    std::vector<long> ids;
    std::size_t at = value.empty() || value[0] != '[' ? 0 : 1;
    for (;;) {
        at = SkipBlanks(value, at);
        if (at >= value.size() || value[at] == ']') break;
        const std::size_t first = SkipValue(value, at);
        const std::size_t second = SkipValue(value, first);
        const std::size_t third = SkipValue(value, second);
        if (third == std::string_view::npos) return {};
        const std::optional<long> id = Number(value.substr(at, first - at));
        if (!id || value.substr(SkipBlanks(value, second), third - SkipBlanks(value, second)) != "R") return {};
        ids.push_back(*id);
        at = third;
    }
    return ids;
}

/// The inside of an array's text, without its brackets.
std::string_view Inside(std::string_view array) {
    if (array.size() < 2 || array.front() != '[' || array.back() != ']') return {};
    return array.substr(1, array.size() - 2);
}

/// A file as the writer writes it, read through its cross-reference table.
class WrittenFile {
public:
    explicit WrittenFile(const std::string& pdf) : m_pdf(pdf) {}

    bool Read() {
        const std::size_t start = m_pdf.rfind("startxref");
        if (start == std::string::npos) return false;
        const std::optional<long> xref = Number(std::string_view(m_pdf).substr(start + 9));
        if (!xref || *xref < 0 || static_cast<std::size_t>(*xref) >= m_pdf.size()) return false;
        m_xref = *xref;
        std::size_t at = static_cast<std::size_t>(*xref);
        if (m_pdf.compare(at, 4, "xref") != 0) return false;
        at += 4;
        const std::string_view text(m_pdf);
        for (;;) {
            at = SkipBlanks(text, at);
            if (text.substr(at, 7) == "trailer") break;
            const std::size_t firstEnd = SkipValue(text, at), countEnd = SkipValue(text, firstEnd);
            if (countEnd == std::string_view::npos) return false;
            const std::optional<long> first = Number(text.substr(at, firstEnd - at));
            const std::optional<long> count = Number(text.substr(firstEnd, countEnd - firstEnd));
            if (!first || !count || *first < 0 || *count < 0) return false;
            at = SkipBlanks(text, countEnd);
            for (long i = 0; i < *count; ++i, at += 20) {
                if (at > text.size() || text.size() - at < 20) return false;
                const std::optional<long> offset = Number(text.substr(at, 10));
                if (!offset) return false;
                if (text[at + 17] == 'n') m_offsets[*first + i] = static_cast<std::size_t>(*offset);
            }
        }
        const std::size_t dictBegin = SkipBlanks(text, at + 7);
        const std::size_t dictEnd = SkipValue(text, dictBegin);
        if (dictEnd == std::string_view::npos) return false;
        m_trailer = text.substr(dictBegin, dictEnd - dictBegin);
        const auto size = Find(m_trailer, "/Size");
        const auto root = Find(m_trailer, "/Root");
        if (!size || !root) return false;
        m_size = Number(m_trailer.substr(size->begin, size->end - size->begin)).value_or(0);
        const std::vector<long> roots = References(m_trailer.substr(root->begin, root->end - root->begin));
        if (m_size <= 0 || roots.size() != 1) return false;
        m_root = roots[0];
        return true;
    }

    /// The value text of a trailer entry, empty when it has none.
    std::string_view Trailer(std::string_view key) const {
        const auto span = Find(m_trailer, key);
        return span ? m_trailer.substr(span->begin, span->end - span->begin) : std::string_view();
    }

    /// The text of object `id` after "id 0 obj", from its first value on.
    std::optional<std::string_view> Object(long id) const {
        const auto found = m_offsets.find(id);
        if (found == m_offsets.end()) return std::nullopt;
        const std::string_view text(m_pdf);
        std::size_t at = found->second;
        const std::string head = std::to_string(id) + " 0 obj";
        if (text.substr(at, head.size()) != head) return std::nullopt;
        return text.substr(SkipBlanks(text, at + head.size()));
    }

    /// The dictionary of object `id`, from "<<" to ">>".
    std::optional<std::string_view> Dictionary(long id) const {
        const auto object = Object(id);
        if (!object) return std::nullopt;
        const std::size_t end = SkipValue(*object, 0);
        if (end == std::string_view::npos || object->substr(0, 2) != "<<") return std::nullopt;
        return object->substr(0, end);
    }

    /// The value of a dictionary's entry, followed through a reference to a
    /// number object (a stream's length).
    std::optional<long> NumberOf(std::string_view dict, std::string_view key) const {
        const auto span = Find(dict, key);
        if (!span) return std::nullopt;
        const std::string_view value = dict.substr(span->begin, span->end - span->begin);
        const std::vector<long> ids = References(value);
        if (ids.size() == 1) {
            const auto object = Object(ids[0]);
            return object ? Number(*object) : std::nullopt;
        }
        return Number(value);
    }

    /// The bytes of the stream object `id`, as they stand in the file, and
    /// its dictionary.
    bool Stream(long id, std::string_view& dict, std::string_view& bytes) const {
        const auto object = Object(id);
        if (!object) return false;
        const std::size_t end = SkipValue(*object, 0);
        if (end == std::string_view::npos) return false;
        dict = object->substr(0, end);
        std::size_t at = SkipBlanks(*object, end);
        if (object->substr(at, 6) != "stream") return false;
        at += 6;
        if (object->substr(at, 2) == "\r\n")
            at += 2;
        else if (at < object->size() && object->at(at) == '\n')
            ++at;
        else
            return false;
        const std::optional<long> length = NumberOf(dict, "/Length");
        if (!length || *length < 0 || at + static_cast<std::size_t>(*length) > object->size()) return false;
        bytes = object->substr(at, static_cast<std::size_t>(*length));
        return true;
    }

    long Root() const { return m_root; }
    long Size() const { return m_size; }
    long Xref() const { return m_xref; }

private:
    const std::string& m_pdf;
    std::map<long, std::size_t> m_offsets;
    std::string_view m_trailer;
    long m_size = 0, m_root = 0, m_xref = 0;
};

/// A dictionary's text with some of its values replaced (spans of the
/// original), and entries added at its end.
std::string Edited(std::string_view dict, std::vector<std::pair<Span, std::string>> replacements,
                   const std::string& added = std::string()) {
    std::sort(replacements.begin(), replacements.end(),
              [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });
    std::string out;
    std::size_t at = 0;
    for (const auto& [span, text] : replacements) {
        out.append(dict.substr(at, span.begin - at));
        out += text;
        at = span.end;
    }
    const std::size_t close = dict.rfind(">>");
    out.append(dict.substr(at, close - at));
    if (!added.empty()) out += added + "\n";
    out += ">>";
    return out;
}

std::string Ref(long id) { return std::to_string(id) + " 0 R"; }

} // namespace

bool MoveLastPagesOnto(std::string& pdf, const std::vector<std::size_t>& pages) {
    WrittenFile file(pdf);
    if (!file.Read()) return false;
    const auto catalog = file.Dictionary(file.Root());
    if (!catalog) return false;
    const auto pagesRef = Find(*catalog, "/Pages");
    if (!pagesRef) return false;
    const std::vector<long> pageLists = References(catalog->substr(pagesRef->begin, pagesRef->end - pagesRef->begin));
    if (pageLists.size() != 1) return false;
    const auto list = file.Dictionary(pageLists[0]);
    if (!list) return false;
    const auto kidsSpan = Find(*list, "/Kids");
    const auto countSpan = Find(*list, "/Count");
    if (!kidsSpan || !countSpan) return false;
    const std::vector<long> kids = References(list->substr(kidsSpan->begin, kidsSpan->end - kidsSpan->begin));
    if (kids.size() < pages.size()) return false;
    const std::size_t kept = kids.size() - pages.size();

    // The objects of the update, by number.
    std::map<long, std::string> objects;
    long next = file.Size();
    // Around each page's own content, so that its state does not reach the
    // form drawn after it; then the form.
    const long open = next++, drawLater = next++;
    objects[open] = "<< /Length 2 >>\nstream\nq\n\nendstream";
    const std::string later = "\nQ q /xlater Do Q\n";
    objects[drawLater] = "<< /Length " + std::to_string(later.size()) + " >>\nstream\n" + later + "\nendstream";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] >= kept) return false;
        const long pageId = kids[pages[i]], laterId = kids[kept + i];
        if (objects.count(pageId)) return false;
        const auto page = file.Dictionary(pageId);
        const auto laterPage = file.Dictionary(laterId);
        if (!page || !laterPage) return false;
        const auto contents = Find(*page, "/Contents");
        const auto resources = Find(*page, "/Resources");
        const auto laterContents = Find(*laterPage, "/Contents");
        const auto laterResources = Find(*laterPage, "/Resources");
        const auto laterBox = Find(*laterPage, "/MediaBox");
        if (!contents || !resources || !laterContents || !laterResources || !laterBox) return false;
        const std::vector<long> ownContent = References(page->substr(contents->begin, contents->end - contents->begin));
        const std::vector<long> laterContent =
            References(laterPage->substr(laterContents->begin, laterContents->end - laterContents->begin));
        const std::vector<long> ownResources =
            References(page->substr(resources->begin, resources->end - resources->begin));
        if (ownContent.empty() || laterContent.size() != 1 || ownResources.size() != 1) return false;

        // The later page's content as a form with its resources.
        std::string_view streamDict, bytes;
        if (!file.Stream(laterContent[0], streamDict, bytes)) return false;
        std::string form =
            "<< /Type /XObject\n   /Subtype /Form\n   /BBox " +
            std::string(laterPage->substr(laterBox->begin, laterBox->end - laterBox->begin)) + "\n   /Resources " +
            std::string(laterPage->substr(laterResources->begin, laterResources->end - laterResources->begin)) +
            "\n   /Length " + std::to_string(bytes.size());
        if (const auto filter = Find(streamDict, "/Filter"))
            form += "\n   /Filter " + std::string(streamDict.substr(filter->begin, filter->end - filter->begin));
        form += "\n>>\nstream\n";
        form.append(bytes);
        form += "\nendstream";
        const long formId = next++;
        objects[formId] = std::move(form);

        // The page's resources with the form.
        const auto ownDict = file.Dictionary(ownResources[0]);
        if (!ownDict) return false;
        const std::string entry = "/xlater " + Ref(formId);
        std::string resourcesText;
        if (const auto xobjects = Find(*ownDict, "/XObject")) {
            const std::string_view value = ownDict->substr(xobjects->begin, xobjects->end - xobjects->begin);
            if (value.substr(0, 2) != "<<") return false;
            resourcesText = Edited(*ownDict, {{*xobjects, "<< " + entry + std::string(value.substr(2))}});
        } else {
            resourcesText = Edited(*ownDict, {}, "   /XObject << " + entry + " >>");
        }
        const long resourcesId = next++;
        objects[resourcesId] = std::move(resourcesText);

        // The page: its content, then the form; its links and the later
        // page's.
        std::string contentList = "[ " + Ref(open);
        for (const long id : ownContent) contentList += " " + Ref(id);
        contentList += " " + Ref(drawLater) + " ]";
        std::vector<std::pair<Span, std::string>> replacements{{*contents, contentList},
                                                               {*resources, Ref(resourcesId)}};
        std::string added;
        if (const auto laterLinks = Find(*laterPage, "/Annots")) {
            const std::string_view links =
                Inside(laterPage->substr(laterLinks->begin, laterLinks->end - laterLinks->begin));
            if (const auto ownLinks = Find(*page, "/Annots")) {
                const std::string_view own = Inside(page->substr(ownLinks->begin, ownLinks->end - ownLinks->begin));
                replacements.push_back({*ownLinks, "[" + std::string(own) + " " + std::string(links) + "]"});
            } else {
                added = "   /Annots [" + std::string(links) + "]";
            }
        }
        objects[pageId] = Edited(*page, std::move(replacements), added);
    }
    // The page list without the later pages.
    std::string kidsText = "[";
    for (std::size_t i = 0; i < kept; ++i) kidsText += " " + Ref(kids[i]);
    kidsText += " ]";
    objects[pageLists[0]] = Edited(*list, {{*kidsSpan, kidsText}, {*countSpan, std::to_string(kept)}});

    // The update: the objects, their cross-references and a trailer that
    // names the file's own.
    std::string update;
    std::map<long, std::size_t> offsets;
    for (const auto& [id, text] : objects) {
        offsets[id] = pdf.size() + update.size();
        update += std::to_string(id) + " 0 obj\n" + text + "\nendobj\n";
    }
    const std::size_t xref = pdf.size() + update.size();
    update += "xref\n";
    for (const auto& [id, offset] : offsets) update += fmt::format("{} 1\n{:010} 00000 n \n", id, offset);
    update += "trailer\n<< /Size " + std::to_string(std::max(next, file.Size())) + "\n   /Root " + Ref(file.Root());
    if (const std::string_view info = file.Trailer("/Info"); !info.empty()) update += "\n   /Info " + std::string(info);
    if (const std::string_view id = file.Trailer("/ID"); !id.empty()) update += "\n   /ID " + std::string(id);
    update += "\n   /Prev " + std::to_string(file.Xref()) + "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    pdf += update;
    return true;
}

void FreeObjectsNeverWritten(std::string& pdf) {
    const std::size_t start = pdf.rfind("startxref");
    if (start == std::string::npos) return;
    const std::string_view text(pdf);
    const std::optional<long> xref = Number(text.substr(start + 9));
    if (!xref || *xref < 0 || static_cast<std::size_t>(*xref) >= pdf.size()) return;
    std::size_t at = static_cast<std::size_t>(*xref);
    if (pdf.compare(at, 4, "xref") != 0) return;
    at += 4;
    for (;;) {
        at = SkipBlanks(text, at);
        if (text.substr(at, 7) == "trailer") return;
        const std::size_t firstEnd = SkipValue(text, at), countEnd = SkipValue(text, firstEnd);
        if (countEnd == std::string_view::npos) return;
        const std::optional<long> first = Number(text.substr(at, firstEnd - at));
        const std::optional<long> count = Number(text.substr(firstEnd, countEnd - firstEnd));
        if (!first || !count || *first < 0 || *count < 0) return;
        at = SkipBlanks(text, countEnd);
        for (long i = 0; i < *count; ++i, at += 20) {
            if (text.size() - std::min(at, text.size()) < 20) return;
            if (text[at + 17] != 'n') continue;
            const std::optional<long> offset = Number(text.substr(at, 10));
            const std::string head = std::to_string(*first + i) + " 0 obj";
            if (offset && *offset >= 0 && pdf.compare(static_cast<std::size_t>(*offset), head.size(), head) == 0)
                continue;
            // Free, as the table's head: a reference to it reads as null.
            pdf.replace(at, 19, "0000000000 65535 f ");
        }
    }
}

} // namespace aquacommon::pdf
