#pragma once
// The page-cipher VFS: a shim over SQLite's stock "unix" VFS that enciphers
// what reaches the disk. One class per kind of file SQLite opens through it
// (database, rollback journal, WAL, temporary file), each in its own source
// file; cipher_vfs.cpp holds the VFS glue that routes SQLite's calls to them.
//
// File layout of an enciphered database (no reserved bytes, so SQLite's page
// layout is untouched and the file is exactly as long as a plain one). The
// file is enciphered in units of 512 bytes, whatever its page size, each unit
// by its place in the file (PageCrypto::EncryptUnits):
//   bytes 0..511:  bytes 0..15 the random per-database salt (in place of the
//                  constant magic text), bytes 16..511 one AES-CBC chain over
//                  the plain bytes 16..511 with the IV of place 0;
//   every further unit: four AES-CBC chains of 128 bytes, IVs from its place.
// No unit depends on the page size, so the transform of any byte is the same
// before, during and after SQLite changes the page size (VACUUM or a backup
// from a database of another page size writes the new layout in pieces of the
// old page size and page 1 last), and after a crash in between: the
// enciphered file behaves exactly as the plain one would.
// The page size is not kept in clear: once the key is known, the first
// cipher block (bytes 16..31) deciphers on its own to the header fields page
// size, format versions and payload fractions. Those fields prove the key: a
// wrong one turns them into noise, the read is then handed to SQLite as
// stored, and SQLite refuses it with "file is not a database". The key
// derivation names the layout ("page cipher 2"), so a file of the earlier
// layout (units of a whole page) is refused the same way, never misread.
//
// Rollback journal: its header, page numbers and checksums stay as SQLite
// writes them (they hold no row data; a zeroed header must read as zero); each
// journalled page image is enciphered as the database's bytes at the place its
// page number and size give (so like units of the database file, the salt
// unit excepted). SQLite writes and reads a page image as one call of
// exactly the page size at an offset of 4 mod 8, right after the record's page
// number, and no other journal write has that shape but a super-journal name
// that happens to be as long as a page — which is then enciphered and
// deciphered alike, so stays correct.
// WAL: the header and frame headers stay plain; each frame's page image is
// enciphered as units with IVs from their offset in the WAL and its WAL
// generation (the salt of the WAL header). Known residue: the rollback journal
// and WAL checksums are SQLite's own sums over the plain page, a few bytes
// that allow testing a guess of a whole page, nothing more.
// Temporary files (temp databases, sorter and statement journals, VACUUM's
// transient copy) get AES-CTR under a random key of their own that never
// leaves memory.
//
// A connection with a key refuses, with SQLITE_NOTADB, every write and every
// journal or WAL access while its key does not open the database: a wrong key
// can neither roll back a hot journal with noise nor checkpoint a WAL. A
// connection without a key refuses the journal and WAL of an enciphered
// database alike, so it cannot drop them as torn. A connection whose key came
// under an SQLite version the cipher was not tested with reads and writes
// nothing at all (see version_guard.h).
//
// Memory-mapped I/O is not offered (io_methods version 2): SQLite then reads
// every page through xRead.
#include "pagecipher/page_crypto.h"
#include "pagecipher/version_guard.h"

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace aquadata::pagecipher {

constexpr std::uint8_t kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0};
constexpr std::uint32_t kMinPage = 512;
constexpr std::uint32_t kMaxPage = 65536;
constexpr sqlite3_int64 kWalHeader = 32;
constexpr sqlite3_int64 kWalFrameHeader = 24;

inline bool IsPageSize(sqlite3_int64 n) { return n >= kMinPage && n <= kMaxPage && (n & (n - 1)) == 0; }

inline std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Calls on the real file underneath.
inline int RawRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return f->pMethods->xRead(f, buf, amt, off);
}
inline int RawWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    return f->pMethods->xWrite(f, buf, amt, off);
}
inline int RawSize(sqlite3_file* f, sqlite3_int64* size) { return f->pMethods->xFileSize(f, size); }

