// The page-cipher VFS: a shim over SQLite's stock "unix" VFS that enciphers
// what reaches the disk.
//
// File layout of an enciphered database (no reserved bytes, so SQLite's page
// layout is untouched and the file is exactly as long as a plain one):
//   page 1:  bytes 0..15 the random per-database salt (in place of the
//            constant magic text), bytes 16..P-1 one AES-CBC chain over the
//            plain bytes 16..P-1 with the IV of page 1;
//   page n:  the whole page in AES-CBC chains of 128 bytes, IVs from the
//            page number (PageCrypto::EncryptUnit).
// The page size P is not kept in clear: once the key is known, the first
// cipher block of page 1 (bytes 16..31) deciphers on its own to the header
// fields page size, format versions and payload fractions. Those fields also
// prove the key: a wrong one turns them into noise, the read is then handed
// to SQLite as stored, and SQLite refuses it with "file is not a database".
//
// Rollback journal: its header, page numbers and checksums stay as SQLite
// writes them (they hold no row data; a zeroed header must read as zero); each
// journalled page image is enciphered as its database page, with the page
// number of its record. SQLite writes and reads a page image as one call of
// exactly the page size at an offset of 4 mod 8, right after the record's page
// number, and no other journal write has that shape but a super-journal name
// that happens to be as long as a page — which is then enciphered and
// deciphered alike, so stays correct.
// WAL: the header and frame headers stay plain; each frame's page image is
// enciphered with IVs from its offset and its WAL generation (the salt of the
// WAL header). Known residue: the rollback journal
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
// database alike, so it cannot drop them as torn.
//
// Memory-mapped I/O is not offered (io_methods version 2): SQLite then reads
// every page through xRead.
#include "pagecipher/page_crypto.h"

#include <aquadata/pagecipher.h>

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

namespace aquadata::pagecipher {
namespace {

constexpr char kVfsName[] = "aquacipher";
constexpr std::uint8_t kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0};
constexpr std::uint32_t kMinPage = 512;
constexpr std::uint32_t kMaxPage = 65536;
constexpr sqlite3_int64 kWalHeader = 32;
constexpr sqlite3_int64 kWalFrameHeader = 24;

sqlite3_vfs* g_base = nullptr; // the stock VFS underneath

bool IsPageSize(sqlite3_int64 n) {
    return n >= kMinPage && n <= kMaxPage && (n & (n - 1)) == 0;
}

std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool EqualsNoCase(const char* a, std::string_view b) {
    if (!a || std::strlen(a) != b.size()) return false;
    return sqlite3_strnicmp(a, b.data(), static_cast<int>(b.size())) == 0;
}

// Calls on the real file underneath.
int RawRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return f->pMethods->xRead(f, buf, amt, off);
}
int RawWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    return f->pMethods->xWrite(f, buf, amt, off);
}
int RawSize(sqlite3_file* f, sqlite3_int64* size) {
    return f->pMethods->xFileSize(f, size);
}

