// The main database file of the page cipher: key, salt and page transform
// (see cipher_vfs.h).
#include "pagecipher/cipher_vfs.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace aquadata::pagecipher {
namespace {

bool EqualsNoCase(const char* a, std::string_view b) {
    if (!a || std::strlen(a) != b.size()) return false;
    return sqlite3_strnicmp(a, b.data(), static_cast<int>(b.size())) == 0;
}

} // namespace

DatabaseState::~DatabaseState() {
    // Plain page images stay in memory no longer than the file is open.
    for (auto& slot : m_recent) Wipe(slot.plain);
    Wipe(m_page);
}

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

} // namespace aquadata::pagecipher
