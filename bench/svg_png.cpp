// What a drawing's PNG picture costs to check (aquacommon/svg/svg_png.h)
// and to decode, for the prices of svg_work.h: processor time per byte the
// image data inflates to, per byte of data inflated and per chunk walked,
// for data of each kind (zeros, noise, noise of 16 values, streams of
// blocks that make nothing, chunks of one byte). "Check" is CheckPng alone,
// "Load" the picture library decoding what CheckPng passed (it inflates the
// same data again, and unfilters and converts the pixels), "Hostile" the
// library on a picture of one pixel whose data goes on with zeros.
// Figures (processor time): per_inflated, per_compressed, per_chunk and
// per_pixel as each benchmark says.
#include <aquacommon/svg/svg_png.h>

#include <testsupport/png_chunks.h>

#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <random>
#include <string>

namespace {

namespace png = testsupport::png;
using aquacommon::svg::CheckPng;
using aquacommon::svg::PngVerdict;

const std::function<bool(double)> kNoBudget = [](double) { return true; };

/// Grey pictures of 8 bits, 4095 pixels wide (rows of 4096 bytes).
constexpr std::uint32_t kWidth = 4095;

/// A picture of `rows` rows of 4096 bytes: each a filter byte 0 and
/// `pixel()` for each pixel, deflated at `level`.
template <class Pixel>
std::string GreyPicture(std::uint32_t rows, Pixel pixel, int level = 6) {
    std::string data;
    data.reserve(std::size_t{rows} * (kWidth + 1));
    for (std::uint32_t y = 0; y < rows; ++y) {
        data.push_back('\0');
        for (std::uint32_t x = 0; x < kWidth; ++x) data.push_back(static_cast<char>(pixel()));
    }
    return png::Picture(
        {png::Header(kWidth, rows, 8, 0), png::Chunk("IDAT", png::Deflate(data, level)), png::Chunk("IEND", "")});
}

/// The data of the IDAT chunks of a picture.
std::size_t CompressedBytes(const std::string& picture) {
    std::size_t bytes = 0;
    for (std::size_t at = 8; at + 12 <= picture.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(picture.data() + at);
        const std::size_t length = std::size_t{p[0]} << 24 | std::size_t{p[1]} << 16 | std::size_t{p[2]} << 8 | p[3];
        if (picture.compare(at + 4, 4, "IDAT") == 0) bytes += length;
        at += 12 + length;
    }
    return bytes;
}

enum Data { kZeros, kNoise, kNoise16 };

std::string PictureOf(Data data) {
    std::mt19937 random(7);
    switch (data) {
    case kZeros:
        return GreyPicture(
            16384, [] { return 0; }, 9);                                    // 64 MiB of rows
    case kNoise: return GreyPicture(4096, [&] { return random() & 0xff; }); // 16 MiB
    case kNoise16: return GreyPicture(4096, [&] { return random() & 0x0f; });
    }
    return {};
}

const char* const kDataNames[] = {"zeros", "noise", "noise of 16 values"};

void Counters(benchmark::State& state, double inflated, double compressed) {
    using benchmark::Counter;
    state.counters["per_inflated"] = Counter(inflated, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["per_compressed"] = Counter(compressed, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void Check(benchmark::State& state) {
    const auto data = static_cast<Data>(state.range(0));
    const std::string picture = PictureOf(data);
    state.SetLabel(kDataNames[data]);
    for (auto _ : state) {
        const auto checked = CheckPng(picture.data(), picture.size(), kNoBudget);
        if (checked.verdict != PngVerdict::Passed) state.SkipWithError("not passed");
        benchmark::DoNotOptimize(checked.bytes.data());
    }
    Counters(state, data == kZeros ? 16384.0 * 4096 : 4096.0 * 4096, static_cast<double>(CompressedBytes(picture)));
}
BENCHMARK(Check)->DenseRange(kZeros, kNoise16)->Unit(benchmark::kMillisecond);

wxImage Load(const std::vector<unsigned char>& bytes) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage image;
    wxLogNull quiet;
    image.LoadFile(stream, wxBITMAP_TYPE_PNG);
    return image;
}

void LoadChecked(benchmark::State& state) {
    const auto data = static_cast<Data>(state.range(0));
    const std::string picture = PictureOf(data);
    const auto checked = CheckPng(picture.data(), picture.size(), kNoBudget);
    state.SetLabel(kDataNames[data]);
    for (auto _ : state) {
        const wxImage image = Load(checked.bytes);
        if (!image.IsOk()) state.SkipWithError("not loaded");
    }
    const double rows = data == kZeros ? 16384.0 : 4096.0;
    Counters(state, rows * 4096, static_cast<double>(CompressedBytes(picture)));
    state.counters["per_pixel"] =
        benchmark::Counter(rows * kWidth, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(LoadChecked)->DenseRange(kZeros, kNoise16)->Unit(benchmark::kMillisecond);

/// Image data that makes nothing: a picture of one pixel whose stream is
/// 64 Ki empty blocks of one kind.
void CheckEmptyBlocks(benchmark::State& state) {
    const auto kind = static_cast<png::EmptyBlock>(state.range(0));
    const std::string stream = png::EmptyBlocks(kind, std::size_t{1} << 16);
    const std::string picture =
        png::Picture({png::Header(1, 1, 8, 0), png::Chunk("IDAT", stream), png::Chunk("IEND", "")});
    const char* names[] = {"stored", "fixed", "dynamic", "dynamic, full table"};
    state.SetLabel(names[state.range(0)]);
    for (auto _ : state) {
        const auto checked = CheckPng(picture.data(), picture.size(), kNoBudget);
        benchmark::DoNotOptimize(checked.bytes.data());
    }
    Counters(state, 0, static_cast<double>(stream.size()));
}
BENCHMARK(CheckEmptyBlocks)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

/// The library on the same: it inflates the stream once more (and fails,
/// as the stream makes no row).
void LoadEmptyBlocks(benchmark::State& state) {
    const auto kind = static_cast<png::EmptyBlock>(state.range(0));
    const std::string stream = png::EmptyBlocks(kind, std::size_t{1} << 16);
    const std::string picture =
        png::Picture({png::Header(1, 1, 8, 0), png::Chunk("IDAT", stream), png::Chunk("IEND", "")});
    const std::vector<unsigned char> bytes(picture.begin(), picture.end());
    for (auto _ : state) benchmark::DoNotOptimize(Load(bytes).IsOk());
    Counters(state, 0, static_cast<double>(stream.size()));
}
BENCHMARK(LoadEmptyBlocks)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

/// A picture of many chunks: its data in IDAT chunks of one byte each,
/// or whole after 64 Ki empty IDAT chunks or empty text chunks; checked,
/// or loaded after the check.
void Chunks(benchmark::State& state) {
    const auto kind = state.range(0);
    const bool load = state.range(1) != 0;
    std::mt19937 random(7);
    std::string rows;
    for (int y = 0; y < 256; ++y) {
        rows.push_back('\0');
        for (int x = 0; x < 255; ++x) rows.push_back(static_cast<char>(random()));
    }
    const std::string stream = png::Deflate(rows);
    const std::size_t count = kind == 0 ? stream.size() : std::size_t{1} << 16;
    std::vector<std::string> chunks{png::Header(255, 256, 8, 0)};
    if (kind == 0) {
        for (std::size_t i = 0; i < count; ++i) chunks.push_back(png::Chunk("IDAT", stream.substr(i, 1)));
    } else {
        for (std::size_t i = 0; i < count; ++i) chunks.push_back(png::Chunk(kind == 1 ? "IDAT" : "tEXt", ""));
        chunks.push_back(png::Chunk("IDAT", stream));
    }
    chunks.push_back(png::Chunk("IEND", ""));
    const std::string picture = png::Picture(chunks);
    const auto checked = CheckPng(picture.data(), picture.size(), kNoBudget);
    const char* names[] = {"IDAT of a byte", "empty IDAT", "empty tEXt"};
    state.SetLabel(std::string(names[kind]) + (load ? ", loaded" : ", checked"));
    for (auto _ : state) {
        if (load) {
            if (!Load(checked.bytes).IsOk()) state.SkipWithError("not loaded");
        } else {
            benchmark::DoNotOptimize(CheckPng(picture.data(), picture.size(), kNoBudget).bytes.data());
        }
    }
    state.counters["per_chunk"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(Chunks)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

/// The library on a picture of one black pixel whose data goes on with
/// 256 MiB of zeros, as it was handed every picture before CheckPng.
void Hostile(benchmark::State& state) {
    const std::string stream = png::DeflatedZeros(256);
    const std::string picture =
        png::Picture({png::Header(1, 1, 8, 2), png::Chunk("IDAT", stream), png::Chunk("IEND", "")});
    const std::vector<unsigned char> bytes(picture.begin(), picture.end());
    const bool check = state.range(0) != 0;
    state.SetLabel(check ? "checked" : "loaded unchecked");
    for (auto _ : state) {
        if (check)
            benchmark::DoNotOptimize(CheckPng(bytes.data(), bytes.size(), kNoBudget).verdict);
        else
            benchmark::DoNotOptimize(Load(bytes).IsOk());
    }
    Counters(state, check ? 0 : 256.0 * (1 << 20), static_cast<double>(stream.size()));
}
BENCHMARK(Hostile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::RunWithToolkit(argc, argv); }