void Wipe(std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

/// After a short read, how many of the requested bytes came from the file.
int BytesPresent(sqlite3_file* f, int amt, sqlite3_int64 off, int* present) {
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
};

/// The state of one main database file: pragmas, key, page size.
class DatabaseState {
public:
    explicit DatabaseState(sqlite3_file* real) : m_real(real) {}
    ~DatabaseState() {
        // Plain page images stay in memory no longer than the file is open.
        for (auto& slot : m_recent) Wipe(slot.plain);
        Wipe(m_page);
    }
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
    struct RecentPage {
        sqlite3_int64 pgno = 0; // 0: empty
        std::vector<std::uint8_t> cipher;
        std::vector<std::uint8_t> plain;
    };
    RecentPage& SlotFor(sqlite3_int64 pgno, std::uint32_t size);
    void ForgetRecent();

    int CheckKey();
    int UsableKey();
    bool DecipherPage(std::uint8_t* page, std::uint32_t size, sqlite3_int64 pgno);
    bool EncipherPage(const std::uint8_t* plain, std::uint8_t* out, std::uint32_t size, sqlite3_int64 pgno);
    int ReadPagesAligned(std::uint8_t* buf, int amt, sqlite3_int64 off);
    int ReadPiecewise(std::uint8_t* buf, int amt, sqlite3_int64 off);
    int WritePiecewise(const std::uint8_t* buf, int amt, sqlite3_int64 off);

    sqlite3_file* m_real;
    CipherKind m_cipher = kDefaultCipher;
    Secret m_passphrase;
    KeyStatus m_status = KeyStatus::NoKey;
    bool m_keyInUse = false;   // pages went through the current key
    bool m_plainInUse = false; // a plain database was read without a key
    bool m_plainOnDisk = false; // the file was seen to start with the plain magic
    PageCrypto m_crypto;
    bool m_derived = false;
    std::uint8_t m_salt[kSaltSize]{};
    std::uint32_t m_pageSize = 0;
    std::vector<std::uint8_t> m_scratch;
    std::vector<std::uint8_t> m_page;
    // Pages read or written lately, slot = page number modulo the count.
    // SQLite journals a page right after reading it: its journal record is
    // then the ciphertext just read, found by comparing the plain bytes,
    // instead of a second encipherment.
    std::vector<RecentPage> m_recent;
};

DatabaseState::RecentPage& DatabaseState::SlotFor(sqlite3_int64 pgno, std::uint32_t size) {
    const std::size_t slots = std::max<std::size_t>(4, (256 * 1024) / size);
    if (m_recent.size() != slots) m_recent.assign(slots, RecentPage{});
    RecentPage& slot = m_recent[static_cast<std::size_t>(pgno) % slots];
    slot.pgno = 0; // filled by the caller once both images are in place
    slot.cipher.resize(size);
    slot.plain.resize(size);
    return slot;
}

void DatabaseState::ForgetRecent() {
    for (auto& slot : m_recent) slot.pgno = 0;
}

const std::uint8_t* DatabaseState::EncipherJournalled(std::uint32_t pgno, const std::uint8_t* plain, std::uint32_t size,
                                                      std::vector<std::uint8_t>& scratch) {
    if (!m_recent.empty()) {
        const RecentPage& slot = m_recent[pgno % m_recent.size()];
        if (slot.pgno == pgno && slot.plain.size() == size && std::memcmp(slot.plain.data(), plain, size) == 0) {
            return slot.cipher.data();
        }
    }
    scratch.resize(size);
    if (!m_crypto.EncryptUnit(plain, scratch.data(), size, Domain::DatabasePage, pgno)) return nullptr;
    return scratch.data();
}

int DatabaseState::FileControlPragma(char** args) {
    const char* name = args[1];
    const char* value = args[2];
    const auto fail = [args](const char* text) {
        args[0] = sqlite3_mprintf("%s", text);
        return SQLITE_ERROR;
    };
    if (EqualsNoCase(name, "cipher")) {
        if (!value) {
            args[0] = sqlite3_mprintf("%s", CipherName(m_cipher));
            return SQLITE_OK;
        }
        const auto kind = ParseCipherName(value);
        if (!kind) return fail("unsupported cipher");
        if (*kind != m_cipher) {
            if (m_keyInUse) return fail("the cipher cannot change while the database is open with a key");
            m_cipher = *kind;
            m_derived = false;
            if (m_status != KeyStatus::NoKey) m_status = KeyStatus::Unknown;
        }
        return SQLITE_OK;
    }
    if (EqualsNoCase(name, "key")) {
        // Never answers with the key, nor says whether one is set.
        if (!value) return SQLITE_OK;
        const std::string_view key(value);
        if (key.empty()) return fail("an empty key is not accepted");
        if (m_keyInUse) {
            if (m_passphrase.Equals(key)) return SQLITE_OK;
            return fail("the key cannot change while the database is open");
        }
        if (m_plainInUse) return fail("the database was read without a key; set the key before the first statement");
        m_passphrase.Assign(key);
        ForgetRecent();
        m_derived = false;
        m_crypto.Clear();
        m_status = KeyStatus::Unknown;
        return SQLITE_OK;
    }
    return SQLITE_NOTFOUND;
}

// Tries the key against the file as it is now: the salt and the first cipher
// block of page 1. Also picks up a salt or page size that another connection
// wrote since.
int DatabaseState::CheckKey() {
    if (m_status == KeyStatus::NoKey) return SQLITE_OK;
    std::uint8_t head[32];
    int rc = RawRead(m_real, head, sizeof head, 0);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        rc = RawSize(m_real, &size);
        if (rc != SQLITE_OK) return rc;
        if (size != 0) {
            m_status = KeyStatus::Wrong; // a few bytes: not a database
            return SQLITE_OK;
        }
        if (m_status != KeyStatus::Fresh || !m_derived) {
            // A new database: our salt, written with page 1.
            do {
                if (!RandomBytes(m_salt, kSaltSize)) return SQLITE_IOERR;
            } while (std::memcmp(m_salt, kMagic, kSaltSize) == 0);
            if (!m_crypto.Derive(m_passphrase.View(), m_salt, m_cipher)) return SQLITE_IOERR;
            m_derived = true;
            m_pageSize = 0;
        }
        m_status = KeyStatus::Fresh;
        return SQLITE_OK;
    }
    if (rc != SQLITE_OK) return rc;
    if (std::memcmp(head, kMagic, kSaltSize) == 0) {
        m_status = KeyStatus::Wrong; // a plain database cannot be opened with a key
        return SQLITE_OK;
    }
    if (!m_derived || std::memcmp(head, m_salt, kSaltSize) != 0) {
        ForgetRecent();
        std::memcpy(m_salt, head, kSaltSize);
        if (!m_crypto.Derive(m_passphrase.View(), m_salt, m_cipher)) return SQLITE_IOERR;
        m_derived = true;
    }
    // CBC: the first block deciphers without the rest of the page.
    std::uint8_t h[16];
    if (!m_crypto.DecryptChain(head + 16, h, 16, Domain::DatabasePage, 1)) return SQLITE_IOERR;
    const std::uint32_t pageSize = h[0] == 0 && h[1] == 1 ? kMaxPage : (std::uint32_t(h[0]) << 8) | h[1];
    const bool valid = IsPageSize(pageSize) && (h[2] == 1 || h[2] == 2) && (h[3] == 1 || h[3] == 2) &&
                       pageSize - h[4] >= 480 && h[5] == 64 && h[6] == 32 && h[7] == 32;
    if (!valid) {
        m_status = KeyStatus::Wrong;
        return SQLITE_OK;
    }
    if (pageSize != m_pageSize) ForgetRecent();
    m_pageSize = pageSize;
    m_status = KeyStatus::Good;
    m_keyInUse = true;
    return SQLITE_OK;
}

// For pages other than page 1: a key that was tried once stays tried until
// the next read of page 1 (every transaction starts with one).
int DatabaseState::UsableKey() {
    if (m_status == KeyStatus::Unknown) return CheckKey();
    return SQLITE_OK;
}

bool DatabaseState::DecipherPage(std::uint8_t* page, std::uint32_t size, sqlite3_int64 pgno) {
    if (pgno == 1) {
        if (!m_crypto.DecryptChain(page + 16, page + 16, size - 16, Domain::DatabasePage, 1)) return false;
        std::memcpy(page, kMagic, kSaltSize);
        return true;
    }
    return m_crypto.DecryptUnit(page, page, size, Domain::DatabasePage, static_cast<std::uint64_t>(pgno));
}

