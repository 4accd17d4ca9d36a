// Project values in plant drawings: catalogue rows turned into the drawing's
// text replacements, shown in the drawing, following the project.
#include "design_project.h"
#include "model_fake_logger.h"
#include "model_fake_units.h"

#include <aquaproject/detail_data.h>
#include <aquaproject/diagram_texts.h>
#include <aquaproject/project.h>

#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/xml/xml.h>

namespace {

using projecttest::PlainProject;
using Graphic = SvgGraphicInfo<ArchiveLoadPolicy>;

// Held as UTF-8 bytes, so the fixture has to decode it with wxString::FromUTF8, which gives the
// degree sign whatever the locale is.
const std::string kDegC = modeltest::kDegC;

/// The folder of the image archive whose "svg/filter.svg" has the text
/// elements T_TITLE, T_FLOW, T_TEMP (a tspan), T_STATE, T_NOTE, T_MISSING
/// and T_OTHER ("as drawn"), each "###" until replaced.
wxString Archive() { return wxString::FromUTF8(testsupport::Fixture("project/diagram").string() + "/"); }

// An id of -1 means that the row names no such group. The five ids come back in this order in the
// text for a missing detail: Row("T_TEMP", "T_DETAIL", "liquid/temp", 5) ends in "5, -1, -1, -1,
// -1".
DBObjects::TextToDetailMapping Row(const char* textid, const char* type, const char* value, int liquid = -1,
                                   int step = -1, int filter = -1, int compartment = -1, int component = -1,
                                   int precision = 4, bool displayUnit = false) {
    DBObjects::TextToDetailMapping row;
    row.textid = textid;
    row.type = type;
    // For T_DETAIL and T_DETAIL_REPLACE this is the key of a detail, such as "project/flow"; for
    // T_STATIC it is the shown text itself.
    row.value = value;
    row.liquid = liquid;
    row.step = step;
    row.filter = filter;
    row.compartment = compartment;
    row.component = component;
    // A larger precision keeps more digits: 120.5 m3/h becomes "530.55 gpm" with 4 and "530.5456
    // gpm" with 6.
    row.precision = precision;
    // Without the unit the number also stays unconverted, so the unit system has no influence on
    // such a row.
    row.displayUnit = displayUnit;
    return row;
}

// Takes the rows by value and moves them into the record, so a caller's own vector stays usable
// afterwards.
DBObjects::GraphicInfo Record(std::vector<DBObjects::TextToDetailMapping> rows) {
    DBObjects::GraphicInfo record;
    // Relative to the archive folder that the tests pass separately. A test that needs another
    // drawing overwrites this field on the returned record.
    record.filename = "svg/filter.svg";
    record.mappings = std::move(rows);
    return record;
}

/// The text of the element with the id in the working document.
wxString TextOf(Graphic& graphic, const char* id) {
    // Searches the working document, where replacements are written, and not the loaded drawing.
    for (wxXmlNode* node : GetNodesOfType(graphic.GetWorkingDocument().GetRoot(), wxXML_ELEMENT_NODE)) {
        // Elements without an id yield the empty default here and are passed over.
        if (node->GetAttribute(wxS("id"), wxString()) != id) continue;
        // Only the first text node counts. An element that has the id but no text lets the search
        // go on, and it may end at the marker below.
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_TEXT_NODE) return child->GetContent();
    }
    // A marker instead of an empty string, so that a wrong id in a test can't pass for an element
    // whose text was emptied.
    return wxS("(no such element)");
}

/// The drawing as it would be shown now.
void Draw(Graphic& graphic) {
    // Starts again from the loaded drawing. Otherwise the second drawing in a test would begin
    // with the texts of the first one instead of the placeholders.
    graphic.ResetWorkingDocument();
    // Replaces in place, beginning at the node it is given, so the root must be that of the
    // working document just reset.
    graphic.ReplaceTexts(graphic.GetWorkingDocument().GetRoot());
}

