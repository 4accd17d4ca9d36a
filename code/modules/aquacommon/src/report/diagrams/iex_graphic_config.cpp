// The scheme selection of the ion-exchange plant overview.
#include <aquacommon/report/iex_graphic_config.h>

#include <functional>
#include <optional>

namespace {

/// The flags of one exchanger step.
struct Group {
    // The constructor fills these by position, with down ahead of up; as all are bool, a changed
    // order would still compile but swap meanings.
    bool doubleFilter, layered, down, up, liftBed, twoResins;
};

/// One row of a selection table: when the condition holds, the scheme
/// (graphic id) with its arrangement id is appended.
struct Row {
    bool (*holds)(const Group&);
    const char* graphic;
    const char* configuration;
};

// The rows shared by the cation and anion tables, up to the graphic ids'
// degasser suffix and the configuration ids' step ending.
bool LiftBed(const Group& g) { return g.liftBed; }
// For an upflow group exactly one of this and the next three holds: the double filter wins over
// the resin flags, and layered counts only together with two resins. The four down conditions
// split a downflow group the same way.
bool UpSingle(const Group& g) { return g.up && !g.doubleFilter && !g.twoResins; }
bool UpTwoResins(const Group& g) { return g.up && !g.doubleFilter && g.twoResins && !g.layered; }
bool UpTwoResinsLayered(const Group& g) { return g.up && !g.doubleFilter && g.twoResins && g.layered; }
bool UpDouble(const Group& g) { return g.up && g.doubleFilter; }
bool DownSingle(const Group& g) { return g.down && !g.doubleFilter && !g.twoResins; }
bool DownTwoResins(const Group& g) { return g.down && !g.doubleFilter && g.twoResins && !g.layered; }
bool DownTwoResinsLayered(const Group& g) { return g.down && !g.doubleFilter && g.twoResins && g.layered; }
bool DownDouble(const Group& g) { return g.down && g.doubleFilter; }
// Coarser than the conditions above: one or two resins, layered or not, count alike.
bool UpSingleNotDouble(const Group& g) { return g.up && !g.doubleFilter; }
bool DownSingleNotDouble(const Group& g) { return g.down && !g.doubleFilter; }
// The cation's up rows exclude a lift bed, the anion's do not.
bool CationUpSingle(const Group& g) { return UpSingle(g) && !g.liftBed; }
bool CationUpTwoResins(const Group& g) { return UpTwoResins(g) && !g.liftBed; }
bool CationUpTwoResinsLayered(const Group& g) { return UpTwoResinsLayered(g) && !g.liftBed; }

// Each row that holds adds an entry, so rows are not alternatives. Their order decides which entry
// comes first, and only that one receives the compartment ids. An upflow-only lift bed with a
// single filter gives LIFT_BED_C alone, while with a double filter DOUBLE_FILTER_C follows it.
const Row kCationRows[] = {
    {LiftBed, "UP_SINGLE_FILTER_TWO_RESINS", "LIFT_BED_C"},
    {CationUpSingle, "UP_SINGLE_FILTER", "SINGLE_FILTER_C"},
    {CationUpTwoResins, "UP_SINGLE_FILTER_TWO_RESINS", "SINGLE_FILTER_TWO_RESINS_UP_C"},
    {CationUpTwoResinsLayered, "UP_SINGLE_FILTER_TWO_RESINS", "SINGLE_FILTER_TWO_RESINS_UP_LAYERED_C"},
    {UpDouble, "UP_DOUBLE_FILTER", "DOUBLE_FILTER_C"},
    {DownSingle, "DOWN_SINGLE_FILTER", "SINGLE_FILTER_C"},
    {DownTwoResins, "DOWN_SINGLE_FILTER_TWO_RESINS", "SINGLE_FILTER_TWO_RESINS_DOWN_C"},
    {DownTwoResinsLayered, "DOWN_SINGLE_FILTER_TWO_RESINS", "SINGLE_FILTER_TWO_RESINS_DOWN_LAYERED_C"},
    {DownDouble, "DOWN_DOUBLE_FILTER", "DOUBLE_FILTER_C"},
};

// There is no lift bed row here: a group with neither up nor down set adds nothing, and then gets
// no compartment or outlet ids.
const Row kAnionAfterWeakRows[] = {
    {UpDouble, "UP_DOUBLE_FILTER_DEGASSER_AFTER_WEAK", "DOUBLE_FILTER_A"},
    {DownDouble, "DOWN_DOUBLE_FILTER_DEGASSER_AFTER_WEAK", "DOUBLE_FILTER_A"},
    {UpSingleNotDouble, "UP_SINGLE_FILTER_DEGASSER_AFTER_WEAK", "SINGLE_FILTER_A"},
    {DownSingleNotDouble, "DOWN_SINGLE_FILTER_DEGASSER_AFTER_WEAK", "SINGLE_FILTER_A"},
};

// Same conditions, order and arrangement ids as kAnionRows, with only the graphic ids suffixed, so
// a new arrangement belongs in both tables.
const Row kAnionDegasserRows[] = {
    {LiftBed, "UP_SINGLE_FILTER_TWO_RESINS_DEGASSER", "LIFT_BED_A"},
    {UpSingle, "UP_SINGLE_FILTER_DEGASSER", "SINGLE_FILTER_A"},
    {UpTwoResins, "UP_SINGLE_FILTER_TWO_RESINS_DEGASSER", "SINGLE_FILTER_TWO_RESINS_UP_A"},
    {UpTwoResinsLayered, "UP_SINGLE_FILTER_TWO_RESINS_DEGASSER", "SINGLE_FILTER_TWO_RESINS_UP_LAYERED_A"},
    {UpDouble, "UP_DOUBLE_FILTER_DEGASSER", "DOUBLE_FILTER_A"},
    {DownSingle, "DOWN_SINGLE_FILTER_DEGASSER", "SINGLE_FILTER_A"},
    {DownTwoResins, "DOWN_SINGLE_FILTER_TWO_RESINS_DEGASSER", "SINGLE_FILTER_TWO_RESINS_DOWN_A"},
    {DownTwoResinsLayered, "DOWN_SINGLE_FILTER_TWO_RESINS_DEGASSER", "SINGLE_FILTER_TWO_RESINS_DOWN_LAYERED_A"},
    {DownDouble, "DOWN_DOUBLE_FILTER_DEGASSER", "DOUBLE_FILTER_A"},
};

const Row kAnionRows[] = {
    {LiftBed, "UP_SINGLE_FILTER_TWO_RESINS", "LIFT_BED_A"},
    {UpSingle, "UP_SINGLE_FILTER", "SINGLE_FILTER_A"},
    {UpTwoResins, "UP_SINGLE_FILTER_TWO_RESINS", "SINGLE_FILTER_TWO_RESINS_UP_A"},
    {UpTwoResinsLayered, "UP_SINGLE_FILTER_TWO_RESINS", "SINGLE_FILTER_TWO_RESINS_UP_LAYERED_A"},
    {UpDouble, "UP_DOUBLE_FILTER", "DOUBLE_FILTER_A"},
    {DownSingle, "DOWN_SINGLE_FILTER", "SINGLE_FILTER_A"},
    {DownTwoResins, "DOWN_SINGLE_FILTER_TWO_RESINS", "SINGLE_FILTER_TWO_RESINS_DOWN_A"},
    {DownTwoResinsLayered, "DOWN_SINGLE_FILTER_TWO_RESINS", "SINGLE_FILTER_TWO_RESINS_DOWN_LAYERED_A"},
    {DownDouble, "DOWN_DOUBLE_FILTER", "DOUBLE_FILTER_A"},
};

using List = IEXGraphicConfig::GraphicConfigTypes;

/// Appends the pair of every row that holds; returns the position of the
/// first pair the step appended, or nothing when no row held.
template <size_t N>
std::optional<size_t> AppendSchemes(List& list, const Row (&rows)[N], const Group& group) {
    // A position rather than a reference, since later push_back calls may move the entries.
    std::optional<size_t> first;
    for (const Row& row : rows) {
        if (!row.holds(group)) continue;
        if (!first) first = list.size();
        list.push_back({row.graphic, {row.configuration}});
    }
    return first;
}

// Asked of the callback with a step (1 cation, 2 anion, 3 polisher) and two further numbers: the
// first becomes 2 for the second filter, the last becomes 2 for two unlayered resins.
const std::string kCompartmentCount = "compartment/count";

/// The four compartment ids of the cation (ending "C", step 1) or anion
/// (ending "A", step 2) scheme.
void AppendCompartments(std::vector<std::string>& ids, const Group& g, int step, const std::string& ending,
                        const IEXGraphicConfig::DetailCallback& count) {
    // A count of 1 or less, zero included, selects the EMPTY ids.
    const bool firstEmpty = count(kCompartmentCount, step, 1, 1) <= 1;
    ids.push_back((firstEmpty ? "COMPARTMENT_LABEL_EMPTY_1_" : "COMPARTMENT_LABEL_1_") + ending);
    ids.push_back((firstEmpty ? "COMPARTMENT_COUNT_EMPTY_1_" : "COMPARTMENT_COUNT_1_") + ending);
    // Stays empty without asking the callback when a single filter has one resin or layered ones;
    // four ids are appended either way.
    bool secondEmpty = true;
    std::string secondCount = "COMPARTMENT_COUNT_2_";
    if (g.doubleFilter) {
        secondEmpty = count(kCompartmentCount, step, 2, 1) <= 1;
    } else if (g.twoResins && !g.layered) {
        // With a count of 3 for the cation this ends in COMPARTMENT_LABEL_2_C and
        // COMPARTMENT_COUNT_COMPART2_C; with 1 both ids take their EMPTY_2_ forms.
        secondEmpty = count(kCompartmentCount, step, 1, 2) <= 1;
        secondCount = "COMPARTMENT_COUNT_COMPART2_";
    }
    ids.push_back((secondEmpty ? "COMPARTMENT_LABEL_EMPTY_2_" : "COMPARTMENT_LABEL_2_") + ending);
    ids.push_back((secondEmpty ? "COMPARTMENT_COUNT_EMPTY_2_" : secondCount) + ending);
}

} // namespace

