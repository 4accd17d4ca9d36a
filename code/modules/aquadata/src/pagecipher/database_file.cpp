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
    Wipe(m_scratch);
}

DatabaseState::RecentPage& DatabaseState::SlotFor(sqlite3_int64 off, std::uint32_t size) {
    const std::size_t slots = std::max<std::size_t>(4, (256 * 1024) / size);
    if (m_recent.size() != slots) m_recent.assign(slots, RecentPage{});
    RecentPage& slot = m_recent[static_cast<std::size_t>(off / size) % slots];
    slot.offset = -1; // filled by the caller once both images are in place
    slot.cipher.resize(size);
    slot.plain.resize(size);
    return slot;
}

void DatabaseState::ForgetRecent() {
    for (auto& slot : m_recent) slot.offset = -1;
}

const std::uint8_t* DatabaseState::EncipherJournalled(std::uint32_t pgno, const std::uint8_t* plain, std::uint32_t size,
                                                      std::vector<std::uint8_t>& scratch) {
    const std::uint64_t place = JournalledPlace(pgno, size);
    if (!m_recent.empty() && place > 0) {
        const RecentPage& slot = m_recent[static_cast<std::size_t>(place / size) % m_recent.size()];
        if (slot.offset == static_cast<sqlite3_int64>(place) && slot.plain.size() == size &&
            std::memcmp(slot.plain.data(), plain, size) == 0) {
            return slot.cipher.data();
        }
    }
    scratch.resize(size);
    if (!m_crypto.EncryptUnits(plain, scratch.data(), size, Domain::DatabasePage, place)) return nullptr;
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
            if (m_status != KeyStatus::NoKey && m_status != KeyStatus::Refused) m_status = KeyStatus::Unknown;
        }
        return SQLITE_OK;
    }
    if (EqualsNoCase(name, "key")) {
        // Never answers with the key, nor says whether one is set.
        if (!value) return SQLITE_OK;
        const std::string_view key(value);
        if (key.empty()) return fail("an empty key is not accepted");
        if (const std::string refusal = SqliteVersionRefusal(); !refusal.empty()) {
            // Nothing this connection reads or writes may go past the cipher
            // now, not even a new database in clear.
            if (!m_keyInUse) m_status = KeyStatus::Refused;
            return fail(refusal.c_str());
        }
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
// block of page 1. Also picks up a salt that another connection wrote since.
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
    if (!m_crypto.DecryptChain(head + 16, h, 16, Domain::DatabasePage, 0)) return SQLITE_IOERR;
    const std::uint32_t pageSize = h[0] == 0 && h[1] == 1 ? kMaxPage : (std::uint32_t(h[0]) << 8) | h[1];
    const bool valid = IsPageSize(pageSize) && (h[2] == 1 || h[2] == 2) && (h[3] == 1 || h[3] == 2) &&
                       pageSize - h[4] >= 480 && h[5] == 64 && h[6] == 32 && h[7] == 32;
    if (!valid) {
        m_status = KeyStatus::Wrong;
        return SQLITE_OK;
    }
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

// Whole units from byte `off` of the file; the first unit of the file is the
// salt and one chain over bytes 16..511.
bool DatabaseState::DecipherUnits(std::uint8_t* bytes, std::size_t len, sqlite3_int64 off) {
    const auto place = static_cast<std::uint64_t>(off);
    if (off != 0) return m_crypto.DecryptUnits(bytes, bytes, len, Domain::DatabasePage, place);
    if (!m_crypto.DecryptChain(bytes + kSaltSize, bytes + kSaltSize, kUnit - kSaltSize, Domain::DatabasePage, 0)) {
        return false;
    }
    std::memcpy(bytes, kMagic, kSaltSize);
    return len == kUnit ||
           m_crypto.DecryptUnits(bytes + kUnit, bytes + kUnit, len - kUnit, Domain::DatabasePage, kUnit);
}

bool DatabaseState::EncipherUnits(const std::uint8_t* plain, std::uint8_t* out, std::size_t len, sqlite3_int64 off) {
    const auto place = static_cast<std::uint64_t>(off);
    if (off != 0) return m_crypto.EncryptUnits(plain, out, len, Domain::DatabasePage, place);
    std::memcpy(out, m_salt, kSaltSize);
    if (!m_crypto.EncryptChain(plain + kSaltSize, out + kSaltSize, kUnit - kSaltSize, Domain::DatabasePage, 0)) {
        return false;
    }
    return len == kUnit || m_crypto.EncryptUnits(plain + kUnit, out + kUnit, len - kUnit, Domain::DatabasePage, kUnit);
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
    if (m_status == KeyStatus::Refused) return SQLITE_NOTADB;
    int rc = off < static_cast<sqlite3_int64>(kUnit) ? CheckKey() : UsableKey();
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
    if (off % kUnit == 0 && amt % static_cast<int>(kUnit) == 0) return ReadUnitsAligned(buf, amt, off);
    return ReadPiecewise(buf, amt, off);
}

int DatabaseState::ReadUnitsAligned(std::uint8_t* buf, int amt, sqlite3_int64 off) {
    if (IsPageSize(amt) && off > 0 && off % amt == 0) {
        // One page, the usual read: it goes through a recent-page slot.
        const auto size = static_cast<std::uint32_t>(amt);
        RecentPage& slot = SlotFor(off, size);
        const int rc = RawRead(m_real, slot.cipher.data(), amt, off);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            std::memset(buf, 0, static_cast<std::size_t>(amt)); // none or a torn page: not noise
            return rc;
        }
        if (rc != SQLITE_OK) return rc;
        if (!m_crypto.DecryptUnits(slot.cipher.data(), buf, size, Domain::DatabasePage,
                                   static_cast<std::uint64_t>(off))) {
            return SQLITE_IOERR_READ;
        }
        std::memcpy(slot.plain.data(), buf, size);
        slot.offset = off;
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
    const std::size_t whole = static_cast<std::size_t>(present) / kUnit * kUnit;
    if (whole > 0 && !DecipherUnits(buf, whole, off)) return SQLITE_IOERR_READ;
    // A torn last unit is not handed out as noise.
    if (whole < static_cast<std::size_t>(amt)) std::memset(buf + whole, 0, static_cast<std::size_t>(amt) - whole);
    return rc;
}

// Reads that are not whole units: the header read at open and the header
// fields at offset 24 read at the start of every transaction.
int DatabaseState::ReadPiecewise(std::uint8_t* buf, int amt, sqlite3_int64 off) {
    std::uint8_t unit[kUnit];
    bool shortRead = false;
    sqlite3_int64 pos = off;
    const sqlite3_int64 end = off + amt;
    while (pos < end) {
        const sqlite3_int64 unitStart = pos / kUnit * kUnit;
        const sqlite3_int64 from = pos - unitStart;
        const sqlite3_int64 count = std::min<sqlite3_int64>(end - pos, kUnit - from);
        const int rc = RawRead(m_real, unit, static_cast<int>(kUnit), unitStart);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            std::memset(buf + (pos - off), 0, static_cast<std::size_t>(count));
            shortRead = true;
        } else if (rc != SQLITE_OK) {
            OPENSSL_cleanse(unit, sizeof unit);
            return rc;
        } else {
            if (!DecipherUnits(unit, kUnit, unitStart)) return SQLITE_IOERR_READ;
            std::memcpy(buf + (pos - off), unit + from, static_cast<std::size_t>(count));
        }
        pos += count;
    }
    OPENSSL_cleanse(unit, sizeof unit);
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int DatabaseState::Write(const void* buffer, int amt, sqlite3_int64 off) {
    const auto* buf = static_cast<const std::uint8_t*>(buffer);
    if (m_status == KeyStatus::NoKey) return RawWrite(m_real, buf, amt, off);
    if (m_status == KeyStatus::Refused) return SQLITE_NOTADB;
    int rc = UsableKey();
    if (rc != SQLITE_OK) return rc;
    if (m_status == KeyStatus::Wrong) return SQLITE_NOTADB;
    if (off % kUnit != 0 || amt % static_cast<int>(kUnit) != 0) return WritePiecewise(buf, amt, off);
    if (IsPageSize(amt) && off > 0 && off % amt == 0) {
        // One page, the usual write: it goes through a recent-page slot.
        const auto size = static_cast<std::uint32_t>(amt);
        RecentPage& slot = SlotFor(off, size);
        if (!m_crypto.EncryptUnits(buf, slot.cipher.data(), size, Domain::DatabasePage,
                                   static_cast<std::uint64_t>(off))) {
            return SQLITE_IOERR_WRITE;
        }
        rc = RawWrite(m_real, slot.cipher.data(), amt, off);
        if (rc == SQLITE_OK) {
            std::memcpy(slot.plain.data(), buf, size);
            slot.offset = off;
        }
        return rc;
    }
    m_scratch.resize(static_cast<std::size_t>(amt));
    if (!EncipherUnits(buf, m_scratch.data(), m_scratch.size(), off)) return SQLITE_IOERR_WRITE;
    rc = RawWrite(m_real, m_scratch.data(), amt, off);
    if (rc == SQLITE_OK && off == 0 && m_status == KeyStatus::Fresh) {
        m_status = KeyStatus::Good; // the salt is on disk now
        m_keyInUse = true;
    }
    return rc;
}

// Parts of units: read, decipher, patch, encipher, write back, unit by unit.
// SQLite writes whole pages; this keeps any other write correct.
int DatabaseState::WritePiecewise(const std::uint8_t* buf, int amt, sqlite3_int64 off) {
    std::uint8_t unit[kUnit];
    std::uint8_t cipher[kUnit];
    sqlite3_int64 pos = off;
    const sqlite3_int64 end = off + amt;
    int rc = SQLITE_OK;
    while (pos < end && rc == SQLITE_OK) {
        const sqlite3_int64 unitStart = pos / kUnit * kUnit;
        const sqlite3_int64 from = pos - unitStart;
        const sqlite3_int64 count = std::min<sqlite3_int64>(end - pos, kUnit - from);
        rc = RawRead(m_real, unit, static_cast<int>(kUnit), unitStart);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            std::memset(unit, 0, sizeof unit);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_OK && !DecipherUnits(unit, kUnit, unitStart)) {
            rc = SQLITE_IOERR_WRITE;
        }
        if (rc != SQLITE_OK) break;
        std::memcpy(unit + from, buf + (pos - off), static_cast<std::size_t>(count));
        if (!EncipherUnits(unit, cipher, kUnit, unitStart)) {
            rc = SQLITE_IOERR_WRITE;
            break;
        }
        rc = RawWrite(m_real, cipher, static_cast<int>(kUnit), unitStart);
        pos += count;
    }
    OPENSSL_cleanse(unit, sizeof unit);
    return rc;
}

int DatabaseState::Truncate(sqlite3_int64 size) {
    if (m_status != KeyStatus::NoKey) {
        const int rc = UsableKey();
        if (rc != SQLITE_OK) return rc;
        if (m_status == KeyStatus::Wrong || m_status == KeyStatus::Refused) return SQLITE_NOTADB;
    }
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
    if (m_status == KeyStatus::Wrong || m_status == KeyStatus::Refused || !m_derived) return SQLITE_NOTADB;
    *crypto = &m_crypto;
    return SQLITE_OK;
}

} // namespace aquadata::pagecipher
