// The SVG fixtures drawn by our converter and by rsvg-convert, both as PDF
// and rendered by poppler at 96 dpi (one pixel per user unit), compared
// pixel by pixel. Antialiasing and glyph placement differ a little between
// the two; a wrong fill rule, clip, gradient or transform changes thousands
// of pixels.
#include "svg_test_support.h"

#include <aquacommon/svg/svg_graphic_info.h>

#include <iostream>

using namespace svgtest;

namespace {

struct Fixture {
    const char* name;
    double maxDifferingShare; ///< of pixels differing by more than the tolerance
};

std::string FixtureDir() { return testsupport::Fixture("svg").string(); }

} // namespace

TEST(SvgRenderCompare, FixturesLookAsRsvgConvertDrawsThem) {
    int status = 0;
    testsupport::RunCommand("rsvg-convert --version >/dev/null 2>&1", &status);
    ASSERT_EQ(status, 0) << "rsvg-convert (package librsvg2-bin) is needed; scripts/setup.sh installs it";

    const Fixture fixtures[] = {
        {"holes", 0.003},      {"clips", 0.003}, {"gradients", 0.003},
        {"transforms", 0.003}, {"text", 0.006},  {"paint", 0.003},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        testsupport::TempDir dir;
        const std::string file = std::string(f.name) + ".svg";
        const auto doc = FileLoadPolicy::Load(wxString::FromUTF8(file), wxString::FromUTF8(FixtureDir()));
        ASSERT_TRUE(doc && doc->GetRoot());
        SvgToPdfConverter probe;
        const int w = static_cast<int>(probe.ParseLength(doc->GetRoot(), wxS("width"), 0));
        const int h = static_cast<int>(probe.ParseLength(doc->GetRoot(), wxS("height"), 0));
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);

        PlainReport report(wxS("pt"));
        report.AddPage();
        report.SetXY(0, 0);
        SvgToPdfConverter converter;
        ASSERT_TRUE(converter.ConvertSvgToPdf(doc->GetRoot(), &report, 0, 0, w * 0.75, h * 0.75));
        const auto ours = dir.File("ours.pdf");
        ASSERT_TRUE(report.SaveAsFile(wxString::FromUTF8(ours.string())));

        const auto reference = dir.File("reference.pdf");
        pdftest::Shell("rsvg-convert -f pdf -o " + pdftest::Quote(reference) + " " +
                       pdftest::Quote(testsupport::Fixture("svg/" + file)));

        const wxImage mine = RenderPdf(ours, w, h, dir.File("ours"));
        const wxImage theirs = RenderPdf(reference, w, h, dir.File("reference"));
        Keep(dir.File("ours.png"), std::string(f.name) + "-ours.png");
        Keep(dir.File("reference.png"), std::string(f.name) + "-rsvg.png");
        Keep(ours, std::string(f.name) + "-ours.pdf");
        const Difference d = Compare(mine, theirs);
        std::cout << f.name << ": " << d.differingShare * 100 << " % differ, mean " << d.meanDifference << "\n";
        EXPECT_LE(d.differingShare, f.maxDifferingShare)
            << "mean difference " << d.meanDifference << " over " << d.width << "x" << d.height;
        EXPECT_LT(d.meanDifference, 3.0);
    }
}