// A project with a title, a flow, a state text and liquid 1 with its
// temperature; the units are those of the fake catalogue.
class DiagramTextsTest : public ::testing::Test {
protected:
    // Runs after all members are built, so the project and the fake units already exist when the
    // details are added.
    DiagramTextsTest() {
        DetailList* details = m_project.GetProjectData()->GetDetails();
        // The list key is group and name joined by a slash, and this key is what a row's value
        // must match. The "ü" shows that a text reaches the drawing undamaged.
        details->AddDetail("project/prj.title", DetailData("project", "prj.title", "string", "n/a",
                                                           wxString::FromUTF8("Anlage Süd"), 0, ""));
        details->AddDetail("project/flow", DetailData("project", "flow", "double", "m3/h", "120.5", 0, "0"));
        details->AddDetail("project/state", DetailData("project", "state", "string", "n/a", "running", 0, ""));
        // This detail belongs to liquid 1 and not to the project's own list, so a row finds it
        // only with liquid 1; with 5 it counts as missing.
        m_project.GetProjectData()->InsertLiquid(1)->GetDetails()->AddDetail(
            "liquid/temp", DetailData("liquid", "temp", "double", wxString::FromUTF8(kDegC), "25", 0, "0"));
    }

    /// Upper-cases its text and records what it was asked.
    std::function<std::string(std::string)> Translate() {
        // The lambda keeps a pointer to the fixture, so the returned function must not outlive the
        // test.
        return [this](std::string text) {
            // Recorded before the letters are changed, so m_translated holds the project's own
            // text, "running", and not "RUNNING".
            m_translated.push_back(text);
            // std::toupper is undefined for negative values, which a plain char may have for bytes
            // above 127; hence the cast.
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The brackets make a repeated translation visible: "running" gives "<RUNNING>" once
            // and would give "<<RUNNING>>" twice.
            return "<" + text + ">";
        };
    }

    // Declared first, so the fake units are in place before the project is built and are removed
    // only after it is gone.
    modeltest::UnitSystemsScope m_units;
    modeltest::RecordingLogger m_log;
    // Built from m_log and handed on to m_project, so the order of these three members must stay.
    LoggerRef m_logger{m_log};
    PlainProject m_project{m_logger};
    std::vector<std::string> m_translated;
};

TEST_F(DiagramTextsTest, WithoutProjectNothingIsRead) {
    // Neither the rows nor the (missing) archive are touched.
    const Graphic graphic = FromDbGraphicInfo(Record({Row("T_FLOW", "T_DETAIL", "project/flow")}), nullptr,
                                              wxS("/no/such/folder/"), nullptr, "us");
    // A null project ends the work early: the folder doesn't exist, yet nothing is thrown and no
    // document is there.
    EXPECT_FALSE(graphic.GetDocument());
    // The "us" that was asked for isn't taken over; the graphic stays at "iso".
    EXPECT_EQ(graphic.GetUnitSystem(), wxS("iso"));
    EXPECT_TRUE(graphic.GetMappings().empty());
}

TEST_F(DiagramTextsTest, RecordWithoutRowsLoadsTheDrawingOnly) {
    // With a project the same "us" is taken over, and the archive is read even though there is
    // nothing to replace.
    const Graphic graphic = FromDbGraphicInfo(Record({}), &m_project, Archive(), Translate(), "us");
    ASSERT_TRUE(graphic.GetDocument());
    // Both pointers are asserted, because the next check goes through them and would crash the
    // test program on null.
    ASSERT_TRUE(graphic.GetDocument()->GetRoot());
    EXPECT_EQ(graphic.GetDocument()->GetRoot()->GetName(), wxS("svg"));
    EXPECT_EQ(graphic.GetUnitSystem(), wxS("us"));
    EXPECT_TRUE(graphic.GetMappings().empty());
}

