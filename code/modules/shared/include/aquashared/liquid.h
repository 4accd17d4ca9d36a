#pragma once
// One water ("liquid") as the calculation code sees it, with the derived
// values of its ion chemistry: ion balance, TDS, conductivity, ionic strength,
// osmotic pressure, pH, free CO2, the ion-exchange summary values and the
// completion of a short analysis into a sodium chloride water.
//
// Plain records shared with the calculation modules: field order, types,
// units and defaults are an interface and must not change. Values are in the
// units their details store them in; ion concentrations in `ions` are meq/l,
// in `mglIons` mg/l, in `origIons` as entered.
// Operations that add ion entries throw std::invalid_argument when two of the
// entries carry different unit texts (see IonConcentration::operator+=).

#include <aquashared/ions.h>
#include <aquashared/temperature.h>

#include <array>
#include <cmath>
#include <string>

/// The unit texts of a water's input values: one per ion in the Ions order
/// without na.plus and cl.plus. The eta.plus and mor.plus slots stay empty.
struct LiquidUnits {
    std::string na, ca, mg, k, sr, ba, nh4, fe2, mn, al, x1, x2;
    std::string etaPlus, morPlus;
    std::string hPlus;
    std::string cl, so4, co3, hco3, no3, f, sio2, b, po4, br, as3, as5, y1, y2;
    std::string ohMinus, co2;
};

/// An optional water-quality value and whether it is given.
struct OptionalParameter {
    double value = 0.0;
    bool enabled = false;
};

/// Optional water-quality values; detail keys "hg", "tss", "heavymetals",
/// "h2o2", "fe2fe3", "cl.free".
struct OptionalParameters {
    OptionalParameter hg;
    OptionalParameter tss;
    OptionalParameter heavymetals;
    OptionalParameter h2o2;
    OptionalParameter fe2fe3;
    OptionalParameter clFree;
};

/// Kind of analysis. The detail "liquid/analysis.type" holds the
/// enumerator's name ("FULL", "SHORT_TDS", "SHORT_COND").
enum class AnalysisType : int {
    FULL = 0,       ///< a complete ion analysis
    SHORT_TDS = 1,  ///< only total dissolved solids and pH are given
    SHORT_COND = 2, ///< only conductivity and pH are given
};

struct Liquid {
    /// The switches that steer the recalculation of one liquid.
    struct InputLiquidCalculationConfig {
        bool calculateCo2 = false;
        bool balanceAutomatically = false;
        bool balanceWithFreeAcidOrBase = false;
        bool suppressPhFromFreeAcidOrBase = false;
        bool uniformInputUnit = false;
    };

    bool reservedFlag = false;
    AnalysisType analysisType = AnalysisType::FULL;
    InputLiquidCalculationConfig calculationConfig;
    double flowRate = 0.0;
    Temperature temperature{0.0, TemperatureUnit::Celsius};
    double ph = 0.0;
    double tds = 0.0;
    double tss = 0.0;
    double turbidity = 0.0;
    double cond = 0.0;   ///< conductivity at the liquid's temperature, µS/cm
    double cond25 = 0.0; ///< conductivity at 25 °C, µS/cm
    double osmoticPressure = 0.0;
    double ionicStrength = 0.0; ///< mol/l
    double gsc = 0.0;           ///< total cations with the na.plus make-up, meq/l
    double monoGsc = 0.0;       ///< monovalent cations in % of gsc
    double toc = 0.0;
    double a1 = 0.0; ///< strong-acid anions, meq/l
    double a2 = 0.0; ///< weak-acid anions, meq/l
    double a3 = 0.0;
    double a1A3 = 0.0; ///< a1 in % of gsa
    double a2nrA3 = 0.0;
    double co2Nk = 0.0;
    double alk = 0.0;       ///< gh / hco3 (a ratio)
    double gh = 0.0;        ///< total hardness, meq/l
    double tdsShort = 0.0;  ///< TDS given for a SHORT_TDS analysis, mg/l
    double condShort = 0.0; ///< conductivity given for a SHORT_COND analysis, µS/cm
    std::array<double, 3> reservedA{};
    double summaryCationSum = 0.0; ///< cation entries without the make-up, meq/l
    double summaryAnionSum = 0.0;  ///< anion entries, meq/l
    double concCaMg = 0.0;         ///< calcium and magnesium, ppm
    double concSr = 0.0;           ///< strontium, ppm
    double concBa = 0.0;           ///< barium, ppm
    std::array<double, 2> reservedB{};
    double sdi = 0.0;
    std::array<double, 11> reservedC{};
    double gsa = 0.0; ///< total anions a1 + a2, meq/l
    double gs = 0.0;  ///< the larger of gsc and gsa
    double naGsc = 0.0;
    double khGsc = 0.0;
    double caGsc = 0.0;
    double khGh = 0.0;
    double mgGh = 0.0;
    double so4A1 = 0.0;
    double so4Gsa = 0.0;
    double sio2A2 = 0.0;
    double a2A1a2 = 0.0;
    std::array<std::string, 11> reservedTexts;
    OptionalParameters optionalParameters;
    Ions ions{std::string("meq/l")};
    Ions mglIons{std::string("mg/l")};
    Ions origIons;
    std::array<double, 6> reservedD{};

