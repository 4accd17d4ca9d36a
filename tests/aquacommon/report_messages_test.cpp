// Module messages and the disclaimer page, read back from the PDF.
#include "report_test_support.h"

#include <aquacommon/messages/message_catalogues.h>

#include <wx/log.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace pdftest;
using namespace reporttest;

namespace {

/// Records what it is asked and marks what it returns.
class MarkingFormatter : public MessageTextFormatter {
public:
    explicit MarkingFormatter(std::vector<std::string>* calls) : m_calls(calls) {}
    std::string Format(const std::string& moduleType, const std::string& text, const std::string& unitSystem) override {
        m_calls->push_back(moduleType + "|" + text + "|" + unitSystem);
        return "[" + text + "]";
    }

private:
    std::vector<std::string>* m_calls;
};

/// The texts a catalogue gives for the flag words: the oracle of the report.
std::vector<std::string> ActiveTexts(const std::string& code, std::vector<std::uint32_t> flags) {
    auto catalogue = messages::CreateMessageManager(code);
    if (!catalogue) return {};
    catalogue->SetActive(flags);
    return catalogue->ActiveTexts();
}

/// Text of the whole page with runs of white space made single blanks.
std::string FlatText(const std::filesystem::path& pdf, int page) {
    std::string flat;
    for (const char c :
         Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + Quote(pdf) + " -")) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (blank && (flat.empty() || flat.back() == ' ')) continue;
        flat += blank ? ' ' : c;
    }
    return flat;
}

struct Built {
    std::filesystem::path pdf;
    std::vector<std::string> formatted;
    double yAfter = 0;
};

/// One page: "before", the elements, "after"; with a formatter unless told otherwise.
Built BuildNotes(const std::string& body, const testsupport::TempDir& dir, const std::string& name,
                 bool withFormatter = true, std::map<std::string, std::string> translations = {}) {
    Built built;
    DelvarisReportConfig config;
    config.unitSystem = wxS("us");
    if (withFormatter) config.messageFormatter = std::make_unique<MarkingFormatter>(&built.formatted);
    TableProvider provider(std::move(translations));
    DelvarisReport report(std::move(config), provider);
    auto doc = Parse("<r><page/><setxy x=\"10\" y=\"40\"/>" + body + "</r>");
    report.Create(doc->GetRoot());
    built.pdf = Save(report, dir, name);
    return built;
}

} // namespace

TEST(ReportMessages, FlagWordsChooseTheMessagesOfTheModule) {
    // A catalogue with more than 32 messages, for the second word.
    std::string big;
    for (const char* code : {"VE", "VEC", "MB", "CP", "SD", "ROCC", "UF", "FOODC", "BD", "CA"})
        if (big.empty() && !ActiveTexts(code, {0, 1}).empty()) big = code;
    ASSERT_FALSE(big.empty());
    const struct {
        const char* name;
        std::string notes;
        std::vector<std::string> expected;
    } cases[] = {
        {"5 is messages 0 and 2", R"(<notes mtype="VE" flags1="5"/>)", ActiveTexts("VE", {5})},
        {"-1 is messages 0 to 31", R"(<notes mtype="UF" flags1="-1" flags2="0"/>)", ActiveTexts("UF", {0xFFFFFFFFu})},
        {"the second word", "<notes mtype=\"" + big + "\" flags2=\"1\"/>", ActiveTexts(big, {0, 1})},
        {"beyond 32 bits reads as 0", R"(<notes mtype="VE" flags1="4294967295"/>)", {}},
        {"no flags", R"(<notes mtype="ROCC" flags1="0" flags2="0"/>)", {}},
        {"codes are exact", R"(<notes mtype="ve" flags1="-1"/>)", {}},
        {"an unknown code", R"(<notes mtype="IX" flags1="-1"/>)", {}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Built built =
            BuildNotes("<cell height=\"5\" ln=\"1\">before</cell>" + c.notes + "<cell height=\"5\">after</cell>", dir,
                       "notes.pdf");
        // Each text once, through the formatter with the module code and the unit system.
        std::vector<std::string> expectedCalls;
        const std::string code = XMLHelpers::AttributeAsString(Parse(c.notes)->GetRoot(), "mtype", "").utf8_string();
        for (const std::string& text : c.expected) expectedCalls.push_back(code + "|" + text + "|us");
        EXPECT_EQ(built.formatted, expectedCalls);
        // Printed in that order as a bulleted list, between before and after.
        std::string list = "before ";
        for (const std::string& text : c.expected) list += "- [" + text + "] ";
        EXPECT_NE(FlatText(built.pdf, 1).find(list + "after"), std::string::npos) << FlatText(built.pdf, 1);
    }
}

// The list starts 5 below the element's position, also when it is empty;
// each message is a bullet and a text 2 to its right, wrapped at 250.
TEST(ReportMessages, LayoutOfTheList) {
    testsupport::TempDir dir;
    const auto texts = ActiveTexts("ROCC", {0xFFFFFFFFu});
    ASSERT_GE(texts.size(), 2U);
    const Built built = BuildNotes(R"(<notes mtype="ROCC" flags1="-1"/>)", dir, "layout.pdf");
    const auto words = Words(built.pdf);
    std::vector<const Word*> bullets;
    for (const Word& w : words)
        if (w.page == 1 && w.text == "-" && w.xMin / kMm < 12) bullets.push_back(&w);
    ASSERT_EQ(bullets.size(), texts.size());
    // The first line: 40 + 5, line height 5.
    EXPECT_NEAR((bullets[0]->yMin + bullets[0]->yMax) / 2 / kMm, 47.5, 1.0);
    for (const Word& w : words) {
        if (w.page != 1 || w.yMin / kMm < 29.5) continue;
        EXPECT_LE(w.xMax / kMm, 10 + 2.1 + 2 + 250 + 0.5) << w.text; // the text stays inside its 250
    }
    const Word* first = FindWord(words, "[" + texts[0].substr(0, texts[0].find(' ')));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->xMin / kMm - bullets[0]->xMax / kMm, 2 + 1, 0.5); // 2 right, then the cell margin

    // Without a formatter nothing is printed; the line break stays.
    const Built silent =
        BuildNotes(R"(<cell height="5">A</cell><notes mtype="ROCC" flags1="-1"/><cell height="5">B</cell>)", dir,
                   "silent.pdf", false);
    const auto silentWords = Words(silent.pdf);
    const Word* a = FindWord(silentWords, "A");
    const Word* b = FindWord(silentWords, "B");
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(b->yMin - a->yMin, 5 * kMm, 0.5);
    EXPECT_NEAR(b->xMin / kMm, 10 + 1, 0.3);
    EXPECT_EQ(FindWord(silentWords, "-", 1), nullptr);
}

