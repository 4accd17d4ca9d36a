#pragma once
// The report pipeline: project XML through the stylesheets into one report
// tree, its marked texts translated, built into PDF bytes in memory.
#include <aquacommon/aquacommon_export.h>
#include <aquacommon/report/delvaris_report.h>
#include <aquacommon/report/project_data_to_xml_converter.h>

#include <string>
#include <vector>

class IPOParser;
class wxMemoryOutputStream;

/// One report: built once per report and used once.
class AQUACOMMON_EXPORT ReportController {
public:
    /// Keeps the Input (its trees are consumed by CreateReportTranslated, see
    /// ProjectDataToXmlConverter::Input) and builds the report document from
    /// the configuration. The provider must outlive the controller.
    ReportController(ProjectDataToXmlConverter::Input input, DelvarisReportConfig&& config,
                     const ITranslationProvider& translationProvider);
    ~ReportController();
    ReportController(const ReportController&) = delete;
    ReportController& operator=(const ReportController&) = delete;

    /// Converts the project trees with the chosen report parts, translates
    /// every "msg" element's text and every "replacement" element's "value"
    /// into the language with the parser (an empty translation keeps the
    /// text; each element of the joined tree translated as it is built, on
    /// the meter of its part, its nodes and look-ups charged before:
    /// DelvarisReport::CreateReport with a translation), and builds the
    /// PDF. Returns its bytes, which belong to the controller and live as
    /// long as it does. Nothing is written to disk.
    ///
    /// A part that its own data keeps from being made is left out, and the
    /// report holds a page saying which part is missing and why in its place
    /// (ProjectDataToXmlConverter::GetAsXml with missing parts); IsComplete
    /// then tells the host so. Every other failure is an exception: the
    /// converter's std::runtime_error texts for faults of the installation
    /// or the host, what the report build throws unchanged,
    /// std::runtime_error "The report document could not be written" when
    /// the document's writer refused all of it, and std::runtime_error "The
    /// report of this controller was already created" on a second call.
    const wxMemoryOutputStream&
    CreateReportTranslated(const std::vector<ProjectDataToXmlConverter::ActiveReport>& reports, const IPOParser& parser,
                           const std::string& language);

    /// True once CreateReportTranslated has returned a report with every
    /// part it was asked for, each whole; false before, after it threw, and
    /// when a part was left out or cut short, or a plant drawing in it was
    /// not drawn whole (see MissingParts).
    bool IsComplete() const;
    /// The parts the report left out, in part order, then those cut short
    /// by what their project data may cost the report, and those whose plant
    /// drawing its meter stopped or memory kept from being drawn (cutShort:
    /// the report's last page names them, with the reason); empty for a
    /// complete report.
    const std::vector<ProjectDataToXmlConverter::MissingPart>& MissingParts() const;
    /// What each part of the report cost its meter (DelvarisReport::PartsWork).
    const std::vector<DelvarisReport::PartWork>& PartsWork() const { return m_report.PartsWork(); }

private:
    ProjectDataToXmlConverter::Input m_input;
    DelvarisReport m_report;
    bool m_used = false;
    bool m_made = false;
    std::vector<ProjectDataToXmlConverter::MissingPart> m_missing;
};