    /// Ions::GetCationSum / GetAnionSum of `ions`.
    double GetCationSum() const { return ions.GetCationSum(); }
    double GetAnionSum() const { return ions.GetAnionSum(); }
    /// True when h.plus > 0 or oh.minus > 0 in `ions`.
    bool HasFreeAcidOrBase() const { return ions.hPlus.value > 0.0 || ions.ohMinus.value > 0.0; }

    /// Ion balance of `ions`: stores cationSum and anionSum, then puts the
    /// difference into the make-up entry na.plus (anion excess) or cl.plus
    /// (cation excess) unless it is within 2e-5 of the total; then `tds`.
    /// withFreeAcidOrBase counts h.plus and oh.minus in the difference.
    void BalanceIons(bool withFreeAcidOrBase);
    void CalculateTds() { tds = ions.GetTds(); }
    void CalculateIonicStrength() { ionicStrength = ions.GetIonicStrength(); }
    /// `cond` at the liquid's temperature and `cond25` at 25 °C.
    void CalculateConductivity() {
        cond = ions.GetConductivity(temperature.GetCelsius(), 0.0);
        cond25 = ions.GetConductivity(25.0, 0.0);
    }
    void CalculateOsmoticPressure() { osmoticPressure = ions.GetOsmoticPressure(temperature.GetCelsius()); }
    /// `ph` from the carbonate equilibrium.
    void CalculatePh() { ph = ions.CalculatePh(temperature.GetKelvin()); }
    void CalculatePhFromFreeAcidOrBase() { ph = ions.GetPhFromFreeAcidOrBase(); }
    void UpdateMglIons() { mglIons = ions.ToMgl(); }
    /// Free CO2 (ions and mglIons) from hco3 and `ph`; leaves `ionicStrength` set.
    void CalculateCo2();
    void CalculateCalciumMagnesiumPpm() {
        const UnitConverter& uc = UnitConverter::Instance();
        concCaMg = uc.FromMeql(ions.ca.value, "ca", "ppm") + uc.FromMeql(ions.mg.value, "mg", "ppm");
    }
    void CalculateStrontiumPpm() { concSr = UnitConverter::Instance().FromMeql(ions.sr.value, "sr", "ppm"); }
    void CalculateBariumPpm() { concBa = UnitConverter::Instance().FromMeql(ions.ba.value, "ba", "ppm"); }
    /// gh, a1, a2, gsc, gsa, gs, a1A3, summaryCationSum, summaryAnionSum.
    void CalculateSummary();
    /// The percentage shares and alk from the stored summary sums; a share
    /// whose divisor is not positive is 0.
    void CalculateSummaryShares();
    /// SHORT_TDS and SHORT_COND analyses become a sodium chloride water at
    /// `ph`; FULL (or any other type) is left unchanged.
    void ConvertShortAnalysis();
    void CalculateIonsFromTds();
    void CalculateIonsFromConductivity();
};

