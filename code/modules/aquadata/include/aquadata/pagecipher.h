#pragma once
// Page encryption of the SQLite databases.
//
// aquadata registers its own SQLite VFS as the process's default VFS when the
// library loads. Every database opened afterwards (by SOCI or by the plain
// SQLite API) goes through it. A database stays plain until a key is given on
// the connection, before its first statement reads a page:
//
//     PRAGMA cipher = 'aes128cbc';   -- optional; "aes256cbc" is the default
//     PRAGMA key = 'passphrase';     -- a quote inside is doubled: 'it''s'
//     PRAGMA cipher;                 -- answers the cipher in force
//
// With a key, every page of the database, of its rollback journal and of its
// WAL is written enciphered with AES in CBC mode (IVs derived from the place
// in the file, in units of 512 bytes whatever the page size, so a page-size
// change works as on a plain database), under a key derived from the
// passphrase with PBKDF2 and HKDF and a random per-database salt; temporary
// files are enciphered under a key of their own. A wrong key makes the first
// statement fail with SQLite's "file is not a database" and writes nothing.
// No key ever appears in an error text or a log. `PRAGMA cipher` answering a
// name shows the layer is active on a connection (without it SQLite ignores
// both pragmas).
//
// Limits: IVs are fixed per place, so someone who keeps two versions of a page
// (or of a WAL frame place within one WAL generation) sees which leading
// cipher blocks did not change; two captured versions of a temporary file's
// range give the XOR of their plain bytes (CTR under the file's one key, kept
// while the file exists); the WAL generation is 32 bits; there is no MAC,
// so tampering shows only as SQLite's corruption errors. The passphrase stays
// in memory (wiped at close) while the database is open, to re-derive the key
// when another connection creates the file. The key belongs to one database
// file: an attached database or a `VACUUM INTO` target is written plain unless
// it gets a key of its own before its first page.
//
// SQLite versions: the cipher recognises journal page images and WAL frames by
// the shape of SQLite's writes. Under an SQLite version outside the range its
// tests ran on (3.40.1, Debian 12's), the key pragma fails with an error that
// names the running version, and that connection then reads and writes
// nothing; plain databases opened without a key are not affected.
#include <aquadata/aquadata_export.h>

#include <filesystem>
#include <string>
#include <vector>

namespace aquadata {

/// Registers the page-cipher VFS as SQLite's default VFS. Idempotent and
/// thread-safe; the library's load already did it, so callers use it only to
/// be sure the library is linked. Returns false when SQLite refused (then
/// databases stay plain and a key pragma is ignored by SQLite).
AQUADATA_EXPORT bool RegisterPageCipher();

/// Name of the VFS ("aquacipher"), usable as SOCI's `vfs=` or in a URI.
AQUADATA_EXPORT const char* PageCipherVfsName();

/// Cipher used when a key arrives without a `cipher` pragma: "aes256cbc".
AQUADATA_EXPORT const char* DefaultPageCipher();

/// The cipher names a `cipher` pragma accepts: "aes128cbc", "aes256cbc".
AQUADATA_EXPORT std::vector<std::string> PageCipherNames();

/// What BuildDatabase makes.
struct BuildDatabaseOptions {
    std::filesystem::path target;               ///< the database file to create
    std::vector<std::filesystem::path> scripts; ///< SQL files, run in this order
    std::string key;                            ///< empty: a plain database
    std::string cipher;                         ///< empty: DefaultPageCipher()
    bool overwrite = false;                     ///< replace an existing target
};

/// Creates a new database file from SQL scripts, all in one transaction,
/// enciphered when a key is given. The file is built under a temporary name
/// beside the target and renamed into place only when complete (a
/// FileReplacement: a replaced file keeps its permission bits, a link is
/// followed), so a failure leaves no partial file and an existing target
/// untouched.
/// Throws std::runtime_error (an existing target without `overwrite`, an
/// unknown cipher, an unreadable script, a failing statement); the texts name
/// files and SQLite's message, never the key.
AQUADATA_EXPORT void BuildDatabase(const BuildDatabaseOptions& options);

} // namespace aquadata
