#include "pagecipher/page_crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>

namespace aquadata::pagecipher {

namespace {

struct CipherInfo {
    CipherKind kind;
    const char* name;
    int keyBytes;
};

// These names reach callers' pragmas and stored choices: they never change.
constexpr std::array<CipherInfo, 2> kCiphers{{
    {CipherKind::Aes128Cbc, "aes128cbc", 16},
    {CipherKind::Aes256Cbc, "aes256cbc", 32},
}};

const CipherInfo& Info(CipherKind kind) {
    for (const auto& info : kCiphers) {
        if (info.kind == kind) return info;
    }
    return kCiphers[0];
}

const EVP_CIPHER* CbcCipher(CipherKind kind) {
    return kind == CipherKind::Aes128Cbc ? EVP_aes_128_cbc() : EVP_aes_256_cbc();
}
const EVP_CIPHER* EcbCipher(CipherKind kind) {
    return kind == CipherKind::Aes128Cbc ? EVP_aes_128_ecb() : EVP_aes_256_ecb();
}

/// Key material on the stack, wiped on every way out.
template <std::size_t N>
struct WipedBytes {
    std::uint8_t data[N]{};
    ~WipedBytes() { OPENSSL_cleanse(data, N); }
};

bool Hkdf(const std::uint8_t* secret, std::size_t secretLen, const std::string& info, std::uint8_t* out,
          std::size_t outLen) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf) return false;
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    if (!ctx) return false;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(secret), secretLen),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size()),
        OSSL_PARAM_construct_end(),
    };
    const bool ok = EVP_KDF_derive(ctx, out, outLen, params) == 1;
    EVP_KDF_CTX_free(ctx);
    return ok;
}

} // namespace

std::optional<CipherKind> ParseCipherName(std::string_view name) {
    for (const auto& info : kCiphers) {
        const std::string_view known(info.name);
        if (known.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            same = std::tolower(static_cast<unsigned char>(name[i])) == known[i];
        }
        if (same) return info.kind;
    }
    return std::nullopt;
}

const char* CipherName(CipherKind kind) { return Info(kind).name; }

// ---- Secret

Secret::~Secret() { Clear(); }

void Secret::Assign(std::string_view bytes) {
    Clear();
    m_bytes.assign(bytes.begin(), bytes.end());
}

void Secret::Clear() {
    if (!m_bytes.empty()) OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

bool Secret::Equals(std::string_view bytes) const {
    return bytes.size() == m_bytes.size() && CRYPTO_memcmp(bytes.data(), m_bytes.data(), bytes.size()) == 0;
}

std::string_view Secret::View() const { return {m_bytes.data(), m_bytes.size()}; }

// ---- PageCrypto

namespace {

// out = a XOR b over a run of whole blocks, a word at a time; out may be a.
inline void XorRun(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t len) {
    for (std::size_t i = 0; i < len; i += 16) {
        std::uint64_t x[2], y[2];
        std::memcpy(x, a + i, 16);
        std::memcpy(y, b + i, 16);
        x[0] ^= y[0];
        x[1] ^= y[1];
        std::memcpy(out + i, x, 16);
    }
}

bool Ecb(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t len) {
    int outLen = 0;
    return EVP_CipherUpdate(ctx, out, &outLen, in, static_cast<int>(len)) == 1 &&
           static_cast<std::size_t>(outLen) == len;
}

} // namespace

PageCrypto::PageCrypto()
    : m_cbcEncrypt(EVP_CIPHER_CTX_new()),
      m_cbcDecrypt(EVP_CIPHER_CTX_new()),
      m_ecbEncrypt(EVP_CIPHER_CTX_new()),
      m_ecbDecrypt(EVP_CIPHER_CTX_new()),
      m_ivMaker(EVP_CIPHER_CTX_new()) {}

PageCrypto::~PageCrypto() {
    // EVP_CIPHER_CTX_free wipes the key schedules.
    for (EVP_CIPHER_CTX* ctx : {m_cbcEncrypt, m_cbcDecrypt, m_ecbEncrypt, m_ecbDecrypt, m_ivMaker}) {
        EVP_CIPHER_CTX_free(ctx);
    }
    if (!m_work.empty()) OPENSSL_cleanse(m_work.data(), m_work.size());
}

void PageCrypto::Clear() {
    for (EVP_CIPHER_CTX* ctx : {m_cbcEncrypt, m_cbcDecrypt, m_ecbEncrypt, m_ecbDecrypt, m_ivMaker}) {
        if (ctx) EVP_CIPHER_CTX_reset(ctx);
    }
    m_ready = false;
}

bool PageCrypto::Derive(std::string_view passphrase, const std::uint8_t* salt, CipherKind kind) {
    Clear();
    if (!m_cbcEncrypt || !m_cbcDecrypt || !m_ecbEncrypt || !m_ecbDecrypt || !m_ivMaker) return false;
    WipedBytes<32> master;
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt, kSaltSize, kKdfIterations,
                          EVP_sha256(), sizeof master.data, master.data) != 1) {
        return false;
    }
    const std::size_t keyBytes = static_cast<std::size_t>(Info(kind).keyBytes);
    WipedBytes<64> keys;
    // The label names the file layout (2: units of 512 bytes), so a file of
    // another layout fails the key check instead of being misread.
    if (!Hkdf(master.data, sizeof master.data, std::string("page cipher 2 ") + CipherName(kind), keys.data,
              2 * keyBytes)) {
        return false;
    }
    const std::uint8_t* pageKey = keys.data;
    const std::uint8_t* ivKey = keys.data + keyBytes;
    if (EVP_EncryptInit_ex(m_cbcEncrypt, CbcCipher(kind), nullptr, pageKey, nullptr) != 1 ||
        EVP_DecryptInit_ex(m_cbcDecrypt, CbcCipher(kind), nullptr, pageKey, nullptr) != 1 ||
        EVP_EncryptInit_ex(m_ecbEncrypt, EcbCipher(kind), nullptr, pageKey, nullptr) != 1 ||
        EVP_DecryptInit_ex(m_ecbDecrypt, EcbCipher(kind), nullptr, pageKey, nullptr) != 1 ||
        EVP_EncryptInit_ex(m_ivMaker, EcbCipher(kind), nullptr, ivKey, nullptr) != 1) {
        Clear();
        return false;
    }
    for (EVP_CIPHER_CTX* ctx : {m_cbcEncrypt, m_cbcDecrypt, m_ecbEncrypt, m_ecbDecrypt, m_ivMaker}) {
        EVP_CIPHER_CTX_set_padding(ctx, 0);
    }
    m_ready = true;
    return true;
}

