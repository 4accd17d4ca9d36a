// Drawings as pictures for the views: the shapes as the report draws them,
// without texts, compared with rsvg-convert's rendering of the same drawing
// without its texts, and the pages of the PDF layer turned into pixels.
#include "svg_test_support.h"

#include <aquacommon/svg/svg_graphic_info.h>
#include <aquacommon/svg/svg_picture.h>
#include <aquacommon/svg/svg_style_sheet.h>

#include "log_capture.h"

#include <wx/sstream.h>

#include <iostream>

using namespace svgtest;
using aquacommon::svg::ShapesPicture;

namespace {

/// The colour and alpha of one pixel.
struct Pixel {
    // Held as int so that a failed expectation prints numbers; unsigned char values would be
    // printed as characters.
    int r, g, b, a;
};

// An image without an alpha channel counts as opaque. The check has to come first, as GetAlpha
// needs the channel to exist.
Pixel At(const wxImage& image, int x, int y) {
    return Pixel{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                 image.HasAlpha() ? image.GetAlpha(x, y) : 255};
}

/// The document with its text elements taken out, as SVG text.
std::string WithoutTexts(const wxXmlDocument& document) {
    // The elements are removed from a copy, because the caller still draws the original document.
    wxXmlDocument copy;
    aquacommon::svg::CopyDocument(document, copy);
    // Elements still to be searched; a stack takes the place of recursion. The document must have
    // a root, which the callers assert or take from text they wrote.
    std::vector<wxXmlNode*> next{copy.GetRoot()};
    while (!next.empty()) {
        wxXmlNode* node = next.back();
        next.pop_back();
        for (wxXmlNode* child = node->GetChildren(); child;) {
            // Fetched before the child may be deleted, since its link to the next sibling goes
            // with it.
            wxXmlNode* following = child->GetNext();
            if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == wxS("text")) {
                // RemoveChild merely unlinks the node, so it has to be deleted as well; that frees
                // the tspans and characters below it. A removed text is never put on the stack.
                node->RemoveChild(child);
                delete child;
            } else if (child->GetType() == wxXML_ELEMENT_NODE) {
                next.push_back(child);
            }
            child = following;
        }
    }
    wxStringOutputStream out;
    copy.Save(out);
    return std::string(out.GetString().utf8_str());
}

/// rsvg-convert's picture of the SVG text at width x height pixels, laid on
/// white (as Compare reads colours without alpha).
wxImage ReferencePicture(const std::string& svg, int width, int height, const testsupport::TempDir& dir) {
    // The file names are fixed, so a second call with the same folder overwrites the first drawing
    // and its picture.
    const auto file = dir.File("drawing.svg");
    EXPECT_TRUE(testsupport::WriteFileBytes(file, svg));
    const auto png = dir.File("reference.png");
    // Width and height are both given, so that the picture has the size of the one it is compared
    // with. The paths are quoted for the shell.
    pdftest::Shell("rsvg-convert -b white -w " + std::to_string(width) + " -h " + std::to_string(height) + " -o " +
                   pdftest::Quote(png) + " " + pdftest::Quote(file));
    return LoadPng(png);
}

/// The picture laid on white.
wxImage OnWhite(const wxImage& picture) {
    // The pixels are left uninitialised (false), which is fine as the loops set each one.
    wxImage out(picture.GetWidth(), picture.GetHeight(), false);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const Pixel p = At(picture, x, y);
            // Source-over on white in whole numbers, where adding 127 rounds to the nearest. Alpha
            // 255 gives c back and alpha 0 gives 255. For c = 0 and alpha 128 it is (0 + 255 * 127
            // + 127) / 255 = 127.
            auto blend = [&](int c) { return static_cast<unsigned char>((c * p.a + 255 * (255 - p.a) + 127) / 255); };
            out.SetRGB(x, y, blend(p.r), blend(p.g), blend(p.b));
        }
    return out;
}

} // namespace

