// Images of the PDF layer: formats, sizes, and each embedded once.
#include "pdf_test_support.h"

#include <aquacommon/pdf/pdf_document.h>

#include <set>
#include <sstream>

using namespace pdftest;

namespace {

/// A two-coloured test picture: left half red, right half blue.
wxImage Picture(int w, int h, bool alphaHole = false) {
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x < w / 2)
                image.SetRGB(x, y, 255, 0, 0);
            else
                image.SetRGB(x, y, 0, 0, 255);
        }
    if (alphaHole) {
        image.SetAlpha();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.SetAlpha(x, y, (x < w / 4) ? 0 : 255);
    }
    return image;
}

std::filesystem::path SavePicture(const testsupport::TempDir& dir, const std::string& name, wxBitmapType type,
                                  const wxImage& image) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    const auto path = dir.File(name);
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path.string()), type));
    return path;
}

struct ImageRow {
    int page;
    int width, height;
    std::string encoding;
    int xppi;
    int object; ///< the PDF object holding the pixels
};

std::vector<ImageRow> ListImages(const std::filesystem::path& pdf) {
    std::istringstream lines(Shell("pdfimages -list " + Quote(pdf)));
    std::vector<ImageRow> rows;
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        if (++n <= 2) continue; // header lines
        std::istringstream f(line);
        ImageRow r;
        std::string num, type, color, comp, bpc, interp, id, xppi;
        f >> r.page >> num >> type >> r.width >> r.height >> color >> comp >> bpc >> r.encoding >> interp >> r.object >>
            id >> xppi;
        if (type != "image") continue; // soft masks are listed as "smask"
        r.xppi = std::stoi(xppi);
        rows.push_back(r);
    }
    return rows;
}

} // namespace

TEST(PdfImage, EachImageIsEmbeddedOnceWhateverHowOftenItIsDrawn) {
    testsupport::TempDir dir;
    const auto png = SavePicture(dir, "logo.png", wxBITMAP_TYPE_PNG, Picture(120, 40));
    const auto gif = testsupport::Fixture("pdf/two-colour.gif"); // red and blue halves, 90 x 30
    const auto jpg = SavePicture(dir, "photo.jpg", wxBITMAP_TYPE_JPEG, Picture(64, 64));
    PdfDocument doc(wxLANDSCAPE);
    for (int page = 0; page < 3; ++page) {
        doc.AddPage();
        EXPECT_TRUE(doc.Image(wxString::FromUTF8(png.string()), 9.5, 10, 30));
        EXPECT_TRUE(doc.Image(wxString::FromUTF8(gif.string()), 258, 10, 30));
    }
    EXPECT_TRUE(doc.Image(wxString::FromUTF8(jpg.string()), 50, 50, 20, 20));
    EXPECT_TRUE(doc.Image(wxS("uf_design_diagram"), Picture(64, 36), 100, 50));
    // The name decides: a second picture under the same name is the first one again.
    EXPECT_TRUE(doc.Image(wxS("uf_design_diagram"), Picture(10, 10), 100, 100));
    EXPECT_FALSE(doc.Image(wxS("/nonexistent/logo.png"), 0, 0));
    EXPECT_FALSE(doc.Image(wxS("invalid"), wxImage(), 0, 0));
    const auto pdf = Save(doc, dir);
    const auto rows = ListImages(pdf);
    EXPECT_EQ(rows.size(), 9u); // every drawing is listed ...
    std::set<int> objects;
    for (const ImageRow& r : rows) objects.insert(r.object);
    EXPECT_EQ(objects.size(), 4u) << Shell("pdfimages -list " + Quote(pdf)); // ... four images held
    std::map<std::string, int> encodings;
    for (const ImageRow& r : rows) ++encodings[r.encoding];
    EXPECT_EQ(encodings["jpeg"], 1); // the JPEG file goes in as it is
    EXPECT_EQ(encodings["image"], 8);
    // The named picture at its own size: one pixel per point, 72 dpi.
    bool named = false;
    for (const ImageRow& r : rows)
        if (r.width == 64 && r.height == 36) {
            named = true;
            EXPECT_EQ(r.xppi, 72);
        }
    EXPECT_TRUE(named);
}

TEST(PdfImage, SizesProportionsAndTransparency) {
    testsupport::TempDir dir;
    const auto png = SavePicture(dir, "alpha.png", wxBITMAP_TYPE_PNG, Picture(80, 40, true));
    PdfDocument doc;
    doc.AddPage();
    // Width given: the height follows from the proportions (40 x 20 mm).
    EXPECT_TRUE(doc.Image(wxString::FromUTF8(png.string()), 20, 20, 40));
    // Height given: the width follows (20 x 10 mm).
    EXPECT_TRUE(doc.Image(wxString::FromUTF8(png.string()), 20, 60, 0, 10));
    const auto pdf = Save(doc, dir);
    const wxImage page = Render(pdf, 1, dir);
    EXPECT_TRUE(Near(PixelMm(page, 25, 30), 255, 255, 255)); // transparent quarter
    EXPECT_TRUE(Near(PixelMm(page, 35, 30), 255, 0, 0));
    EXPECT_TRUE(Near(PixelMm(page, 55, 30), 0, 0, 255));
    EXPECT_TRUE(Near(PixelMm(page, 55, 41), 255, 255, 255)); // below 20 mm height
    EXPECT_TRUE(Near(PixelMm(page, 38, 65), 0, 0, 255));
    EXPECT_TRUE(Near(PixelMm(page, 42, 65), 255, 255, 255)); // right of 20 mm width
}
