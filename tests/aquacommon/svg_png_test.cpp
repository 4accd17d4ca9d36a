// PNG pictures of drawings checked before the picture library decodes them:
// ordinary pictures pass and look as they did, image data that inflates
// beyond its rows is refused after little work, compressed chunks the
// pixels don't need are left out, and the work is charged as it is done.
#include <aquacommon/svg/svg_png.h>
#include <aquacommon/svg/svg_work.h>

#include <testsupport/png_chunks.h>

#include "pdf_test_support.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <ctime>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace png = testsupport::png;
using aquacommon::svg::CheckPng;
using aquacommon::svg::kPngSlackBytes;
using aquacommon::svg::PngVerdict;

const char* Name(PngVerdict verdict) {
    switch (verdict) {
    case PngVerdict::Passed: return "passed";
    case PngVerdict::Broken: return "broken";
    case PngVerdict::Inflates: return "inflates";
    case PngVerdict::Spent: return "spent";
    }
    return "?";
}

/// A check with its work counted (no budget).
struct Checked {
    PngVerdict verdict;
    std::string bytes;
    double units = 0;
    double seconds = 0; ///< processor time

    explicit Checked(const std::string& picture) {
        const std::clock_t start = std::clock();
        auto result = CheckPng(picture.data(), picture.size(), [this](double u) {
            units += u;
            return true;
        });
        seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        verdict = result.verdict;
        bytes.assign(result.bytes.begin(), result.bytes.end());
    }
};

/// The types of a picture's chunks, separated by spaces.
std::string Types(const std::string& picture) {
    std::string types;
    for (std::size_t at = 8; at + 12 <= picture.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(picture.data() + at);
        const std::size_t length = std::size_t{p[0]} << 24 | std::size_t{p[1]} << 16 | std::size_t{p[2]} << 8 | p[3];
        types += (types.empty() ? "" : " ") + picture.substr(at + 4, 4);
        at += 12 + length;
    }
    return types;
}

/// The picture as the library decodes it (as the views load theirs); an
/// empty image when it can't.
wxImage Load(const std::string& picture) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(picture.data(), picture.size());
    wxImage image;
    wxLogNull quiet;
    image.LoadFile(stream, wxBITMAP_TYPE_PNG);
    return image;
}

/// The picture as the toolkit saves `image` with the PNG options `options`.
std::string Saved(wxImage image, const std::vector<std::pair<wxString, int>>& options = {}) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    for (const auto& [name, value] : options) image.SetOption(name, value);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

/// A picture of `width` x `height` pixels of some colours (`colours` of
/// them, at random), with `alpha` when asked.
wxImage Noise(int width, int height, int colours, bool alpha) {
    std::mt19937 random(11);
    wxImage image(width, height, false);
    if (alpha) image.InitAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto c = static_cast<unsigned char>(random() % colours * (255 / std::max(1, colours - 1)));
            image.SetRGB(x, y, c, static_cast<unsigned char>(255 - c), static_cast<unsigned char>(c / 2));
            if (alpha) image.SetAlpha(x, y, static_cast<unsigned char>(c % 2 ? 255 : c / 3));
        }
    return image;
}

/// Red, green and blue of the pixel at x, y of the interlaced picture below.
unsigned char Channel(int x, int y, int c) { return static_cast<unsigned char>(x * 37 + y * 11 + c * 90); }

/// A picture of 13 x 11 pixels of 8-bit red, green and blue, interlaced:
/// its seven passes, each a smaller picture of rows with filter byte 0.
std::string Interlaced(const std::vector<std::string>& ancillary) {
    const int width = 13, height = 11;
    struct Pass {
        int x, y, dx, dy;
    };
    const Pass passes[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string rows;
    for (const Pass& p : passes) {
        if (p.x >= width || p.y >= height) continue;
        for (int y = p.y; y < height; y += p.dy) {
            rows.push_back('\0');
            for (int x = p.x; x < width; x += p.dx)
                for (int c = 0; c < 3; ++c) rows.push_back(static_cast<char>(Channel(x, y, c)));
        }
    }
    std::vector<std::string> chunks{png::Header(width, height, 8, 2, true)};
    chunks.insert(chunks.end(), ancillary.begin(), ancillary.end());
    chunks.push_back(png::Chunk("IDAT", png::Deflate(rows)));
    chunks.push_back(png::Chunk("IEND", ""));
    return png::Picture(chunks);
}

/// A zTXt (or iCCP) chunk: a name, a zero byte, compression method 0 and
/// the zlib `stream`.
std::string Compressed(const std::string& type, const std::string& stream) {
    return png::Chunk(type, std::string(type == "iCCP" ? "profile" : "Comment") + '\0' + '\0' + stream);
}

/// An iTXt chunk whose text is the zlib `stream`.
std::string InternationalText(const std::string& stream) {
    return png::Chunk("iTXt", std::string("Comment") + '\0' + '\1' + '\0' + '\0' + '\0' + stream);
}

const std::string kEnd = png::Chunk("IEND", "");

/// A picture of one black pixel, red, green and blue of 8 bits: its rows
/// are 4 zero bytes.
std::string BlackPixel(const std::vector<std::string>& before, const std::string& stream,
                       const std::vector<std::string>& after = {}) {
    std::vector<std::string> chunks{png::Header(1, 1, 8, 2)};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back(png::Chunk("IDAT", stream));
    chunks.insert(chunks.end(), after.begin(), after.end());
    chunks.push_back(kEnd);
    return png::Picture(chunks);
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha()) return false;
    const std::size_t pixels = static_cast<std::size_t>(a.GetWidth()) * a.GetHeight();
    return std::equal(a.GetData(), a.GetData() + 3 * pixels, b.GetData()) &&
           (!a.HasAlpha() || std::equal(a.GetAlpha(), a.GetAlpha() + pixels, b.GetAlpha()));
}

} // namespace

