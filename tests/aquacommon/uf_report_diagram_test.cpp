// The UF pictures of the report: labels from the report parameters, the
// picture, names and the factory. A picture is checked against the UF
// drawing painted directly with the labels it should carry.
#include <aquacommon/report/report_diagram_factory.h>
#include <aquacommon/report/uf_graphs.h>
#include <aquacommon/report/uf_report_diagrams.h>
#include <aquacommon/xml_helpers.h>

#include <gtest/gtest.h>

#include <wx/graphics.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

/// A report element with parameters of (name, value, unit or nothing).
class UFElement {
public:
    // A null unit leaves the attribute out of the XML, while an empty string writes unit="", so a
    // test can ask for a missing unit and for an empty one.
    struct Parameter {
        std::string name, value;
        const char* unit = nullptr;
    };
    // Builds the element as XML text and lets the parser read it. Names, values and units go in
    // unescaped, so markup has to be passed as entities: "m&lt;sup&gt;3&lt;/sup&gt;/h" is
    // well-formed here and reaches the diagram as m<sup>3</sup>/h. A bare < would make the load
    // fail.
    explicit UFElement(const std::vector<Parameter>& parameters) {
        std::string xml = "<diagram type=\"uf\">";
        for (const Parameter& p : parameters) {
            xml += "<parameter name=\"" + p.name + "\" value=\"" + p.value + "\"";
            if (p.unit) xml += std::string(" unit=\"") + p.unit + "\"";
            xml += "/>";
        }
        // A decoy with another tag but a known name. It stands last, and the later of two feeds
        // wins, so a reader that looked at the name without the tag would show "ignored" in the
        // pictures that have a feed label.
        xml += "<other name=\"feed\" value=\"ignored\"/></diagram>";
        wxStringInputStream in(wxString::FromUTF8(xml));
        // The fatal ASSERT macros return from the function and can't be used in a constructor, so
        // a failed load is recorded and the test goes on.
        EXPECT_TRUE(m_doc.Load(in));
    }
    // The node belongs to the document in this object, so the element must outlive each use of the
    // pointer.
    const wxXmlNode* Node() const { return m_doc.GetRoot(); }

private:
    wxXmlDocument m_doc;
};

/// The 640 x 360 white picture with the painting on it.
wxImage Reference(const std::function<void(wxGraphicsContext*)>& paint) {
    // The false argument leaves the pixels uninitialised, so the fill below is needed before
    // anything is painted. The buffer holds three bytes a pixel, 640 * 360 * 3 = 691200 in all.
    wxImage image(640, 360, false);
    std::memset(image.GetData(), 255, 640 * 360 * 3);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    paint(gc.get());
    // A context made on a wxImage writes its drawing back to the image at the latest when it is
    // destroyed. It has to go before the image is returned, or the reference could still be blank.
    gc.reset();
    return image;
}

// The sizes are compared before the bytes, so the length taken from the first image also holds for
// the second. An alpha channel isn't compared; the label test checks separately that there is
// none.
bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// Goes through the factory, not the diagram classes, so the tests that use it also check which
// type number leads to which picture.
std::unique_ptr<DelvarisReportDiagram> Make(int type, const wxXmlNode* node, double width = 100) {
    return DelvarisReportDiagramFactory().Create({node, type, width, {}});
}

using Strings = std::vector<wxString>;

// Expects ten labels in the order the drawing takes them: t[0] feed, t[1] backwash tank, t[2]
// permeate, t[3] air scour, then tank and flow of acid, base and chlorite. The index isn't
// checked, so a shorter list would read past the end.
wxImage Overview(const Strings& t) {
    return Reference([&](wxGraphicsContext* gc) {
        uf::OverviewGraph(gc, 640, 360, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9]);
    });
}

// Six labels: the first four as in Overview, then tank and flow of the chlorite, which stand at
// t[4] and t[5] here and not at t[8] and t[9].
wxImage Seawater(const Strings& t) {
    return Reference(
        [&](wxGraphicsContext* gc) { uf::OverviewGraphSeawater(gc, 640, 360, t[0], t[1], t[2], t[3], t[4], t[5]); });
}