bool DatabaseState::EncipherPage(const std::uint8_t* plain, std::uint8_t* out, std::uint32_t size, sqlite3_int64 pgno) {
    if (pgno == 1) {
        std::memcpy(out, m_salt, kSaltSize);
        return m_crypto.EncryptChain(plain + 16, out + 16, size - 16, Domain::DatabasePage, 1);
    }
    return m_crypto.EncryptUnit(plain, out, size, Domain::DatabasePage, static_cast<std::uint64_t>(pgno));
}

int DatabaseState::Read(void* buffer, int amt, sqlite3_int64 off) {
    auto* buf = static_cast<std::uint8_t*>(buffer);
    if (m_status == KeyStatus::NoKey) {
        const int rc = RawRead(m_real, buf, amt, off);
        if (off == 0 && rc == SQLITE_OK && amt >= 16) {
            if (std::memcmp(buf, kMagic, kSaltSize) == 0) {
                if (amt >= static_cast<int>(kMinPage)) m_plainInUse = true;
            } else if (amt < static_cast<int>(kMinPage)) {
                // The header read at open, before any key can arrive: an
                // enciphered header is noise, so SQLite gets none and keeps
                // its default page size until page 1 is read with the key.
                std::memset(buf, 0, static_cast<std::size_t>(amt));
            }
        }
        return rc;
    }
    const bool touchesPage1 = m_pageSize == 0 || off < m_pageSize;
    int rc = touchesPage1 ? CheckKey() : UsableKey();
    if (rc != SQLITE_OK) return rc;
    if (m_status == KeyStatus::Fresh) return RawRead(m_real, buf, amt, off); // empty: a short read
    if (m_status == KeyStatus::Wrong) {
        // SQLite gets the stored bytes without a file magic, and refuses them
        // as "file is not a database" — a plain database opened with a key too.
        rc = RawRead(m_real, buf, amt, off);
        if (off < static_cast<sqlite3_int64>(kSaltSize)) {
            std::memset(buf, 0, static_cast<std::size_t>(std::min<sqlite3_int64>(amt, kSaltSize - off)));
        }
        return rc;
    }
    const std::uint32_t p = m_pageSize;
    if (off % p == 0 && amt % static_cast<int>(p) == 0) return ReadPagesAligned(buf, amt, off);
    return ReadPiecewise(buf, amt, off);
}

int DatabaseState::ReadPagesAligned(std::uint8_t* buf, int amt, sqlite3_int64 off) {
    const std::uint32_t p = m_pageSize;
    const sqlite3_int64 first = off / p + 1;
    if (amt == static_cast<int>(p) && first > 1) {
        // One page, the usual read: it goes through a recent-page slot.
        RecentPage& slot = SlotFor(first, p);
        const int rc = RawRead(m_real, slot.cipher.data(), amt, off);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            std::memset(buf, 0, static_cast<std::size_t>(amt)); // none or a torn page: not noise
            return rc;
        }
        if (rc != SQLITE_OK) return rc;
        if (!m_crypto.DecryptUnit(slot.cipher.data(), buf, p, Domain::DatabasePage,
                                  static_cast<std::uint64_t>(first))) {
            return SQLITE_IOERR_READ;
        }
        std::memcpy(slot.plain.data(), buf, p);
        slot.pgno = first;
        return SQLITE_OK;
    }
    int rc = RawRead(m_real, buf, amt, off);
    int present = amt;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        const int sizeRc = BytesPresent(m_real, amt, off, &present);
        if (sizeRc != SQLITE_OK) return sizeRc;
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    const int whole = present / static_cast<int>(p);
    for (int i = 0; i < whole; ++i) {
        if (!DecipherPage(buf + static_cast<std::size_t>(i) * p, p, first + i)) return SQLITE_IOERR_READ;
    }
    // A torn last page is not handed out as noise.
    if (whole * static_cast<int>(p) < amt) {
        std::memset(buf + static_cast<std::size_t>(whole) * p, 0, static_cast<std::size_t>(amt) - whole * p);
    }
    return rc;
}

