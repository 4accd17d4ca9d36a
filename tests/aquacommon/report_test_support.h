#pragma once
// Test doubles of the report tests: a translation provider with a fixed
// catalogue, and a report whose hooks for the messages, plant graphics and
// disclaimer write visible markers and record their calls.
#include "pdf_test_support.h"

#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/xml_helpers.h>

#include <fmt/format.h>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace reporttest {

/// Translates from a fixed table; unknown texts have no translation (empty).
class TableProvider : public ITranslationProvider {
public:
    explicit TableProvider(std::map<std::string, std::string> table = {}) : m_table(std::move(table)) {}
    std::string Translate(const std::string& text) const override {
        asked.push_back(text);
        const auto it = m_table.find(text);
        return it == m_table.end() ? std::string() : it->second;
    }
    mutable std::vector<std::string> asked;

private:
    std::map<std::string, std::string> m_table;
};

/// The printout-language catalogue of the fixture report.
inline std::map<std::string, std::string> GermanTable() {
    return {{"Project information", "Projektdaten"},
            {"Feed water", "Zulaufwasser"},
            {"Permeate flow", "Permeatstrom"},
            {"Results", "Ergebnisse"}};
}

/// A configuration with the fixture's logos in the resource folder.
inline DelvarisReportConfig FixtureConfig() {
    DelvarisReportConfig config;
    config.longTitle = wxS("Desalination plant North - seawater reverse osmosis");
    config.shortTitle = wxS("Design 3 of 4");
    config.versionInfo = wxS("6.0.1");
    config.unitSystem = wxS("METRIC");
    config.author = wxS("J. M\u00fcller");
    config.projectNumber = wxS("P-17");
    config.projectTitle = wxS("Desalination North");
    config.projectAgent = wxS("City Water Works");
    config.resourceDirectory = wxString::FromUTF8(testsupport::Fixture("report").string());
    config.companyLogo = wxString::FromUTF8(testsupport::Fixture("report/company-logo.jpg").string());
    config.font.kind = wxS("UTF");
    config.font.name = wxS("DejaVu Sans");
    return config;
}

/// Exposes the building blocks and turns the hooks into visible markers.
class TestReport : public DelvarisReport {
public:
    using DelvarisReport::AddDisclaimer;
    using DelvarisReport::AddPage;
    using DelvarisReport::CallXmlNodeHandler;
    using DelvarisReport::CreateReportPartFromXML;
    using DelvarisReport::DelvarisReport;
    using DelvarisReport::PrepareReportSettings;
    using DelvarisReport::RegisterDiagramHandler;
    using DelvarisReport::RegisterXmlHandler;

    std::vector<std::string> calls;

    void Marker(const wxString& text) {
        SetFont(GetDefaultFont(), wxS("I"), 9);
        Cell(0, 5, text, PDF_BORDER_FRAME, 1);
        SetFont(GetDefaultFont(), wxString(), 10);
    }

    /// A diagram handler for the type "marker": a frame with its arguments.
    void RegisterMarkerDiagram() {
        RegisterDiagramHandler(wxS("marker"), [this](const wxXmlNode*, const wxPoint& at, double width) {
            calls.push_back(fmt::format("diagram {} {} {}", at.x, at.y, width));
            diagramBreak = GetAutoPageBreak();
            Rect(at.x, at.y, width, width / 2);
            Text(at.x + 2, at.y + 6, wxString::Format(wxS("diagram at %d,%d"), at.x, at.y));
        });
    }
    bool diagramBreak = true;

protected:
    void AddMessages(const wxXmlNode* node) override {
        const std::string text = fmt::format(
            "notes {} {} {}", XMLHelpers::AttributeAsString(node, wxS("mtype"), wxString()).utf8_string(),
            XMLHelpers::AttributeAsInt(node, wxS("flags1")), XMLHelpers::AttributeAsInt(node, wxS("flags2")));
        calls.push_back(text);
        Marker(wxString::FromUTF8(text));
    }
    void AddPlantOverview(const wxXmlNode*) override {
        calls.push_back("plantoverview");
        Marker(wxS("plant overview"));
    }
    void AddPlantOverviewXml(const wxXmlNode*) override {
        calls.push_back("plantoverview_xml");
        Marker(wxS("plant overview from file"));
    }
    void AddDisclaimerHeader() override {
        calls.push_back(fmt::format("disclaimer header on page {}", PageNo()));
        SetXY(10, 35);
        Marker(wxS("disclaimer heading"));
    }
    void AddDisclaimerMainPart() override {
        calls.push_back("disclaimer text");
        Marker(wxS("disclaimer text"));
    }
    void AddROCCDisclaimer() override {
        calls.push_back("closed-circuit note");
        Marker(wxS("closed-circuit note"));
    }
};

/// Parses XML text; the document owns the tree.
inline std::unique_ptr<wxXmlDocument> Parse(const std::string& xml) {
    auto doc = std::make_unique<wxXmlDocument>();
    wxStringInputStream in(wxString::FromUTF8(xml));
    EXPECT_TRUE(doc->Load(in)) << xml;
    return doc;
}

/// The elements of a report tree's top as the report walks them: a
/// "bound" stands for its elements, and its "leftout", which prints only
/// where the bound is reached, for nothing.
inline std::vector<const wxXmlNode*> WalkedChildren(const wxXmlNode* report) {
    std::vector<const wxXmlNode*> elements;
    for (const wxXmlNode* child = report->GetChildren(); child; child = child->GetNext()) {
        if (child->GetName() == wxS("leftout")) continue;
        if (child->GetName() != wxS("bound")) {
            elements.push_back(child);
            continue;
        }
        const auto inner = WalkedChildren(child);
        elements.insert(elements.end(), inner.begin(), inner.end());
    }
    return elements;
}

/// Tables as a reader reads them, each as its rows of cell texts, headings
/// first: a table too wide for the page is printed in bands of columns,
/// each repeating the table's first column, and a band that repeats the
/// first column of the table before it (its heading and its rows') goes on
/// with that table.
inline std::vector<std::vector<std::vector<std::string>>>
BandsJoined(const std::vector<std::vector<std::vector<std::string>>>& bands) {
    const auto firstColumn = [](const std::vector<std::vector<std::string>>& table) {
        std::vector<std::string> column;
        for (const auto& row : table) column.push_back(row.empty() ? std::string() : row[0]);
        return column;
    };
    std::vector<std::vector<std::vector<std::string>>> tables;
    for (const auto& band : bands) {
        if (tables.empty() || band.empty() || firstColumn(tables.back()) != firstColumn(band)) {
            tables.push_back(band);
            continue;
        }
        for (size_t r = 0; r < band.size(); ++r)
            if (!band[r].empty()) tables.back()[r].insert(tables.back()[r].end(), band[r].begin() + 1, band[r].end());
    }
    return tables;
}

} // namespace reporttest
