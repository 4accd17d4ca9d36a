#pragma once
// Helpers of the PDF layer tests: write a document, ask poppler about it,
// render a page and read pixels.
#include <aquacommon/pdf/pdf_document.h>
#include <aquacommon/work_meter.h>

#include <testsupport/address_space.h>
#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zstream.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace pdftest {

inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

/// Closes the document and writes it to dir/name; returns the path.
inline std::filesystem::path Save(PdfDocument& doc, const testsupport::TempDir& dir,
                                  const std::string& name = "out.pdf") {
    const auto path = dir.File(name);
    EXPECT_TRUE(doc.SaveAsFile(wxString::FromUTF8(path.string())));
    // For looking at the output: AQUA_PDF_TEST_KEEP=<folder> keeps a copy.
    if (const char* keep = std::getenv("AQUA_PDF_TEST_KEEP")) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::copy_file(path, std::filesystem::path(keep) / (std::string(info->name()) + "-" + name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return path;
}

inline std::string Shell(const std::string& command) {
    int status = 0;
    std::string out = testsupport::RunCommand(command + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << command;
    return out;
}

inline std::string PdfInfo(const std::filesystem::path& pdf) { return Shell("pdfinfo " + Quote(pdf)); }

/// The text of one page (1-based), layout kept.
inline std::string PageText(const std::filesystem::path& pdf, int page) {
    return Shell("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + Quote(pdf) +
                 " -");
}

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax; // points, y downwards
    int page;
};

/// Every word with its box, from pdftotext -bbox.
inline std::vector<Word> Words(const std::filesystem::path& pdf) {
    const std::string html = Shell("pdftotext -bbox " + Quote(pdf) + " -");
    std::vector<Word> words;
    int page = 0;
    // Words that reach beyond the page have coordinates below zero.
    std::regex wordRe(
        R"re(<word xMin="(-?[\d.]+)" yMin="(-?[\d.]+)" xMax="(-?[\d.]+)" yMax="(-?[\d.]+)">([^<]*)</word>)re");
    size_t pos = 0;
    while (true) {
        const size_t pageAt = html.find("<page ", pos);
        const size_t wordAt = html.find("<word ", pos);
        if (wordAt == std::string::npos) break;
        if (pageAt != std::string::npos && pageAt < wordAt) {
            ++page;
            pos = pageAt + 1;
            continue;
        }
        const size_t end = html.find("</word>", wordAt);
        std::smatch m;
        const std::string one = html.substr(wordAt, end + 7 - wordAt);
        if (std::regex_search(one, m, wordRe))
            words.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), page});
        pos = end;
    }
    return words;
}

inline const Word* FindWord(const std::vector<Word>& words, const std::string& text, int page = 0) {
    for (const Word& w : words)
        if (w.text == text && (page == 0 || w.page == page)) return &w;
    return nullptr;
}

/// What the first line the page shows reads from the left: the texts of the
/// words as high as its first word, from the left, one after the other.
/// (The PDF's text reader takes the letters of a right-to-left word each as
/// a word of its own, where the page shows them.)
inline std::string FirstLineFromTheLeft(std::vector<Word> words) {
    if (words.empty()) return {};
    const double top = words.front().yMin;
    std::erase_if(words, [top](const Word& w) { return std::abs(w.yMin - top) > 2; });
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
    std::string line;
    for (const Word& w : words) line += w.text;
    return line;
}

/// What a line of these words shows from the left, each word drawn in its
/// own direction: the letters of a Hebrew word from its last.
inline std::string Shown(const std::vector<std::string>& words) {
    std::wstring line;
    for (const std::string& word : words) {
        const std::wstring text = wxString::FromUTF8(word).ToStdWstring();
        if (!text.empty() && text[0] >= 0x0590 && text[0] <= 0x05FF)
            line.append(text.rbegin(), text.rend());
        else
            line += text;
    }
    return wxString(line).utf8_string();
}

/// The text read from its end.
inline std::string Reversed(const std::string& text) {
    std::wstring wide = wxString::FromUTF8(text).ToStdWstring();
    std::reverse(wide.begin(), wide.end());
    return wxString(wide).utf8_string();
}

/// Renders one page at 72 dpi (one pixel per point).
inline wxImage Render(const std::filesystem::path& pdf, int page, const testsupport::TempDir& dir) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const auto prefix = dir.File("render" + std::to_string(page));
    Shell("pdftoppm -r 72 -png -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
          Quote(pdf) + " " + Quote(prefix));
    wxImage image;
    image.LoadFile(wxString::FromUTF8(prefix.string() + ".png"), wxBITMAP_TYPE_PNG);
    return image;
}