// Reads that are not whole pages: the header fields at offset 24 read at the
// start of every transaction, or pages of a size SQLite has not yet learnt.
int DatabaseState::ReadPiecewise(std::uint8_t* buf, int amt, sqlite3_int64 off) {
    const std::uint32_t p = m_pageSize;
    m_page.resize(p);
    bool shortRead = false;
    sqlite3_int64 pos = off;
    const sqlite3_int64 end = off + amt;
    while (pos < end) {
        const sqlite3_int64 pgno = pos / p + 1;
        const sqlite3_int64 pageStart = (pgno - 1) * p;
        const sqlite3_int64 from = pos - pageStart;
        const sqlite3_int64 count = std::min<sqlite3_int64>(end - pos, p - from);
        const int rc = RawRead(m_real, m_page.data(), static_cast<int>(p), pageStart);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            std::memset(buf + (pos - off), 0, static_cast<std::size_t>(count));
            shortRead = true;
        } else if (rc != SQLITE_OK) {
            return rc;
        } else {
            if (!DecipherPage(m_page.data(), p, pgno)) return SQLITE_IOERR_READ;
            std::memcpy(buf + (pos - off), m_page.data() + from, static_cast<std::size_t>(count));
        }
        pos += count;
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int DatabaseState::Write(const void* buffer, int amt, sqlite3_int64 off) {
    const auto* buf = static_cast<const std::uint8_t*>(buffer);
    if (m_status == KeyStatus::NoKey) return RawWrite(m_real, buf, amt, off);
    int rc = UsableKey();
    if (rc != SQLITE_OK) return rc;
    if (m_status == KeyStatus::Wrong) return SQLITE_NOTADB;
    if (off == 0 && amt >= 18) {
        // Page 1 carries the page size the file is laid out in from now on (a
        // new database, or VACUUM to another size). The units are that size
        // even where SQLite writes the new layout in pieces of the old one.
        const std::uint32_t declared =
            buf[16] == 0 && buf[17] == 1 ? kMaxPage : (std::uint32_t(buf[16]) << 8) | buf[17];
        const std::uint32_t size = IsPageSize(declared) ? declared
                                   : IsPageSize(amt)    ? static_cast<std::uint32_t>(amt)
                                                        : m_pageSize;
        if (size != m_pageSize) ForgetRecent();
        m_pageSize = size;
    }
    if (m_pageSize == 0) return SQLITE_IOERR_WRITE;
    const std::uint32_t p = m_pageSize;
    if (off % p != 0 || amt % static_cast<int>(p) != 0) {
        ForgetRecent();
        return WritePiecewise(buf, amt, off);
    }
    const sqlite3_int64 first = off / p + 1;
    if (amt == static_cast<int>(p) && first > 1) {
        // One page, the usual write: it goes through a recent-page slot.
        RecentPage& slot = SlotFor(first, p);
        if (!m_crypto.EncryptUnit(buf, slot.cipher.data(), p, Domain::DatabasePage,
                                  static_cast<std::uint64_t>(first))) {
            return SQLITE_IOERR_WRITE;
        }
        rc = RawWrite(m_real, slot.cipher.data(), amt, off);
        if (rc == SQLITE_OK) {
            std::memcpy(slot.plain.data(), buf, p);
            slot.pgno = first;
        }
        return rc;
    }
    if (amt != static_cast<int>(p)) ForgetRecent(); // several pages at once: not kept
    m_scratch.resize(static_cast<std::size_t>(amt));
    for (int i = 0; i < amt / static_cast<int>(p); ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * p;
        if (!EncipherPage(buf + at, m_scratch.data() + at, p, first + i)) return SQLITE_IOERR_WRITE;
    }
    rc = RawWrite(m_real, m_scratch.data(), amt, off);
    if (rc == SQLITE_OK && off == 0 && m_status == KeyStatus::Fresh) {
        m_status = KeyStatus::Good; // the salt is on disk now
        m_keyInUse = true;
    }
    return rc;
}

// Parts of pages: read, decipher, patch, encipher, write back, page by page.
int DatabaseState::WritePiecewise(const std::uint8_t* buf, int amt, sqlite3_int64 off) {
    const std::uint32_t p = m_pageSize;
    m_page.resize(p);
    m_scratch.resize(p);
    sqlite3_int64 pos = off;
    const sqlite3_int64 end = off + amt;
    while (pos < end) {
        const sqlite3_int64 pgno = pos / p + 1;
        const sqlite3_int64 pageStart = (pgno - 1) * p;
        const sqlite3_int64 from = pos - pageStart;
        const sqlite3_int64 count = std::min<sqlite3_int64>(end - pos, p - from);
        int rc = RawRead(m_real, m_page.data(), static_cast<int>(p), pageStart);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            std::fill(m_page.begin(), m_page.end(), 0);
            if (pgno == 1) std::memcpy(m_page.data(), kMagic, kSaltSize);
        } else if (rc != SQLITE_OK) {
            return rc;
        } else if (!DecipherPage(m_page.data(), p, pgno)) {
            return SQLITE_IOERR_WRITE;
        }
        std::memcpy(m_page.data() + from, buf + (pos - off), static_cast<std::size_t>(count));
        if (!EncipherPage(m_page.data(), m_scratch.data(), p, pgno)) return SQLITE_IOERR_WRITE;
        rc = RawWrite(m_real, m_scratch.data(), static_cast<int>(p), pageStart);
        if (rc != SQLITE_OK) return rc;
        pos += count;
    }
    return SQLITE_OK;
}

int DatabaseState::Truncate(sqlite3_int64 size) {
    if (m_status != KeyStatus::NoKey) {
        const int rc = UsableKey();
        if (rc != SQLITE_OK) return rc;
        if (m_status == KeyStatus::Wrong) return SQLITE_NOTADB;
    }
    ForgetRecent();
    return m_real->pMethods->xTruncate(m_real, size);
}

int DatabaseState::CryptoForCompanion(PageCrypto** crypto) {
    *crypto = nullptr;
    if (m_status == KeyStatus::NoKey) {
        // Without a key the journal or WAL of an enciphered database can be
        // neither checked nor played back: SQLite would find its sums wrong,
        // take it for torn and drop it, losing committed or half-written
        // pages. It stays untouched for an open with the key.
        if (m_plainOnDisk) return SQLITE_OK;
        std::uint8_t head[kSaltSize];
        const int rc = RawRead(m_real, head, sizeof head, 0);
        if (rc == SQLITE_IOERR_SHORT_READ) return SQLITE_OK; // empty: nothing enciphered
        if (rc != SQLITE_OK) return rc;
        // The magic of a plain file never changes under an open handle.
        m_plainOnDisk = std::memcmp(head, kMagic, kSaltSize) == 0;
        return m_plainOnDisk ? SQLITE_OK : SQLITE_NOTADB;
    }
    const int rc = UsableKey();
    if (rc != SQLITE_OK) return rc;
    if (m_status == KeyStatus::Wrong || !m_derived) return SQLITE_NOTADB;
    *crypto = &m_crypto;
    return SQLITE_OK;
}