// All cases go into one record, so the test also shows that a row without a replacement doesn't
// shift the others: its place in the mappings stays, holding an empty pointer.
TEST_F(DiagramTextsTest, EachRowGivesItsReplacementInRowOrder) {
    struct Case {
        const char* name;
        DBObjects::TextToDetailMapping row;
        // False when the row leaves an empty pointer at its index; the two expected texts are then
        // not compared.
        bool present;
        const char* iso; // UTF-8
        const char* us;
    };
    const Case cases[] = {
        {"a number without unit is the ISO value in every system", Row("T_FLOW", "T_DETAIL", "project/flow"), true,
         "120.5", "120.5"},
        {"a number with unit follows the system and ends with its label",
         Row("T_FLOW", "T_DETAIL", "project/flow", -1, -1, -1, -1, -1, 4, true), true, "120.5 m³/h", "530.55 gpm"},
        {"the row's precision reaches the number formatting",
         Row("T_FLOW", "T_DETAIL", "project/flow", -1, -1, -1, -1, -1, 6, true), true, "120.5 m³/h", "530.5456 gpm"},
        {"a liquid's detail", Row("T_TEMP", "T_DETAIL", "liquid/temp", 1, -1, -1, -1, -1, 4, true), true, "25 °C",
         "77 °F"},
        {"a text detail shows its text, with or without unit",
         Row("T_TITLE", "T_DETAIL", "project/prj.title", -1, -1, -1, -1, -1, 4, true), true, "Anlage Süd",
         "Anlage Süd"},
        {"a missing detail shows where it was looked for",
         Row("T_MISSING", "T_DETAIL", "project/none", -1, 2, -1, 7, 3), true,
         "DETAIL NOT FOUND: project/none, -1, 2, -1, 7, 3", "DETAIL NOT FOUND: project/none, -1, 2, -1, 7, 3"},
        {"a liquid the project doesn't have", Row("T_TEMP", "T_DETAIL", "liquid/temp", 5), true,
         "DETAIL NOT FOUND: liquid/temp, 5, -1, -1, -1, -1", "DETAIL NOT FOUND: liquid/temp, 5, -1, -1, -1, -1"},
        {"format characters in a missing name are shown as they are", Row("T_MISSING", "T_DETAIL", "%s%n%d"), true,
         "DETAIL NOT FOUND: %s%n%d, -1, -1, -1, -1, -1", "DETAIL NOT FOUND: %s%n%d, -1, -1, -1, -1, -1"},
        {"a replaced text is translated once", Row("T_STATE", "T_DETAIL_REPLACE", "project/state"), true, "<RUNNING>",
         "<RUNNING>"},
        {"a replaced text whose detail is missing gives no entry", Row("T_STATE", "T_DETAIL_REPLACE", "project/none"),
         false, "", ""},
        {"a fixed text is shown untranslated", Row("T_NOTE", "T_STATIC", "Filter 1 – 50 %"), true, "Filter 1 – 50 %",
         "Filter 1 – 50 %"},
        {"types are compared exactly", Row("T_NOTE", "t_static", "Filter 1"), false, "", ""},
        {"an unknown type gives no entry", Row("T_NOTE", "T_IMAGE", "x.png"), false, "", ""},
    };
    // The rows are collected in case order, which lets the index of a case serve as the index of
    // its mapping.
    std::vector<DBObjects::TextToDetailMapping> rows;
    for (const Case& c : cases) rows.push_back(c.row);
    // Built once with "iso". The loop then asks every mapping for both systems, so the system
    // given here doesn't bind the display values.
    const Graphic graphic = FromDbGraphicInfo(Record(rows), &m_project, Archive(), Translate(), "iso");
    // Asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(graphic.GetMappings().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto& mapping = graphic.GetMappings()[i];
        // Must stop the test on a difference: an unexpected null would be dereferenced below.
        ASSERT_EQ(static_cast<bool>(mapping), c.present);
        if (!mapping) continue;
        EXPECT_EQ(mapping->GetId(), wxString::FromUTF8(c.row.textid));
        // The expected texts are UTF-8 literals such as "25 °C" and have to be decoded before they
        // are compared.
        EXPECT_EQ(mapping->GetDisplayValue(wxS("iso")), wxString::FromUTF8(c.iso));
        EXPECT_EQ(mapping->GetDisplayValue(wxS("us")), wxString::FromUTF8(c.us));
    }
    // Only the one found text went through the translation.
    EXPECT_EQ(m_translated, std::vector<std::string>{"running"});
}