TEST(SvgPng, PassesOrdinaryPicturesWithTheChunksTheirPixelsNeedAndTheyLookAsBefore) {
    struct Case {
        const char* name;
        std::string picture;
        int depth, colour, interlace; ///< as its header says
        const char* kept;             ///< the types of the chunks passed on
    };
    const std::string row = png::Deflate(std::string(4, '\0'));
    const Case cases[] = {
        {"red, green, blue", Saved(Noise(64, 48, 256, false)), 8, 2, 0, "IHDR IDAT IDAT IEND"},
        {"with alpha", Saved(Noise(64, 48, 256, true)), 8, 6, 0, "IHDR IDAT IDAT IEND"},
        {"palette with alpha", Saved(Noise(40, 30, 4, true), {{wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_PALETTE}}), 8, 3,
         0, "IHDR PLTE tRNS IDAT IEND"},
        {"grey of 16 bits",
         Saved(Noise(50, 20, 256, false),
               {{wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_GREY}, {wxIMAGE_OPTION_PNG_BITDEPTH, 16}}),
         16, 0, 0, "IHDR IDAT IEND"},
        {"interlaced", Interlaced({}), 8, 2, 1, "IHDR IDAT IEND"},
        {"interlaced, with text, gamma and a compressed comment",
         Interlaced({png::Chunk("tEXt", std::string("Title") + '\0' + "plant"),
                     png::Chunk("gAMA", png::BigEndian(45455)), Compressed("zTXt", png::Deflate("a comment"))}),
         8, 2, 1, "IHDR IDAT IEND"},
        {"image data in two pieces, a chunk after the end",
         BlackPixel({png::Chunk("PLTE", std::string(3, '\0'))}, "", {png::Chunk("IDAT", row)}) +
             png::Chunk("tEXt", "after"),
         8, 2, 0, "IHDR PLTE IDAT IDAT IEND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.picture.size(), 29u);
        EXPECT_EQ(c.picture[24], c.depth);
        EXPECT_EQ(c.picture[25], c.colour);
        EXPECT_EQ(c.picture[28], c.interlace);
        const Checked checked(c.picture);
        ASSERT_EQ(checked.verdict, PngVerdict::Passed) << Name(checked.verdict);
        EXPECT_EQ(Types(checked.bytes), c.kept) << "of " << Types(c.picture);
        const wxImage before = Load(c.picture), after = Load(checked.bytes);
        ASSERT_TRUE(after.IsOk());
        EXPECT_TRUE(SamePixels(before, after));
        std::cout << c.name << ": " << checked.units << " units, " << checked.seconds * 1e3 << " ms\n";
    }
    // The interlaced picture's passes put together by the library are the
    // picture the test made.
    const wxImage interlaced = Load(Checked(Interlaced({})).bytes);
    ASSERT_EQ(interlaced.GetSize(), wxSize(13, 11));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_TRUE(interlaced.GetRed(x, y) == Channel(x, y, 0) && interlaced.GetGreen(x, y) == Channel(x, y, 1) &&
                        interlaced.GetBlue(x, y) == Channel(x, y, 2))
                << x << ", " << y;
}

TEST(SvgPng, LetsTheImageDataInflateToItsRowsAndTheSlackAndNotAByteMore) {
    // The rows of each shape worked out by hand: a filter byte and the
    // pixels in whole bytes for each row; for an interlaced picture the
    // same for each of its seven passes (an empty pass takes nothing). The
    // library decodes each from exactly that many bytes and not from one
    // fewer.
    struct Case {
        const char* name;
        std::uint32_t width, height;
        int depth, colour;
        bool adam7;
        std::size_t rows;
    };
    const Case cases[] = {
        {"1 x 1 red, green, blue", 1, 1, 8, 2, false, 1 * (1 + 3)},
        {"1 x 1 grey of 1 bit", 1, 1, 1, 0, false, 1 * (1 + 1)},
        {"5 x 3 palette of 1 bit", 5, 3, 1, 3, false, 3 * (1 + 1)},
        {"3 x 2 grey of 16 bits", 3, 2, 16, 0, false, 2 * (1 + 6)},
        {"9 x 2 grey and alpha of 8 bits", 9, 2, 8, 4, false, 2 * (1 + 18)},
        {"7 x 3 red, green, blue, alpha of 16 bits", 7, 3, 16, 6, false, 3 * (1 + 56)},
        // Passes of 1 x 1, 1 x 1, 2 x 1, 2 x 2, 4 x 2, 4 x 4 and 8 x 4.
        {"8 x 8 grey, interlaced", 8, 8, 8, 0, true, 2 + 2 + 3 + 2 * 3 + 2 * 5 + 4 * 5 + 4 * 9},
        // Passes of 1 x 1 and, at x = 1, 1 x 1; the others empty.
        {"2 x 1 grey of 16 bits, interlaced", 2, 1, 16, 0, true, 3 + 3},
        {"1 x 1 red, green, blue, alpha of 16 bits, interlaced", 1, 1, 16, 6, true, 1 + 8},
        // Passes of 5 x 1, 4 x 1, 9 x 1, 8 x 2, 17 x 1, 16 x 3, 33 x 2.
        {"33 x 5 grey and alpha, interlaced", 33, 5, 8, 4, true,
         (1 + 10) + (1 + 8) + (1 + 18) + 2 * (1 + 16) + (1 + 34) + 3 * (1 + 32) + 2 * (1 + 66)},
        // Passes of 1 x 1, at x = 2 of 1 x 1, at x = 1 of 1 x 1.
        {"3 x 1 palette of 2 bits, interlaced", 3, 1, 2, 3, true, 3 * (1 + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = [&](std::size_t bytes) {
            std::vector<std::string> chunks{png::Header(c.width, c.height, c.depth, c.colour, c.adam7)};
            if (c.colour == 3) chunks.push_back(png::Chunk("PLTE", std::string(3, '\0')));
            chunks.push_back(png::Chunk("IDAT", png::Deflate(std::string(bytes, '\0'))));
            chunks.push_back(kEnd);
            return png::Picture(chunks);
        };
        EXPECT_TRUE(Load(picture(c.rows)).IsOk());
        EXPECT_FALSE(Load(picture(c.rows - 1)).IsOk());
        EXPECT_EQ(Name(Checked(picture(c.rows)).verdict), std::string("passed"));
        EXPECT_EQ(Name(Checked(picture(c.rows + kPngSlackBytes)).verdict), std::string("passed"));
        EXPECT_EQ(Name(Checked(picture(c.rows + kPngSlackBytes + 1)).verdict), std::string("inflates"));
    }
}

TEST(SvgPng, RefusesAPixelWhoseImageDataGoesOnWithZerosAfterLittleWork) {
    // One black pixel whose stream goes on with a gibibyte of zeros (1 MiB
    // of stream): the library inflates it all after the pixel, some 2.7 s
    // for each megabyte of stream.
    const std::string picture = BlackPixel({}, png::DeflatedZeros(1024));
    const Checked checked(picture);
    EXPECT_EQ(Name(checked.verdict), std::string("inflates"));
    EXPECT_TRUE(checked.bytes.empty());
    // The rows and the slack inflated, and the stream read so far.
    const double most = aquacommon::svg::kWorkPerInflatedByte * (4 + kPngSlackBytes + 1) +
                        aquacommon::svg::kWorkPerCompressedByte * 64 + 3 * aquacommon::svg::kWorkPerPngChunk;
    EXPECT_LE(checked.units, most);
    std::cout << picture.size() << " bytes: refused after " << checked.units << " units, " << checked.seconds * 1e3
              << " ms\n";
}

TEST(SvgPng, LeavesOutCompressedChunksThatThePixelsDoNotNeedWithoutInflatingThem) {
    // A gibibyte of zeros (1 MiB of stream) in a compressed text, a colour
    // profile, or a text after the image data: the library inflated each
    // (up to its limit for a chunk); the check passes the pixel alone.
    const std::string zeros = png::DeflatedZeros(1024);
    const std::string row = png::Deflate(std::string(4, '\0'));
    struct Case {
        const char* name;
        std::string picture;
    };
    const Case cases[] = {
        {"zTXt", BlackPixel({Compressed("zTXt", zeros)}, row)},
        {"iCCP", BlackPixel({Compressed("iCCP", zeros)}, row)},
        {"iTXt after the image data", BlackPixel({}, row, {InternationalText(zeros)})},
    };
    const wxImage pixel = Load(BlackPixel({}, row));
    ASSERT_TRUE(pixel.IsOk());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked checked(c.picture);
        ASSERT_EQ(Name(checked.verdict), std::string("passed"));
        EXPECT_EQ(Types(checked.bytes), "IHDR IDAT IEND");
        EXPECT_TRUE(SamePixels(Load(checked.bytes), pixel));
        // Four chunks walked, the pixel's row inflated.
        EXPECT_LE(checked.units, 4 * aquacommon::svg::kWorkPerPngChunk + aquacommon::svg::kWorkPerInflatedByte * 4 +
                                     aquacommon::svg::kWorkPerCompressedByte * static_cast<double>(row.size()));
        std::cout << c.name << ": " << c.picture.size() << " bytes, " << checked.units << " units, "
                  << checked.seconds * 1e3 << " ms\n";
    }
}

TEST(SvgPng, RefusesBrokenPicturesAndThoseWithCriticalChunksItDoesNotKnow) {
    const std::string stream = png::Deflate(std::string(4, '\0'));
    const std::string header = png::Header(1, 1, 8, 2);
    const std::string data = png::Chunk("IDAT", stream);
    struct Case {
        const char* name;
        std::string picture;
        PngVerdict verdict;
    };
    std::string truncated = png::Picture({header, data, kEnd});
    truncated.resize(truncated.size() - 1);
    std::string longer = png::Picture({header, data});
    longer.replace(8 + header.size(), 4, png::BigEndian(static_cast<std::uint32_t>(stream.size() + 13)));
    std::string huge = png::Picture({header, data, kEnd});
    huge.replace(8 + header.size(), 4, png::BigEndian(0x80000000u));
    const Case cases[] = {
        {"whole", png::Picture({header, data, kEnd}), PngVerdict::Passed},
        {"no PNG", "<svg/>", PngVerdict::Broken},
        {"the signature alone", png::kSignature, PngVerdict::Broken},
        {"the end cut off within a chunk", truncated, PngVerdict::Broken},
        {"a length beyond the data", longer, PngVerdict::Broken},
        {"a length beyond 2^31 - 1", huge, PngVerdict::Broken},
        {"the image data first", png::Picture({data, header, kEnd}), PngVerdict::Broken},
        {"a header of 12 bytes", png::Picture({png::Chunk("IHDR", header.substr(8, 12)), data, kEnd}),
         PngVerdict::Broken},
        {"two headers", png::Picture({header, header, data, kEnd}), PngVerdict::Broken},
        {"no width", png::Picture({png::Header(0, 1, 8, 2), data, kEnd}), PngVerdict::Broken},
        {"a height beyond 2^31 - 1", png::Picture({png::Header(1, 0x80000000u, 8, 2), data, kEnd}), PngVerdict::Broken},
        {"red, green, blue of 4 bits", png::Picture({png::Header(1, 1, 4, 2), data, kEnd}), PngVerdict::Broken},
        {"a palette of 16 bits", png::Picture({png::Header(1, 1, 16, 3), data, kEnd}), PngVerdict::Broken},
        {"colour type 5", png::Picture({png::Header(1, 1, 8, 5), data, kEnd}), PngVerdict::Broken},
        {"interlace method 2", png::Picture({png::Chunk("IHDR", header.substr(8, 12) + '\2'), data, kEnd}),
         PngVerdict::Broken},
        {"another critical chunk", png::Picture({header, png::Chunk("CgBI", ""), data, kEnd}), PngVerdict::Broken},
        // The library draws what it can of these (or nothing), after
        // inflating no more than the check did.
        {"no end", png::Picture({header, data}), PngVerdict::Passed},
        {"no image data", png::Picture({header, kEnd}), PngVerdict::Passed},
        {"image data cut short", png::Picture({header, png::Chunk("IDAT", stream.substr(0, 5)), kEnd}),
         PngVerdict::Passed},
        {"image data broken", png::Picture({header, png::Chunk("IDAT", "\x78\x9c\xff\xff\xff"), kEnd}),
         PngVerdict::Passed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked checked(c.picture);
        EXPECT_EQ(Name(checked.verdict), std::string(Name(c.verdict)));
        EXPECT_EQ(checked.bytes.empty(), c.verdict != PngVerdict::Passed);
    }
}

TEST(SvgPng, ChargesTheWorkAsItInflatesAndStopsWhereTheBudgetEnds) {
    using aquacommon::svg::kWorkPerCompressedByte;
    using aquacommon::svg::kWorkPerInflatedByte;
    using aquacommon::svg::kWorkPerPngChunk;
    // Grey pictures of noise and of zeros, and a stream of blocks that make
    // nothing: each charged for the bytes its stream has and makes, and
    // for its chunks.
    std::mt19937 random(5);
    auto noise = [&](std::size_t bytes) {
        std::string rows(bytes, '\0');
        for (char& c : rows) c = static_cast<char>(random() & 0x0f);
        return rows;
    };
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::string stream;
        std::size_t made; ///< the bytes the stream makes
        int depth = 8, colour = 0;
    };
    const Case cases[] = {
        {"64 x 64 noise", 64, 64, png::Deflate(noise(64 * 65)), 64 * 65},
        {"256 x 256 noise", 256, 256, png::Deflate(noise(256 * 257)), 256 * 257},
        {"1024 x 1024 noise", 1024, 1024, png::Deflate(noise(1024 * 1025)), 1024 * 1025},
        {"1023 x 1024 zeros", 1023, 1024, png::DeflatedZeros(1), 1024 * 1024},
        {"a megabyte of empty blocks", 1, 1, png::EmptyBlocks(png::EmptyBlock::Dynamic, 90'000), 0},
        // Rows of some 2^65 bytes, more than any count holds.
        {"16 MiB of zeros of the largest picture", 0x7fffffffu, 0x7fffffffu, png::DeflatedZeros(16),
         std::size_t{16} << 20, 16, 6},
    };
    double previous = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picture =
            png::Picture({png::Header(c.width, c.height, c.depth, c.colour), png::Chunk("IDAT", c.stream), kEnd});
        const Checked checked(picture);
        ASSERT_EQ(Name(checked.verdict), std::string("passed"));
        const double expected = kWorkPerInflatedByte * static_cast<double>(c.made) +
                                kWorkPerCompressedByte * static_cast<double>(c.stream.size()) + 3 * kWorkPerPngChunk;
        EXPECT_NEAR(checked.units, expected, expected * 1e-9);
        std::cout << c.name << ": " << c.stream.size() << " bytes of stream make " << c.made << ", " << checked.units
                  << " units, " << checked.seconds * 1e3 << " ms\n";
        if (std::string(c.name).find("noise") != std::string::npos) {
            EXPECT_GT(checked.units, previous);
            previous = checked.units;
        }
    }

    // A budget that runs out while inflating: the check stops there, and
    // never charges more than the budget holds.
    const std::string picture =
        png::Picture({png::Header(1024, 1024, 8, 0), png::Chunk("IDAT", cases[2].stream), kEnd});
    for (const double budget : {10.0, 1000.0, 100'000.0}) {
        SCOPED_TRACE(budget);
        double used = 0;
        int refusals = 0;
        const auto result = CheckPng(picture.data(), picture.size(), [&](double units) {
            if (used + units > budget) {
                ++refusals;
                return false;
            }
            used += units;
            return true;
        });
        EXPECT_EQ(Name(result.verdict), std::string("spent"));
        EXPECT_TRUE(result.bytes.empty());
        EXPECT_EQ(refusals, 1);
        EXPECT_LE(used, budget);
    }
}

TEST(SvgPng, TheLargestHostilePictureIsRefusedLongBeforeTheLibraryWouldHaveInflatedIt) {
    // One black pixel whose stream goes on with 11.7 GB of zeros (11.6 MB
    // of stream, about what a drawing of 16 MB holds), checked, and decoded
    // were it passed, in a child process with 10 s of processor time (its
    // start and the making of the picture included): the library inflates
    // zeros at some 2.7 ns a byte, 32 s for these; the check refuses them
    // after microseconds.
    const std::string picture = BlackPixel({}, png::DeflatedZeros(11'200));
    ASSERT_GT(picture.size(), 11'500'000u);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pdftest::RunWithin(512, 10,
                                   [&] {
                                       const auto checked =
                                           CheckPng(picture.data(), picture.size(), [](double) { return true; });
                                       if (checked.verdict == PngVerdict::Passed)
                                           Load(std::string(checked.bytes.begin(), checked.bytes.end()));
                                       return checked.verdict == PngVerdict::Inflates;
                                   }),
                ::testing::ExitedWithCode(0), "");
}
