#pragma once
// The database tests' view into the open project session through the internal
// query layer. The database files themselves come from <test_database.h>.
#include <test_database.h>

#include <string>

namespace dbtest {

/// Runs SQL on the open project session (arrangement and inspection).
void ProjectSql(const std::string& sql);
/// One text value from the open project session ("" for NULL / no row).
std::string ProjectText(const std::string& sql);
/// An integer count from the open project session.
int ProjectCount(const std::string& sql);

} // namespace dbtest
