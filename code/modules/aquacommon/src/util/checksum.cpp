#include <aquacommon/checksum.h>

#include <array>
#include <stdexcept>

#include <openssl/evp.h>
#include <wx/stream.h>

namespace {

// The seed of every checksum the system writes or accepts. Exchange files,
// compound files and the catalogue's data-file list all depend on this exact
// value: changing it makes every stored checksum fail.
constexpr std::string_view kSeedText = "aqua-stream-chk";
static_assert(kSeedText.size() == 15);

constexpr size_t kBlockSize = 102400;

} // namespace

ChecksumCalculator::~ChecksumCalculator() = default;

std::string_view ChecksumCalculator::SeedText() { return kSeedText; }

std::unique_ptr<ChecksumCalculator> ChecksumCalculator::MakeChecksumCalculator(const Type& type) {
    if (type == MD5) return std::make_unique<Md5>(wxString::FromUTF8(kSeedText.data(), kSeedText.size()));
    throw std::invalid_argument("Checksumcalculator type unknown");
}

// The digest state lives in OpenSSL's context (RFC 1321 MD5, its optimised
// transform), owned here and kept between the three steps of a calculation.
struct Md5::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Md5::Md5(const wxString& seed) : m_seed(seed) { CreateContext(); }

Md5::~Md5() = default;

void Md5::CreateContext() { m_context = std::make_unique<Context>(); }

void Md5::InitContext() const {
    EVP_DigestInit_ex(m_context->ctx, EVP_md5(), nullptr);
    const wxScopedCharBuffer seed = m_seed.utf8_str();
    EVP_DigestUpdate(m_context->ctx, seed.data(), seed.length());
}

bool Md5::CalculateChecksumOfStream(wxInputStream& stream) const {
    std::array<unsigned char, kBlockSize> buffer;
    for (;;) {
        stream.Read(buffer.data(), buffer.size());
        const size_t n = stream.LastRead();
        if (n > 0) EVP_DigestUpdate(m_context->ctx, buffer.data(), n);
        if (stream.Eof()) return true;
        // A read that delivers nothing without reaching the end would repeat
        // forever: the stream has failed.
        if (n == 0 || stream.GetLastError() != wxSTREAM_NO_ERROR) return false;
    }
}

wxString Md5::GetChecksumFromContextAsString() const {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context->ctx, digest.data(), &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0f];
    }
    return wxString::FromAscii(text.c_str());
}

wxString Md5::CalculateChecksum(wxInputStream& stream) const {
    InitContext();
    if (!CalculateChecksumOfStream(stream)) return wxString();
    return GetChecksumFromContextAsString();
}
