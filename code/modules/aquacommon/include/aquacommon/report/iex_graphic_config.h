#pragma once
// Which SVG scheme pictures make up the plant overview of an ion-exchange
// design, and which groups of text placeholders each picture uses.
//
// The result is a list of pairs: a graphic id (a row of the catalogue's
// graphics table for the module type) and the configuration ids of that
// picture (values of the graphicsconfigs table's configid column). A
// consistent set of options gives the cation scheme with five ids, the anion
// scheme with six and, with a polisher, the polisher scheme with three.
// The compartment ids of each exchanger step go to that step's own scheme;
// a step whose options select no scheme gets none, so no id ever lands on
// another step's picture.
#include <aquacommon/aquacommon_export.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class AQUACOMMON_EXPORT IEXGraphicConfig {
public:
    /// The plant's arrangement. Within a group: two filters in series, a
    /// layered two-resin filter, downflow or upflow, a lift-bed filter, a
    /// filter with two resins in two compartments.
    struct Options {
        bool multistep = false;         ///< one multistep scheme; the other flags are ignored
        bool degasser = false;          ///< a degasser before the anion exchanger
        bool degasserAfterWeak = false; ///< with degasser: after a weak exchanger
        bool polisher = false;          ///< a third step after the anion exchanger
        bool cationDoubleFilter = false;
        bool cationLayered = false;
        bool cationDownflow = false;
        bool cationUpflow = false;
        bool cationLiftBed = false;
        bool cationTwoResins = false;
        bool anionDoubleFilter = false;
        bool anionLayered = false;
        bool anionDownflow = false;
        bool anionUpflow = false;
        bool anionLiftBed = false;
        bool anionTwoResins = false;
        bool polisherDoubleFilter = false;
        bool polisherLayered = false;
        bool polisherDownflow = false;
        bool polisherUpflow = false; ///< the only polisher flag read
        bool polisherLiftBed = false;
        bool polisherTwoResins = false;
    };

    /// The integer value of a project detail (name, step, filter,
    /// compartment, all from 1; step 1 cation, 2 anion, 3 polisher). Only
    /// "compartment/count" is asked for.
    using DetailCallback = std::function<int(const std::string&, int, int, int)>;
    using GraphicConfigTypes = std::vector<std::pair<std::string, std::vector<std::string>>>;

    /// Builds the list. Throws std::bad_function_call when the callback is
    /// empty (unless multistep); exceptions of the callback propagate.
    IEXGraphicConfig(const Options& options, DetailCallback callback);

    GraphicConfigTypes GetGraphicConfigTypes() const { return m_list; }

private:
    Options m_options;
    GraphicConfigTypes m_list;
    DetailCallback m_callback;
};
