#pragma once
// How much of an alkalizing agent (a weak base such as ammonia, morpholine or
// ethanolamine, dosed into a water) a water needs, and what the dosed water
// looks like: its pH at three temperatures, its conductivity, the agent's
// cation and the hydroxide formed, and the sodium or chloride make-up that
// keeps an automatically balanced water balanced.
//
// A plain calculation: no user interface, database or project. Units inside:
// temperatures in kelvin; ion concentrations in meq/l (for the monovalent
// agent cation, hydrogen and hydroxide the same number is mmol/l); TDS and
// amounts in mg/l; conductivity in µS/cm. Ion data (equivalent weights,
// conductances) come from the shared ion table (UnitConverter).
//
// Every search is bounded (25 iterations per fixed-point loop, 50 steps of
// the conductivity bisection, and at most 200 pH steps of 0.1 down to the
// lower pH limit); nothing throws. Impossible input (a water that isn't in
// meq/l, NaN, a non-positive dissociation constant in the given-amount mode)
// yields NaN or infinities in the output rather than an error.
#include <aquagui/aquagui_export.h>

#include <aquashared/ions.h>

#include <string>

class AQUAGUI_EXPORT Alkalizer {
public:
    /// What to calculate and for which water.
    struct Input {
        int mode = 0;                      ///< 1 target pH, 2 target conductivity, 3 given amount; else nothing
        std::string agent;                 ///< ion-table key of the dosed chemical ("nh3", "mor", "eta")
        std::string agentIon;              ///< ion-table key of its cation ("nh4", "mor.plus", "eta.plus")
        double amount = 0.0;               ///< given amount, mg/l of the chemical (mode 3)
        double targetPh = 0.0;             ///< pH to reach at `temperature` (mode 1)
        double targetConductivity = 0.0;   ///< µS/cm to reach at `temperature` (mode 2)
        double temperature = 0.0;          ///< calculation temperature, K
        double referenceTemperature = 0.0; ///< K, for `referencePh`
        double plantTemperature = 0.0;     ///< K, for `plantPh`
        double baseConstant = 0.0;         ///< Kb of the base, mol/l
        Ions ions;                         ///< the water before dosing, every entry in meq/l
        bool autoBalance = false;          ///< keep the ion balance with a sodium or chloride make-up
        bool balanceWithPh = false;        ///< count hydrogen and hydroxide in that balance
        double ionSum = 0.0;               ///< cation sum + anion sum of the water, meq/l
        double ionDifference = 0.0;        ///< cation sum - anion sum (0 when not balancing), meq/l
        double baseAmmonium = 0.0;         ///< the water's own ammonium (not agent), meq/l
        double maxPh = 0.0;                ///< upper end of the pH range searched in mode 2
        double minPh = 0.0;                ///< lower end of that range
    };

    /// What the dose gives.
    struct Output {
        double amount = 0.0;          ///< agent, mg/l of the chemical
        double amountMeql = 0.0;      ///< agent, meq/l
        double ionisedMgl = 0.0;      ///< ionised part of the agent cation, mg/l
        double ionisedMeql = 0.0;     ///< the same in meq/l
        double agentIonMgl = 0.0;     ///< the whole dose as the agent cation, mg/l
        double agentIonMeql = 0.0;    ///< the same in meq/l
        double hydroxideMgl = 0.0;    ///< hydroxide formed, mg/l
        double hydroxideMeql = 0.0;   ///< the same in meq/l
        double ph = 0.0;              ///< pH at `temperature`
        double referencePh = 0.0;     ///< pH at `referenceTemperature`
        double plantPh = 0.0;         ///< pH at `plantTemperature`
        double conductivity = 0.0;    ///< µS/cm at `temperature`
        double saltMgl = 0.0;         ///< balancing sodium or chloride, mg/l
        double saltConductance = 0.0; ///< that make-up's conductance term
    };

    /// Everything 0, mode 0, keys empty, 33 ion entries of 0 meq/l, flags false.
    Alkalizer() = default;

    /// Takes a copy of the input, runs its mode and returns the output. A mode
    /// other than 1, 2 or 3 leaves the output as it was.
    Output Calculate(const Input& input);

    /// Fills the output for an amount of agent (mg/l of the chemical).
    void CalculateForAmount(double amount);
    /// Fills the output for the input's target pH.
    void CalculateForPh();
    /// The amount (mg/l of the chemical) and the conductivity that belong to
    /// pH `ph`, with the pH actually used: when the dose does not settle at a
    /// pH, the pH steps down by 0.1 towards `minPh` (the last step reported).
    /// Changes only the working ion set and the make-up values, so it serves
    /// on a copy taken after Calculate.
    void CalculateAmountAtPh(double ph, double& amount, double& conductivity, double& usedPh);
    /// Sets `saltMgl` and `saltConductance` for a dose (meq/l) and the
    /// hydrogen and hydroxide ions (mmol/l).
    void BalanceIons(double agentMeql, double hydrogen, double hydroxide);
    /// Conductivity in µS/cm at the input temperature with the agent, hydrogen
    /// and hydroxide (meq/l); leaves the agent's entries in the working ion set.
    double CalculateConductivity(double hydrogen, double hydroxide, double agentMeql);

    const Output& GetOutput() const { return m_output; }
    const Input& GetInput() const { return m_input; }

private:
    // TDS in mg/l of the dosed water: the water with its own ammonium, plus
    // the agent cation and the make-up.
    double DosedTds();

    Output m_output;
    Input m_input;
};
