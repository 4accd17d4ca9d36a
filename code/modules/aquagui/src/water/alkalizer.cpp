#include <aquagui/water/alkalizer.h>

#include <aquashared/unitconverter.h>

#include <cmath>

namespace {

constexpr int kMaxIterations = 25;
constexpr int kMaxConductivitySteps = 50;
// pH steps of 0.1 down to the lower limit: 20 pH units, far more than any
// real range, so a limit of -inf or a pH of 1e300 can't make the search endless.
constexpr int kMaxPhSteps = 200;

const UnitConverter& Table() { return UnitConverter::Instance(); }

// pKw of water at temperature t (K) and salinity s (g/l of dissolved solids).
double PKw(double t, double s) {
    const double lnT = std::log(t);
    const double lnKw =
        148.96502 - 13847.26 / t - 23.6521 * lnT + (118.67 / t - 5.977 + 1.0495 * lnT) * std::sqrt(s) - 0.01615 * s;
    return -std::log10(std::exp(lnKw));
}

// [OH-] in mol/l of a weak base of total concentration c (mol/l) and constant
// kb: the root of x^2 + kb x - kb c = 0, sqrt(kb^2/4 + kb c) - kb/2, written
// as 2 kb c / (sqrt(kb^2 + 4 kb c) + kb) so that a large kb loses no digits.
double Hydroxide(double kb, double c) {
    const double root = std::sqrt(kb * kb + 4.0 * kb * c);
    if (root + kb > 0.0) return 2.0 * kb * c / (root + kb);
    return (root - kb) / 2.0; // kb not above 0: the plain form (0 for kb = 0)
}

// The dose (mmol/l) of a weak base that gives [OH-] = oh (mol/l): the inverse
// of Hydroxide, ((kb/2 + oh)^2 - kb^2/4) / kb = oh (oh + kb) / kb; 0 for kb not above 0.
double Dose(double kb, double oh) {
    if (!(kb > 0.0)) return 0.0;
    return oh * (oh + kb) / kb * 1000.0;
}

// |m - previous| / |m|, NaN when both are 0 (which counts as settled).
double RelativeChange(double m, double previous) { return std::fabs(m - previous) / std::fabs(m); }

} // namespace

Alkalizer::Output Alkalizer::Calculate(const Input& input) {
    m_input = input;
    switch (m_input.mode) {
    case 1: CalculateForPh(); break;
    case 2: {
        double low = 0.0, high = 0.0, conductivity = 0.0, usedPh = 0.0;
        CalculateAmountAtPh(m_input.minPh, low, conductivity, usedPh);
        CalculateAmountAtPh(m_input.maxPh, high, conductivity, usedPh);
        for (int step = 0; step < kMaxConductivitySteps; ++step) {
            const double dose = (low + high) * 0.5;
            CalculateForAmount(dose);
            if (m_input.targetConductivity > m_output.conductivity)
                low = dose;
            else
                high = dose;
            const double miss =
                std::fabs(m_input.targetConductivity - m_output.conductivity) / std::fabs(m_input.targetConductivity);
            if (!(miss > 1e-4)) break;
        }
        break;
    }
    case 3: CalculateForAmount(m_input.amount); break;
    default: break;
    }
    return m_output;
}

double Alkalizer::DosedTds() {
    // The water's own ammonium is counted, never a dose left in the nh4 entry
    // by the conductivity step; the agent counts once, as its cation.
    const IonConcentration kept = m_input.ions.nh4;
    m_input.ions.nh4.value = m_input.baseAmmonium;
    const double tds = m_input.ions.GetTds();
    m_input.ions.nh4 = kept;
    return tds + m_output.agentIonMgl + m_output.saltMgl;
}