TEST(SvgPicture, DrawingsLookAsRsvgConvertDrawsThemWithoutTheirTexts) {
    int status = 0;
    testsupport::RunCommand("rsvg-convert --version >/dev/null 2>&1", &status);
    // Without the tool the test fails instead of being skipped, so a machine that lacks it can't
    // pass unnoticed.
    ASSERT_EQ(status, 0) << "rsvg-convert (package librsvg2-bin) is needed; scripts/setup.sh installs it";

    struct Case {
        const char* name;
        std::filesystem::path folder;
        const char* file;
        double scale; ///< picture pixels per user unit
    };
    const Case cases[] = {
        {"holes", testsupport::Fixture("svg"), "holes.svg", 1},
        {"clips", testsupport::Fixture("svg"), "clips.svg", 1},
        {"gradients", testsupport::Fixture("svg"), "gradients.svg", 1},
        {"transforms", testsupport::Fixture("svg"), "transforms.svg", 1},
        {"paint", testsupport::Fixture("svg"), "paint.svg", 1},
        {"text, its shapes only", testsupport::Fixture("svg"), "text.svg", 1},
        {"paint, enlarged", testsupport::Fixture("svg"), "paint.svg", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that a picture left by an earlier drawing can't be read as
        // this row's reference.
        testsupport::TempDir dir;
        const auto doc = FileLoadPolicy::Load(wxString::FromUTF8(c.file), wxString::FromUTF8(c.folder.string()));
        ASSERT_TRUE(doc && doc->GetRoot());
        // Used just to read the root's width and height. The fallback of 0 for a missing length is
        // caught by the two assertions below.
        SvgToPdfConverter probe;
        // The cast cuts off fractions after scaling. With a scale of 2 the same drawing is asked
        // for at twice its width and height, which exercises enlargement.
        const int w = static_cast<int>(probe.ParseLength(doc->GetRoot(), wxS("width"), 0) * c.scale);
        const int h = static_cast<int>(probe.ParseLength(doc->GetRoot(), wxS("height"), 0) * c.scale);
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);

        const wxImage mine = ShapesPicture(*doc, w, h);
        ASSERT_TRUE(mine.IsOk());
        ASSERT_EQ(mine.GetSize(), wxSize(w, h));
        // The texts are taken out for the reference alone. ShapesPicture gets the whole document
        // and has to leave them out by itself, or the two pictures differ.
        const wxImage theirs = ReferencePicture(WithoutTexts(*doc), w, h, dir);
        const Difference d = Compare(OnWhite(mine), theirs);
        std::cout << c.name << ": " << d.differingShare * 100 << " % differ, mean " << d.meanDifference << "\n";
        // A share of 0.003 is 0.3 % in the line printed above. The limits are separate checks, so
        // a drawing can break one and keep the other.
        EXPECT_LE(d.differingShare, 0.003) << "mean difference " << d.meanDifference;
        EXPECT_LT(d.meanDifference, 3.0);
    }
}

TEST(SvgPicture, ThePlantDrawingOfTheImageArchiveLooksAsRsvgConvertDrawsIt) {
    testsupport::TempDir dir;
    const auto doc = ArchiveLoadPolicy::Load(wxS("svg/plant.svg"),
                                             wxString::FromUTF8((testsupport::SourceDir() / "data").string() + "/"));
    ASSERT_TRUE(doc && doc->GetRoot());
    const wxImage mine = ShapesPicture(*doc, 540, 300);
    ASSERT_TRUE(mine.IsOk());
    const Difference d = Compare(OnWhite(mine), ReferencePicture(WithoutTexts(*doc), 540, 300, dir));
    EXPECT_LE(d.differingShare, 0.003) << "mean difference " << d.meanDifference;
    EXPECT_LT(d.meanDifference, 3.0);
}