/// A rollback journal: page images are the units, recognised by their shape.
/// Each record is the page number (4 bytes) then the page image; the image is
/// enciphered as that database page would be (page number as tweak), so a
/// journalled page is exactly the ciphertext the database held, which the
/// database usually still has at hand from reading it.
class JournalState {
public:
    explicit JournalState(DatabaseState* db) : m_db(db) {}

    static bool IsPageImage(int amt, sqlite3_int64 off) { return IsPageSize(amt) && off % 8 == 4; }

    int Read(sqlite3_file* real, void* buffer, int amt, sqlite3_int64 off) {
        PageCrypto* crypto = nullptr;
        int rc = m_db ? m_db->CryptoForCompanion(&crypto) : SQLITE_OK;
        if (rc != SQLITE_OK) return rc;
        rc = RawRead(real, buffer, amt, off);
        auto* buf = static_cast<std::uint8_t*>(buffer);
        if (rc == SQLITE_OK && amt == 4) Note(off, buf);
        // A short page image is the torn end of a journal: SQLite stops there.
        if (rc == SQLITE_OK && crypto && IsPageImage(amt, off)) {
            std::uint32_t pgno = 0;
            rc = PageNumberBefore(real, off, &pgno);
            if (rc != SQLITE_OK) return rc;
            if (!crypto->DecryptUnit(buf, buf, static_cast<std::size_t>(amt), Domain::DatabasePage, pgno)) {
                return SQLITE_IOERR_READ;
            }
        }
        return rc;
    }

    int Write(sqlite3_file* real, const void* buffer, int amt, sqlite3_int64 off) {
        PageCrypto* crypto = nullptr;
        int rc = m_db ? m_db->CryptoForCompanion(&crypto) : SQLITE_OK;
        if (rc != SQLITE_OK) return rc;
        const auto* buf = static_cast<const std::uint8_t*>(buffer);
        if (amt == 4) Note(off, buf);
        if (!crypto || !IsPageImage(amt, off)) return RawWrite(real, buffer, amt, off);
        std::uint32_t pgno = 0;
        rc = PageNumberBefore(real, off, &pgno);
        if (rc != SQLITE_OK) return rc;
        const std::uint8_t* cipher = m_db->EncipherJournalled(pgno, buf, static_cast<std::uint32_t>(amt), m_scratch);
        if (!cipher) return SQLITE_IOERR_WRITE;
        return RawWrite(real, cipher, amt, off);
    }

    int Guard() {
        PageCrypto* crypto = nullptr;
        return m_db ? m_db->CryptoForCompanion(&crypto) : SQLITE_OK;
    }

private:
    void Note(sqlite3_int64 off, const std::uint8_t* bytes) {
        m_numberAt = off;
        m_number = Get32(bytes);
    }

    /// The record's page number: SQLite writes and reads it just before the
    /// image; otherwise it is read from the file, where it stays plain.
    int PageNumberBefore(sqlite3_file* real, sqlite3_int64 off, std::uint32_t* pgno) {
        if (m_numberAt != off - 4) {
            std::uint8_t bytes[4];
            const int rc = RawRead(real, bytes, 4, off - 4);
            if (rc != SQLITE_OK) return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_READ : rc;
            Note(off - 4, bytes);
        }
        *pgno = m_number;
        return SQLITE_OK;
    }

    DatabaseState* m_db;
    sqlite3_int64 m_numberAt = -1;
    std::uint32_t m_number = 0;
    std::vector<std::uint8_t> m_scratch;
};

/// A WAL file: each frame's page image is a unit; header and frame headers
/// stay plain.
class WalState {
public:
    explicit WalState(DatabaseState* db) : m_db(db) {}
    ~WalState() {
        Wipe(m_unit);
        Wipe(m_pending);
    }
    WalState(const WalState&) = delete;
    WalState& operator=(const WalState&) = delete;

    int Read(sqlite3_file* real, void* buffer, int amt, sqlite3_int64 off) {
        PageCrypto* crypto = nullptr;
        int rc = m_db ? m_db->CryptoForCompanion(&crypto) : SQLITE_OK;
        if (rc != SQLITE_OK) return rc;
        auto* buf = static_cast<std::uint8_t*>(buffer);
        rc = RawRead(real, buf, amt, off);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
        if (off == 0 && amt >= kWalHeader) m_pageSize = Get32(buf + 8);
        if (!crypto) return rc;
        int present = amt;
        if (rc == SQLITE_IOERR_SHORT_READ) {
            const int sizeRc = BytesPresent(real, amt, off, &present);
            if (sizeRc != SQLITE_OK) return sizeRc;
        }
        const int sizeRc = KnowPageSize(real);
        if (sizeRc != SQLITE_OK) return sizeRc;
        if (m_pageSize == 0) return rc;
        const sqlite3_int64 end = off + present;
        const sqlite3_int64 first = FirstUnitFrom(off);
        std::uint32_t generation = 0;
        if (first < end) {
            const int saltRc = GenerationOf(real, buf, off, present, &generation);
            if (saltRc != SQLITE_OK) return saltRc;
        }
        for (sqlite3_int64 unit = first; unit < end; unit += m_pageSize + kWalFrameHeader) {
            const sqlite3_int64 unitEnd = unit + m_pageSize;
            if (unit >= off && unitEnd <= end) {
                std::uint8_t* at = buf + (unit - off);
                if (!crypto->DecryptUnit(at, at, m_pageSize, Domain::WalFrame, static_cast<std::uint64_t>(unit),
                                         generation)) {
                    return SQLITE_IOERR_READ;
                }
                continue;
            }
            // A read that cuts through a page image: decipher the whole one.
            m_unit.resize(m_pageSize);
            const int unitRc = RawRead(real, m_unit.data(), static_cast<int>(m_pageSize), unit);
            if (unitRc == SQLITE_IOERR_SHORT_READ) continue;
            if (unitRc != SQLITE_OK) return unitRc;
            if (!crypto->DecryptUnit(m_unit.data(), m_unit.data(), m_pageSize, Domain::WalFrame,
                                     static_cast<std::uint64_t>(unit), generation)) {
                return SQLITE_IOERR_READ;
            }
            const sqlite3_int64 from = std::max(unit, off);
            const sqlite3_int64 to = std::min(unitEnd, end);
            std::memcpy(buf + (from - off), m_unit.data() + (from - unit), static_cast<std::size_t>(to - from));
        }
        return rc;
    }

