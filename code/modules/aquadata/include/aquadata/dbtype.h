#pragma once

/// Backend selector of `MasterDatabase::OpenDB` and `ProjectDatabase::OpenDB`.
/// Any other value is refused ("DB Connection failed to " + connect string).
enum class DBType : int {
    SQLite = 0, ///< SQLite 3 (the connect string is the database file's path)
    Empty = 6,  ///< connects to nothing; its statements deliver no rows
};
