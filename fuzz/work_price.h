#pragma once
// What one input of a fuzz target may cost in processor time, judged against
// the work it carries: a reader whose time grows faster than its input (or
// than the units its meter charged) is a finding at any input size, long
// before the fixed per-input limit (AQUA_FUZZ_INPUT_SECONDS) would catch it.
//
// The judgement is made by the wrapper around every target's entry point
// (input_time_limit.cpp). It measures the processor time of the process
// (CLOCK_PROCESS_CPUTIME_ID) while the target runs one input, and when a
// price is set and the time exceeds
//     price.seconds + price.perUnit * units,
// it runs the input once more (the sanitizers' allocator pauses now and then
// within some allocation, whichever input it falls in); when that run is
// beyond its price too, it writes one line starting
// "==aqua-fuzz== ERROR: work beyond its price:" with the seconds, the units
// and the seconds they allow, and aborts, so that libFuzzer keeps the input
// (scripts/fuzz.sh reports it as "mispriced"). A target's input must
// therefore give the same work when run twice, as libFuzzer expects anyway.
//
//   extern "C" int LLVMFuzzerInitialize(int*, char***) {
//       fuzzsupport::SetWorkPrice({0.05, 2e-6}); // what was measured, with room
//       return 0;
//   }
namespace fuzzsupport {

/// What one input's processor time may be: `seconds` for start-up and noise,
/// plus `perUnit` seconds for each unit of work.
struct WorkPrice {
    double seconds;
    double perUnit;
};

/// Sets the price the target's inputs are judged by; a target calls it once,
/// in LLVMFuzzerInitialize. Without it no judgement is made.
void SetWorkPrice(WorkPrice price);

/// Reports units of work the current input was charged (a target that counts
/// its work with a meter). May be called several times per input: the calls
/// add up, and the sum starts at 0 for every input. A target that never calls
/// it during an input is judged by its size: its units are the input's bytes.
void ChargeInput(double units);

} // namespace fuzzsupport