// Messages are translated by the provider before the formatter fills them.
TEST(ReportMessages, TranslatedBeforeTheyAreFormatted) {
    testsupport::TempDir dir;
    const auto texts = ActiveTexts("UF", {1});
    ASSERT_EQ(texts.size(), 1U);
    const Built built = BuildNotes(R"(<notes mtype="UF" flags1="1"/>)", dir, "translated.pdf", true,
                                   {{texts[0], "Übersetzte Meldung"}});
    EXPECT_EQ(built.formatted, (std::vector<std::string>{"UF|Übersetzte Meldung|us"}));
    EXPECT_NE(FlatText(built.pdf, 1).find("- [Übersetzte Meldung]"), std::string::npos);
}

namespace {

/// A whole report with the disclaimer page, returned as its file.
std::filesystem::path BuildReport(const std::string& body, const testsupport::TempDir& dir, const std::string& name,
                                  std::map<std::string, std::string> translations = {}) {
    TableProvider provider(std::move(translations));
    DelvarisReportConfig config;
    config.font = {wxS("UTF"), wxS("DejaVu Sans")};
    DelvarisReport report(std::move(config), provider);
    auto doc = Parse("<r>" + body + "</r>");
    const wxMemoryOutputStream& out = report.CreateReport(doc->GetRoot());
    const auto path = dir.File(name);
    EXPECT_TRUE(testsupport::WriteFileBytes(
        path, std::string(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), out.GetLength())));
    return path;
}

const char* const kDisclaimerStart =
    "This Delvaris software program is used for the dimensioning and calculation of Ion Exchange resin";
const char* const kDisclaimerEnd =
    "Our products are sold in accordance with the current version of our General Conditions of Sale and Delivery.";
const char* const kNoteStart =
    "Corvant membranes recommended by the Delvaris system are available for purchase by all qualified buyers.";

/// The closed-circuit note's texts as the provider receives them.
std::string NoteText(const TableProvider& provider) {
    for (const std::string& asked : provider.asked)
        if (asked.rfind(kNoteStart, 0) == 0) return asked;
    return {};
}

} // namespace

