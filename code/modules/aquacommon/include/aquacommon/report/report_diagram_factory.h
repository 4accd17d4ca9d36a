#pragma once
// Maker of the report's picture diagrams, handed to the report in its
// configuration. The report owns it; the diagrams it makes and the
// operations that make them come with the picture diagrams themselves.
#include <aquacommon/aquacommon_export.h>

class AQUACOMMON_EXPORT DelvarisReportDiagramFactory {
public:
    virtual ~DelvarisReportDiagramFactory();
};