    int Write(sqlite3_file* real, const void* buffer, int amt, sqlite3_int64 off) {
        PageCrypto* crypto = nullptr;
        int rc = m_db ? m_db->CryptoForCompanion(&crypto) : SQLITE_OK;
        if (rc != SQLITE_OK) return rc;
        const auto* buf = static_cast<const std::uint8_t*>(buffer);
        if (off == 0 && amt >= kWalHeader) m_pageSize = Get32(buf + 8);
        if (!crypto) return RawWrite(real, buf, amt, off);
        rc = KnowPageSize(real);
        if (rc != SQLITE_OK) return rc;
        if (!IsPageSize(m_pageSize)) return SQLITE_IOERR_WRITE;
        const sqlite3_int64 end = off + amt;
        const sqlite3_int64 first = FirstUnitFrom(off);
        if (first >= end) return RawWrite(real, buf, amt, off); // headers only
        std::uint32_t generation = 0;
        rc = GenerationOf(real, buf, off, amt, &generation);
        if (rc != SQLITE_OK) return rc;
        // With padding to sector boundaries (psow=0 and synchronous=FULL),
        // SQLite splits the write of one padding frame at the sector boundary
        // and syncs between the two pieces. A unit enciphers only whole: its
        // first piece is held here and written with the second one. The
        // padding frame repeats the commit frame already written before the
        // sync, so it may reach the disk after it.
        sqlite3_int64 outAt = off;
        if (first < off) {
            const bool continues = m_pendingAt == first &&
                                   first + static_cast<sqlite3_int64>(m_pending.size()) == off &&
                                   first + m_pageSize <= end;
            if (!continues) {
                DropPending();
                return SQLITE_IOERR_WRITE;
            }
            m_scratch.assign(m_pending.begin(), m_pending.end());
            m_scratch.insert(m_scratch.end(), buf, buf + amt);
            outAt = first;
        } else {
            m_scratch.assign(buf, buf + amt);
        }
        DropPending();
        const sqlite3_int64 scratchEnd = outAt + static_cast<sqlite3_int64>(m_scratch.size());
        for (sqlite3_int64 unit = first; unit < scratchEnd; unit += m_pageSize + kWalFrameHeader) {
            if (unit + m_pageSize > scratchEnd) {
                // The write ends inside this unit: hold its start.
                m_pendingAt = unit;
                m_pending.assign(m_scratch.begin() + (unit - outAt), m_scratch.end());
                const auto kept = static_cast<std::size_t>(unit - outAt);
                OPENSSL_cleanse(m_scratch.data() + kept, m_scratch.size() - kept);
                m_scratch.resize(kept);
                break;
            }
            std::uint8_t* at = m_scratch.data() + (unit - outAt);
            if (!crypto->EncryptUnit(at, at, m_pageSize, Domain::WalFrame, static_cast<std::uint64_t>(unit),
                                     generation)) {
                return SQLITE_IOERR_WRITE;
            }
        }
        if (m_scratch.empty()) return SQLITE_OK;
        return RawWrite(real, m_scratch.data(), static_cast<int>(m_scratch.size()), outAt);
    }

    int Guard() {
        PageCrypto* crypto = nullptr;
        return m_db ? m_db->CryptoForCompanion(&crypto) : SQLITE_OK;
    }

private:
    /// The WAL generation the frames belong to: salt-1 of the WAL header,
    /// drawn anew at every restart of the WAL, so a frame place reused by a
    /// later generation gets other IVs. Read from the file each time: another
    /// connection may have restarted the WAL. (A frame header's own salt will
    /// not do: SQLite writes some frames with a zero salt and fills it in at
    /// commit.) While SQLite reads or writes frames, nobody can restart the
    /// WAL under it.
    int GenerationOf(sqlite3_file* real, const std::uint8_t* buf, sqlite3_int64 off, int present,
                     std::uint32_t* generation) {
        constexpr sqlite3_int64 kSaltAt = 16;
        if (off <= kSaltAt && kSaltAt + 4 <= off + present) {
            *generation = Get32(buf + (kSaltAt - off));
            return SQLITE_OK;
        }
        std::uint8_t salt[4];
        const int rc = RawRead(real, salt, sizeof salt, kSaltAt);
        if (rc != SQLITE_OK) return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_READ : rc;
        *generation = Get32(salt);
        return SQLITE_OK;
    }

    void DropPending() {
        Wipe(m_pending);
        m_pending.clear();
        m_pendingAt = -1;
    }

    int KnowPageSize(sqlite3_file* real) {
        if (m_pageSize != 0) return SQLITE_OK;
        std::uint8_t header[kWalHeader];
        const int rc = RawRead(real, header, sizeof header, 0);
        if (rc == SQLITE_IOERR_SHORT_READ) return SQLITE_OK; // no header, no frames
        if (rc != SQLITE_OK) return rc;
        m_pageSize = Get32(header + 8);
        return SQLITE_OK;
    }

