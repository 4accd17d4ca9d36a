/*
 * Checks that the checksum of a stream is the MD5 of a fixed seed text followed by the stream's
 * bytes, written as lower-case hex. The expected digests come from the system's md5sum, run on a
 * file holding seed and bytes, so these tests need that tool and a writable temporary folder. The
 * same bytes are fed through a memory stream and a file stream. Other tests cover reuse of one
 * calculator, the stream's position, unknown types and streams that break off.
 */
#include <aquacommon/checksum.h>

#include <gtest/gtest.h>
#include <testsupport/paths.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <wx/mstream.h>
#include <wx/wfstream.h>

namespace {

// The factor 131 is odd, so the bytes pass through all 256 values before they repeat: 7, 138, 13
// and so on. Zero bytes are among them, so code that stopped at a zero would give another digest.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return bytes;
}

// md5sum of the seed followed by the bytes, computed by the system tool.
std::string ReferenceDigest(const testsupport::TempDir& dir, const std::string& bytes) {
    const auto file = dir.File("reference.bin");
    EXPECT_TRUE(testsupport::WriteFileBytes(file, std::string(ChecksumCalculator::SeedText()) + bytes));
    int status = -1;
    const std::string out = testsupport::RunCommand("md5sum '" + file.string() + "'", &status);
    EXPECT_EQ(status, 0);
    // md5sum prints the 32 hex digits first and the file name after them.
    return out.substr(0, 32);
}

std::string Checksum(const ChecksumCalculator& calculator, const std::string& bytes) {
    // The stream reads the string's memory in place, so the string must live as long as the
    // stream.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    return calculator.CalculateChecksum(stream).utf8_string();
}

// A stream that fails: either with a read error or by delivering nothing
// without ever reporting its end.
class FailingStream : public wxInputStream {
public:
    FailingStream(size_t goodBytes, bool reportError) : m_left(goodBytes), m_reportError(reportError) {}
    int reads = 0;

protected:
    // Hands out the good bytes first and counts each call, so a test can see how often it was
    // asked. After them it returns 0 for good.
    size_t OnSysRead(void* buffer, size_t size) override {
        ++reads;
        if (m_left > 0) {
            const size_t n = std::min(size, m_left);
            std::memset(buffer, 'x', n);
            m_left -= n;
            return n;
        }
        // Without the error flag the stream reports neither an error nor its end, so a loop that
        // waits for one of the two would never stop.
        if (m_reportError) m_lasterror = wxSTREAM_READ_ERROR;
        return 0;
    }

private:
    size_t m_left;
    bool m_reportError;
};

} // namespace

TEST(ChecksumTest, EqualsMd5OfSeedAndBytesAtBlockBoundaries) {
    ASSERT_EQ(ChecksumCalculator::SeedText().size(), 15u);
    testsupport::TempDir dir;
    const auto calculator = ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5);
    // Nothing, a single byte, 102400 and one more, and several times that with a rest of 17 bytes:
    // the places where a loop reading in blocks can lose or repeat data.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{102400}, size_t{102401}, size_t{3 * 102400 + 17}}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        const std::string expected = ReferenceDigest(dir, bytes);
        // Stops here if md5sum gave no digest, so that a missing tool isn't taken for a wrong
        // checksum.
        ASSERT_EQ(expected.size(), 32u);
        EXPECT_EQ(Checksum(*calculator, bytes), expected);

        // The same through a file stream, as the file validator reads data files.
        const auto file = dir.File("data.bin");
        ASSERT_TRUE(testsupport::WriteFileBytes(file, bytes));
        wxFileInputStream fileStream(file.string());
        ASSERT_TRUE(fileStream.IsOk());
        EXPECT_EQ(calculator->CalculateChecksum(fileStream).utf8_string(), expected);
    }
}

TEST(ChecksumTest, DiffersFromPlainMd5AndIsLowerCaseHex) {
    testsupport::TempDir dir;
    const auto file = dir.File("plain.bin");
    ASSERT_TRUE(testsupport::WriteFileBytes(file, "abc"));
    const std::string plain = testsupport::RunCommand("md5sum '" + file.string() + "'").substr(0, 32);
    const std::string ours = Checksum(*ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5), "abc");
    EXPECT_NE(ours, plain);
    EXPECT_EQ(ours.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(ChecksumTest, ReusesCalculatorAndReadsFromCurrentPosition) {
    const auto calculator = ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5);
    const std::string empty = Checksum(*calculator, "");
    const std::string first = Pattern(5000);
    const std::string second = Pattern(70);

    wxMemoryInputStream stream(first.data(), first.size());
    const std::string once = calculator->CalculateChecksum(stream).utf8_string();
    // Without a rewind the stream is at its end: the same as an empty stream.
    EXPECT_EQ(calculator->CalculateChecksum(stream).utf8_string(), empty);
    // One calculator on another stream gives what a fresh one gives.
    EXPECT_EQ(Checksum(*calculator, second),
              Checksum(*ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5), second));
    // The rewind brings back the first digest, although the calculator has worked on two other
    // inputs since.
    stream.SeekI(0);
    EXPECT_EQ(calculator->CalculateChecksum(stream).utf8_string(), once);
}

TEST(ChecksumTest, UnknownTypeThrows) {
    for (const int value : {1, -1, 42}) {
        SCOPED_TRACE(value);
        const auto type = static_cast<ChecksumCalculator::Type>(value);
        try {
            ChecksumCalculator::MakeChecksumCalculator(type);
            FAIL() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Checksumcalculator type unknown");
        }
    }
}

// A broken stream gives an empty string and not the digest of the part read so far. That sets it
// apart from an empty stream, which has a full digest, that of the seed alone.
TEST(ChecksumTest, FailingStreamEndsTheLoopWithEmptyResult) {
    const auto calculator = ChecksumCalculator::MakeChecksumCalculator(ChecksumCalculator::MD5);
    for (const bool reportError : {true, false}) {
        SCOPED_TRACE(reportError);
        FailingStream stream(250000, reportError);
        EXPECT_EQ(calculator->CalculateChecksum(stream), wxString());
        // Bounds the calls for 250000 bytes: a loop that keeps asking after the zero result would
        // exceed it, and so would reading in small pieces.
        EXPECT_LT(stream.reads, 10);
    }
}
