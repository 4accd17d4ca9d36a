// The rollback journal of an enciphered database (see cipher_vfs.h).
#include "pagecipher/cipher_vfs.h"

namespace aquadata::pagecipher {
namespace {

bool IsPageImage(int amt, sqlite3_int64 off) { return IsPageSize(amt) && off % 8 == 4; }

} // namespace

int JournalState::Read(sqlite3_file* real, void* buffer, int amt, sqlite3_int64 off) {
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
        if (!crypto->DecryptUnits(buf, buf, static_cast<std::size_t>(amt), Domain::DatabasePage,
                                  JournalledPlace(pgno, static_cast<std::uint32_t>(amt)))) {
            return SQLITE_IOERR_READ;
        }
    }
    return rc;
}

int JournalState::Write(sqlite3_file* real, const void* buffer, int amt, sqlite3_int64 off) {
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

int JournalState::Guard() {
    PageCrypto* crypto = nullptr;
    return m_db ? m_db->CryptoForCompanion(&crypto) : SQLITE_OK;
}

void JournalState::Note(sqlite3_int64 off, const std::uint8_t* bytes) {
    m_numberAt = off;
    m_number = Get32(bytes);
}

/// The record's page number: SQLite writes and reads it just before the
/// image; otherwise it is read from the file, where it stays plain.
int JournalState::PageNumberBefore(sqlite3_file* real, sqlite3_int64 off, std::uint32_t* pgno) {
    if (m_numberAt != off - 4) {
        std::uint8_t bytes[4];
        const int rc = RawRead(real, bytes, 4, off - 4);
        if (rc != SQLITE_OK) return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_READ : rc;
        Note(off - 4, bytes);
    }
    *pgno = m_number;
    return SQLITE_OK;
}

} // namespace aquadata::pagecipher
