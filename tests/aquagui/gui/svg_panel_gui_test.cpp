// The panel that shows one plant drawing, on screen: its minimum size, how it
// follows its size, and what it paints: the drawing, with the replaced texts
// of the unit system it was told and texts translated when painted.
#include <aquagui/views/svg_panel.h>

#include <aquacommon/replacement.h>
#include <aquacommon/work_meter.h>

#include "gui_helpers.h"
#include "gui_support.h"
#include "log_capture.h"
#include "own_process.h"
#include "../png_text.h"
#include "widgets_support.h"

#include <testsupport/address_space.h>
#include <testsupport/paths.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

using testsupport::BlackPng;

using Graphic = SvgGraphicInfo<ArchiveLoadPolicy>;
using Mappings = Graphic::Mappings;

std::string Svg(const std::string& body, const std::string& root) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
}

/// A replacement whose text depends on the unit system.
class UnitMapping : public TextReplaceMapping {
public:
    UnitMapping(const wxString& id, std::map<wxString, wxString> values)
        : TextReplaceMapping(id), m_values(std::move(values)) {}
    wxString GetDisplayValue(const wxString& unitSystem) const override {
        const auto it = m_values.find(unitSystem);
        return it == m_values.end() ? wxString() : it->second;
    }

private:
    std::map<wxString, wxString> m_values;
};

/// Drawings in an image archive of their own, as the views load them.
class Archive {
public:
    explicit Archive(const std::map<std::string, std::string>& entries) {
        wxFFileOutputStream file(wxString::FromUTF8(m_dir.File("aquabase.zrc").string()));
        wxZipOutputStream zip(file);
        for (const auto& [name, text] : entries) {
            zip.PutNextEntry(wxString::FromUTF8(name));
            zip.Write(text.data(), text.size());
        }
        EXPECT_TRUE(zip.Close());
        EXPECT_TRUE(file.Close());
    }
    Graphic Get(const std::string& name, const Mappings& mappings = {}) const {
        return Graphic(name, m_dir.Path().string() + "/", "iso", mappings);
    }

private:
    testsupport::TempDir m_dir;
};

/// A frame with drawings placed by hand (no sizer), side by side.
class SvgPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "drawings", wxPoint(0, 0), wxSize(1000, 700));
        ASSERT_TRUE(testsupport::ShowAndWait(frame));
    }
    void TearDown() override { guitest::DestroyAndWait(frame); }

    SvgPanel* Add(const Graphic& graphic, const wxPoint& at = wxPoint(0, 0)) {
        auto* panel = new SvgPanel(graphic, frame, wxID_ANY, at, wxSize(300, 300));
        panel->SetSize(panel->GetMinSize());
        testsupport::PumpEvents(100);
        return panel;
    }

    static bool SamePixels(const wxImage& a, const wxImage& b) {
        return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    }

    wxFrame* frame = nullptr;
};