namespace aquashared::liquid {

// Ion product of water as log10 Kw, at T (kelvin) and ionic strength I (mol/l).
inline double Log10Kw(double temperatureK, double ionicStrength) {
    const double t = temperatureK;
    const double lnT = std::log(t);
    return std::log10(std::exp(std::sqrt(ionicStrength) * (118.67 / t - 5.977 + 1.0495 * lnT) +
                               (148.96502 - 13847.26 / t - 23.6521 * lnT) - 0.01615 * ionicStrength));
}

// [OH-] in mmol/l at the given pH.
inline double Hydroxide(double ph, double temperatureK, double ionicStrength) {
    return std::pow(10.0, ph + Log10Kw(temperatureK, ionicStrength)) * 1000.0;
}

// [H+] in mmol/l at the given pH.
inline double Hydrogen(double ph) { return std::pow(10.0, -ph) * 1000.0; }

} // namespace aquashared::liquid

inline void Liquid::BalanceIons(bool withFreeAcidOrBase) {
    const double c = ions.GetCationSum();
    const double a = ions.GetAnionSum();
    ions.cationSum = c;
    ions.anionSum = a;
    ions.naPlus.value = 0.0;
    ions.clPlus.value = 0.0;
    const double d = withFreeAcidOrBase ? (c + ions.hPlus.value) - (a + ions.ohMinus.value) : c - a;
    if (std::fabs(d) > 2e-5 * (c + a)) {
        if (d < 0.0)
            ions.naPlus.value = -d;
        else
            ions.clPlus.value = d;
    }
    tds = ions.GetTds();
}

inline void Liquid::CalculateCo2() {
    const IonConcentration savedCo3 = ions.co3;
    ions.co3.value = 0.0;
    ionicStrength = ions.GetIonicStrength();
    const double k1 = std::pow(10.0, -aquashared::ions::Pk1(temperature.GetKelvin(), ionicStrength));
    const double h = std::pow(10.0, -ph);
    ions.co2.value = ions.hco3.value * h / k1;
    mglIons.co2.value = UnitConverter::Instance().MeqlToMgl(ions.co2.value, "co2");
    ions.co3 = savedCo3;
    ionicStrength = ions.GetIonicStrength();
}

inline void Liquid::CalculateSummary() {
    const Ions& i = ions;
    gh = (i.ca + i.mg + i.sr + i.ba + i.fe2 + i.mn + i.al).value;
    a1 = (i.cl + i.so4 + i.no3 + i.po4 + i.y1 + i.y2 + i.f + i.clPlus + i.br + i.as3 + i.as5).value;
    a2 = 0.5 * i.co3.value + i.hco3.value + i.sio2.value + i.co2.value + i.b.value;
    const double cationSum = i.GetCationSum();
    gsc = cationSum + i.naPlus.value;
    gsa = a1 + a2;
    gs = gsc > gsa ? gsc : gsa;
    a1A3 = gsa > 0.0 ? a1 / gsa * 100.0 : 0.0;
    summaryCationSum = cationSum;
    summaryAnionSum = i.GetAnionSum();
}

inline void Liquid::CalculateSummaryShares() {
    const Ions& i = ions;
    const auto share = [](double part, double whole) { return whole > 0.0 ? part / whole * 100.0 : 0.0; };
    monoGsc = share((i.na + i.naPlus + i.k + i.nh4).value, gsc);
    naGsc = share((i.na + i.naPlus).value, gsc);
    khGsc = share(i.hco3.value, gsc);
    caGsc = share(i.ca.value, gsc);
    khGh = share(i.hco3.value, gh);
    mgGh = share(i.mg.value, gh);
    so4A1 = share(i.so4.value, a1);
    so4Gsa = share(i.so4.value, gsa);
    sio2A2 = share(i.sio2.value, a2);
    a2A1a2 = share(a2, a2 + a1);
    alk = i.hco3.value > 0.0 ? gh / i.hco3.value : 0.0;
}

inline void Liquid::ConvertShortAnalysis() {
    switch (analysisType) {
    case AnalysisType::SHORT_TDS: CalculateIonsFromTds(); break;
    case AnalysisType::SHORT_COND:
        ions.Clear();
        mglIons.Clear();
        CalculateIonsFromConductivity();
        break;
    default: break;
    }
}

