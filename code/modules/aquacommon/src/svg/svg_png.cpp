// PNG pictures of drawings inflated once here, with their work charged,
// before the picture library decodes them.
//
// A PNG is an eight-byte signature and then chunks: a 4-byte big-endian
// length of the chunk's data (at most 2^31 - 1), a 4-byte type, the data,
// and a 4-byte CRC of type and data. A type whose first letter is upper
// case is critical: a reader that does not know it cannot show the
// picture. IHDR comes first (13 bytes: width, height, bit depth, colour
// type, compression, filter and interlace method); the data of all IDAT
// chunks, taken together, is one zlib stream of the filtered rows, each row
// a filter byte and then the row's pixels packed to whole bytes; an Adam7
// picture holds seven smaller pictures (its passes) one after the other.
#include <aquacommon/svg/svg_png.h>
#include <aquacommon/svg/svg_work.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace aquacommon::svg {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

/// Bytes of a chunk beside its data: length, type and CRC.
constexpr std::size_t kChunkFrame = 12;

/// Image data handed to the inflater at a time, and the scratch buffer it
/// inflates into: the work is charged in steps this small, so little work
/// is done past the budget's end or the rows' bytes.
constexpr std::size_t kInputStep = std::size_t{16} << 10;
constexpr std::size_t kScratchBytes = std::size_t{16} << 10;

constexpr std::uint32_t Name(const char (&name)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(name[3]));
}

constexpr std::uint32_t kIHDR = Name("IHDR");
constexpr std::uint32_t kPLTE = Name("PLTE");
constexpr std::uint32_t kTRNS = Name("tRNS");
constexpr std::uint32_t kIDAT = Name("IDAT");
constexpr std::uint32_t kIEND = Name("IEND");

std::uint32_t Number(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | static_cast<std::uint32_t>(at[3]);
}

/// Bits one pixel takes, or 0 for a bit depth the colour type does not have.
int BitsPerPixel(int depth, int colour) {
    const bool upTo8 = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    const bool wide = depth == 8 || depth == 16;
    switch (colour) {
    case 0: return upTo8 || depth == 16 ? depth : 0; // grey
    case 2: return wide ? 3 * depth : 0;             // red, green, blue
    case 3: return upTo8 ? depth : 0;                // palette index
    case 4: return wide ? 2 * depth : 0;             // grey, alpha
    case 6: return wide ? 4 * depth : 0;             // red, green, blue, alpha
    default: return 0;
    }
}

constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

/// The bytes of a picture's filtered rows, kMost when beyond what counts.
/// No pass of an interlaced picture is wider or taller than the picture, so
/// none of the figures here overflows before the product.
std::uint64_t RowBytes(std::uint64_t width, std::uint64_t height, int bits) {
    if (width == 0 || height == 0) return 0; // an empty pass takes no bytes, not even filter bytes
    const std::uint64_t row = 1 + (width * static_cast<std::uint64_t>(bits) + 7) / 8;
    return row > kMost / height ? kMost : row * height;
}

std::uint64_t ImageBytes(std::uint32_t width, std::uint32_t height, int bits, bool adam7) {
    if (!adam7) return RowBytes(width, height, bits);
    struct Pass {
        std::uint32_t x, y, dx, dy; ///< first column and row, steps between them
    };
    static constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const Pass& p : kAdam7) {
        const std::uint64_t w = width > p.x ? (std::uint64_t{width} - p.x + p.dx - 1) / p.dx : 0;
        const std::uint64_t h = height > p.y ? (std::uint64_t{height} - p.y + p.dy - 1) / p.dy : 0;
        const std::uint64_t pass = RowBytes(w, h, bits);
        total = pass > kMost - total ? kMost : total + pass;
    }
    return total;
}

/// A piece of the input: where it starts, and its bytes.
struct Span {
    std::size_t at;
    std::size_t size;
};

