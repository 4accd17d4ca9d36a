// The chemical formula parser on formulas as users type them and as compound
// files carry them, and the compound built on its result.
#include "periodic_table.h"
#include "work_price.h"

#include <aquashared/compound.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Measured under the fuzz build, first input of a process: the seeds
    // 6-16 ms; formulas of 1 MiB (real ones repeated, 64 open groups around
    // them, 128 levels of groups and hydrate units, a flat run, 340,000
    // groups, unknown and overlong symbols) 0.07-0.82 s, at most 0.78 us a
    // byte. On a busy machine the same input measured up to seven times its
    // quiet time: eight times the worst a byte, and 0.1 s for start-up and
    // noise. (The parser that copied records up every level took 0.08 s
    // for 319 bytes of nested hydrate units, seeds/chemical_formula.)
    fuzzsupport::SetWorkPrice({0.1, 6e-6});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string formula(reinterpret_cast<const char*>(data), size);
    const ChemicalFormulaParser parser(fuzzsupport::PeriodicTable());
    for (const Compound::CompoundElement& entry : parser.Parse(formula)) {
        if (entry.element.name.empty() || entry.count < 0) {
            std::fprintf(stderr, "the parser gave an unknown element or a negative count\n");
            std::abort();
        }
    }
    Compound compound(parser.Clone(), 1, "fuzz", formula, 4.76, 1, 0, Compound::WeakAcid, Compound::Anion, "");
    if (!std::isfinite(compound.GetMolecularWeight()) || compound.GetMolecularWeight() < 0.0) {
        std::fprintf(stderr, "a formula gave a molecular weight of %g\n", compound.GetMolecularWeight());
        std::abort();
    }
    // A copy keeps what the source derived from its formula.
    const Compound copy(compound);
    if (copy.GetMolecularWeight() != compound.GetMolecularWeight() || copy.GetFormula() != compound.GetFormula()) {
        std::fprintf(stderr, "a copied compound differs from its source\n");
        std::abort();
    }
    return 0;
}