TEST_F(DiagramTextsTest, TheDrawingShowsTheProjectAndFollowsIt) {
    // One row for each text element of the drawing, built with "us", so that the later switch to
    // "iso" has something to change.
    Graphic graphic = FromDbGraphicInfo(
        Record({Row("T_TITLE", "T_DETAIL", "project/prj.title"),
                Row("T_FLOW", "T_DETAIL", "project/flow", -1, -1, -1, -1, -1, 4, true),
                Row("T_TEMP", "T_DETAIL", "liquid/temp", 1, -1, -1, -1, -1, 0, false),
                Row("T_STATE", "T_DETAIL_REPLACE", "project/state"), Row("T_NOTE", "T_STATIC", "Backwash"),
                Row("T_MISSING", "T_DETAIL", "project/none"), Row("T_OTHER", "T_UNKNOWN", "ignored")}),
        &m_project, Archive(), Translate(), "us");
    Draw(graphic);
    EXPECT_EQ(TextOf(graphic, "T_TITLE"), wxString::FromUTF8("Anlage Süd"));
    EXPECT_EQ(TextOf(graphic, "T_FLOW"), wxS("530.55 gpm"));
    // Displayed without its unit, the temperature stays at its ISO value of 25; with the unit it
    // would be 77 °F.
    EXPECT_EQ(TextOf(graphic, "T_TEMP"), wxS("25"));
    EXPECT_EQ(TextOf(graphic, "T_STATE"), wxS("<RUNNING>"));
    EXPECT_EQ(TextOf(graphic, "T_NOTE"), wxS("Backwash"));
    EXPECT_EQ(TextOf(graphic, "T_MISSING"), wxS("DETAIL NOT FOUND: project/none, -1, -1, -1, -1, -1"));
    // The row of unknown type gave no mapping, so the element keeps the text it was drawn with.
    EXPECT_EQ(TextOf(graphic, "T_OTHER"), wxS("as drawn"));

    // Detail values are read at each drawing; a translated text was fixed
    // when the graphic was built.
    m_project.FindDetail("project/flow", -1, -1, -1, -1)->SetValue(80.0);
    // The new state must not show up below, unlike the new flow. That contrast is why both details
    // are changed before the second drawing.
    m_project.FindDetail("project/state", -1, -1, -1, -1)->SetValue(wxString("stopped"));
    // Only sets the system for later drawings; the working document changes with the Draw that
    // follows.
    graphic.SetUnitSystem(wxS("iso"));
    Draw(graphic);
    EXPECT_EQ(TextOf(graphic, "T_FLOW"), wxString::FromUTF8("80 m³/h"));
    // Still the text from the build. Showing "stopped" would take a new graphic from
    // FromDbGraphicInfo.
    EXPECT_EQ(TextOf(graphic, "T_STATE"), wxS("<RUNNING>"));
    // The loaded drawing itself keeps its placeholders.
    Graphic fresh = graphic;
    // Resetting the copy without replacing texts exposes the loaded drawing: "###" proves that
    // both drawings wrote into the working document alone.
    fresh.ResetWorkingDocument();
    EXPECT_EQ(TextOf(fresh, "T_FLOW"), wxS("###"));
}

