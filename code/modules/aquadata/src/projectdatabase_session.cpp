/*
 * Keeps the process-wide project session: OpenDB fills the holder, Decrypt keys the session and
 * Close empties the holder. Decrypt and Transaction throw while it is empty. A Transaction refers
 * to the session's object, so it must end before Close or another OpenDB.
 */
#include <aquadata/projectdatabase.h>

#include "socidatabase.h"

using aquadata::DbHolders;

void ProjectDatabase::OpenDB(const std::string& connectString, const DBType& type) {
    // Opened into a local first, so a failing Open leaves the current session in place.
    auto db = DbHolders::Open(connectString, static_cast<int>(type), /*readOnly=*/false);
    DbHolders::Project() = std::move(db);
}

void ProjectDatabase::Decrypt(const std::string& key) {
    auto& db = DbHolders::CheckedProject();
    if (key.empty()) return;
    db.Execute("pragma cipher = 'aes128cbc'");
    aquadata::ExecuteKeyPragma(db, key);
}

void ProjectDatabase::Close() {
    auto& holder = DbHolders::Project();
    if (!holder) return;
    holder->Session().close();
    holder.reset();
}

struct ProjectDatabase::Transaction::Impl {
    explicit Impl(aquadata::SociDatabase& db) : savepoint(db) {}
    aquadata::SociDatabase::Savepoint savepoint;
};

ProjectDatabase::Transaction::Transaction() : m_impl(std::make_unique<Impl>(DbHolders::CheckedProject())) {}

ProjectDatabase::Transaction::~Transaction() = default;

void ProjectDatabase::Transaction::Commit() { m_impl->savepoint.Commit(); }
