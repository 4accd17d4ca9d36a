#pragma once
// The master catalogue: one process-wide, read-only session.
//
// The host opens and decrypts it once at start-up (OpenDB, Decrypt); every
// query then runs on the caller's thread. Not thread-safe: use from one
// thread. Failures are exceptions:
//   - std::logic_error "No database connection." when no catalogue was opened,
//   - soci::soci_error (a std::runtime_error) for a statement that fails,
//   - std::bad_variant_access for a cell of the wrong kind.
#include <aquadata/aquadata_export.h>
#include <aquadata/dbobjects.h>
#include <aquadata/dbtype.h>

#include <string>

class AQUADATA_EXPORT MasterDatabase {
public:
    MasterDatabase() = delete;

    /// Opens a new session on the catalogue and makes it the current one (the
    /// previous session, if any, is closed). For DBType::SQLite the connect
    /// string is the file's path; the file must exist and is opened read-only.
    /// Throws std::logic_error "DB Connection failed to " + connect string on
    /// any failure, leaving the previous session in place and usable.
    static void OpenDB(const std::string& connectString, const DBType& type);

    /// Sends the key to the catalogue's page encryption (an empty key sends
    /// nothing). The key never appears in an exception text: a refused key
    /// gives std::runtime_error "The database key could not be applied.".
    static void Decrypt(const std::string& key);

    /// Closes the session; queries afterwards fail in SOCI ("Session is not
    /// connected."). Harmless when called twice or before OpenDB.
    static void CloseDB();

    /// The master-data version (global parameter "master_version"); -1 when
    /// the catalogue has no such row. A stored text that is not wholly an
    /// integer throws std::invalid_argument.
    static int GetMasterVersion();
};