void Alkalizer::BalanceIons(double agentMeql, double hydrogen, double hydroxide) {
    m_output.saltMgl = 0.0;
    m_output.saltConductance = 0.0;
    if (!m_input.autoBalance) return;
    double excess = agentMeql + m_input.ionDifference;
    if (m_input.balanceWithPh) excess = excess + hydrogen - hydroxide;
    if (!(std::fabs(excess) > 2e-5 * (agentMeql + m_input.ionSum))) return;
    // Too many anions take sodium, too many cations chloride.
    if (excess < 0.0) {
        m_output.saltMgl = Table().MeqlToMgl(-excess, "na");
        m_output.saltConductance = Table().MeqlToConductance(-excess, "na");
    } else {
        m_output.saltMgl = Table().MeqlToMgl(excess, "cl");
        m_output.saltConductance = Table().MeqlToConductance(excess, "cl");
    }
}

double Alkalizer::CalculateConductivity(double hydrogen, double hydroxide, double agentMeql) {
    Ions& ions = m_input.ions;
    const IonConcentration keptHydrogen = ions.hPlus;
    const IonConcentration keptHydroxide = ions.ohMinus;
    ions.hPlus.value = hydrogen;
    ions.ohMinus.value = hydroxide;
    if (m_input.agentIon == "mor.plus") {
        ions.etaPlus.value = 0.0;
        ions.morPlus.value = agentMeql;
        ions.nh4.value = m_input.baseAmmonium;
    } else if (m_input.agentIon == "eta.plus") {
        ions.etaPlus.value = agentMeql;
        ions.morPlus.value = 0.0;
        ions.nh4.value = m_input.baseAmmonium;
    } else if (m_input.agentIon == "nh4") {
        ions.etaPlus.value = 0.0;
        ions.morPlus.value = 0.0;
        ions.nh4.value = m_input.baseAmmonium + agentMeql;
    }
    const double conductivity = ions.GetConductivity(m_input.temperature - 273.15, m_output.saltConductance);
    ions.hPlus = keptHydrogen;
    ions.ohMinus = keptHydroxide;
    return conductivity;
}

void Alkalizer::CalculateForAmount(double amount) {
    Output& out = m_output;
    out.amount = amount;
    out.amountMeql = Table().ToMeql(amount, m_input.agent, "mg/l");
    out.agentIonMgl = Table().MeqlToMgl(out.amountMeql, m_input.agentIon);
    out.agentIonMeql = out.amountMeql;

    const double hydroxide = Hydroxide(m_input.baseConstant, out.amountMeql / 1000.0); // mol/l
    out.ionisedMeql = hydroxide * 1000.0;
    out.hydroxideMeql = out.ionisedMeql;
    out.ionisedMgl = Table().MeqlToMgl(out.ionisedMeql, m_input.agentIon);
    out.hydroxideMgl = Table().MeqlToMgl(out.hydroxideMeql, "oh.minus");

    // The pH depends on the salinity, which depends on the make-up, which
    // depends on the pH: iterate until the TDS settles.
    out.saltMgl = 0.0;
    double salinity = 0.0;
    double hydrogen = 0.0;
    double previousTds = 0.0;
    for (int i = 0; i < kMaxIterations; ++i) {
        const double tds = DosedTds();
        salinity = tds / 1000.0;
        out.ph = PKw(m_input.temperature, salinity) + std::log10(hydroxide);
        hydrogen = std::pow(10.0, -out.ph) * 1000.0;
        BalanceIons(out.agentIonMeql, hydrogen, out.hydroxideMeql);
        if (i > 0 && std::fabs(tds - previousTds) <= 1e-7 * std::fabs(tds)) break;
        previousTds = tds;
    }
    out.referencePh = PKw(m_input.referenceTemperature, salinity) + std::log10(hydroxide);
    out.plantPh = PKw(m_input.plantTemperature, salinity) + std::log10(hydroxide);
    out.conductivity = CalculateConductivity(hydrogen, out.hydroxideMeql, out.agentIonMeql);
}