// Where the view box and the picture have different shapes, the smaller scale counts. For 20 x 20
// units on 200 x 100 pixels that is 5, so the drawing is 100 pixels wide and, when centred, starts
// at x = 50. The 10-unit square then covers x from 50 to 100 and y from 0 to 50: (60,10) is red
// and (40,10) is clear.
TEST(SvgPicture, PlacesTheDrawingAsItsViewBoxAndAspectRatioSay) {
    // A red square filling the view box, on a picture of another shape.
    struct Case {
        const char* name;
        const char* root;
        int width, height;
        int redX, redY;     ///< a pixel the square covers
        int clearX, clearY; ///< a pixel left transparent
    };
    // With xMinYMid the same square starts at x = 0 and ends at 50, so x = 60 is clear. With none
    // the scales are 10 across and 5 down, and the square reaches x = 100: 90 is red and 110 is
    // clear.
    const Case cases[] = {
        {"no viewBox: one pixel per user unit", "width=\"100\" height=\"50\"", 100, 50, 5, 5, 50, 5},
        {"viewBox scaled up", "width=\"100\" height=\"100\" viewBox=\"0 0 20 20\"", 100, 100, 45, 45, 55, 55},
        {"centred when it meets", "width=\"200\" height=\"100\" viewBox=\"0 0 20 20\"", 200, 100, 60, 10, 40, 10},
        {"at the left with xMinYMid",
         "width=\"200\" height=\"100\" viewBox=\"0 0 20 20\" preserveAspectRatio=\"xMinYMid\"", 200, 100, 10, 10, 60,
         10},
        {"stretched with none", "width=\"200\" height=\"100\" viewBox=\"0 0 20 20\" preserveAspectRatio=\"none\"", 200,
         100, 90, 45, 110, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = ParseSvg(Svg("<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#f00\"/>", c.root));
        const wxImage picture = ShapesPicture(*doc, c.width, c.height);
        ASSERT_TRUE(picture.IsOk());
        // The probes lie some pixels away from the square's edges, where smoothing could mix the
        // colour with transparency.
        const Pixel red = At(picture, c.redX, c.redY);
        EXPECT_EQ(red.r, 255);
        EXPECT_EQ(red.g, 0);
        EXPECT_EQ(red.a, 255);
        EXPECT_EQ(At(picture, c.clearX, c.clearY).a, 0);
    }
}

TEST(SvgPicture, TakesTheClassRulesItIsGivenInsteadOfReadingThemAgain) {
    // A reader that has read the drawing's style sheets hands them over:
    // the picture draws by those rules, and reads no style element itself.
    const auto doc = ParseSvg(Svg("<style>.c{fill:#f00}</style><rect class='c' width='100' height='100'/>"));
    // This document supplies nothing but a rule for the same class name in another colour, so the
    // pixel's colour tells which sheet was used.
    const auto other = ParseSvg(Svg("<style>.c{fill:#00f}</style>"));
    auto sheet = std::make_shared<aquacommon::svg::SvgStyleSheet>();
    // The callback accepts all the work it is asked about, so reading the sheet can't be stopped
    // by a budget here.
    ASSERT_TRUE(sheet->AddAll(other->GetRoot(), [](double) { return true; }));
    const Pixel own = At(ShapesPicture(*doc, 100, 100), 50, 50);
    EXPECT_EQ(own.r, 255);
    EXPECT_EQ(own.b, 0);
    // Blue with no red shows that the given sheet replaces the drawing's own rule, which is still
    // in the document.
    const Pixel given = At(ShapesPicture(*doc, 100, 100, nullptr, nullptr, sheet), 50, 50);
    EXPECT_EQ(given.r, 0);
    EXPECT_EQ(given.b, 255);
}

TEST(SvgPicture, LeavesTextsOutAndTheDocumentAsItWas) {
    // One text lies directly in the root and the other in a group with a tspan, so leaving out the
    // root's children alone would not be enough.
    const auto doc = ParseSvg(Svg("<text x=\"10\" y=\"50\" font-size=\"40\">WWW</text>"
                                  "<g><text x=\"10\" y=\"90\" font-size=\"40\"><tspan>WWW</tspan></text></g>"));
    const wxImage picture = ShapesPicture(*doc, 100, 100);
    ASSERT_TRUE(picture.IsOk());
    // Counts the pixels that aren't fully transparent; one faintly painted pixel is enough to fail
    // the test.
    int painted = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) painted += At(picture, x, y).a != 0;
    EXPECT_EQ(painted, 0);
    wxStringOutputStream out;
    doc->Save(out);
    // Three letters in each of the two texts. Freq is case-sensitive, so the small w in attribute
    // names doesn't count.
    EXPECT_EQ(out.GetString().Freq('W'), 6u) << "the texts stay in the caller's document";
}

