#pragma once
// A picture diagram of the report: drawn once when it is made, then a
// read-only holder of its picture and of a fixed name, which the report uses
// as the image's name inside the PDF.
#include <aquacommon/aquacommon_export.h>

#include <wx/image.h>
#include <wx/string.h>

class AQUACOMMON_EXPORT DelvarisReportDiagram {
public:
    DelvarisReportDiagram() = default;
    DelvarisReportDiagram(const DelvarisReportDiagram&) = default;
    virtual ~DelvarisReportDiagram();

    /// The picture; copies share its pixel data.
    virtual wxImage GetImage() const = 0;
    /// The diagram's fixed name, such as "uf_design_diagram".
    virtual wxString GetName() const = 0;

protected:
    DelvarisReportDiagram& operator=(const DelvarisReportDiagram&) = default;

private:
    /// Builds the picture; called once, by the concrete class's constructor.
    virtual void Create() = 0;
};
