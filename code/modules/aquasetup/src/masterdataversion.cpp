#include <aquasetup/masterdataversion.h>

#include <aquadata/masterdatabase.h>

#include <exception>

namespace {

// The key the shipped catalogues are enciphered with (32 lowercase hex
// digits). It is only a default: the installer may set another.
constexpr const char* kDefaultMasterKey = "6f1c2a9e4b7d30852ce1a47f93b0d615";

std::string& KeySetting() {
    static std::string key = kDefaultMasterKey;
    return key;
}

} // namespace

namespace aquasetup {

std::string MasterDataKey() { return KeySetting(); }

} // namespace aquasetup

extern "C" void SetMasterDataKey(const char* key) {
    KeySetting() = (key && *key) ? std::string(key) : std::string(kDefaultMasterKey);
}

extern "C" int CheckMasterDataVersion(const char* path) {
    if (!path) return -1;
    try {
        MasterDatabase::OpenDB(std::string(path), DBType::SQLite);
        MasterDatabase::Decrypt(KeySetting());
        return MasterDatabase::GetMasterVersion(); // -1 without a version row
    } catch (const std::exception&) {
        return -1;
    }
}
