#pragma once
// PNG pictures put together chunk by chunk, for tests and benchmarks of
// what reads them: a header of any shape, image data of any content (more
// or less than the rows take), chunks in any order, and zlib streams of
// gigabytes of zeros made in milliseconds. Needs zlib (ZLIB::ZLIB).
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport::png {

inline const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

inline std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

/// The Adler-32 of `count` zero bytes (a zlib stream's check of as many
/// zeros as it inflates to, more than one would write out): zlib's of a
/// mebibyte of them, combined.
inline std::uint32_t ZerosAdler32(std::uint64_t count) {
    const std::size_t mib = std::size_t{1} << 20;
    const std::string zeros(mib, '\0');
    const uLong one =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(mib));
    uLong sum = adler32(0, nullptr, 0);
    for (std::uint64_t i = 0; i < count / mib; ++i) sum = adler32_combine(sum, one, static_cast<z_off_t>(mib));
    return static_cast<std::uint32_t>(
        adler32(sum, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(count % mib)));
}

/// A chunk of `type` (four letters) with `data` and its CRC.
inline std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return BigEndian(static_cast<std::uint32_t>(data.size())) + body + BigEndian(static_cast<std::uint32_t>(crc));
}

/// The IHDR chunk of a picture (compression and filter method 0).
inline std::string Header(std::uint32_t width, std::uint32_t height, int depth, int colour, bool adam7 = false) {
    return Chunk("IHDR", BigEndian(width) + BigEndian(height) +
                             std::string{static_cast<char>(depth), static_cast<char>(colour), 0, 0,
                                         static_cast<char>(adam7 ? 1 : 0)});
}

/// The signature and then `chunks`.
inline std::string Picture(const std::vector<std::string>& chunks) {
    std::string png = kSignature;
    for (const std::string& c : chunks) png += c;
    return png;
}

/// `data` as one zlib stream.
inline std::string Deflate(const std::string& data, int level = 9) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

/// A zlib stream of `mebibytes` MiB of zero bytes (a little over 1 KiB of
/// stream for each): one mebibyte deflated after a window of zeros, ended
/// on a byte, means the same after every copy of itself, so the stream is
/// that piece again and again, and the checksum is worked out.
inline std::string DeflatedZeros(std::size_t mebibytes) {
    const std::size_t mib = std::size_t{1} << 20;
    const std::string zeros(mib, '\0');
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("deflateInit failed");
    std::vector<unsigned char> out(mib);
    auto piece = [&](int flush, std::size_t bytes) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = static_cast<uInt>(bytes);
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        return std::string(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    };
    std::string stream = piece(Z_SYNC_FLUSH, mebibytes > 0 ? mib : 0); // the header and the first
    const std::string again = piece(Z_SYNC_FLUSH, mib);
    std::string end = piece(Z_FINISH, 0);
    deflateEnd(&z);
    const uLong one =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(mib));
    uLong sum = mebibytes > 0 ? one : adler32(0, nullptr, 0);
    stream.reserve(stream.size() + (mebibytes > 1 ? mebibytes - 1 : 0) * again.size() + end.size());
    for (std::size_t i = 1; i < mebibytes; ++i) {
        stream += again;
        sum = adler32_combine(sum, one, static_cast<z_off_t>(mib));
    }
    end.replace(end.size() - 4, 4, BigEndian(static_cast<std::uint32_t>(sum)));
    return stream + end;
}