inline void Liquid::CalculateIonsFromTds() {
    const UnitConverter& uc = UnitConverter::Instance();
    ions.Clear();
    mglIons.Clear();
    const double wNa = uc.GetEquivalentWeight("na");
    const double wCl = uc.GetEquivalentWeight("cl");
    const double kelvin = temperature.GetKelvin();
    const double hydrogen = aquashared::liquid::Hydrogen(ph);

    // The salt concentration e (mg/l) must at least carry the excess of free
    // acid (as chloride) or free base (as sodium) at the given pH.
    double e = tdsShort;
    double f = 0.0;
    for (int pass = 0; pass < 50; ++pass) {
        const double hydroxide = aquashared::liquid::Hydroxide(ph, kelvin, e / 1000.0);
        f = hydrogen - hydroxide;
        if (f > e / wCl)
            e = f * wCl;
        else if (-f > e / wNa)
            e = -f * wNa;
        else
            break;
    }
    const double sodium = (e / wCl - f) * (wNa * wCl / (wNa + wCl));
    const double chloride = e - sodium;
    mglIons.na.value = sodium;
    mglIons.cl.value = chloride;
    ions.na.value = uc.ToMeql(sodium, "na", "mg/l");
    ions.cl.value = uc.ToMeql(chloride, "cl", "mg/l");
}

inline void Liquid::CalculateIonsFromConductivity() {
    const UnitConverter& uc = UnitConverter::Instance();
    ions.Clear();
    mglIons.Clear();
    const double lambdaNa = uc.GetConductance("na");
    const double lambdaCl = uc.GetConductance("cl");

    // Undo the log correction of the conductivity: g × (1.0783 − 0.075 log10 g) = c.
    const double c = condShort;
    double g = c;
    if (c == 0.0) {
        g = 0.0;
    } else {
        for (int step = 0; step < 20; ++step) {
            const double h = 1.0783 - 0.075 * std::log10(g);
            const double next = g - (h * g - c) / (h - 0.075 / std::log(10.0));
            const double change = std::fabs(next - g);
            g = next;
            if (change <= 1e-6) break;
        }
    }

    const double celsius = temperature.GetCelsius();
    const double kelvin = temperature.GetKelvin();
    const double hydrogen = aquashared::liquid::Hydrogen(ph);
    double d = g * (1.0 + 0.022 * (25.0 - celsius)) - uc.MeqlToConductance(hydrogen, "h.plus");
    if (d < 0.0) d = 0.0;
    double hydroxide = std::pow(10.0, ph - 14.0) * 1000.0;
    const double hydroxideConductance = uc.MeqlToConductance(hydroxide, "oh.minus");
    if (hydroxideConductance > d) d = hydroxideConductance;

    double sodium = 0.0;
    double chloride = 0.0;
    for (int pass = 0; pass < 25; ++pass) {
        const double kOh = uc.MeqlToConductance(hydroxide, "oh.minus");
        const double f = hydrogen - hydroxide;
        const double r = d - kOh;
        double na = 0.0;
        double cl = 0.0;
        if (f * lambdaCl > r) {
            cl = f;
        } else if (r < -(f * lambdaNa)) {
            na = -f;
        } else {
            const double lambdaSum = lambdaNa + lambdaCl;
            na = lambdaSum > 0.0 ? (r - f * lambdaCl) / lambdaSum : 0.0;
            cl = f + na;
        }
        sodium = uc.MeqlToMgl(na, "na");
        chloride = uc.MeqlToMgl(cl, "cl");
        const double next = aquashared::liquid::Hydroxide(ph, kelvin, (chloride + sodium) / 1000.0);
        const bool settled = std::fabs(next - hydroxide) <= 1e-7 * std::fabs(hydroxide);
        hydroxide = next;
        if (settled) break;
    }
    mglIons.na.value = sodium;
    mglIons.cl.value = chloride;
    ions.na.value = uc.ToMeql(sodium, "na", "mg/l");
    ions.cl.value = uc.ToMeql(chloride, "cl", "mg/l");
}