TEST(SvgPicture, GivesNoPictureWithoutADrawingOrPixelsOrBeyondItsBound) {
    const auto doc = ParseSvg(Svg("<rect width=\"10\" height=\"10\"/>"));
    const wxXmlDocument empty;
    // The bound itself is still allowed. The row that uses it has a height of 1, which keeps the
    // picture small in memory.
    const int side = aquacommon::svg::kMaxPictureSide;
    struct Case {
        const char* name;
        const wxXmlDocument* document;
        int width, height;
        bool picture;
    };
    const Case cases[] = {
        {"no root", &empty, 10, 10, false},
        {"no width", doc.get(), 0, 10, false},
        {"negative height", doc.get(), 10, -1, false},
        {"wider than the bound", doc.get(), side + 1, 10, false},
        {"taller than the bound", doc.get(), 10, side + 1, false},
        {"at the bound", doc.get(), side, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShapesPicture(*c.document, c.width, c.height).IsOk(), c.picture);
    }
}

TEST(SvgPicture, IsBoundedAsTheReportsDrawing) {
    // More "use"s than the budget of such a small drawing holds: the picture
    // ends early, with the report's warning, instead of drawing 10^6
    // rectangles.
    std::string body = "<defs><rect id=\"r\" width=\"1\" height=\"1\"/>";
    // Each group refers ten times to the one before it, starting with the rectangle: a draws 10, b
    // 100, and f 10^6, from a text of just 60 uses in the definitions.
    const char* previous = "r";
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (const char* name : names) {
        body += std::string("<g id=\"") + name + "\">";
        for (int i = 0; i < 10; ++i) body += std::string("<use xlink:href=\"#") + previous + "\"/>";
        body += "</g>";
        // Moves the chain on, so that the next group multiplies this one by ten.
        previous = name;
    }
    // The definitions draw nothing by themselves; this one use sets off the whole chain.
    body += "</defs><use xlink:href=\"#f\"/>";
    const auto doc = ParseSvg(Svg(body));
    // Has to exist before the picture is drawn in order to catch its warning.
    testsupport::LogCapture log;
    EXPECT_TRUE(ShapesPicture(*doc, 100, 100).IsOk());
    // One warning for the whole picture, however many uses are left undone. It is asserted because
    // the next line reads the first message.
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].utf8_string(), WorkStop(Svg(body))) << log.Messages()[0];
}

TEST(PdfRenderPage, TurnsARectangleOfAPageIntoPixels) {
    PdfDocument doc(wxPORTRAIT, wxS("pt"));
    doc.AddPage();
    doc.SetFillColour(PdfColour(0, 0, 255));
    // The square covers 10 to 30 points both ways. An area of 40 x 40 points on 80 x 80 pixels
    // gives 2 pixels a point, so it lands on pixels 20 to 60: (40,40) is its centre and (10,10)
    // lies outside.
    doc.Rect(10, 10, 20, 20, PDF_STYLE_FILL);
    struct Case {
        const char* name;
        int page;
        double x, y, w, h;
        int pw, ph;
        bool picture;
    };
    // Pages count from 1, so in a document of one page both 0 and 2 must give an invalid image.
    const Case cases[] = {
        {"the square's corner, doubled", 1, 0, 0, 40, 40, 80, 80, true},
        {"page 0", 0, 0, 0, 40, 40, 80, 80, false},
        {"a page not made", 2, 0, 0, 40, 40, 80, 80, false},
        {"no area", 1, 0, 0, 0, 40, 80, 80, false},
        {"no pixels", 1, 0, 0, 40, 40, 0, 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is rendered without closing the document first, and the same document serves
        // all the rows.
        const wxImage image = doc.RenderPage(c.page, c.x, c.y, c.w, c.h, c.pw, c.ph);
        ASSERT_EQ(image.IsOk(), c.picture);
        // The refused rows end here, as an invalid image has no size or pixels to read.
        if (!c.picture) continue;
        EXPECT_EQ(image.GetSize(), wxSize(c.pw, c.ph));
        const Pixel inside = At(image, 40, 40), outside = At(image, 10, 10);
        // Blue at full and red at 0 would also reveal swapped colour channels.
        EXPECT_EQ(inside.b, 255);
        EXPECT_EQ(inside.r, 0);
        EXPECT_EQ(inside.a, 255);
        // Unpainted parts of the page stay transparent and aren't filled with a white sheet.
        EXPECT_EQ(outside.a, 0);
    }
}
