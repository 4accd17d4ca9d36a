#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer + UBSan) into
# build-fuzz/ and runs each for SECONDS (default 60) on a fresh copy of its
# seed corpus. Prints one line per target and exits non-zero when any target
# found a crash, a leak, a timeout, work beyond its price or ran out of
# memory; the input that did it is kept in build-fuzz/findings/ and the
# target's output beside it. One input may take a few seconds of processor
# time (a table below, per target) and the process 1 GiB of memory, and a
# target that sets a price of work (fuzz/work_price.h) may take no more
# processor time for an input than its size or its meter's units allow: a
# slow, greedy or mispriced input is a finding.
#   scripts/fuzz.sh [SECONDS [TARGET...]]
# With TARGETs (names as in the README's table, without "_fuzz") only those
# run, so that several can run side by side.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS [TARGET...]]" >&2; exit 2 ;;
esac
shift || true
wanted=("$@")
bash "$root/scripts/setup.sh" --fuzz

build="$root/build-fuzz"
# The libraries build under three instrumentations at once: a job takes
# much memory, so at most four run together.
jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
echo "== build ($build)"
# Runs side by side build one after the other.
mkdir -p "$build"
exec 9>"$build/.fuzz-build.lock"
flock 9
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DAQUA_FUZZ=ON \
  -DAQUA_BUILD_TESTS=OFF -DAQUA_BUILD_BENCH=OFF -DAQUA_BUILD_GUI_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target aqua_fuzz
flock -u 9

findings="$build/findings"
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer

# The processor seconds one input may take under the sanitizers, at least
# three times the slowest seed as the first input of a process, start-up
# included (measured: under 1 s for the drawings, about 0.1 s for the
# others), so that no real input comes near; for the drawings, whose inputs
# of up to 64 KiB have a budget of work of up to 24 million units, what the
# dearest honest kind of work takes at that budget (some 4.5 s). Counted by the targets
# themselves (fuzz/input_time_limit.cpp), not in wall time, which a busy
# machine stretches; libFuzzer's own wall-time limit, ten times longer, stays
# for an input that hangs without using the processor.
input_seconds() {
  case "$1" in
    svg|svg_view) echo 6 ;;
    *) echo 2 ;;
  esac
}
# What the process may hold, the sanitizers' own share included (a run of
# three minutes ends at 0.4 to 0.5 GiB); more is a finding.
rss_limit_mb=1024

status=0
results=()
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  if [ ${#wanted[@]} -gt 0 ] && [[ " ${wanted[*]} " != *" $name "* ]]; then continue; fi
  corpus="$build/fuzz/run/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp -R "$build/fuzz/corpus/$name/." "$corpus/"
  log="$findings/$name.log"
  echo "== $name: ${seconds} s"
  rc=0
  # A target that draws through the toolkit's windows runs on a virtual
  # display of its own.
  run=("$target")
  case "$name" in
    svg_view) run=("$root/tests/support/gui/on_own_display.sh" "$target") ;;
  esac
  # The drawings' targets start from the names their readers look for, and
  # take inputs up to 64 KiB from the start, so that references nested in a
  # drawing can multiply what it asks of its readers.
  options=()
  case "$name" in
    svg|svg_view) options+=(-dict="$root/fuzz/svg.dict" -max_len=65536 -len_control=0) ;;
  esac
  limit=$(input_seconds "$name")
  # Standard output closed: the readers trace what they load there.
  AQUA_FUZZ_INPUT_SECONDS=$limit "${run[@]}" "$corpus" -max_total_time="$seconds" -rss_limit_mb=$rss_limit_mb \
    -timeout=$((limit * 10)) "${options[@]}" -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$findings/$name-" >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # A seed that is a finding ends the run before any line of coverage.
  cov=$(grep -oE '^#[0-9]+.* cov: [0-9]+' "$log" | tail -1 | sed -E 's/.* cov: //' || true)
  artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
  # The wrapper's own findings (fuzz/input_time_limit.cpp) end the input with
  # an abort, which libFuzzer keeps as a crash: the input is renamed after
  # what it is.
  own=""
  if grep -q 'ERROR: LeakSanitizer' "$log"; then result=leak
  elif grep -q '==aqua-fuzz== ERROR: processor-time limit' "$log"; then result=timeout own=timeout
  elif grep -q '==aqua-fuzz== ERROR: work beyond its price' "$log"; then result=mispriced own=mispriced
  elif grep -q 'ERROR: libFuzzer: timeout' "$log"; then result=timeout
  elif grep -qE 'ERROR: libFuzzer: out-of-memory|ERROR: libFuzzer: malloc' "$log"; then result=oom
  elif [ "$rc" -ne 0 ]; then result=crash
  else result=ok
  fi
  if [ -n "$own" ] && [ -n "$artifact" ] && [ -f "$artifact" ]; then
    kept="$findings/$name-$own-${artifact##*-crash-}"
    mv "$artifact" "$kept"
    artifact=$kept
  fi
  line="$name: ${runs:-0} runs, coverage ${cov:-?}, $result"
  if [ "$result" != ok ]; then
    status=1
    line="$line (input ${artifact:-not written}, output $log)"
  fi
  echo "$line"
  results+=("$line")
done

echo "== fuzz results (${seconds} s per target)"
printf '%s\n' "${results[@]}"
exit $status
