#pragma once
// Maker of the report's picture diagrams, handed to the report in its
// configuration. Stateless; the report owns it for its whole life.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/report/report_diagram.h>
#include <aquacommon/report/uf_report_diagrams.h>

#include <cstdint>
#include <memory>

class wxXmlNode;

class AQUACOMMON_EXPORT DelvarisReportDiagramFactory {
public:
    /// One request.
    struct Config {
        const wxXmlNode* element = nullptr; ///< the report "diagram" element, not owned
        /// 0 UF design, 1 UF backwash, 2 UF overview, 3 UF seawater overview.
        std::int32_t diagramType = 0;
        double width = 0; ///< width on the page; kept by the diagram
        /// The picture's words in the report's language; empty: the
        /// toolkit's current catalogue.
        DiagramTranslator translate;
    };

    DelvarisReportDiagramFactory() = default;
    DelvarisReportDiagramFactory(const DelvarisReportDiagramFactory&) = default;
    DelvarisReportDiagramFactory& operator=(const DelvarisReportDiagramFactory&) = default;
    virtual ~DelvarisReportDiagramFactory();

    /// A new diagram of the requested type, drawn from the element (see
    /// uf_report_diagrams.h); the caller owns it. Throws std::invalid_argument
    /// "Unknown PDF Report diagram" for any other type, and whatever drawing
    /// the picture throws.
    std::unique_ptr<DelvarisReportDiagram> Create(const Config& config) const;
};
