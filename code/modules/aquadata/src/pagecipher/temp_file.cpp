// Temporary files under the page cipher (see cipher_vfs.h).
#include "pagecipher/cipher_vfs.h"

namespace aquadata::pagecipher {

int TempState::Read(sqlite3_file* real, void* buffer, int amt, sqlite3_int64 off) {
    auto* buf = static_cast<std::uint8_t*>(buffer);
    int rc = RawRead(real, buf, amt, off);
    int present = amt;
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // Only the bytes the file really holds are deciphered. SQLite expects the rest of a short
        // read to be zeros, and running the keystream over them would turn them into noise.
        const int sizeRc = BytesPresent(real, amt, off, &present);
        if (sizeRc != SQLITE_OK) return sizeRc;
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    if (present > 0 && !m_crypto.Apply(buf, buf, static_cast<std::size_t>(present), off)) {
        return SQLITE_IOERR_READ;
    }
    // Still the short-read code when the file ended early, so SQLite learns of it although the
    // bytes present were deciphered.
    return rc;
}

int TempState::Write(sqlite3_file* real, const void* buffer, int amt, sqlite3_int64 off) {
    // The caller's buffer is const, so the ciphertext goes to the scratch buffer.
    m_scratch.resize(static_cast<std::size_t>(amt));
    if (!m_crypto.Apply(static_cast<const std::uint8_t*>(buffer), m_scratch.data(), m_scratch.size(), off)) {
        return SQLITE_IOERR_WRITE;
    }
    return RawWrite(real, m_scratch.data(), amt, off);
}

} // namespace aquadata::pagecipher
