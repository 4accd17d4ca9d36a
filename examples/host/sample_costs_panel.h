#pragma once
// The cost panel as the ion-exchange test module derives it, shared by the
// example host and the GUI tests: it names each resin component of the
// design (the component's "compcomp/resin.name") for the capital-cost tab and
// reports no messages. Its controls are open to the tests.
#include <aquagui/costs/irx_costpanel.h>

#include <string>
#include <vector>

namespace aquahost {

class SampleCostsPanel : public IRXCostsPanel {
public:
    /// Registers the design's resin components, then builds the panel.
    SampleCostsPanel(iex::IEXProject* project, wxWindow* parent);

    using IRXCostsPanel::CopyConditionersToCostDetail;
    using IRXCostsPanel::GetAnnualCostField;
    using IRXCostsPanel::GetConditionersPanel;
    using IRXCostsPanel::GetCopyRateButton;
    using IRXCostsPanel::GetCurrencyChoice;
    using IRXCostsPanel::GetCurrencyCode;
    using IRXCostsPanel::GetDesignField;
    using IRXCostsPanel::GetDesignUnitLabel;
    using IRXCostsPanel::GetEscalationField;
    using IRXCostsPanel::GetIncludeInReportBox;
    using IRXCostsPanel::GetInterestRateField;
    using IRXCostsPanel::GetListRateField;
    using IRXCostsPanel::GetNotebook;
    using IRXCostsPanel::GetNpvField;
    using IRXCostsPanel::GetPlantLifeField;
    using IRXCostsPanel::GetProjectRateField;
    using IRXCostsPanel::GetRegenerantsPanel;
    using IRXCostsPanel::GetResinCostField;
    using IRXCostsPanel::GetResinCostUnitLabel;
    using IRXCostsPanel::GetResinVolumeField;
    using IRXCostsPanel::GetSetRateButton;
    using IRXCostsPanel::GetSystemTotalField;
    using IRXCostsPanel::GetUpdateRatesButton;
    using IRXCostsPanel::GetWaterCostField;
    using IRXCostsPanel::GetWaterCostResultField;
    using IRXCostsPanel::GetWaterCostUnitLabel;
    using IRXCostsPanel::GetWaterVolumeField;

private:
    std::vector<std::string> DoGetActiveMessagesFromGroup() const override { return {}; }
};

} // namespace aquahost
