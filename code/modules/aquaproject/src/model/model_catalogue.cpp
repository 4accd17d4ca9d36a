#include <aquaproject/model_catalogue.h>

#include <aquadata/masterdatabase.h>
#include <aquadata/projectdatabase.h>

namespace {

std::shared_ptr<const ModelCatalogue>& Installed() {
    static std::shared_ptr<const ModelCatalogue> catalogue;
    return catalogue;
}

} // namespace

ModelCatalogue::~ModelCatalogue() = default;

std::vector<DBObjects::Unit> ModelCatalogue::GetUnits(const std::string& utsid, const std::string& unitid,
                                                      const std::string& unit) const {
    return MasterDatabase::GetUnits(utsid, unitid, unit);
}

std::string ModelCatalogue::GetUserParameter(const std::string& name, const std::string& defaultValue) const {
    std::string value;
    ProjectDatabase::GetUserParameter(name, value, defaultValue);
    return value;
}

std::vector<DBObjects::Attribute> ModelCatalogue::GetAttributes(const std::string& moduleType,
                                                                const std::string& attributeClass) const {
    return MasterDatabase::GetAttributes(moduleType, attributeClass);
}

Setting ModelCatalogue::GetSetting(const std::string& mtype, const std::string& processId, const std::string& resin,
                                   const std::string& regid, const std::string& vname) const {
    return MasterDatabase::GetSetting(mtype, processId, resin, regid, vname);
}

Setting ModelCatalogue::GetResinSettingD(const std::string& mtype, const std::string& processId,
                                         const std::string& resin, const std::string& regid,
                                         const std::string& vname) const {
    return MasterDatabase::GetResinSettingD(mtype, processId, resin, regid, vname);
}

DBObjects::LiquidSetting ModelCatalogue::GetLiquidSetting(const std::string& mtype, int liquidType,
                                                          const std::string& name) const {
    return MasterDatabase::GetLiquidSetting(mtype, liquidType, name);
}

std::vector<DBObjects::Module> ModelCatalogue::GetModules(bool selectableOnly) const {
    return MasterDatabase::GetModules(selectableOnly);
}

void SetModelCatalogue(std::shared_ptr<const ModelCatalogue> catalogue) { Installed() = std::move(catalogue); }

const ModelCatalogue& GetModelCatalogue() {
    static const ModelCatalogue databases{};
    const auto& installed = Installed();
    return installed ? *installed : databases;
}