wxImage Design(const wxString& label) {
    return Reference([&](wxGraphicsContext* gc) { uf::DesignGraph(gc, 640, 360, label); });
}

} // namespace

// Each case pairs report parameters with a picture painted from the finished label texts, so a
// wrong label shows up as differing pixels. A label whose parameter is missing is expected as an
// empty string, except for the fixed "BW" of the overview's backwash tank.
TEST(UFReportDiagram, LabelsFromTheReportParameters) {
    struct Case {
        const char* name;
        int type;
        UFElement element;
        wxImage expected;
    };
    // A tank label joins the chemical's name and the tank's volume with a colon and a line break,
    // and the colon comes with the volume. A volume of 5 m3 without a name therefore gives ":\n5
    // m3", and a name without a volume gives "NaOCl" alone.
    const std::vector<Case> cases{
        {"design feed with markup in the unit", 0, UFElement({{"feed", "120", "m&lt;sup&gt;3&lt;/sup&gt;/h"}}),
         Design(wxS("Feed: 120 m3/h"))},
        {"the later of two feeds", 0, UFElement({{"feed", "1", "x"}, {"feed", "2", "y"}}), Design(wxS("Feed: 2 y"))},
        {"names are case-sensitive", 0, UFElement({{"Feed", "1", "x"}}), Design(wxString())},
        {"no parameters: the full drawing without labels", 0, UFElement({}), Design(wxString())},
        {"backwash label without a unit", 1, UFElement({{"bw", "7"}, {"feed", "1", "x"}}), Design(wxS("BW: 7 1"))},
        {"overview with every parameter", 2,
         UFElement({{"feed", "100", "m3/h"},
                    {"treated", "90", "m3/h"},
                    {"airscour", "12", "Nm3/h"},
                    {"acid", "HCl"},
                    {"acidtank", "2", "m3"},
                    {"acidflow", "3", "l/h"},
                    {"base", "NaOH"},
                    {"basetank", "4", "m3"},
                    {"baseflow", "5", "l/h"},
                    {"chlorite", "NaOCl"},
                    {"chloritetank", "6", "m3"},
                    {"chloriteflow", "7", "l/h"}}),
         Overview({wxS("Feed: 100 m3/h"), wxS("BW"), wxS("Permeate: 90 m3/h"), wxS("Air scour:\n12 Nm3/h"),
                   wxS("HCl:\n2 m3"), wxS("3 l/h"), wxS("NaOH:\n4 m3"), wxS("5 l/h"), wxS("NaOCl:\n6 m3"),
                   wxS("7 l/h")})},
        {"tank without the chemical's name", 2, UFElement({{"acidtank", "5", "m3"}, {"chlorite", "NaOCl"}}),
         Overview({wxString(), wxS("BW"), wxString(), wxString(), wxS(":\n5 m3"), wxString(), wxString(), wxString(),
                   wxS("NaOCl"), wxString()})},
        {"overview without parameters keeps the backwash tank's text", 2, UFElement({}),
         Overview({wxString(), wxS("BW"), wxString(), wxString(), wxString(), wxString(), wxString(), wxString(),
                   wxString(), wxString()})},
        {"seawater overview reads no acid or base", 3,
         UFElement({{"feed", "1", "a"},
                    {"acid", "HCl"},
                    {"base", "NaOH"},
                    {"treated", "2", "b"},
                    {"airscour", "3", "c"},
                    {"chlorite", "NaOCl"},
                    {"chloritetank", "4", "d"},
                    {"chloriteflow", "5", "e"}}),
         Seawater({wxS("Feed: 1 a"), wxS("BW"), wxS("Permeate: 2 b"), wxS("Air scour:\n3 c"), wxS("NaOCl:\n4 d"),
                   wxS("5 e")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto diagram = Make(c.type, c.element.Node());
        const wxImage picture = diagram->GetImage();
        EXPECT_EQ(picture.GetSize(), wxSize(640, 360));
        // Without alpha the RGB buffer is the whole picture, which is what SamePixels relies on.
        EXPECT_FALSE(picture.HasAlpha());
        EXPECT_TRUE(SamePixels(picture, c.expected));
    }
}

// A chemical's value is its name as a message id (the tank shows the value
// itself when there is no translation); an empty unit stays empty.
TEST(UFReportDiagram, ChemicalNamesAreMessageIds) {
    // The blank between value and unit is written even when the unit is empty, so the expected
    // tank label is "NaOCl:\n1 " with a blank at its end.
    const UFElement element({{"chlorite", "NaOCl", ""}, {"chloritetank", "1", ""}});
    EXPECT_TRUE(SamePixels(Make(3, element.Node())->GetImage(),
                           Seawater({wxString(), wxS("BW"), wxString(), wxString(), wxS("NaOCl:\n1 "), wxString()})));
}

TEST(UFReportDiagram, NullElementGivesAWhitePicture) {
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        const wxImage picture = Make(type, nullptr)->GetImage();
        // Fatal on purpose: the scan below reads 640 * 360 * 3 bytes and would run past a smaller
        // buffer.
        ASSERT_EQ(picture.GetSize(), wxSize(640, 360));
        const unsigned char* data = picture.GetData();
        EXPECT_TRUE(std::all_of(data, data + 640 * 360 * 3, [](unsigned char b) { return b == 255; }));
    }
}

TEST(UFReportDiagram, NamesAndSharedPictures) {
    const UFElement element({{"feed", "1", "x"}});
    const std::vector<std::pair<int, const char*>> names{{0, "uf_design_diagram"},
                                                         {1, "uf_backwash_diagram"},
                                                         {2, "uf_overview_diagram"},
                                                         {3, "uf_overview_diagram_seawater"}};
    for (const auto& [type, name] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Make(type, element.Node())->GetName(), wxString::FromAscii(name));
    }
    // wxImage shares its pixels by reference count. Equal data pointers, not just equal pixels,
    // show that copying the diagram neither repaints nor duplicates the picture.
    const UFDesignDiagram original(element.Node(), 120.5);
    const UFDesignDiagram copy(original); // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(copy.GetImage().GetData(), original.GetImage().GetData());
    EXPECT_EQ(copy.GetName(), wxS("uf_design_diagram"));
}

// The element is null, which the known types accept, so the exception can come from the type
// alone. 4 is the first number after the known range of 0 to 3.
TEST(UFReportDiagram, FactoryRefusesUnknownTypes) {
    for (const int type : {4, -1, 1000}) {
        SCOPED_TRACE(type);
        // Written out instead of EXPECT_THROW because the message is checked too. ADD_FAILURE
        // isn't fatal, so the remaining types are still tried.
        try {
            Make(type, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Unknown PDF Report diagram");
        }
    }
}

// A tag runs from a < to the next >, and an unclosed one takes the rest of the text with it. A >
// outside a tag is ordinary text. In "<<a>>b" the first < opens, the second is part of the tag,
// the first > closes it, and ">b" is left.
TEST(XMLHelpers, StringWithoutMarkUp) {
    const std::vector<std::pair<wxString, wxString>> cases{
        {wxS("m<sup>3</sup>/h"), wxS("m3/h")},
        {wxS("a > b"), wxS("a > b")},
        {wxS("x<unclosed tag"), wxS("x")},
        {wxS("<b><i>bold</i></b>"), wxS("bold")},
        {wxS("<<a>>b"), wxS(">b")},
        {wxString(), wxString()},
        {wxString::FromUTF8("\xC2\xB0"
                            "C<sub>x</sub>"),
         wxString::FromUTF8("\xC2\xB0"
                            "Cx")},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in.utf8_string());
        EXPECT_EQ(XMLHelpers::StringWithoutMarkUp(in), out);
    }
}