/// Inflates the IDAT data `pieces` of `data`, charging `work` as it goes.
/// Passed when the stream ends, breaks or runs out within `allowed` bytes.
PngVerdict Inflate(const unsigned char* data, const std::vector<Span>& pieces, std::uint64_t allowed,
                   const std::function<bool(double)>& work) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
    struct End {
        z_stream* z;
        ~End() { inflateEnd(z); }
    } end{&z};
    unsigned char scratch[kScratchBytes];
    std::uint64_t inflated = 0;
    std::size_t next = 0; // the next piece to take
    Span rest{0, 0};      // what is left of the piece being inflated
    for (;;) {
        if (z.avail_in == 0) {
            while (rest.size == 0 && next < pieces.size()) rest = pieces[next++];
            const std::size_t step = std::min(rest.size, kInputStep);
            // zlib reads through a pointer to non-const bytes but does not write them.
            z.next_in = const_cast<unsigned char*>(data + rest.at);
            z.avail_in = static_cast<uInt>(step);
            rest.at += step;
            rest.size -= step;
        }
        // Room for one byte beyond what is allowed, to see it is there.
        const std::uint64_t left = allowed - inflated;
        const auto room = static_cast<uInt>(left < kScratchBytes ? left + 1 : kScratchBytes);
        const uInt offered = z.avail_in;
        z.next_out = scratch;
        z.avail_out = room;
        const int status = inflate(&z, Z_NO_FLUSH);
        const uInt made = room - z.avail_out;
        inflated += made;
        if (!work(kWorkPerCompressedByte * (offered - z.avail_in) + kWorkPerInflatedByte * made))
            return PngVerdict::Spent;
        if (inflated > allowed) return PngVerdict::Inflates;
        // The end of the stream, a stream broken (the library stops there
        // too), or no more data and nothing left to make of it.
        if (status != Z_OK) return PngVerdict::Passed;
    }
}

} // namespace

CheckedPng CheckPng(const void* data, std::size_t size, const std::function<bool(double)>& work) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    CheckedPng result;
    if (size < sizeof kSignature || !std::equal(kSignature, kSignature + sizeof kSignature, bytes)) return result;
    std::vector<Span> kept, pixels;
    std::uint64_t allowed = 0;
    for (std::size_t at = sizeof kSignature; at < size;) {
        if (size - at < kChunkFrame) return result;
        const std::uint32_t length = Number(bytes + at);
        const std::uint32_t type = Number(bytes + at + 4);
        if (length > 0x7fffffffu || length > size - at - kChunkFrame) return result;
        if (!work(kWorkPerPngChunk)) {
            result.verdict = PngVerdict::Spent;
            return result;
        }
        const unsigned char* chunk = bytes + at + 8;
        if (at == sizeof kSignature) {
            if (type != kIHDR || length != 13) return result;
            const std::uint32_t width = Number(chunk), height = Number(chunk + 4);
            const int bits = BitsPerPixel(chunk[8], chunk[9]);
            if (width == 0 || width > 0x7fffffffu || height == 0 || height > 0x7fffffffu || bits == 0 ||
                chunk[10] != 0 || chunk[11] != 0 || chunk[12] > 1)
                return result;
            const std::uint64_t rows = ImageBytes(width, height, bits, chunk[12] == 1);
            allowed = rows > kMost - kPngSlackBytes ? kMost : rows + kPngSlackBytes;
        } else if (type == kIHDR) {
            return result;
        }
        const bool critical = (type & 0x20000000u) == 0;
        if (type == kIHDR || type == kPLTE || type == kTRNS || type == kIDAT || type == kIEND)
            kept.push_back({at, kChunkFrame + length});
        else if (critical)
            return result;
        if (type == kIDAT) pixels.push_back({at + 8, length});
        at += kChunkFrame + length;
        if (type == kIEND) break;
    }
    if (kept.empty()) return result; // a signature alone
    result.verdict = Inflate(bytes, pixels, allowed, work);
    if (result.verdict != PngVerdict::Passed) return result;
    std::size_t total = sizeof kSignature;
    for (const Span& s : kept) total += s.size;
    result.bytes.reserve(total);
    result.bytes.assign(kSignature, kSignature + sizeof kSignature);
    for (const Span& s : kept) result.bytes.insert(result.bytes.end(), bytes + s.at, bytes + s.at + s.size);
    return result;
}

} // namespace aquacommon::svg