TEST(ReportDisclaimer, PageWithHeadingTextAndOutlineEntry) {
    testsupport::TempDir dir;
    const auto pdf = BuildReport("<page/><cell>Body</cell>", dir, "disclaimer.pdf");
    EXPECT_NE(PdfInfo(pdf).find("Pages:           2"), std::string::npos);
    const std::string page = FlatText(pdf, 2);
    EXPECT_NE(page.find(std::string("Disclaimer ") + kDisclaimerStart), std::string::npos) << page;
    EXPECT_NE(page.find(kDisclaimerEnd), std::string::npos) << page;
    EXPECT_EQ(page.find("Note:"), std::string::npos);
    // Heading at (10, 35) in bold 11 pt; the text from y 45, justified within 275.
    const auto words = Words(pdf);
    const Word* heading = FindWord(words, "Disclaimer", 2);
    ASSERT_NE(heading, nullptr);
    EXPECT_NEAR(heading->xMin / kMm, 10 + 1, 0.3);
    EXPECT_NEAR((heading->yMin + heading->yMax) / 2 / kMm, 37.5, 1);
    const Word* first = FindWord(words, "This", 2);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR((first->yMin + first->yMax) / 2 / kMm, 47.5, 1);
    for (const Word& w : words)
        if (w.page == 2 && w.yMin / kMm > 40) {
            EXPECT_LE(w.xMax / kMm, 10 + 275 + 0.3) << w.text;
        }
    // The heading is an outline entry of level 0, pointing at page 2.
    const std::string xml = Shell("pdftohtml -xml -i -q -stdout " + Quote(pdf));
    EXPECT_NE(xml.find("<outline>\n<item page=\"2\">Disclaimer</item>\n</outline>"), std::string::npos) << xml;
}

// The last project type decides; the note follows the general text, indented
// by the cell margin, and the left margin is the report's again afterwards.
TEST(ReportDisclaimer, ClosedCircuitNoteForClosedCircuitProjects) {
    testsupport::TempDir dir;
    const struct {
        const char* name;
        std::string types;
        bool note;
    } cases[] = {
        {"ROCC", "<projecttype>ROCC</projecttype>", true},
        {"ROCC then RO", "<projecttype>ROCC</projecttype><projecttype>RO</projecttype>", false},
        {"RO then ROCC", "<projecttype>RO</projecttype><projecttype>ROCC</projecttype>", true},
        {"rocc", "<projecttype>rocc</projecttype>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pdf = BuildReport("<page/>" + c.types, dir, "cc.pdf");
        const std::string page = FlatText(pdf, 2);
        EXPECT_EQ(page.find(std::string(kDisclaimerEnd) + " Note: " + kNoteStart) != std::string::npos, c.note) << page;
        EXPECT_EQ(page.find("for more information.") != std::string::npos, c.note);
    }
    const auto pdf = BuildReport("<page/><projecttype>ROCC</projecttype>", dir, "note.pdf");
    const auto words = Words(pdf);
    const Word* note = FindWord(words, "Note:", 2);
    const Word* text = FindWord(words, "This", 2);
    ASSERT_TRUE(note && text);
    // Indented by the cell margin: in line with the text above, which its cell insets.
    EXPECT_NEAR(note->xMin / kMm, 10 + 1, 0.3);
    EXPECT_NEAR(note->xMin, text->xMin, 0.3);
    // The link is a link annotation to the firm's address.
    const std::string bytes = testsupport::ReadFileBytes(pdf);
    EXPECT_NE(bytes.find("/URI (www.closed-circuit-licensor.example)"), std::string::npos);
}

// A "&" or "<" in a translation is printed as it is, and the note is complete.
TEST(ReportDisclaimer, TranslationsWithMarkupCharactersKeepTheNote) {
    testsupport::TempDir dir;
    // Find the texts the note is made of.
    TableProvider probe;
    {
        DelvarisReport report(DelvarisReportConfig(), probe);
        auto doc = Parse("<r><projecttype>ROCC</projecttype></r>");
        report.Create(doc->GetRoot());
    }
    const std::string note = NoteText(probe);
    ASSERT_FALSE(note.empty());
    std::string web;
    for (const std::string& asked : probe.asked)
        if (asked.rfind("Please visit ", 0) == 0) web = asked;
    ASSERT_NE(web.find("<a href=\""), std::string::npos) << web;
    const std::string link = web.substr(web.find("<a "), web.find("</a>") + 4 - web.find("<a "));
    const std::string address = link.substr(link.find('>') + 1, link.find("</a>") - link.find('>') - 1);

    const struct {
        const char* name;
        std::map<std::string, std::string> translations;
        std::string expected;
        bool linked;
    } cases[] = {
        {"ampersand and angle brackets in the note",
         {{"Note", "Hinweis & <Info>"}, {note, "Membranen & Lizenzen <gelten> a<b"}},
         "Hinweis & <Info>: Membranen & Lizenzen <gelten> a<b Please visit " + address + " for more information.",
         true},
        {"ampersand around a kept link",
         {{web, "Siehe " + link + " & mehr <hier>."}},
         "Siehe " + address + " & mehr <hier>.",
         true},
        {"a translation that changed the link shows it as text",
         {{web, "Siehe <a href='x'>" + address + "</a> &amp; mehr"}},
         "Siehe <a href='x'>" + address + "</a> &amp; mehr",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pdf = BuildReport("<page/><projecttype>ROCC</projecttype>", dir, "escaped.pdf", c.translations);
        const std::string page = FlatText(pdf, 2);
        EXPECT_NE(page.find(c.expected), std::string::npos) << page;
        EXPECT_EQ(testsupport::ReadFileBytes(pdf).find("/URI (") != std::string::npos, c.linked);
    }
}
