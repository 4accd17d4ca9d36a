#!/usr/bin/env bash
# Measures what a unit of drawing work costs the drawing targets (svg_fuzz,
# svg_view_fuzz) under the fuzz build, the figures their price of work
# (fuzz/work_price.h) is set from. The calibration drawings of
# bench_svg_work --write --sample (the rows of the matrix the calibration
# test reads: one drawing per kind of work, larger than a fuzz
# input may be: each is run as a single input, not fuzzed) are run through
# each target in a process of their own with AQUA_FUZZ_REPORT=1, RUNS times
# each (default 3), and the median run counts (the first run of a process
# is often the slowest: its memory is new to the allocator). Prints per
# target and drawing the processor seconds, the units charged and the
# nanoseconds a unit, and those of the slowest run; then the worst of the
# medians, of all drawings and of those no larger than a fuzz input (64 KiB:
# a larger tree is slower to walk, which no fuzz input is); and the
# start-up: the worst seconds of two drawings of next to no work (an empty
# one and one of a text and a rectangle), which the price's constant must
# cover. A drawing beyond the target's present price is marked: the target
# ends it after the figures.
#   scripts/fuzz_price.sh [TARGET...]    svg, svg_view (default: both)
# Builds what it needs: the targets in build-fuzz/ (as scripts/fuzz.sh does)
# and bench_svg_work in the normal build (BUILD_DIR, default build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
case "$runs" in
  ''|*[!0-9]*|0) echo "RUNS is a number of runs, not \"$runs\"" >&2; exit 2 ;;
esac
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(svg svg_view); fi
for target in "${targets[@]}"; do
  case "$target" in
    svg|svg_view) ;;
    *) echo "usage: $0 [svg] [svg_view]" >&2; exit 2 ;;
  esac
done
bash "$root/scripts/setup.sh" --fuzz >/dev/null

jobs=$(nproc)
if [ "$jobs" -gt 4 ]; then jobs=4; fi
normal=${BUILD_DIR:-$root/build}
echo "== build (bench_svg_work in $normal, the targets in $root/build-fuzz)"
if [ ! -f "$normal/CMakeCache.txt" ]; then cmake -S "$root" -B "$normal" -G Ninja >/dev/null; fi
cmake --build "$normal" -j "$jobs" --target bench_svg_work >/dev/null
build="$root/build-fuzz"
mkdir -p "$build"
exec 9>"$build/.fuzz-build.lock"
flock 9
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DAQUA_FUZZ=ON \
  -DAQUA_BUILD_TESTS=OFF -DAQUA_BUILD_BENCH=OFF -DAQUA_BUILD_GUI_TESTS=OFF >/dev/null
wanted=()
for target in "${targets[@]}"; do wanted+=(--target "${target}_fuzz"); done
cmake --build "$build" -j "$jobs" "${wanted[@]}" >/dev/null
flock -u 9

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/drawings" "$work/start-up"
"$normal/bin/bench_svg_work" --write "$work/drawings" --sample
svg="<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'"
echo "$svg/>" >"$work/start-up/empty.svg"
echo "$svg><text x='10' y='20'>a</text><rect width='5' height='5'/></svg>" >"$work/start-up/text_and_rect.svg"

# The sanitizers as scripts/fuzz.sh runs the targets: their allocator is
# part of what an input costs.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export AQUA_FUZZ_REPORT=1

# Runs one drawing RUNS times through a target and prints its row: name,
# bytes, median seconds, units, ns a unit, those of the slowest run, and a
# mark when it is beyond the price.
measure() {
  local name=$1 file=$2 log=$3
  shift 3
  # Standard output closed: the readers trace what they load there. No
  # leak check: it would run an input again whenever memory stayed
  # allocated (the text library's caches), a run that is not counted.
  "$@" -runs="$runs" -detect_leaks=0 -rss_limit_mb=0 -close_fd_mask=1 "$file" >"$log" 2>&1 || true
  local mark=""
  if grep -q '==aqua-fuzz== ERROR: work beyond its price' "$log"; then mark="beyond the present price"; fi
  sed -n 's/^==aqua-fuzz== input: \([0-9]*\) bytes, \([0-9.]*\) s for \([0-9]*\) units.*/\2 \3 \1/p' "$log" | sort -g |
    awk -v name="$name" -v mark="$mark" '
      { seconds[NR] = $1; units = $2; bytes = $3 }
      END {
        if (NR == 0) { printf "%-26s no figures (see the log)\n", name; exit }
        median = seconds[int((NR + 1) / 2)]
        per = units > 1 ? units : 1
        printf "%-26s %8d %9.4f %12.0f %9.1f %9.4f %9.1f %s\n", name, bytes, median, units, median / per * 1e9, seconds[NR],
               seconds[NR] / per * 1e9, mark
      }'
}

# The worst ns a unit of the rows in file $1 of drawings up to $2 bytes,
# with the drawing's name.
worst() {
  awk -v most="$2" 'NF >= 5 && $2 + 0 <= most + 0 && $5 + 0 > best { best = $5 + 0; row = $5 " ns a unit (" $1 ")" }
                    END { print row }' "$1"
}

summary=()
for target in "${targets[@]}"; do
  run=("$build/fuzz/${target}_fuzz")
  case "$target" in
    svg_view) run=("$root/tests/support/gui/on_own_display.sh" "${run[@]}") ;;
  esac
  logs="$build/fuzz/price/$target"
  rm -rf "$logs"
  mkdir -p "$logs"
  echo "== ${target}_fuzz: median of $runs runs, processor seconds under the fuzz build"
  printf '%-26s %8s %9s %12s %9s %9s %9s\n' drawing bytes seconds units ns/unit slowest ns/unit
  rows="$logs/rows"
  : >"$rows"
  for file in "$work/drawings"/*.svg; do
    name=$(basename "$file" .svg)
    measure "$name" "$file" "$logs/$name.log" "${run[@]}" | tee -a "$rows"
  done
  starts="$logs/start-up-rows"
  : >"$starts"
  for file in "$work/start-up"/*.svg; do
    name=$(basename "$file" .svg)
    measure "($name)" "$file" "$logs/$name.log" "${run[@]}" | tee -a "$starts"
  done
  start=$(awk 'NF >= 5 && $3 + 0 > best { best = $3 + 0 } END { printf "%.4f", best }' "$starts")
  line="${target}_fuzz: worst $(worst "$rows" 1e18), of drawings up to 64 KiB $(worst "$rows" 65536); start-up ${start} s"
  echo "$line"
  summary+=("$line")
done
echo "== price figures (logs in $build/fuzz/price/)"
printf '%s\n' "${summary[@]}"
