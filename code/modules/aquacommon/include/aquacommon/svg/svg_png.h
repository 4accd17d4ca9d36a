#pragma once
// PNG pictures that drawings embed, looked at before the picture library
// decodes them. The library inflates whatever compressed data a picture
// holds: the image data after its last row (which it inflates to throw
// away) and compressed text and colour profiles it is not asked for, so a
// picture of one pixel may hold gigabytes of inflated zeros that the pixels
// in its header say nothing of. CheckPng inflates the image data itself,
// charging each byte to the drawing's budget of work, refuses a picture
// whose data inflates beyond what its rows take, and hands on only the
// chunks its pixels need.
#include <aquacommon/aquacommon_export.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace aquacommon::svg {

/// What CheckPng makes of a picture.
enum class PngVerdict {
    Passed,   ///< the picture's pixels are to be decoded from CheckedPng::bytes
    Broken,   ///< no PNG, or its chunks or its header are broken
    Inflates, ///< its image data inflates beyond the bytes its rows take
    Spent,    ///< the drawing's budget of work ran out while inflating it
};

struct CheckedPng {
    PngVerdict verdict = PngVerdict::Broken;
    /// The picture to hand to the picture library (Passed only): the
    /// signature and the chunks IHDR, PLTE, tRNS, IDAT and IEND as the
    /// picture has them, in its order, each whole with its CRC.
    std::vector<unsigned char> bytes;
};

/// Bytes the image data may inflate to beyond what the picture's rows take.
/// A well-made picture's data holds its rows and nothing more, but the
/// picture library draws one with a little more (it throws the rest away),
/// and such pictures stay drawn; 4 KiB more cost microseconds to inflate.
inline constexpr std::size_t kPngSlackBytes = 4096;

/// Looks at the `size` bytes of a PNG picture at `data` before the picture
/// library decodes them. Walks the chunks (a chunk reaching beyond the data
/// is Broken), reads the header (IHDR first, width and height from 1 to
/// 2^31 - 1, a bit depth the colour type has, no unknown compression or
/// filter method, interlace none or Adam7) and inflates the data of all
/// IDAT chunks together, as the library will, into a small scratch buffer:
/// Inflates as soon as it comes to more than the filtered rows take plus
/// kPngSlackBytes. Charges `work` (units of aquacommon::WorkMeter, see
/// svg_work.h) kWorkPerPngChunk for each chunk, and kWorkPerCompressedByte
/// and kWorkPerInflatedByte for each byte of image data inflated and each
/// byte it makes, as it goes; Spent once `work` returns false. A picture
/// whose data ends before its rows are complete, or is broken within the
/// stream, is Passed: the library then draws what it can, or nothing, as
/// it does of such a picture, and inflates no more than was checked. A
/// picture with a critical chunk other than those kept, which the library
/// refuses, is Broken. Anything after IEND is left out. Throws
/// std::bad_alloc when there is no memory for inflating.
AQUACOMMON_EXPORT CheckedPng CheckPng(const void* data, std::size_t size, const std::function<bool(double)>& work);

} // namespace aquacommon::svg
