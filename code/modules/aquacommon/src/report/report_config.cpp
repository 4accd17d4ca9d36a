// The report configuration and the destructors of the host interfaces.
#include <aquacommon/report/delvaris_report.h>

// Defaulted out of line, so the destructors' bodies are generated here and not in the header's
// users.
ITranslationProvider::~ITranslationProvider() = default;
MessageTextFormatter::~MessageTextFormatter() = default;
DelvarisReportDiagramFactory::~DelvarisReportDiagramFactory() = default;

DelvarisReportConfig::DelvarisReportConfig() = default;
DelvarisReportConfig::~DelvarisReportConfig() = default;
// Being noexcept, a move in which a member throws ends in std::terminate.
DelvarisReportConfig::DelvarisReportConfig(DelvarisReportConfig&&) noexcept = default;
DelvarisReportConfig& DelvarisReportConfig::operator=(DelvarisReportConfig&&) noexcept = default;