IEXGraphicConfig::IEXGraphicConfig(const Options& options, DetailCallback callback)
    : m_options(options), m_callback(std::move(callback)) {
    const Options& o = m_options;
    if (o.multistep) {
        m_list.push_back({"MULTISTEP", {"MULTISTEP"}});
        return;
    }
    // Checked up front, so a missing callback fails even for options under which no row would call
    // it; multistep has returned by now and needs none.
    if (!m_callback) throw std::bad_function_call();

    const Group cation{o.cationDoubleFilter, o.cationLayered, o.cationDownflow,
                       o.cationUpflow,       o.cationLiftBed, o.cationTwoResins};
    const Group anion{o.anionDoubleFilter, o.anionLayered, o.anionDownflow,
                      o.anionUpflow,       o.anionLiftBed, o.anionTwoResins};

    if (const auto at = AppendSchemes(m_list, kCationRows, cation))
        AppendCompartments(m_list[*at].second, cation, 1, "C", m_callback);

    // degasserAfterWeak has an effect only together with degasser; alone it falls through to the
    // plain anion table.
    const auto anionAt = o.degasser && o.degasserAfterWeak ? AppendSchemes(m_list, kAnionAfterWeakRows, anion)
                         : o.degasser                      ? AppendSchemes(m_list, kAnionDegasserRows, anion)
                                                           : AppendSchemes(m_list, kAnionRows, anion);
    if (anionAt) AppendCompartments(m_list[*anionAt].second, anion, 2, "A", m_callback);

    // The polisher entry carries one label and count pair, asked for as step 3, and no second
    // compartment.
    if (o.polisher) {
        const size_t at = m_list.size();
        m_list.push_back({o.polisherUpflow ? "UP_SINGLE_FILTER" : "DOWN_SINGLE_FILTER", {"SINGLE_FILTER_P"}});
        const bool empty = m_callback(kCompartmentCount, 3, 1, 1) <= 1;
        m_list[at].second.push_back(empty ? "COMPARTMENT_LABEL_EMPTY_1_P" : "COMPARTMENT_LABEL_1_P");
        m_list[at].second.push_back(empty ? "COMPARTMENT_COUNT_EMPTY_1_P" : "COMPARTMENT_COUNT_1_P");
    }
    // The outlet id ends the anion entry's ids, after its compartments. anionAt still holds
    // although the polisher was pushed since: with one cation and one anion row it is 1, and the
    // polisher sits at 2.
    if (anionAt) m_list[*anionAt].second.push_back(o.polisher ? "OUT_ANION_WITH_POLISHER" : "OUT_ANION");
}
