#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (GUI tests under Xvfb),
# checks that a project builds against the installed libraries, then builds
# with AddressSanitizer + UBSan and runs the tests that need no display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" --tests
jobs=$(nproc)
# Runs ctest in a build directory; its counts are left in run_passed, run_skipped
# and run_failed (ctest's tests: a test googletest skipped is not run, not passed),
# the names of the tests that failed in run_failures (printed again at the end,
# where a log that keeps only its tail still shows them).
run_ctest() {
  local dir=$1; shift
  local log; log=$(mktemp)
  local rc=0
  run_passed=0; run_skipped=0; run_failed=0; run_failures=""
  (cd "$dir" && "$@") 2>&1 | tee "$log" || rc=$?
  local line; line=$(grep -E 'tests passed, [0-9]+ tests? failed out of' "$log" | tail -1 || true)
  if [ -n "$line" ]; then
    local total
    total=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
    run_failed=$(echo "$line" | sed -E 's/.*, ([0-9]+) tests? failed.*/\1/')
    # Disabled tests (run by a test of their own program) are not in the total.
    run_skipped=$(sed -n '/^The following tests did not run:/,/^[^[:space:]]/p' "$log" |
      grep -cE '^[[:space:]]+[0-9]+ - .*\(Skipped\)$' || true)
    run_passed=$((total - run_failed - run_skipped))
  fi
  run_failures=$(sed -n '/^The following tests FAILED:/,/^Errors while running/p' "$log" |
    grep -E '^[[:space:]]+[0-9]+ - ' || true)
  rm -f "$log"
  return $rc
}

