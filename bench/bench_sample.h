#pragma once
// What the benchmarks of panels on the example host's sample projects share:
// the sample catalogue, an empty project store, the unit systems, the module
// factory, the help book and the image archive, for the whole run.
#include "sample_data.h"

#include <aquagui/controls/image_loader.h>
#include <aquagui/widgets/dv_helpfileprovider.h>
#include <aquaproject/logger.h>
#include <aquaproject/unit_system_manager.h>

#include <testsupport/paths.h>
#include <test_database.h>

#include <memory>
#include <string>

namespace bench {

/// A logger that drops what it gets: the figures are the point.
class QuietLogger : public ILogger {
public:
    void Log(const std::string&, const LogLocation&) override {}
};

struct SampleSetting {
    SampleSetting() {
        std::string rows;
        for (const auto& script : aquahost::CatalogueRowScripts()) rows += testsupport::ReadFileBytes(script) + "\n";
        catalogue = std::make_unique<testsupport::MasterCatalogue>(rows);
        store = std::make_unique<testsupport::ProjectStore>();
        UnitSystemManager::Reset();
        UnitSystemManager::Init();
        aquahost::InitializeModuleFactory();
        help = std::make_unique<DVHelpFileProvider>(aquahost::HelpFolder().string(), std::string());
        ImageLoader::Init(wxString::FromUTF8((testsupport::SourceDir() / "data").string()));
    }
    ~SampleSetting() {
        help.reset();
        UnitSystemManager::Reset();
    }
    std::unique_ptr<testsupport::MasterCatalogue> catalogue;
    std::unique_ptr<testsupport::ProjectStore> store;
    std::unique_ptr<DVHelpFileProvider> help;
};

} // namespace bench
