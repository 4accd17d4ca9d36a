#pragma once
// Which SQLite versions the page cipher opens enciphered databases under.
// No SQLite header here: the session layer, which sees SQLite only through
// SOCI, asks it too.
//
// The journal's page images and the WAL's frames are recognised by the shape
// of SQLite's writes (one write of exactly a page at a given offset): SQLite's
// implementation, not its interface. A version that writes them otherwise
// would put them on disk in clear without any error, so enciphered databases
// are opened only under the versions the cipher's tests ran on. Widen the
// range only after the tests that find no clear text in the journal, the WAL
// and temporary files passed on the new version.
#include <string>

namespace aquadata::pagecipher {

/// The tested range, in sqlite3_libversion_number() form (3.40.1: 3040001).
constexpr int kOldestTestedSqlite = 3040001;
constexpr int kNewestTestedSqlite = 3040001;

/// The version the guard judges: the running library's, unless a test set
/// another with JudgeSqliteVersionAs.
int GuardedSqliteVersion();
/// For tests: judge `version` instead of the running library's; 0 returns to
/// the library's own.
void JudgeSqliteVersionAs(int version);
/// Empty when enciphered databases may be opened under the judged version;
/// otherwise the refusal, which names that version and the tested range.
std::string SqliteVersionRefusal();

} // namespace aquadata::pagecipher