namespace {

constexpr std::size_t kChainsPerUnit = PageCrypto::kUnitBytes / PageCrypto::kChainBytes;
constexpr std::size_t kSteps = PageCrypto::kChainBytes / 16;
constexpr std::size_t kStepBytes = kChainsPerUnit * 16; // one block of each chain of a unit

// IV block: domain, whether it seeds a single chain or chain c of a unit, the
// chain number, the generation and the place; enciphered under the IV key.
void IvBlock(std::uint8_t* block, Domain domain, bool single, std::size_t chain, std::uint32_t generation,
             std::uint64_t place) {
    block[0] = static_cast<std::uint8_t>(domain);
    block[1] = single ? 0 : 1;
    block[2] = static_cast<std::uint8_t>(chain >> 8);
    block[3] = static_cast<std::uint8_t>(chain);
    for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<std::uint8_t>(generation >> (24 - 8 * i));
    for (int i = 0; i < 8; ++i) block[8 + i] = static_cast<std::uint8_t>(place >> (56 - 8 * i));
}

} // namespace

// The IVs of the chains of `units` units from `place` on: unit u, chain c at
// m_ivs[16 * (4u + c)], which is where step 0 of that chain sits in a run.
bool PageCrypto::MakeUnitIvs(Domain domain, std::uint64_t place, std::uint32_t generation, std::size_t units) {
    m_ivs.resize(units * kStepBytes);
    for (std::size_t u = 0; u < units; ++u) {
        for (std::size_t c = 0; c < kChainsPerUnit; ++c) {
            IvBlock(m_ivs.data() + u * kStepBytes + 16 * c, domain, false, c, generation, place + u * kUnitBytes);
        }
    }
    return Ecb(m_ivMaker, m_ivs.data(), m_ivs.data(), m_ivs.size());
}

// Step j of chain c of unit u is block 4j + c of the unit. The work buffer
// holds the run step by step (step j of every unit side by side), so each
// step is one XOR pass and one AES call over all chains of the run; the
// result goes back into the units' layout at the end.
bool PageCrypto::EncryptUnits(const std::uint8_t* in, std::uint8_t* out, std::size_t len, Domain domain,
                              std::uint64_t place, std::uint32_t generation) {
    if (!m_ready || len == 0 || len % kUnitBytes != 0) return false;
    const std::size_t units = len / kUnitBytes;
    const std::size_t step = units * kStepBytes;
    if (!MakeUnitIvs(domain, place, generation, units)) return false;
    m_work.resize(len);
    for (std::size_t j = 0; j < kSteps; ++j) {
        std::uint8_t* now = m_work.data() + j * step;
        const std::uint8_t* before = j == 0 ? m_ivs.data() : now - step;
        for (std::size_t u = 0; u < units; ++u) {
            XorRun(now + u * kStepBytes, in + u * kUnitBytes + j * kStepBytes, before + u * kStepBytes, kStepBytes);
        }
        if (!Ecb(m_ecbEncrypt, now, now, step)) return false;
    }
    // Every input byte was read above, so in place works.
    for (std::size_t u = 0; u < units; ++u) {
        for (std::size_t j = 0; j < kSteps; ++j) {
            std::memcpy(out + u * kUnitBytes + j * kStepBytes, m_work.data() + j * step + u * kStepBytes, kStepBytes);
        }
    }
    return true;
}

