#include <aquaproject/model_catalogue.h>

#include <stdexcept>

namespace {

std::shared_ptr<const ModelCatalogue>& Installed() {
    static std::shared_ptr<const ModelCatalogue> catalogue;
    return catalogue;
}

[[noreturn]] void NoConnection() { throw std::logic_error("No database connection."); }

} // namespace

ModelCatalogue::~ModelCatalogue() = default;

std::vector<UnitRow> ModelCatalogue::GetUnits(const std::string&, const std::string&, const std::string&) const {
    NoConnection();
}

std::string ModelCatalogue::GetUserParameter(const std::string&, const std::string&) const { NoConnection(); }

std::vector<AttributeRow> ModelCatalogue::GetAttributes(const std::string&, const std::string&) const {
    NoConnection();
}

SettingRow ModelCatalogue::GetSetting(const std::string&, const std::string&, const std::string&, const std::string&,
                                      const std::string&) const {
    NoConnection();
}

SettingRow ModelCatalogue::GetResinSettingD(const std::string& mtype, const std::string& processId,
                                            const std::string& resin, const std::string& regid,
                                            const std::string& vname) const {
    SettingRow row = GetSetting(mtype, processId, resin, regid, vname);
    if (!row.found) row = GetSetting(mtype, processId, resin, "-", vname);
    return row;
}

SettingRow ModelCatalogue::GetLiquidSetting(const std::string&, int, const std::string&) const { NoConnection(); }

void SetModelCatalogue(std::shared_ptr<const ModelCatalogue> catalogue) { Installed() = std::move(catalogue); }

const ModelCatalogue& GetModelCatalogue() {
    const auto& c = Installed();
    if (!c) NoConnection();
    return *c;
}
