#pragma once
// The flow scheme of one RO pass: up to four stages of pressure vessels in
// series, the feed pump, the permeate collector with throttles, the
// concentrate staging with booster pumps, recirculations, an energy recovery
// device (ERD) and the closed-circuit variant.
//
// Configured either from a report "diagram" element (its "parameter"
// children) or through ROPassInitConfig and the Update setters. A pass has
// four stage entries; stage numbers, indexes and counts outside them mark
// and draw nothing for that stage (a stage count above four draws four).
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/deep_copy_ptr.h>
#include <aquacommon/report/base_diagram.h>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <array>
#include <memory>
#include <vector>

class wxXmlNode;

/// One stage of a pass.
struct ROStageInfo {
    bool booster = false;  ///< a booster pump on the concentrate line feeding this stage
    bool throttle = false; ///< a throttle valve in this stage's permeate outlet
};

/// The state of one pass, shared by the pass and the overview diagrams.
struct ROPassInfo {
    int passIndex = 0;                   ///< pass number from 0; -1 for a pass read from report XML
    std::array<ROStageInfo, 4> stages{}; ///< in flow order
    int stageCount = 0;                  ///< stages drawn (at most the four entries)
    bool erd = false;                    ///< an energy recovery device is present
    bool erdIsobaric = false;            ///< isobaric pressure exchanger; false: turbocharger
    int erdStage = 0;                    ///< 0-based stage whose booster the device drives
    bool permeateBlending = false;
    bool permeateRecirculation = false;
    bool concentrateRecirculation = false;
    bool concentrateRecirculationLocal = false;
    bool interPassConcentrateRecirculation = false;
    bool partialPass2 = false;
    bool splitPartial = false;
    bool phAdjust = false;     ///< kept, drawn only by the overview
    wxString phAdjustChemical; ///< kept, drawn only by the overview
};

/// Operating phase of a closed-circuit pass.
enum class DiagramMode { Default = 0, CC = 1, PF = 2 };

/// Configuration of a pass by callers that know the plant.
struct ROPassInitConfig {
    int passNumber = 1; ///< from 1
    int stageCount = 0; ///< less than 1 counts as 1
    int passCount = 1;
    bool interPassRecirculationEnabled = false; ///< with the next and passCount > 1
    bool interPassRecirculation = false;
    bool permeateBlending = false;
    bool concentrateRecirculation = false;
    bool concentrateRecirculationLocal = false;
    bool permeateRecirculation = false;
    bool partialPass2 = false;
    bool splitPartial = false;
    bool phAdjust = false;
    wxString phAdjustChemical;
    bool throttling = false;            ///< permeate throttles are used
    std::vector<double> stageThrottles; ///< per stage; above 0 marks a throttle
    wxString erdType;                   ///< "BP" booster pumps, "HT" turbocharger, "IB" isobaric; else none
    int boosterStage = 0;               ///< "BP": stage number from 1; less than 2 counts as 2
    bool secondBooster = false;         ///< "BP": a second booster
    int secondBoosterStage = 0;         ///< when not above boosterStage: the stage after it
    int erdStage = 0;                   ///< "HT": stage number from 1; less than 1 counts as 1
};

class AQUACOMMON_EXPORT ROPassDiagram : public BaseDiagram {
public:
    ROPassDiagram();
    /// Reads the element's "parameter" children (see Create); a null element
    /// leaves the defaults.
    ROPassDiagram(const wxXmlNode* element, bool isClosedCircuit);
    /// Copies own their pass state.
    ROPassDiagram(const ROPassDiagram& other);
    ROPassDiagram& operator=(const ROPassDiagram& other);
    ~ROPassDiagram() override;

    /// Configures the pass from report XML: parameters "stage.count",
    /// "throttling.perm", "throttling.stages", "blending.perm",
    /// "recirculation.perm", "recirculation.conc", "recirculation.conc.local",
    /// "recirculation.interpass", "partial", "split.partial", "erd.type",
    /// "erd.bp.stage", "booster", "booster.stage", "booster2",
    /// "booster2.stage" and "diagram.mode" (names case-sensitive, flags true
    /// only for "true", numbers their leading decimal digits, later
    /// parameters win), with the report's layout settings. The pass index
    /// becomes -1. A null element changes nothing.
    void Create(const wxXmlNode* element, bool isClosedCircuit);
    void InitializePass(const ROPassInitConfig& config);