/// Colour at a point given in millimetres.
inline wxColour PixelMm(const wxImage& image, double xMm, double yMm) {
    const int x = static_cast<int>(std::lround(xMm * 72.0 / 25.4));
    const int y = static_cast<int>(std::lround(yMm * 72.0 / 25.4));
    if (!image.IsOk() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return wxColour();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

inline bool Near(const wxColour& c, int r, int g, int b, int tolerance = 40) {
    return c.IsOk() && std::abs(c.Red() - r) <= tolerance && std::abs(c.Green() - g) <= tolerance &&
           std::abs(c.Blue() - b) <= tolerance;
}

inline std::string Bytes(PdfDocument& doc) {
    const wxMemoryOutputStream& out = doc.CloseAndGetBuffer();
    const auto* start = static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart());
    return std::string(start, out.GetLength());
}

constexpr double kMm = 72.0 / 25.4;

/// The streams of a PDF file (its pages' content among them), each inflated
/// where it is compressed.
inline std::vector<std::string> Streams(const std::filesystem::path& pdf) {
    std::vector<std::string> streams;
    const std::string bytes = testsupport::ReadFileBytes(pdf);
    static const std::regex start("stream\r?\n");
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), start), end; it != end; ++it) {
        const std::size_t from = static_cast<std::size_t>(it->position() + it->length());
        const std::size_t to = bytes.find("endstream", from);
        if (to == std::string::npos || (it->position() >= 3 && bytes.compare(it->position() - 3, 3, "end") == 0))
            continue;
        wxMemoryInputStream raw(bytes.data() + from, to - from);
        wxZlibInputStream zlib(raw);
        std::string inflated;
        char buffer[65536];
        while (zlib.CanRead()) {
            zlib.Read(buffer, sizeof buffer);
            inflated.append(buffer, zlib.LastRead());
            if (zlib.LastRead() == 0) break;
        }
        streams.push_back(zlib.GetLastError() <= wxSTREAM_EOF && !inflated.empty() ? inflated
                                                                                   : bytes.substr(from, to - from));
    }
    return streams;
}

/// The first number of the document's streams that is none ("nan", "inf"
/// and their negatives, as the document's writer prints them), with what
/// stands before it; empty when there is none.
inline std::string NotANumber(const std::filesystem::path& pdf) {
    static const std::regex none("(^|[\\s\\[])-?(nan|inf)(?=[\\s\\]]|$)");
    for (const std::string& stream : Streams(pdf)) {
        std::smatch found;
        if (std::regex_search(stream, found, none)) {
            const std::size_t at = static_cast<std::size_t>(found.position());
            return stream.substr(at > 80 ? at - 80 : 0, 100);
        }
    }
    return {};
}

/// For the child process of a death test: runs `work` with so much address
/// space beyond what the process uses now (not under the address sanitizer,
/// which reserves far more than it uses) and so many seconds of processor
/// time, then ends the process: 0 when `work` returned true, 1 when false,
/// 3 for an exception, 4 when it returned true but a reading reached the
/// ceiling of processor time beneath its meter (aquacommon::WorkMeter: work
/// priced too low, whatever else the test checks). A blow-up ends the
/// child, never the test run or the machine; processor time, unlike the
/// clock, does not grow on a busy machine, so the limit can stay far above
/// what the work needs.
template <class Work>
[[noreturn]] void RunWithin(std::size_t memoryMiB, unsigned cpuSeconds, Work&& work) {
#if !defined(__SANITIZE_ADDRESS__)
    if (!testsupport::LimitAddressSpace(memoryMiB * 1024)) _exit(2);
#else
    (void)memoryMiB;
#endif
    const rlimit cpu{cpuSeconds, cpuSeconds};
    if (setrlimit(RLIMIT_CPU, &cpu) != 0) _exit(2);
    int code = 3;
    try {
        code = work() ? 0 : 1;
        if (code == 0 && aquacommon::WorkMeter::CeilingsReached() != 0) {
            std::cerr << "a reading reached the ceiling of processor time beneath its meter" << std::endl;
            code = 4;
        }
    } catch (const std::exception& e) {
        std::cerr << "exception: " << e.what() << std::endl;
    }
    std::cerr.flush();
    testsupport::RemoveOwnTempDirs();
    _exit(code);
}

/// Collects the warnings logged on this thread while it is the active log target.
class WarningLog : public wxLog {
public:
    WarningLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~WarningLog() override { wxLog::SetActiveTarget(m_previous); }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;
    std::vector<std::string> warnings;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
        if (level == wxLOG_Warning) warnings.push_back(text.utf8_string());
    }

private:
    wxLog* m_previous;
};

} // namespace pdftest