/// Repeats `text` `count` times.
std::string Times(int count, const std::string& text) {
    std::string out;
    out.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

/// `body` used 10^levels times through references of groups of ten.
std::string Multiplied(const std::string& body, int levels) {
    std::string svg = "<defs><g id='l0'>" + body + "</g>";
    for (int i = 1; i <= levels; ++i)
        svg +=
            "<g id='l" + std::to_string(i) + "'>" + Times(10, "<use href='#l" + std::to_string(i - 1) + "'/>") + "</g>";
    return svg + "</defs><use href='#l" + std::to_string(levels) + "'/>";
}

/// The hostile drawings, 1000 x 1000 pixels each, of a few kilobytes to 15
/// MB, that a user can be sent.
std::string HostileDrawing(const std::string& name) {
    std::string body;
    if (name == "pictures") {
        // A thousand pictures of 2048 x 2048 pixels: 13 GB decoded.
        body = Times(1000,
                     "<image width='10' height='10' xlink:href='data:image/png;base64," + BlackPng(2048, 2048) + "'/>");
    } else if (name == "see-through") {
        // A million see-through rectangles over the whole drawing.
        body = Multiplied("<rect width='1000' height='1000' fill='#f00' fill-opacity='0.01'/>", 6);
    } else if (name == "fonts") {
        // 100,000 texts, each in a font family of its own.
        for (int i = 0; i < 100000; ++i)
            body += "<text x='10' y='" + std::to_string(10 + i % 900) + "' font-size='8' font-family='family" +
                    std::to_string(i) + "'>a</text>";
    } else if (name == "long text") {
        body = "<text x='0' y='20' font-size='10'>" + Times(1500000, "abcdefghij ").substr(0, 15 << 20) + "</text>";
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width='1000' "
           "height='1000'><rect width='1000' height='1000' fill='#fc3'/>" +
           body + "</svg>";
}

const std::string kText = Svg("<rect x=\"0\" y=\"0\" width=\"300\" height=\"80\" fill=\"#fc3\"/>"
                              "<text id=\"T\" x=\"20\" y=\"55\" font-size=\"30\" fill=\"#000\">Feed</text>",
                              "width=\"300\" height=\"80\"");

} // namespace

TEST_F(SvgPanelTest, ItsMinimumSizeIsTheDrawingsOwn) {
    const Archive archive({{"a.svg", Svg("<text>a</text>", "width=\"400\" height=\"300\"")},
                           {"b.svg", Svg("<text>b</text>", "viewBox=\"0 0 120 80\"")},
                           {"c.svg", Svg("<text>c</text>", "")}});
    struct Case {
        const char* name;
        Graphic graphic;
        wxSize minimum;
    };
    const Case cases[] = {
        {"its width and height", archive.Get("a.svg"), wxSize(400, 300)},
        {"its viewBox's size", archive.Get("b.svg"), wxSize(120, 80)},
        {"no size", archive.Get("c.svg"), wxSize(0, 0)},
        {"no drawing", Graphic(), wxSize(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = new SvgPanel(c.graphic, frame, wxID_ANY, wxDefaultPosition, wxSize(300, 300));
        EXPECT_EQ(panel->GetMinSize(), c.minimum);
        panel->Destroy();
    }
}

TEST_F(SvgPanelTest, GrowsWithItsSizeButNeverBelowTheDrawing) {
    const Archive archive(
        {{"a.svg", Svg("<rect width=\"400\" height=\"300\" fill=\"#fc3\"/>", "width=\"400\" height=\"300\"")}});
    struct Case {
        const char* name;
        wxSize size;
        wxSize virtualSize;
    };
    // In the order given: each case starts from the scale the one before left.
    const Case cases[] = {
        {"larger both ways: scaled by the smaller ratio", wxSize(800, 900), wxSize(800, 900)},
        {"smaller: its own size", wxSize(300, 200), wxSize(400, 300)},
        {"wider only: its height", wxSize(900, 250), wxSize(900, 300)},
    };
    SvgPanel* panel = Add(archive.Get("a.svg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetSize(c.size);
        EXPECT_TRUE(testsupport::RunLoopUntil([&] { return panel->GetVirtualSize() == c.virtualSize; }))
            << panel->GetVirtualSize().x << " x " << panel->GetVirtualSize().y;
    }
    // Scaled by 1.5 (600 x 600 for 400 x 300): the drawing fills the top 450 rows.
    panel->SetSize(600, 600);
    ASSERT_TRUE(testsupport::RunLoopUntil([&] { return panel->GetVirtualSize() == wxSize(600, 600); }));
    const wxImage shot = widgettest::Screenshot(panel, "svg_panel_scaled");
    ASSERT_TRUE(shot.IsOk());
    EXPECT_GT(widgettest::ColourShare(shot, wxRect(0, 0, 600, 450), wxColour(0xff, 0xcc, 0x33), 8), 0.98);
    EXPECT_LT(widgettest::ColourShare(shot, wxRect(0, 460, 600, 140), wxColour(0xff, 0xcc, 0x33), 8), 0.01);
}

TEST_F(SvgPanelTest, PaintsTheTextsOfTheUnitSystemItIsTold) {
    const Archive archive({{"t.svg", kText}});
    const Mappings values{std::make_shared<UnitMapping>(
        wxS("T"), std::map<wxString, wxString>{{wxS("iso"), wxS("12.5 m3/h")}, {wxS("us"), wxS("55.0 gpm")}})};
    SvgPanel* shown = Add(archive.Get("t.svg", values), wxPoint(0, 0));
    SvgPanel* reference =
        Add(archive.Get("t.svg", {std::make_shared<StaticReplaceMapping>(wxS("T"), wxS("55.0 gpm"))}), wxPoint(0, 100));
    const wxImage iso = widgettest::Screenshot(shown, "svg_panel_iso");
    EXPECT_GT(widgettest::ColourShare(iso, wxRect(0, 0, 300, 80), wxColour(0xff, 0xcc, 0x33)), 0.6)
        << "the drawing's shapes are painted";
    const wxImage expected = widgettest::Screenshot(reference, "svg_panel_reference");
    EXPECT_FALSE(SamePixels(iso, expected));
    shown->UpdateUnits(wxS("us"));
    EXPECT_TRUE(SamePixels(widgettest::Screenshot(shown, "svg_panel_us"), expected));
}

TEST_F(SvgPanelTest, TranslatesItsTextsWhenPainted) {
    const Archive archive({{"t.svg", kText}});
    SvgPanel* shown = Add(archive.Get("t.svg"), wxPoint(0, 0));
    SvgPanel* reference =
        Add(archive.Get("t.svg", {std::make_shared<StaticReplaceMapping>(wxS("T"), wxS("Zulauf"))}), wxPoint(0, 100));
    const wxImage english = widgettest::Screenshot(shown, "svg_panel_english");
    {
        guitest::GermanTranslations german;
        ASSERT_TRUE(german.Ok());
        shown->Localize();
        EXPECT_TRUE(SamePixels(widgettest::Screenshot(shown, "svg_panel_german"),
                               widgettest::Screenshot(reference, "svg_panel_german_reference")));
    }
    shown->Localize();
    EXPECT_TRUE(SamePixels(widgettest::Screenshot(shown, "svg_panel_english_again"), english));
}

TEST_F(SvgPanelTest, ShowsAnotherDrawingWhenGivenOne) {
    const Archive archive(
        {{"small.svg", Svg("<rect width=\"40\" height=\"30\"/>", "width=\"40\" height=\"30\"")}, {"t.svg", kText}});
    SvgPanel* panel = Add(archive.Get("small.svg"));
    EXPECT_EQ(panel->GetMinSize(), wxSize(40, 30));
    panel->SetGraphic(archive.Get("t.svg"));
    EXPECT_EQ(panel->GetMinSize(), wxSize(300, 80));
    panel->SetSize(panel->GetMinSize());
    testsupport::PumpEvents(100);
    EXPECT_GT(widgettest::ColourShare(widgettest::Screenshot(panel, "svg_panel_other"), wxRect(0, 0, 300, 80),
                                      wxColour(0xff, 0xcc, 0x33)),
              0.6);
}

TEST_F(SvgPanelTest, ShowsTextsWhereverTheDrawingDrawsThem) {
    // Texts reached through a reference, in the child a switch chooses and
    // in a nested drawing look as the same texts written plainly.
    const std::string size = "width=\"300\" height=\"80\"";
    const std::string background = "<rect width=\"300\" height=\"80\" fill=\"#fc3\"/>";
    const Archive archive(
        {{"plain.svg", Svg(background + "<text x='20' y='30' font-size='20'>Feed</text>"
                                        "<text x='120' y='60' font-size='20'>Pump</text>"
                                        "<text x='220' y='30' font-size='20'>Tank</text>",
                           size)},
         {"indirect.svg",
          Svg(background + "<defs><text id='f' font-size='20'>Feed</text></defs><use href='#f' x='20' y='30'/>"
                           "<switch><text systemLanguage='de' x='120' y='60' font-size='20'>Pumpe</text>"
                           "<text x='120' y='60' font-size='20'>Pump</text></switch>"
                           "<svg x='200' width='100' height='80'><text x='20' y='30' font-size='20'>Tank</text></svg>",
              size)}});
    SvgPanel* plain = Add(archive.Get("plain.svg"), wxPoint(0, 0));
    SvgPanel* indirect = Add(archive.Get("indirect.svg"), wxPoint(0, 100));
    const wxImage expected = widgettest::Screenshot(plain, "svg_panel_plain_texts");
    EXPECT_LT(widgettest::ColourShare(expected, wxRect(0, 0, 300, 80), wxColour(0xff, 0xcc, 0x33)), 0.97)
        << "the texts are painted";
    EXPECT_TRUE(SamePixels(widgettest::Screenshot(indirect, "svg_panel_indirect_texts"), expected));
}

TEST_F(SvgPanelTest, HostileDrawingsAreShownInBoundedTimeAndMemory) {
    // Each drawing is shown in a panel of a process of its own, with 512
    // MiB of room and 15 s of processor time, start-up included (a panel
    // takes a few seconds). Unbounded, the pictures took 150 s and 12 GB,
    // the see-through rectangles 43 s, the fonts 400 s a paint and the long
    // text 25 s a paint.
    for (const char* name : {"pictures", "see-through", "fonts", "long text"}) {
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        const int status = guitest::RunTestInOwnProcess("SvgPanelTest.DISABLED_ShowsAHostileDrawing", name, 15, 300);
        EXPECT_EQ(status, 0) << testsupport::ChildStatusText(status);
        std::cerr << name << ": " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    }
}

TEST_F(SvgPanelTest, DISABLED_ShowsAHostileDrawing) {
    // Run by HostileDrawingsAreShownInBoundedTimeAndMemory in a process of
    // its own.
    const std::string name = guitest::OwnProcessArgument();
    ASSERT_FALSE(name.empty());
    const Archive archive({{"hostile.svg", HostileDrawing(name)}});
    const Graphic graphic = archive.Get("hostile.svg");
    ASSERT_TRUE(testsupport::LimitAddressSpace(512 * 1024));
    testsupport::LogCapture log; // the bounds' warnings
    SvgPanel* panel = Add(graphic);
    EXPECT_EQ(panel->GetMinSize(), wxSize(1000, 1000));
    // Painted again, as a window is.
    for (int paint = 0; paint < 3; ++paint) {
        panel->Refresh();
        panel->Update();
        testsupport::PumpEvents(20);
    }
    // The yellow ground, or the red of the see-through rectangles over it.
    const wxImage shot = widgettest::Screenshot(panel, "svg_panel_hostile");
    EXPECT_GT(widgettest::ColourShare(shot, wxRect(0, 0, 900, 600), wxColour(0xff, 0xcc, 0x33), 64) +
                  widgettest::ColourShare(shot, wxRect(0, 0, 900, 600), wxColour(0xff, 0, 0), 64),
              0.3)
        << "the drawing is shown";
    // Its bounds end it, never the ceiling of processor time beneath its
    // meter, which only work priced too low reaches.
    EXPECT_EQ(aquacommon::WorkMeter::CeilingsReached(), 0u);
}
