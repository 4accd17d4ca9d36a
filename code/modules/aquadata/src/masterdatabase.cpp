#include <aquadata/masterdatabase.h>

#include "socidatabase.h"

using aquadata::DbHolders;

void MasterDatabase::OpenDB(const std::string& connectString, const DBType& type) {
    // The catalogue is never written: it is opened read-only.
    auto db = DbHolders::Open(connectString, static_cast<int>(type), /*readOnly=*/true);
    DbHolders::Master() = std::move(db);
}

void MasterDatabase::Decrypt(const std::string& key) {
    auto& db = DbHolders::CheckedMaster();
    if (key.empty()) return;
    // No cipher pragma: the catalogue uses the page encryption's default cipher.
    aquadata::ExecuteKeyPragma(db, key);
}

void MasterDatabase::CloseDB() {
    if (auto& holder = DbHolders::Master()) holder->Session().close();
}

int MasterDatabase::GetMasterVersion() {
    auto& db = DbHolders::CheckedMaster();
    int version = -1;  // stays when the catalogue has no such row
    db.SelectValue("select pvalue from global_params where pname='master_version';", version);
    return version;
}