void Alkalizer::CalculateForPh() {
    Output& out = m_output;
    const double hydrogen = std::pow(10.0, -m_input.targetPh) * 1000.0; // mmol/l
    out.agentIonMgl = 0.0;
    out.saltMgl = 0.0;

    double salinity = 0.0;
    double hydroxide = 0.0; // mol/l
    double m = 0.0;         // agent cation, mg/l
    for (int i = 0; i < kMaxIterations; ++i) {
        salinity = DosedTds() / 1000.0;
        hydroxide = std::pow(10.0, m_input.targetPh - PKw(m_input.temperature, salinity));
        const double dose = Dose(m_input.baseConstant, hydroxide);
        out.amountMeql = dose;
        const double previous = m;
        m = Table().MeqlToMgl(dose, m_input.agentIon);
        const double change = RelativeChange(m, previous);
        out.agentIonMgl = m;
        out.agentIonMeql = Table().ToMeql(m, m_input.agentIon, "mg/l");
        out.hydroxideMeql = hydroxide * 1000.0;
        BalanceIons(out.agentIonMeql, hydrogen, out.hydroxideMeql);
        if (!(change > 1e-4)) break;
    }
    out.hydroxideMgl = Table().MeqlToMgl(out.hydroxideMeql, "oh.minus");
    out.ionisedMeql = out.hydroxideMeql;
    out.ionisedMgl = Table().MeqlToMgl(out.ionisedMeql, m_input.agentIon);
    out.amountMeql = out.agentIonMeql;
    out.amount = Table().MeqlToMgl(out.agentIonMeql, m_input.agent);
    out.agentIonMgl = m;

    out.referencePh = PKw(m_input.referenceTemperature, salinity) + std::log10(hydroxide);
    out.plantPh = PKw(m_input.plantTemperature, salinity) + std::log10(hydroxide);
    out.ph = PKw(m_input.temperature, salinity) + std::log10(hydroxide);
    out.conductivity = CalculateConductivity(hydrogen, out.hydroxideMeql, out.agentIonMeql);
}

void Alkalizer::CalculateAmountAtPh(double ph, double& amount, double& conductivity, double& usedPh) {
    usedPh = ph;
    // The hydrogen ions of the pH first asked for, kept while the pH steps down.
    const double hydrogen = std::pow(10.0, -ph) * 1000.0;
    const double savedAgentIonMgl = m_output.agentIonMgl;

    double p = ph;
    double hydroxideMmol = 0.0;
    double q = 0.0; // agent cation, meq/l
    for (int step = 0;; ++step) {
        m_output.saltMgl = 0.0;
        m_output.saltConductance = 0.0;
        m_output.agentIonMgl = 0.0;
        double m = 0.0;
        bool settled = false;
        for (int i = 0; i < kMaxIterations && !settled; ++i) {
            const double salinity = DosedTds() / 1000.0;
            const double hydroxide = std::pow(10.0, p - PKw(m_input.temperature, salinity));
            hydroxideMmol = hydroxide * 1000.0;
            const double dose = Dose(m_input.baseConstant, hydroxide);
            const double previous = m;
            m = Table().MeqlToMgl(dose, m_input.agentIon);
            const double change = RelativeChange(m, previous);
            m_output.agentIonMgl = m;
            q = Table().ToMeql(m, m_input.agentIon, "mg/l");
            BalanceIons(q, hydrogen, hydroxideMmol);
            settled = !(change > 1e-4);
        }
        if (settled || !(p > m_input.minPh) || step >= kMaxPhSteps) break;
        p -= 0.1;
        if (!(p > m_input.minPh)) break; // the amount stays that of the last pH tried; the stepped pH is reported
    }

    usedPh = p;
    amount = Table().MeqlToMgl(q, m_input.agent);
    m_output.agentIonMgl = savedAgentIonMgl;
    conductivity = CalculateConductivity(hydrogen, hydroxideMmol, q);
}