inline void Wipe(std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

/// After a short read, how many of the requested bytes came from the file.
inline int BytesPresent(sqlite3_file* f, int amt, sqlite3_int64 off, int* present) {
    sqlite3_int64 size = 0;
    const int rc = RawSize(f, &size);
    if (rc != SQLITE_OK) return rc;
    *present = static_cast<int>(std::clamp<sqlite3_int64>(size - off, 0, amt));
    return SQLITE_OK;
}

enum class KeyStatus {
    NoKey,   // plain: everything passes through
    Unknown, // a key is set, not yet tried against the file
    Fresh,   // a key is set and the file is still empty: the salt is ours
    Good,    // the key opens the file
    Wrong,   // the key does not open the file (or it is a plain database)
    Refused, // a key came under an untested SQLite version: no I/O at all
};

/// Bytes of the units the file is enciphered in (see PageCrypto).
constexpr std::uint32_t kUnit = static_cast<std::uint32_t>(PageCrypto::kUnitBytes);

/// Where a journalled page lives in its database file: its journal image is
/// enciphered as the database's bytes at that place.
inline std::uint64_t JournalledPlace(std::uint32_t pgno, std::uint32_t size) {
    return static_cast<std::uint64_t>(pgno == 0 ? 0 : pgno - 1) * size;
}

/// The state of one main database file: pragmas, key and salt.
class DatabaseState {
public:
    explicit DatabaseState(sqlite3_file* real) : m_real(real) {}
    ~DatabaseState();
    DatabaseState(const DatabaseState&) = delete;
    DatabaseState& operator=(const DatabaseState&) = delete;

    int FileControlPragma(char** args);
    int Read(void* buf, int amt, sqlite3_int64 off);
    int Write(const void* buf, int amt, sqlite3_int64 off);
    int Truncate(sqlite3_int64 size);

    /// For the database's journal and WAL: SQLITE_OK and the crypto to use
    /// (nullptr: the database is plain), or the error that stops the access.
    int CryptoForCompanion(PageCrypto** crypto);

    /// A journal record's page image: the ciphertext of page pgno as this
    /// database enciphers it — the one on disk when the page was just read or
    /// written with these plain bytes, else enciphered anew into `scratch`.
    /// nullptr when enciphering failed.
    const std::uint8_t* EncipherJournalled(std::uint32_t pgno, const std::uint8_t* plain, std::uint32_t size,
                                           std::vector<std::uint8_t>& scratch);

private:
    /// A page as read or written lately: its bytes on disk and in the clear.
    /// A unit's ciphertext depends only on its plain bytes and place, so a
    /// slot stays true until the key or the salt changes.
    struct RecentPage {
        sqlite3_int64 offset = -1; // -1: empty
        std::vector<std::uint8_t> cipher;
        std::vector<std::uint8_t> plain;
    };
    RecentPage& SlotFor(sqlite3_int64 off, std::uint32_t size);
    void ForgetRecent();

    int CheckKey();
    int UsableKey();
    bool DecipherUnits(std::uint8_t* bytes, std::size_t len, sqlite3_int64 off);
    bool EncipherUnits(const std::uint8_t* plain, std::uint8_t* out, std::size_t len, sqlite3_int64 off);
    int ReadUnitsAligned(std::uint8_t* buf, int amt, sqlite3_int64 off);
    int ReadPiecewise(std::uint8_t* buf, int amt, sqlite3_int64 off);
    int WritePiecewise(const std::uint8_t* buf, int amt, sqlite3_int64 off);

    sqlite3_file* m_real;
    CipherKind m_cipher = kDefaultCipher;
    Secret m_passphrase;
    KeyStatus m_status = KeyStatus::NoKey;
    bool m_keyInUse = false;    // pages went through the current key
    bool m_plainInUse = false;  // a plain database was read without a key
    bool m_plainOnDisk = false; // the file was seen to start with the plain magic
    PageCrypto m_crypto;
    bool m_derived = false;
    std::uint8_t m_salt[kSaltSize]{};
    std::vector<std::uint8_t> m_scratch;
    // Pages read or written lately, slot = page index modulo the count.
    // SQLite journals a page right after reading it: its journal record is
    // then the ciphertext just read, found by comparing the plain bytes,
    // instead of a second encipherment.
    std::vector<RecentPage> m_recent;
};

/// A rollback journal: page images are recognised by their shape. Each record
/// is the page number (4 bytes) then the page image; the image is enciphered
/// as that database page would be (by its place in the database file), so a
/// journalled page is exactly the ciphertext the database held, which the
/// database usually still has at hand from reading it.
class JournalState {
public:
    explicit JournalState(DatabaseState* db) : m_db(db) {}

    int Read(sqlite3_file* real, void* buffer, int amt, sqlite3_int64 off);
    int Write(sqlite3_file* real, const void* buffer, int amt, sqlite3_int64 off);
    /// SQLITE_OK when the journal may be changed otherwise (truncated).
    int Guard();

private:
    void Note(sqlite3_int64 off, const std::uint8_t* bytes);
    int PageNumberBefore(sqlite3_file* real, sqlite3_int64 off, std::uint32_t* pgno);

    DatabaseState* m_db;
    sqlite3_int64 m_numberAt = -1;
    std::uint32_t m_number = 0;
    std::vector<std::uint8_t> m_scratch;
};

/// A WAL file: each frame's page image is enciphered whole (as units); header
/// and frame headers stay plain.
class WalState {
public:
    explicit WalState(DatabaseState* db) : m_db(db) {}
    ~WalState();
    WalState(const WalState&) = delete;
    WalState& operator=(const WalState&) = delete;

    int Read(sqlite3_file* real, void* buffer, int amt, sqlite3_int64 off);
    int Write(sqlite3_file* real, const void* buffer, int amt, sqlite3_int64 off);
    /// SQLITE_OK when the WAL may be changed otherwise (truncated).
    int Guard();

private:
    int GenerationOf(sqlite3_file* real, const std::uint8_t* buf, sqlite3_int64 off, int present,
                     std::uint32_t* generation);
    void DropPending();
    int KnowPageSize(sqlite3_file* real);
    sqlite3_int64 FirstUnitFrom(sqlite3_int64 off) const;

    DatabaseState* m_db;
    std::uint32_t m_pageSize = 0;
    std::vector<std::uint8_t> m_scratch;
    std::vector<std::uint8_t> m_unit;    // a deciphered page image
    std::vector<std::uint8_t> m_pending; // the plain start of a unit written in two pieces
    sqlite3_int64 m_pendingAt = -1;
};

/// A temporary file: every byte through the stream transform.
class TempState {
public:
    bool Ready() const { return m_crypto.Ready(); }
    int Read(sqlite3_file* real, void* buffer, int amt, sqlite3_int64 off);
    int Write(sqlite3_file* real, const void* buffer, int amt, sqlite3_int64 off);

private:
    StreamCrypto m_crypto;
    std::vector<std::uint8_t> m_scratch;
};

} // namespace aquadata::pagecipher
