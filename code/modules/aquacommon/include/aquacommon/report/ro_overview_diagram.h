#pragma once
// An RO plant of one or two passes as one flow line: each pass a box titled
// with the translated "Pass" (SetPassWord) and its number, feed from the left, the
// permeate of pass 1 feeding pass 2, and labelled connection points (F feed,
// P permeate, C concentrate, with pass and point number, such as "F1.1").
// Optional lines show permeate blending and recirculation, partial and
// split-partial second passes, local and interpass concentrate recirculation
// and pH adjustment with the dosed chemical.
//
// The plant has two passes: a pass count above two draws the two passes
// (passes beyond the second draw nothing), a count of 0 or less draws none.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/deep_copy_ptr.h>
#include <aquacommon/report/base_diagram.h>
#include <aquacommon/report/ro_pass_diagram.h>

#include <wx/string.h>

#include <array>
#include <memory>
#include <vector>

class wxXmlNode;

/// Configuration of the overview by callers that know the plant; vector
/// entries are per pass from pass 1, a missing entry is false (or empty).
struct ROOverviewInitConfig {
    int passCount = 1;                          ///< not above 0 counts as 1
    bool interPassRecirculationEnabled = false; ///< with the next and more than one pass
    bool interPassRecirculation = false;
    std::vector<bool> permeateBlending;
    std::vector<bool> concentrateRecirculation;
    std::vector<bool> concentrateRecirculationLocal;
    std::vector<bool> permeateRecirculation;
    std::vector<bool> partialPass2;
    std::vector<bool> splitPartial;
    std::vector<bool> phAdjust;
    std::vector<wxString> phAdjustChemical;
};

class AQUACOMMON_EXPORT ROOverviewDiagram : public BaseDiagram {
public:
    ROOverviewDiagram();
    /// Reads the element's "parameter" children (see Create); a null element
    /// leaves the defaults.
    explicit ROOverviewDiagram(const wxXmlNode* element);
    /// Copies own their pass records.
    ROOverviewDiagram(const ROOverviewDiagram& other);
    ROOverviewDiagram& operator=(const ROOverviewDiagram& other);
    ~ROOverviewDiagram() override;

    /// Configures from report XML: "pass.count" (a whole number, else
    /// ignored), and per pass ("pass" attribute 1 or 2; missing or not a
    /// number: 1; another number names a pass the drawing does not show,
    /// and its values are left out) the flags "permeate.blending",
    /// "permeate.recirculation", "concentrate.recirculation",
    /// "concentrate.recirculation.local", "interpass.recirculation",
    /// "partial", "split.partial", "adjust.ph" and the text "chemical". A
    /// null element changes nothing.
    void Create(const wxXmlNode* element);
    void InitializePass(const ROOverviewInitConfig& config);

    void SetFontSize(int value) { m_fontSize = value; }
    void SetPassWidth(int value) { m_passWidth = value; }
    void SetPassHeight(int value) { m_passHeight = value; }
    void SetPumpRadius(int value) { m_pumpRadius = value; }
    void SetMarginLeft(int value) { m_marginLeft = value; }
    void SetMarginTop(int value) { m_marginTop = value; }
    void SetMarginBottom(int value) { m_marginBottom = value; }
    void SetCirculationHeight(int value) { m_circulationHeight = value; }
    void SetXDistanceCirculation(int value) { m_xDistanceCirculation = value; }
    void SetFeedFirstStage(int value) { m_feedFirstStage = value; }
    void SetConcentrateLastStage(int value) { m_concentrateLastStage = value; }
    void SetConcentrateOffset(int value) { m_concentrateOffset = value; }
    /// Added to the y of the permeate and concentrate point labels.
    void SetLabelOffset(int value) { m_labelOffset = value; }
    void SetPassCount(int value) { m_passCount = value; }
    /// The word each pass's box is titled with, in the language the
    /// drawing is made for (the report's); until set, "Pass" through the
    /// toolkit's current catalogue.
    void SetPassWord(const wxString& word) { m_passWord = word; }

    /// Pass number 1 or 2; any other number selects pass 1.
    void UpdatePermeateBlending(int passNumber, bool value);
    void UpdatePermeateRecirculation(int passNumber, bool value);
    void UpdateConcentrateRecirculation(int passNumber, bool value);
    void UpdateConcentrateRecirculationLocal(int passNumber, bool value);
    void UpdateInterPassConcentrateRecirculation(int passNumber, bool value);
    void UpdatePartialPass2(int passNumber, bool value);
    void UpdateSplitPartial(int passNumber, bool value);
    void UpdatePhAdjust(int passNumber, bool value, const wxString& chemical);

    /// The state of pass 1 or 2 (any other number: pass 1).
    const ROPassInfo& GetPassInfo(int passNumber) const;
    int GetPassCount() const { return m_passCount; }

private:
    void Init();
    ROPassInfo& Pass(int passNumber);
    void DoDraw(wxDC& dc, int width, int height, bool showLabels) override;
    void DrawPasses(wxDC& dc, int passCount);
    void DrawPass(wxDC& dc, int x, int y, int w, int h, int number);
    void DrawPermeate(wxDC& dc, int x, int y, int index);
    void DrawConcentrate(wxDC& dc, int x, int y, int index);
    void DrawConnector(wxDC& dc, int x, int y);
    void DrawPump(wxDC& dc, int x, int y, int r);
    static wxString FormatLabel(int number);

    std::array<aquacommon::DeepCopyPtr<ROPassInfo>, 2> m_passes;
    bool m_showLabels = false;
    int m_passCount = 0;
    int m_labelOffset = -7;
    int m_fontSize = 8;
    int m_passWidth = 80;
    int m_passHeight = 40;
    int m_pumpRadius = 8;
    int m_marginLeft = 10;
    int m_marginTop = 10;
    int m_marginBottom = 10;
    int m_circulationHeight = 5;
    int m_xDistanceCirculation = 5;
    int m_feedFirstStage = 70;
    int m_concentrateLastStage = 30;
    int m_concentrateOffset = 10;
    wxString m_passWord;
};
