#pragma once
// Stream checksums of the files the system writes for itself and reads back
// (exchange files, compound files, catalogue-listed data files).
//
// The checksum is a corruption check, not a proof of origin: MD5 over a fixed
// seed text followed by the stream's bytes, written as 32 lower-case hex
// digits. Stored files rely on the exact value, so neither the algorithm nor
// the seed may change.
#include <aquacommon/aquacommon_export.h>

#include <memory>
#include <string_view>

#include <wx/string.h>

class wxInputStream;

/// Interface of a stream checksum; made only through MakeChecksumCalculator.
class AQUACOMMON_EXPORT ChecksumCalculator {
public:
    // A fixed underlying type: any int read from outside is a valid value to reject.
    enum Type : int { MD5 = 0 };

    ChecksumCalculator() = default;
    ChecksumCalculator(const ChecksumCalculator&) = default;
    ChecksumCalculator& operator=(const ChecksumCalculator&) = default;
    virtual ~ChecksumCalculator();

    /// Checksum of the stream from its current position to its end (no seek;
    /// the stream is left at its end). An empty text when the stream fails
    /// before reaching its end, so a failed read never matches a stored value.
    virtual wxString CalculateChecksum(wxInputStream& stream) const = 0;

    /// A new calculator of the given type, constructed with the system's seed.
    /// Throws std::invalid_argument "Checksumcalculator type unknown" for any
    /// value but MD5.
    static std::unique_ptr<ChecksumCalculator> MakeChecksumCalculator(const Type& type);

    /// The seed text every writer and reader of the system's checksums uses
    /// (15 ASCII characters). The one place that holds it.
    static std::string_view SeedText();
};

/// MD5 of the seed text followed by the stream. One instance serves one
/// calculation at a time; separate instances are independent.
class AQUACOMMON_EXPORT Md5 : public ChecksumCalculator {
public:
    explicit Md5(const wxString& seed);
    ~Md5() override;
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    wxString CalculateChecksum(wxInputStream& stream) const override;

private:
    struct Context;

    void InitContext() const;
    bool CalculateChecksumOfStream(wxInputStream& stream) const;
    wxString GetChecksumFromContextAsString() const;
    void CreateContext();

    std::unique_ptr<Context> m_context;
    wxString m_seed;
};
