#include <aquadata/masterdatabase.h>

#include "socidatabase.h"

#include <charconv>
#include <stdexcept>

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
    const auto rows = db.Select("select pvalue from global_params where pname='master_version';");
    if (rows.empty()) return -1; // a defined answer for a catalogue without the row
    if (const int* number = std::get_if<int>(&rows.front().at(0))) return *number;
    // The whole text must be the integer: "12abc" or "seven" is no version.
    const std::string& text = aquadata::Cell<std::string>(rows.front(), 0);
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && *begin == ' ') ++begin;
    while (end != begin && end[-1] == ' ') --end;
    int version = 0;
    const auto [next, ec] = std::from_chars(begin, end, version);
    if (ec != std::errc() || next != end || begin == end)
        throw std::invalid_argument("The master-data version is not an integer.");
    return version;
}
