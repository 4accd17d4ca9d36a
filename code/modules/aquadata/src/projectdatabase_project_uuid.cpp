/*
 * Looks up a project's UUID by pid: a missing row returns false and leaves uuid untouched, a NULL
 * one returns true and empty text.
 */
#include <aquadata/dbconvert.h>
#include <aquadata/projectdatabase.h>

#include "socidatabase.h"

using aquadata::Cell;
using aquadata::DbHolders;

bool ProjectDatabase::GetProjectUuid(int pid, std::string& uuid) {
    auto& db = DbHolders::CheckedProject();
    const auto rows = db.Select("SELECT COALESCE(prjuuid, '') FROM projects WHERE pid=:pid;", pid);
    if (rows.empty()) return false;
    uuid = Cell<std::string>(rows.front(), 0);
    return true;
}