bool PageCrypto::DecryptUnits(const std::uint8_t* in, std::uint8_t* out, std::size_t len, Domain domain,
                              std::uint64_t place, std::uint32_t generation) {
    if (!m_ready || len == 0 || len % kUnitBytes != 0) return false;
    const std::size_t units = len / kUnitBytes;
    if (!MakeUnitIvs(domain, place, generation, units)) return false;
    // CBC deciphers every block at once, then XORs each with the cipher block
    // before it in its chain (64 bytes back in its unit) or with the chain's
    // IV. In place, the cipher blocks are kept aside first.
    const std::uint8_t* cipher = in;
    if (in == out) {
        m_work.assign(in, in + len);
        cipher = m_work.data();
    }
    if (!Ecb(m_ecbDecrypt, in, out, len)) return false;
    for (std::size_t u = 0; u < units; ++u) {
        std::uint8_t* unit = out + u * kUnitBytes;
        XorRun(unit, unit, m_ivs.data() + u * kStepBytes, kStepBytes);
        XorRun(unit + kStepBytes, unit + kStepBytes, cipher + u * kUnitBytes, kUnitBytes - kStepBytes);
    }
    return true;
}

bool PageCrypto::RunChain(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t len,
                          Domain domain, std::uint64_t place) {
    if (!m_ready || len % 16 != 0) return false;
    std::uint8_t iv[16];
    IvBlock(iv, domain, true, 0, 0, place);
    if (!Ecb(m_ivMaker, iv, iv, sizeof iv)) return false;
    // Only the IV changes: the key schedule stays in the context.
    if (EVP_CipherInit_ex(ctx, nullptr, nullptr, nullptr, iv, -1) != 1) return false;
    int outLen = 0;
    return EVP_CipherUpdate(ctx, out, &outLen, in, static_cast<int>(len)) == 1 &&
           static_cast<std::size_t>(outLen) == len;
}

bool PageCrypto::EncryptChain(const std::uint8_t* in, std::uint8_t* out, std::size_t len, Domain domain,
                              std::uint64_t place) {
    return RunChain(m_cbcEncrypt, in, out, len, domain, place);
}

bool PageCrypto::DecryptChain(const std::uint8_t* in, std::uint8_t* out, std::size_t len, Domain domain,
                              std::uint64_t place) {
    return RunChain(m_cbcDecrypt, in, out, len, domain, place);
}

// ---- StreamCrypto

StreamCrypto::StreamCrypto() : m_ctx(EVP_CIPHER_CTX_new()) {
    WipedBytes<32> key;
    m_ready = m_ctx && RandomBytes(key.data, sizeof key.data) &&
              EVP_EncryptInit_ex(m_ctx, EVP_aes_256_ctr(), nullptr, key.data, nullptr) == 1;
}

StreamCrypto::~StreamCrypto() { EVP_CIPHER_CTX_free(m_ctx); }

bool StreamCrypto::Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t len, std::uint64_t offset) {
    if (!m_ready) return false;
    std::uint8_t counter[16]{};
    const std::uint64_t block = offset / 16;
    for (int i = 0; i < 8; ++i) counter[8 + i] = static_cast<std::uint8_t>(block >> (56 - 8 * i));
    if (EVP_EncryptInit_ex(m_ctx, nullptr, nullptr, nullptr, counter) != 1) return false;
    int outLen = 0;
    if (const int skip = static_cast<int>(offset % 16); skip != 0) {
        std::uint8_t dummy[16]{};
        if (EVP_EncryptUpdate(m_ctx, dummy, &outLen, dummy, skip) != 1) return false;
    }
    return EVP_EncryptUpdate(m_ctx, out, &outLen, in, static_cast<int>(len)) == 1 &&
           static_cast<std::size_t>(outLen) == len;
}

bool RandomBytes(std::uint8_t* out, std::size_t len) { return RAND_bytes(out, static_cast<int>(len)) == 1; }

} // namespace aquadata::pagecipher