/// Bits put together as deflate does: each value from its lowest bit on,
/// Huffman codes from their highest bit.
class Bits {
public:
    void Put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    }
    void Code(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    /// Up to the next whole byte.
    void Align() {
        while (m_used != 0) Bit(0);
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    void Bit(std::uint32_t bit) {
        if (m_used == 0) m_bytes.push_back('\0');
        m_bytes.back() = static_cast<char>(static_cast<unsigned char>(m_bytes.back()) | (bit << m_used));
        m_used = (m_used + 1) % 8;
    }
    std::string m_bytes;
    int m_used = 0; ///< bits of the last byte taken
};

/// Deflate blocks that make nothing, the work of inflating which grows with
/// the stream and not with what it makes.
enum class EmptyBlock {
    Stored,      ///< 5 bytes each
    Fixed,       ///< 10 bits each
    Dynamic,     ///< the fewest bits a block with codes of its own takes (90)
    DynamicFull, ///< codes of its own that fill the largest table (some 270 bits)
};

/// A zlib stream of `count` empty blocks of `kind` and a last empty one.
inline std::string EmptyBlocks(EmptyBlock kind, std::size_t count) {
    Bits bits;
    bits.Put(0x78, 8);
    bits.Put(0x9c, 8);
    // Code lengths of the code-length alphabet are sent in this order.
    static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    auto header = [&](int literals, int distances, const int(&lengths)[19]) {
        bits.Put(0, 1); // not the last
        bits.Put(2, 2); // codes of its own
        bits.Put(static_cast<std::uint32_t>(literals - 257), 5);
        bits.Put(static_cast<std::uint32_t>(distances - 1), 5);
        bits.Put(18 - 4, 4);
        for (int i = 0; i < 18; ++i) bits.Put(static_cast<std::uint32_t>(lengths[kOrder[i]]), 3);
    };
    for (std::size_t i = 0; i < count; ++i) {
        switch (kind) {
        case EmptyBlock::Stored:
            bits.Put(0, 3);
            bits.Align();
            bits.Put(0, 16);
            bits.Put(0xffff, 16);
            break;
        case EmptyBlock::Fixed:
            bits.Put(0, 1);
            bits.Put(1, 2);
            bits.Code(0, 7); // end of block
            break;
        case EmptyBlock::Dynamic: {
            // Only the end of block has a literal code, one distance code:
            // 256 zeros (code-length symbol 18 twice), then 1 and 1. The
            // code-length code: 1 -> 0, 18 -> 1.
            int lengths[19] = {};
            lengths[1] = lengths[18] = 1;
            header(257, 1, lengths);
            bits.Code(1, 1);
            bits.Put(138 - 11, 7);
            bits.Code(1, 1);
            bits.Put(118 - 11, 7);
            bits.Code(0, 1);
            bits.Code(0, 1);
            bits.Code(0, 1); // end of block
            break;
        }
        case EmptyBlock::DynamicFull: {
            // Literals 0-253 of 8 bits, 254-257 of 9 (a complete code, its
            // table of 512 entries), two distance codes of 1 bit. The
            // code-length code: 1 -> 00, 8 -> 01, 9 -> 10, 16 (repeat the
            // last 3-6 times) -> 11.
            int lengths[19] = {};
            lengths[1] = lengths[8] = lengths[9] = lengths[16] = 2;
            header(258, 2, lengths);
            auto run = [&](std::uint32_t code, int times) {
                bits.Code(code, 2);
                for (int left = times - 1; left > 0;) {
                    const int n = left >= 9 || left == 6 ? 6 : left > 6 ? left - 3 : left;
                    if (n < 3) {
                        for (int k = 0; k < n; ++k) bits.Code(code, 2);
                    } else {
                        bits.Code(3, 2);
                        bits.Put(static_cast<std::uint32_t>(n - 3), 2);
                    }
                    left -= n;
                }
            };
            run(1, 254);
            run(2, 4);
            run(0, 2);
            bits.Code(254 * 2 + 2, 9); // end of block: the third code of 9 bits
            break;
        }
        }
    }
    bits.Put(1, 1); // the last block: empty, fixed codes
    bits.Put(1, 2);
    bits.Code(0, 7);
    bits.Align();
    return bits.Bytes() + BigEndian(static_cast<std::uint32_t>(adler32(0, nullptr, 0))); // the check of nothing
}

} // namespace testsupport::png