    /// Start of the first page image that ends after `off`.
    sqlite3_int64 FirstUnitFrom(sqlite3_int64 off) const {
        const sqlite3_int64 frame = m_pageSize + kWalFrameHeader;
        if (!IsPageSize(m_pageSize)) return INT64_MAX;
        sqlite3_int64 k = off <= kWalHeader ? 0 : (off - kWalHeader) / frame;
        sqlite3_int64 unit = kWalHeader + k * frame + kWalFrameHeader;
        if (unit + m_pageSize <= off) unit += frame;
        return unit;
    }

    DatabaseState* m_db;
    std::uint32_t m_pageSize = 0;
    std::vector<std::uint8_t> m_scratch;
    std::vector<std::uint8_t> m_unit; // a deciphered page image
    std::vector<std::uint8_t> m_pending; // the plain start of a unit written in two pieces
    sqlite3_int64 m_pendingAt = -1;
};

/// A temporary file: every byte through the stream transform.
class TempState {
public:
    bool Ready() const { return m_crypto.Ready(); }

    int Read(sqlite3_file* real, void* buffer, int amt, sqlite3_int64 off) {
        auto* buf = static_cast<std::uint8_t*>(buffer);
        int rc = RawRead(real, buf, amt, off);
        int present = amt;
        if (rc == SQLITE_IOERR_SHORT_READ) {
            const int sizeRc = BytesPresent(real, amt, off, &present);
            if (sizeRc != SQLITE_OK) return sizeRc;
        } else if (rc != SQLITE_OK) {
            return rc;
        }
        if (present > 0 && !m_crypto.Apply(buf, buf, static_cast<std::size_t>(present), off)) {
            return SQLITE_IOERR_READ;
        }
        return rc;
    }

    int Write(sqlite3_file* real, const void* buffer, int amt, sqlite3_int64 off) {
        m_scratch.resize(static_cast<std::size_t>(amt));
        if (!m_crypto.Apply(static_cast<const std::uint8_t*>(buffer), m_scratch.data(), m_scratch.size(), off)) {
            return SQLITE_IOERR_WRITE;
        }
        return RawWrite(real, m_scratch.data(), amt, off);
    }

private:
    StreamCrypto m_crypto;
    std::vector<std::uint8_t> m_scratch;
};

enum class Kind { Passthrough, Database, Journal, Wal, Temp };

/// The sqlite3_file SQLite allocates for us: our header, then the real file.
struct CipherFile {
    sqlite3_file base;
    Kind kind;
    DatabaseState* database;
    JournalState* journal;
    WalState* wal;
    TempState* temp;
};

constexpr int kHeaderBytes = static_cast<int>((sizeof(CipherFile) + 15) / 16 * 16);

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kHeaderBytes);
}
CipherFile* Wrapper(sqlite3_file* f) {
    return reinterpret_cast<CipherFile*>(f);
}

void FreeState(CipherFile* f) {
    delete f->database;
    delete f->journal;
    delete f->wal;
    delete f->temp;
    f->database = nullptr;
    f->journal = nullptr;
    f->wal = nullptr;
    f->temp = nullptr;
}

int Close(sqlite3_file* file) {
    CipherFile* f = Wrapper(file);
    sqlite3_file* real = Real(file);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    FreeState(f);
    return rc;
}

// No exception may cross SQLite's C frames: a failed allocation in the cipher
// becomes SQLite's out-of-memory I/O error.
template <typename Call> int Guarded(Call&& call) noexcept {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return SQLITE_IOERR_NOMEM;
    } catch (...) {
        return SQLITE_IOERR;
    }
}

int ReadUnguarded(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) {
    CipherFile* f = Wrapper(file);
    sqlite3_file* real = Real(file);
    switch (f->kind) {
    case Kind::Database: return f->database->Read(buf, amt, off);
    case Kind::Journal: return f->journal->Read(real, buf, amt, off);
    case Kind::Wal: return f->wal->Read(real, buf, amt, off);
    case Kind::Temp: return f->temp->Read(real, buf, amt, off);
    case Kind::Passthrough: break;
    }
    return RawRead(real, buf, amt, off);
}

int Read(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off) {
    return Guarded([&] { return ReadUnguarded(file, buf, amt, off); });
}

int WriteUnguarded(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
    CipherFile* f = Wrapper(file);
    sqlite3_file* real = Real(file);
    switch (f->kind) {
    case Kind::Database: return f->database->Write(buf, amt, off);
    case Kind::Journal: return f->journal->Write(real, buf, amt, off);
    case Kind::Wal: return f->wal->Write(real, buf, amt, off);
    case Kind::Temp: return f->temp->Write(real, buf, amt, off);
    case Kind::Passthrough: break;
    }
    return RawWrite(real, buf, amt, off);
}

int Write(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off) {
    return Guarded([&] { return WriteUnguarded(file, buf, amt, off); });
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Guarded([&] {
        CipherFile* f = Wrapper(file);
        sqlite3_file* real = Real(file);
        int rc = SQLITE_OK;
        switch (f->kind) {
        case Kind::Database: return f->database->Truncate(size);
        case Kind::Journal: rc = f->journal->Guard(); break;
        case Kind::Wal: rc = f->wal->Guard(); break;
        default: break;
        }
        return rc != SQLITE_OK ? rc : real->pMethods->xTruncate(real, size);
    });
}

int Sync(sqlite3_file* file, int flags) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xSync(real, flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return RawSize(Real(file), size);
}
int Lock(sqlite3_file* file, int lock) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xLock(real, lock);
}
int Unlock(sqlite3_file* file, int lock) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xUnlock(real, lock);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xCheckReservedLock(real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
    CipherFile* f = Wrapper(file);
    sqlite3_file* real = Real(file);
    if (op == SQLITE_FCNTL_PRAGMA && f->kind == Kind::Database) {
        const int rc = Guarded([&] { return f->database->FileControlPragma(static_cast<char**>(arg)); });
        if (rc != SQLITE_NOTFOUND) return rc;
    }
    return real->pMethods->xFileControl(real, op, arg);
}