// Three cases must throw out of FromDbGraphicInfo and the fourth must not. The exceptions are told
// apart by their text, so a changed message breaks this test.
TEST_F(DiagramTextsTest, FailuresThatLeaveTheBuild) {
    // A detail of type "long": it exists, so it isn't skipped as missing, but reading it as text
    // throws.
    m_project.GetProjectData()->GetDetails()->AddDetail("project/count",
                                                        DetailData("project", "count", "long", "n/a", "3", 0, "0"));
    struct Case {
        const char* name;
        DBObjects::GraphicInfo record;
        // May be null, which makes an empty std::function; calling that throws
        // std::bad_function_call.
        std::function<std::string(std::string)> translate;
        const char* error; // empty: none
    };
    // The row is a fixed text that can't fail by itself, so the error can only come from the
    // drawing's file name.
    DBObjects::GraphicInfo missingDrawing = Record({Row("T_NOTE", "T_STATIC", "x")});
    missingDrawing.filename = "svg/none.svg";
    const Case cases[] = {
        {"a drawing missing from the archive", missingDrawing, Translate(), "SvgRenderer: File not found in archive"},
        {"a replaced detail that holds no text", Record({Row("T_STATE", "T_DETAIL_REPLACE", "project/count")}),
         Translate(), "Detail count is not from type wxString"},
        {"no translation where one is needed", Record({Row("T_STATE", "T_DETAIL_REPLACE", "project/state")}), nullptr,
         "bad_function_call"},
        {"no translation where none is needed",
         Record({Row("T_STATE", "T_DETAIL_REPLACE", "project/none"), Row("T_FLOW", "T_DETAIL", "project/flow")}),
         nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case; it stays empty when nothing is thrown, which is what the last case
        // expects.
        std::string error;
        try {
            // The graphic is dropped, since only the exception counts here.
            FromDbGraphicInfo(c.record, &m_project, Archive(), c.translate, "iso");
        } catch (const std::bad_function_call&) {
            // Caught ahead of std::exception, its base class, because the text of its what()
            // differs between standard libraries.
            error = "bad_function_call";
        } catch (const std::exception& e) {
            error = e.what();
        }
        // In the last case the translation is null but never called: one row's detail is missing
        // and the other row is a T_DETAIL, which isn't translated.
        EXPECT_EQ(error, c.error);
    }
}

// A module's tree refuses ids of groups it doesn't have.
class TreeRoot : public ProjectData {
public:
    using ProjectData::ProjectData;
    // Throws as soon as one id is 0 or above, and asks the base class only when all four are
    // negative. Callers therefore get an exception where the plain project reports no detail.
    const DetailData* FindDetail(const wxString& name, long s, long f, long c, long k) const override {
        if (s >= 0 || f >= 0 || c >= 0 || k >= 0) throw std::out_of_range("invalid map<K, T> key");
        return ProjectData::FindDetail(name, s, f, c, k);
    }
    // The same rule for the non-const overload, so the refusal doesn't depend on whether the
    // caller holds a const project.
    DetailData* FindDetail(const wxString& name, long s, long f, long c, long k) override {
        if (s >= 0 || f >= 0 || c >= 0 || k >= 0) throw std::out_of_range("invalid map<K, T> key");
        return ProjectData::FindDetail(name, s, f, c, k);
    }
};

// A project whose data is a TreeRoot, so lookups by group id throw. The three steps are empty
// because the test needs nothing but the details it adds itself.
class TreeProject : public Project {
public:
    // The project takes ownership of the tree through the unique_ptr.
    explicit TreeProject(const LoggerRef& logger)
        : Project(std::make_unique<TreeRoot>(UserProfile(), logger), logger) {}
    void Create() override {}
    void Init() override {}
    void Calculate() override {}
};

TEST_F(DiagramTextsTest, RowsForGroupsTheProjectLacksAreMissingDetails) {
    // One drawing serves projects of several steps; a project with fewer
    // still gets its drawing, with the fault shown where the value would be.
    TreeProject project(m_logger);
    // Stored in the root's own list, so it is found without ids, while the same key with step 2
    // throws.
    project.GetProjectData()->GetDetails()->AddDetail("step/state",
                                                      DetailData("step", "state", "string", "n/a", "ok", 0, ""));
    // The three rows cover a shown value with ids the tree refuses, a replaced text with a refused
    // id, and the same text without ids, which is found.
    const Graphic graphic = FromDbGraphicInfo(Record({Row("T_FLOW", "T_DETAIL", "step/flow", -1, 2, 1),
                                                      Row("T_STATE", "T_DETAIL_REPLACE", "step/state", -1, 2),
                                                      Row("T_NOTE", "T_DETAIL_REPLACE", "step/state")}),
                                              &project, Archive(), Translate(), "iso");
    ASSERT_EQ(graphic.GetMappings().size(), 3u);
    ASSERT_TRUE(graphic.GetMappings()[0]);
    // The exception has become the usual text for a missing detail, with step 2 and filter 1 at
    // their places.
    EXPECT_EQ(graphic.GetMappings()[0]->GetDisplayValue(wxS("iso")),
              wxS("DETAIL NOT FOUND: step/flow, -1, 2, 1, -1, -1"));
    // A replaced text gives no entry when its lookup throws, just as when the detail is simply
    // absent.
    EXPECT_FALSE(graphic.GetMappings()[1]);
    ASSERT_TRUE(graphic.GetMappings()[2]);
    // The refused rows before it don't stop the build: this one is still found and translated.
    EXPECT_EQ(graphic.GetMappings()[2]->GetDisplayValue(wxS("iso")), wxS("<OK>"));
}

TEST_F(DiagramTextsTest, ResourcePathWithNonAsciiLettersUnderTheCLocale) {
    // Under the C locale a multibyte conversion of "ä" fails and the path
    // would become empty, reading "aquabase.zrc" from the working directory.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Nothing has changed if this fails, so leaving the test here needs no restoring.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    testsupport::TempDir dir;
    // In C++20 a u8 literal consists of char8_t; the cast hands its UTF-8 bytes to the path as
    // plain char.
    const std::filesystem::path folder = dir.Path() / reinterpret_cast<const char*>(u8"Zeichnungen ä");
    std::filesystem::create_directories(folder);
    // The archive lies under the non-ASCII folder, so loading it succeeds only if that path
    // survives the conversion.
    std::filesystem::copy_file(testsupport::Fixture("project/diagram/aquabase.zrc"), folder / "aquabase.zrc");
    std::string error;
    // An exception is kept as text until the locale is restored. Leaving the test with it would
    // keep the C locale for the tests that follow in this process.
    try {
        const Graphic graphic =
            FromDbGraphicInfo(Record({}), &m_project, wxString::FromUTF8(folder.string() + "/"), Translate(), "iso");
        // Expected and not asserted, because an assertion would return before the locale is set
        // back.
        EXPECT_TRUE(graphic.GetDocument() && graphic.GetDocument()->GetRoot());
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Restores from a copied string: the pointer setlocale returned at the start may be
    // overwritten by the later call.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(error, "");
}

TEST(DetailReplaceMapping, WithoutDetailIsEmptyAndAnUnknownSystemIsTheConvertersFault) {
    // This test has no fixture, so it has to set up the fake units itself for the conversions at
    // the end.
    modeltest::UnitSystemsScope units;
    // A null detail is allowed. The display value is then empty, even with the unit switched on.
    const DetailReplaceMapping none(wxS("T_FLOW"), nullptr, 2, true);
    EXPECT_EQ(none.GetId(), wxS("T_FLOW"));
    // "mars" is no known system, but without a detail nothing is converted, so it causes no error
    // here.
    for (const char* system : {"iso", "us", "mars"}) {
        SCOPED_TRACE(system);
        EXPECT_EQ(none.GetDisplayValue(system), wxString());
    }
    DetailData flow("project", "flow", "double", "m3/h", "120.5", 0, "0");
    // Without the unit no conversion takes place, so the unknown system goes unnoticed.
    EXPECT_EQ(DetailReplaceMapping(wxS("T_FLOW"), &flow, 4, false).GetDisplayValue("mars"), wxS("120.5"));
    // With the unit the converter is asked for "mars", and its exception passes through.
    // FromDbGraphicInfo turns an out_of_range from a detail lookup into a missing detail; a
    // display value has no such handling.
    EXPECT_THROW(DetailReplaceMapping(wxS("T_FLOW"), &flow, 4, true).GetDisplayValue("mars"), std::out_of_range);
}

} // namespace
