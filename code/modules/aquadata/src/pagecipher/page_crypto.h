#pragma once
// The cryptography under the page-cipher VFS: key derivation, the page
// transform of database, journal and WAL pages, and the stream transform of
// temporary files. No SQLite here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace aquadata::pagecipher {

enum class CipherKind { Aes128Cbc, Aes256Cbc };

/// The cipher names, exactly as the `cipher` pragma takes them (case-insensitive).
std::optional<CipherKind> ParseCipherName(std::string_view name);
const char* CipherName(CipherKind kind);

/// A key-only open (no `cipher` pragma, as the master catalogue does) uses
/// AES-256: the stronger of the two, at a cost that does not show beside I/O.
constexpr CipherKind kDefaultCipher = CipherKind::Aes256Cbc;

/// Bytes of the per-database salt; they replace the 16-byte file magic of
/// page 1, which is constant and so carries nothing a reader needs.
constexpr std::size_t kSaltSize = 16;

/// Secret bytes wiped when dropped.
class Secret {
public:
    Secret() = default;
    ~Secret();
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    void Assign(std::string_view bytes);
    void Clear();
    bool Empty() const { return m_bytes.empty(); }
    bool Equals(std::string_view bytes) const;
    std::string_view View() const;

private:
    std::vector<char> m_bytes;
};

/// Where a transformed unit lives; it seeds the unit's IV, so the same bytes
/// at another place never encipher alike.
enum class Domain : std::uint8_t { DatabasePage = 'D', WalFrame = 'W' };

/// The page transform of one database, AES in CBC mode without padding.
///
/// Bytes are enciphered in units of 512 bytes, SQLite's smallest page: every
/// page is a whole number of units and every page-aligned read or write
/// covers whole units, whatever the page size. A unit's ciphertext depends
/// only on its plain bytes and its place, never on the page size, so a file
/// that SQLite is moving to another page size (written in pieces of the old
/// size, page 1 last) is enciphered consistently at every moment, and so is
/// its journal.
///
/// A unit is four independent CBC chains of 128 bytes (8 blocks): chain c is
/// made of the blocks c, c+4, c+8, ... of the unit. The IV of a chain is
/// AES-ECB, under a second derived key, of (domain, chain, generation, place)
/// where the place is the unit's byte offset in its file (in the database's
/// file for a journalled page): equal bytes at different places never
/// encipher alike and no IV is stored. The chains of all units of a run are
/// enciphered side by side, which is what keeps enciphered writes near the
/// speed of plain ones; a change shows at 128-byte granularity at the finest,
/// coarser than the 16 bytes of the usual disk-encryption modes.
/// The first unit of a database file instead is its salt and one CBC chain
/// over bytes 16..511 (see the VFS): its first block then deciphers on its
/// own and yields the header fields that prove the key.
class PageCrypto {
public:
    static constexpr std::size_t kUnitBytes = 512;
    static constexpr std::size_t kChainBytes = 128;

    PageCrypto();
    ~PageCrypto();
    PageCrypto(const PageCrypto&) = delete;
    PageCrypto& operator=(const PageCrypto&) = delete;

    /// Derives both keys: PBKDF2-HMAC-SHA256 of the passphrase and salt, then
    /// HKDF-SHA256 with the cipher's name, so the two ciphers never share a
    /// key. False when OpenSSL failed.
    bool Derive(std::string_view passphrase, const std::uint8_t* salt, CipherKind kind);
    bool Ready() const { return m_ready; }
    void Clear();

    /// A run of whole units, the first at byte `place` of its file (unit k at
    /// place + 512k). In place is allowed. `generation` further separates
    /// units that reuse a place (WAL frames of successive WAL generations).
    bool EncryptUnits(const std::uint8_t* in, std::uint8_t* out, std::size_t len, Domain domain, std::uint64_t place,
                      std::uint32_t generation = 0);
    bool DecryptUnits(const std::uint8_t* in, std::uint8_t* out, std::size_t len, Domain domain, std::uint64_t place,
                      std::uint32_t generation = 0);

    /// One CBC chain over a multiple of 16 bytes. In place is allowed.
    bool EncryptChain(const std::uint8_t* in, std::uint8_t* out, std::size_t len, Domain domain, std::uint64_t place);
    bool DecryptChain(const std::uint8_t* in, std::uint8_t* out, std::size_t len, Domain domain, std::uint64_t place);

private:
    bool MakeUnitIvs(Domain domain, std::uint64_t place, std::uint32_t generation, std::size_t units);
    bool RunChain(EVP_CIPHER_CTX* ctx, const std::uint8_t* in, std::uint8_t* out, std::size_t len, Domain domain,
                  std::uint64_t place);

    EVP_CIPHER_CTX* m_cbcEncrypt;
    EVP_CIPHER_CTX* m_cbcDecrypt;
    EVP_CIPHER_CTX* m_ecbEncrypt;
    EVP_CIPHER_CTX* m_ecbDecrypt;
    EVP_CIPHER_CTX* m_ivMaker;
    std::vector<std::uint8_t> m_ivs;  // one IV per chain
    std::vector<std::uint8_t> m_work; // the blocks of a run, step by step
    bool m_ready = false;
};

/// The transform of a temporary file: AES-256-CTR under a random key that
/// lives only as long as the file, keyed by byte offset, so any range can be
/// read or written.
class StreamCrypto {
public:
    StreamCrypto();
    ~StreamCrypto();
    StreamCrypto(const StreamCrypto&) = delete;
    StreamCrypto& operator=(const StreamCrypto&) = delete;

    bool Ready() const { return m_ready; }
    bool Apply(const std::uint8_t* in, std::uint8_t* out, std::size_t len, std::uint64_t offset);

private:
    EVP_CIPHER_CTX* m_ctx;
    bool m_ready = false;
};

/// Random bytes from OpenSSL's generator; false when it failed.
bool RandomBytes(std::uint8_t* out, std::size_t len);

/// PBKDF2 iterations: a brute-force cost per guess of about 25 ms here, paid
/// once per connection.
constexpr int kKdfIterations = 100000;

} // namespace aquadata::pagecipher