int SectorSize(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xSectorSize(real);
}

int DeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    // Without atomic-write claims SQLite keeps its journal on disk and writes
    // it page image by page image, the shape the journal units rely on.
    const int atomic = SQLITE_IOCAP_ATOMIC | SQLITE_IOCAP_ATOMIC512 | SQLITE_IOCAP_ATOMIC1K | SQLITE_IOCAP_ATOMIC2K |
                       SQLITE_IOCAP_ATOMIC4K | SQLITE_IOCAP_ATOMIC8K | SQLITE_IOCAP_ATOMIC16K | SQLITE_IOCAP_ATOMIC32K |
                       SQLITE_IOCAP_ATOMIC64K | SQLITE_IOCAP_BATCH_ATOMIC;
    return real->pMethods->xDeviceCharacteristics(real) & ~atomic;
}

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmMap(real, region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmLock(real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    real->pMethods->xShmBarrier(real);
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    sqlite3_file* real = Real(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

const sqlite3_io_methods kMethods = {
    2, // no xFetch/xUnfetch: memory-mapped pages would bypass the cipher
    Close,       Read,       Write,
    Truncate,    Sync,       FileSize,
    Lock,        Unlock,     CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics,
    ShmMap,      ShmLock,    ShmBarrier,
    ShmUnmap,    nullptr,    nullptr,
};

Kind Classify(const char* name, int flags) {
    if (!name || (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL |
                           SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_DELETEONCLOSE))) {
        return Kind::Temp;
    }
    if (flags & SQLITE_OPEN_MAIN_DB) return Kind::Database;
    if (flags & SQLITE_OPEN_MAIN_JOURNAL) return Kind::Journal;
    if (flags & SQLITE_OPEN_WAL) return Kind::Wal;
    return Kind::Passthrough; // super-journals: file names only
}

/// The database a journal or WAL belongs to, when it was opened through us.
DatabaseState* OwningDatabase(const char* name) {
    sqlite3_file* db = sqlite3_database_file_object(name);
    if (!db || db->pMethods != &kMethods) return nullptr;
    CipherFile* f = Wrapper(db);
    return f->kind == Kind::Database ? f->database : nullptr;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    CipherFile* f = Wrapper(file);
    f->base.pMethods = nullptr;
    f->database = nullptr;
    f->journal = nullptr;
    f->wal = nullptr;
    f->temp = nullptr;
    f->kind = Classify(name, flags);
    sqlite3_file* real = Real(file);
    real->pMethods = nullptr;
    switch (f->kind) {
    case Kind::Database: f->database = new (std::nothrow) DatabaseState(real); break;
    case Kind::Journal: f->journal = new (std::nothrow) JournalState(OwningDatabase(name)); break;
    case Kind::Wal: f->wal = new (std::nothrow) WalState(OwningDatabase(name)); break;
    case Kind::Temp: f->temp = new (std::nothrow) TempState(); break;
    case Kind::Passthrough: break;
    }
    const bool allocated =
        f->kind == Kind::Passthrough || f->database || f->journal || f->wal || (f->temp && f->temp->Ready());
    if (!allocated) {
        FreeState(f);
        return SQLITE_NOMEM;
    }
    const int rc = g_base->xOpen(g_base, name, real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (real->pMethods) real->pMethods->xClose(real);
        FreeState(f);
        return rc;
    }
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_base->xDelete(g_base, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_base->xAccess(g_base, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_base->xFullPathname(g_base, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_base->xDlOpen(g_base, name);
}
void DlError(sqlite3_vfs*, int n, char* out) {
    g_base->xDlError(g_base, n, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_base->xDlSym(g_base, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    g_base->xDlClose(g_base, handle);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return g_base->xRandomness(g_base, n, out);
}
int Sleep(sqlite3_vfs*, int micro) {
    return g_base->xSleep(g_base, micro);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_base->xCurrentTime(g_base, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_base->xCurrentTimeInt64(g_base, out);
}
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return g_base->xSetSystemCall(g_base, name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) {
    return g_base->xGetSystemCall(g_base, name);
}
const char* NextSystemCall(sqlite3_vfs*, const char* name) {
    return g_base->xNextSystemCall(g_base, name);
}

sqlite3_vfs g_vfs{};

bool RegisterOnce() {
    if (sqlite3_initialize() != SQLITE_OK) return false;
    g_base = sqlite3_vfs_find("unix");
    if (!g_base || g_base->iVersion < 3) return false;
    g_vfs.iVersion = 3;
    g_vfs.szOsFile = kHeaderBytes + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = kVfsName;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    g_vfs.xSetSystemCall = SetSystemCall;
    g_vfs.xGetSystemCall = GetSystemCall;
    g_vfs.xNextSystemCall = NextSystemCall;
    return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

// Registered when aquadata loads, so every database the process opens goes
// through the cipher layer, whoever opens it.
const bool g_registeredAtLoad = aquadata::RegisterPageCipher();

} // namespace
} // namespace aquadata::pagecipher

namespace aquadata {

bool RegisterPageCipher() {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [] { registered = pagecipher::RegisterOnce(); });
    return registered;
}

const char* PageCipherVfsName() {
    return pagecipher::kVfsName;
}

const char* DefaultPageCipher() {
    return pagecipher::CipherName(pagecipher::kDefaultCipher);
}

std::vector<std::string> PageCipherNames() {
    return {pagecipher::CipherName(pagecipher::CipherKind::Aes128Cbc),
            pagecipher::CipherName(pagecipher::CipherKind::Aes256Cbc)};
}

} // namespace aquadata
