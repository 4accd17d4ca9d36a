#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer + UBSan) into
# build-fuzz/ and runs each for SECONDS (default 60) on a fresh copy of its
# seed corpus. Prints one line per target and exits non-zero when any target
# found a crash, a leak, a timeout or ran out of memory; the input that did
# it is kept in build-fuzz/findings/ and the target's output beside it.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac
bash "$root/scripts/setup.sh" --fuzz

build="$root/build-fuzz"
# The libraries build under three instrumentations at once: a job takes
# much memory, so at most four run together.
jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
echo "== build ($build)"
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DAQUA_FUZZ=ON \
  -DAQUA_BUILD_TESTS=OFF -DAQUA_BUILD_BENCH=OFF -DAQUA_BUILD_GUI_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target aqua_fuzz

findings="$build/findings"
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer

status=0
results=()
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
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
  # Standard output closed: the readers trace what they load there.
  "${run[@]}" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -close_fd_mask=1 \
    -print_final_stats=1 -artifact_prefix="$findings/$name-" >"$log" 2>&1 || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -oE '^#[0-9]+.* cov: [0-9]+' "$log" | tail -1 | sed -E 's/.* cov: //')
  if grep -q 'ERROR: LeakSanitizer' "$log"; then result=leak
  elif grep -q 'ERROR: libFuzzer: timeout' "$log"; then result=timeout
  elif grep -qE 'ERROR: libFuzzer: out-of-memory|ERROR: libFuzzer: malloc' "$log"; then result=oom
  elif [ "$rc" -ne 0 ]; then result=crash
  else result=ok
  fi
  line="$name: ${runs:-0} runs, coverage ${cov:-?}, $result"
  if [ "$result" != ok ]; then
    status=1
    artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
    line="$line (input ${artifact:-not written}, output $log)"
  fi
  echo "$line"
  results+=("$line")
done

echo "== fuzz results (${seconds} s per target)"
printf '%s\n' "${results[@]}"
exit $status