# The tests within the parts a test program runs in (ctest tests named
# <program>.part<i>of<n>, and <program>.alone for those that run alone), from ctest's log of their output: each part's last
# googletest summary gives its passed, skipped and failed tests. A part that
# ended without one (a crash, a sanitizer's report, a test beyond its limit)
# is counted apart, by name. Leaves parts_passed, parts_skipped, parts_failed,
# parts_unsummed (names) and parts_skips (the skipped tests' names).
count_parts() {
  local counts
  counts=$(awk '
    function finish() {
      if (name == "") return
      if (summed) { passed += p; skipped += s; failed += f; skips = skips names }
      else unsummed = unsummed " " name
      name = ""
    }
    /^[0-9]+\/[0-9]+ Test: / {
      finish()
      n = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", n)
      if (n ~ /\.(part[0-9]+of[0-9]+|alone)$/) { name = n; summed = 0 }
      next
    }
    name == "" { next }
    # A summary is the last thing a part prints: one followed by a test that
    # starts is that of a child a test ran and printed.
    /^\[ RUN      \] / { summed = 0; inSummary = 0; next }
    /^\[==========\] [0-9]+ tests? from .* ran\./ { summed = 1; p = 0; s = 0; f = 0; names = ""; inSummary = 1; next }
    inSummary && /^\[  PASSED  \] [0-9]+ tests?\./ { p = $4; next }
    inSummary && /^\[  SKIPPED \] [0-9]+ tests?, listed below:/ { s = $4; next }
    inSummary && /^\[  SKIPPED \] [^ ]+$/ { names = names " " $4; next }
    inSummary && /^\[  FAILED  \] [0-9]+ tests?, listed below:/ { f = $4; next }
    /^<end of output>/ { inSummary = 0; next }
    END {
      finish()
      printf "%d %d %d\n%s\n%s\n", passed, skipped, failed, unsummed, skips
    }' "$1" 2>/dev/null || printf '0 0 0\n\n\n')
  read -r parts_passed parts_skipped parts_failed < <(echo "$counts" | sed -n 1p)
  parts_unsummed=$(echo "$counts" | sed -n 2p | sed 's/^ //')
  parts_skips=$(echo "$counts" | sed -n 3p | sed 's/^ //')
}

# One of the non-default option combinations, configured in the same tree so
# that the full build below reuses everything it compiled.
echo "== build without the tests (benchmarks on)"
bash "$root/scripts/build.sh" "$root/build" -DAQUA_BUILD_TESTS=OFF -DAQUA_BUILD_BENCH=ON
echo "== build"
bash "$root/scripts/build.sh" "$root/build" -DAQUA_BUILD_TESTS=ON -DAQUA_BUILD_BENCH=ON -DAQUA_BUILD_GUI_TESTS=ON
echo "== tests (GUI tests under Xvfb)"
status=0
# A screen as wide as an engineer's: the water-analysis panel alone is 1420 pixels
# wide, and the panel screenshots are taken on this display.
run_ctest "$root/build" xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" \
  ctest --output-on-failure -j "$jobs" || status=1
normal_passed=$run_passed; normal_skipped=$run_skipped; normal_failed=$run_failed; normal_failures=$run_failures
# The GUI test programs run in parts there.
count_parts "$root/build/Testing/Temporary/LastTest.log"
gui_passed=$parts_passed; gui_skipped=$parts_skipped; gui_failed=$parts_failed
gui_unsummed=$parts_unsummed; gui_skips=$parts_skips

echo "== package: install into a temporary prefix, build and run a project against it"
package=$(mktemp -d)
package_result=ok
if ! { cmake --install "$root/build" --prefix "$package/prefix" >/dev/null &&
       cmake -S "$root/tests/consumer" -B "$package/build" -G Ninja -DCMAKE_PREFIX_PATH="$package/prefix" >/dev/null &&
       cmake --build "$package/build" &&
       "$package/build/aqua_consumer"; }; then
  package_result=FAILED; status=1
fi
rm -rf "$package"

echo "== sanitizer build"
# Line tables only: the sanitizers' stacks keep their file:line, and the build
# writes and links far less debug information. Still -O0: at -Og a read out of
# bounds or an overflow whose value is never used is dropped with its check.
bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DAQUA_SANITIZE=ON \
  -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DAQUA_BUILD_GUI_TESTS=OFF -DAQUA_BUILD_BENCH=OFF
echo "== sanitizer tests (no display)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A label is a pattern: the exact label gui only (aquagui is a label too).
# Each test program runs in parts there (tests/CMakeLists.txt): ctest counts
# the parts, googletest's summaries in ctest's log the tests within them.
run_ctest "$root/build-asan" ctest --output-on-failure -j "$jobs" -LE '^gui$' || status=1
asan_passed=$run_passed; asan_skipped=$run_skipped; asan_failed=$run_failed; asan_failures=$run_failures
count_parts "$root/build-asan/Testing/Temporary/LastTest.log"

# The GUI tests leave their screenshots there, the ctest example_host_panel_screenshots
# one of every registered panel in each unit system (<panel>-iso.png, <panel>-us.png).
shots=$(find "$root/build/screenshots" -name '*.png' 2>/dev/null | wc -l)
echo "screenshots: $shots in build/screenshots/"
echo "package consumer: $package_result"
if [ -n "$normal_failures" ]; then echo "failed in the normal build:"; echo "$normal_failures"; fi
if [ -n "$asan_failures" ]; then echo "failed in the sanitizer build:"; echo "$asan_failures"; fi
if [ -n "$gui_skips" ]; then echo "skipped in the GUI tests' parts: $gui_skips"; fi
if [ -n "$gui_unsummed" ]; then echo "GUI test parts that ended before their summary: $gui_unsummed"; fi
if [ -n "$parts_skips" ]; then echo "skipped in the sanitizer build's parts: $parts_skips"; fi
if [ -n "$parts_unsummed" ]; then echo "parts of the sanitizer build that ended before their summary: $parts_unsummed"; fi
# ctest counts each test of the normal build, each part of the GUI test
# programs and of the sanitizer build's test programs, the calibrations and
# each program's tests run alone (one ctest test);
# the parts' own tests are counted from their output.
echo "normal build: $normal_passed passed, $normal_skipped skipped, $normal_failed failed" \
  "(within the GUI tests' parts and the tests run alone: $gui_passed tests passed, $gui_skipped skipped, $gui_failed failed);" \
  "sanitizer build: $asan_passed passed, $asan_skipped skipped, $asan_failed failed" \
  "(within its parts and the tests run alone: $parts_passed tests passed, $parts_skipped skipped, $parts_failed failed)"
exit $status