    // Layout settings (device units; font size in points).
    void SetFontSize(int value) { m_fontSize = value; }
    void SetStageWidth(int value) { m_stageWidth = value; }
    void SetStageHeight(int value) { m_stageHeight = value; }
    void SetPumpRadius(int value) { m_pumpRadius = value; }
    void SetThrottleWidth(int value) { m_throttleWidth = value; }
    void SetThrottleHeight(int value) { m_throttleHeight = value; }
    void SetMarginLeft(int value) { m_marginLeft = value; }
    void SetMarginTop(int value) { m_marginTop = value; }
    void SetMarginBottom(int value) { m_marginBottom = value; }
    void SetCirculationHeight(int value) { m_circulationHeight = value; }
    void SetXDistanceCirculation(int value) { m_xDistanceCirculation = value; }
    void SetFeedFirstStage(int value) { m_feedFirstStage = value; }
    void SetConcentrateLastStage(int value) { m_concentrateLastStage = value; }
    void SetConcentrateOffset(int value) { m_concentrateOffset = value; }
    void SetOutgoingErdWidth(int value) { m_outgoingErdWidth = value; }
    void SetOutgoingErdHeight(int value) { m_outgoingErdHeight = value; }
    void SetIsClosedCircuit(bool isClosedCircuit, DiagramMode mode);
    /// Pass number from 1.
    void SetPassIndex(int passNumber);

    // Pass state.
    void UpdatePermeateBlending(bool value);
    void UpdatePermeateRecirculation(bool value);
    void UpdateConcentrateRecirculation(bool value);
    void UpdateConcentrateRecirculationLocal(bool value);
    void UpdateInterPassConcentrateRecirculation(bool value);
    void UpdatePartialPass2(bool value);
    void UpdateSplitPartial(bool value);
    void UpdatePhAdjust(bool value, const wxString& chemical);
    void UpdateStageCount(int count);
    /// Stage index from 0; an index outside the four entries changes nothing.
    void UpdateStage(int stageIndex, bool booster, bool throttle);
    void UpdateStageBooster(int stageIndex, bool booster);
    void UpdateStageThrottle(int stageIndex, bool throttle);
    /// Sets the device and the stage (index from 0) whose booster it drives;
    /// that stage's booster follows present, or is cleared for an isobaric device.
    void UpdateERD(bool present, int stageIndex, bool isobaric);

    /// The pass state as configured.
    const ROPassInfo& GetPassInfo() const { return *m_pass; }

    /// A stage box at left edge x around centre line y: the upper-right
    /// triangle cyan, the lower-left blue, outlined 2 wide.
    void DrawStage(wxDC& dc, int x, int y, int w, int h);
    /// A throttle symbol standing upright, w x h from (x, y - h/2).
    void DrawThrottleVertical(wxDC& dc, int x, int y, int w, int h);
    /// The number as "%d".
    static wxString FormatLabel(int number);

private:
    void Init();
    void CalcGaps();
    void DoDraw(wxDC& dc, int width, int height, bool showLabels) override;
    void DrawStages(wxDC& dc, int stageCount);
    void DrawFeedFirstStage(wxDC& dc, bool withPump);
    void DrawConcentrate(wxDC& dc, int x, int y, bool booster, int number);
    void DrawPermeate(wxDC& dc, int x, int y, bool throttle, int number);
    void DrawPermeateTotalAndRecirculation(wxDC& dc, int passIndex, int stageCount, bool blending,
                                           bool permeateRecirculation, bool splitPartial, bool partial);
    void DrawConcentrateLastStageAndRecirculation(wxDC& dc, int stageCount, bool erd, bool concentrateRecirculation,
                                                  bool local, bool interPass);
    void DrawERD(wxDC& dc, int stageIndex, int stageCount);
    wxPoint GetPositionBoosterForERD(int stageIndex) const;
    void DrawPump(wxDC& dc, int x, int y, int r);
    void DrawERDPump(wxDC& dc, int x, int y, int r);
    void DrawIsobaricPump(wxDC& dc, int x, int y, int r);
    void DrawThrottle(wxDC& dc, int x, int y, int w, int h);

    // Stage geometry: left edge, top and centre line of stage i (from 0).
    int StageLeft(int i) const;
    int StageTop(int i) const;
    int StageCentre(int i) const;
    int FeedLineY() const;
    int FeedPumpLeft() const;

    aquacommon::DeepCopyPtr<ROPassInfo> m_pass;
    bool m_isClosedCircuit = false;
    DiagramMode m_diagramMode = DiagramMode::Default;
    bool m_showLabels = false;
    int m_gapX = 0;
    int m_gapY = 0;
    int m_fontSize = 8;
    int m_stageWidth = 70;
    int m_stageHeight = 20;
    int m_pumpRadius = 8;
    int m_throttleWidth = 20;
    int m_throttleHeight = 10;
    int m_marginLeft = 10;
    int m_marginTop = 10;
    int m_marginBottom = 10;
    int m_circulationHeight = 5;
    int m_xDistanceCirculation = 5;
    int m_feedFirstStage = 70;
    int m_concentrateLastStage = 30;
    int m_concentrateOffset = 10;
    int m_outgoingErdWidth = 5;
    int m_outgoingErdHeight = 15;
};
