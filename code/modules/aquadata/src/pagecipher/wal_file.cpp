// The WAL of an enciphered database (see cipher_vfs.h).
#include "pagecipher/cipher_vfs.h"

#include <algorithm>
#include <cstring>

namespace aquadata::pagecipher {

WalState::~WalState() {
    Wipe(m_unit);
    Wipe(m_pending);
}

int WalState::Read(sqlite3_file* real, void* buffer, int amt, sqlite3_int64 off) {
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
            if (!crypto->DecryptUnits(at, at, m_pageSize, Domain::WalFrame, static_cast<std::uint64_t>(unit),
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
        if (!crypto->DecryptUnits(m_unit.data(), m_unit.data(), m_pageSize, Domain::WalFrame,
                                  static_cast<std::uint64_t>(unit), generation)) {
            return SQLITE_IOERR_READ;
        }
        const sqlite3_int64 from = std::max(unit, off);
        const sqlite3_int64 to = std::min(unitEnd, end);
        std::memcpy(buf + (from - off), m_unit.data() + (from - unit), static_cast<std::size_t>(to - from));
    }
    return rc;
}

int WalState::Write(sqlite3_file* real, const void* buffer, int amt, sqlite3_int64 off) {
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
        const bool continues = m_pendingAt == first && first + static_cast<sqlite3_int64>(m_pending.size()) == off &&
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
        if (!crypto->EncryptUnits(at, at, m_pageSize, Domain::WalFrame, static_cast<std::uint64_t>(unit), generation)) {
            return SQLITE_IOERR_WRITE;
        }
    }
    if (m_scratch.empty()) return SQLITE_OK;
    return RawWrite(real, m_scratch.data(), static_cast<int>(m_scratch.size()), outAt);
}

int WalState::Guard() {
    PageCrypto* crypto = nullptr;
    return m_db ? m_db->CryptoForCompanion(&crypto) : SQLITE_OK;
}

/// The WAL generation the frames belong to: salt-1 of the WAL header,
/// drawn anew at every restart of the WAL, so a frame place reused by a
/// later generation gets other IVs. Read from the file each time: another
/// connection may have restarted the WAL. (A frame header's own salt will
/// not do: SQLite writes some frames with a zero salt and fills it in at
/// commit.) While SQLite reads or writes frames, nobody can restart the
/// WAL under it.
int WalState::GenerationOf(sqlite3_file* real, const std::uint8_t* buf, sqlite3_int64 off, int present,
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

void WalState::DropPending() {
    Wipe(m_pending);
    m_pending.clear();
    m_pendingAt = -1;
}

int WalState::KnowPageSize(sqlite3_file* real) {
    if (m_pageSize != 0) return SQLITE_OK;
    std::uint8_t header[kWalHeader];
    const int rc = RawRead(real, header, sizeof header, 0);
    if (rc == SQLITE_IOERR_SHORT_READ) return SQLITE_OK; // no header, no frames
    if (rc != SQLITE_OK) return rc;
    m_pageSize = Get32(header + 8);
    return SQLITE_OK;
}

/// Start of the first page image that ends after `off`.
sqlite3_int64 WalState::FirstUnitFrom(sqlite3_int64 off) const {
    const sqlite3_int64 frame = m_pageSize + kWalFrameHeader;
    if (!IsPageSize(m_pageSize)) return INT64_MAX;
    sqlite3_int64 k = off <= kWalHeader ? 0 : (off - kWalHeader) / frame;
    sqlite3_int64 unit = kWalHeader + k * frame + kWalFrameHeader;
    if (unit + m_pageSize <= off) unit += frame;
    return unit;
}

} // namespace aquadata::pagecipher
