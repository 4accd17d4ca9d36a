/*
 * Walks the design's steps, filters, compartments and components, registers each named resin with
 * the cost panel, and only then builds the controls, so that Create finds the list filled.
 */
#include "sample_costs_panel.h"

#include <aquaproject/iex_project.h>

namespace aquahost {

SampleCostsPanel::SampleCostsPanel(iex::IEXProject* project, wxWindow* parent)
    : IRXCostsPanel(project, parent, wxID_ANY) {
    const IEXProjectData& tree = *project->GetProjectData();
    // Indices start at 1 and include the count: two components in the first compartment are
    // registered as 1/1/1/1 and 1/1/1/2.
    for (unsigned int s = 1; s <= tree.NumberSteps(); ++s) {
        const int step = static_cast<int>(s);
        for (unsigned int f = 1; f <= tree.NumberFilters(step); ++f) {
            const int filter = static_cast<int>(f);
            for (unsigned int c = 1; c <= tree.NumberCompartments(step, filter); ++c) {
                const int compartment = static_cast<int>(c);
                for (unsigned int k = 1; k <= tree.NumberComponents(step, filter, compartment); ++k) {
                    const int component = static_cast<int>(k);
                    const DetailData* name =
                        project->FindDetail("compcomp/resin.name", step, filter, compartment, component);
                    // A component without the name detail is left out.
                    if (name != nullptr) AddToFilterarray(name->GetStringValue(), step, filter, compartment, component);
                }
            }
        }
    }
    Create(parent);
}

} // namespace aquahost
