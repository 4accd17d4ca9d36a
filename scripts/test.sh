#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (GUI tests under Xvfb),
# then builds with AddressSanitizer + UBSan and runs the tests that need no
# display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" --tests
jobs=$(nproc)
passed=0; failed=0
# Runs ctest in a build directory and adds its counts to the totals.
run_ctest() {
  local dir=$1; shift
  local log; log=$(mktemp)
  local rc=0
  (cd "$dir" && "$@") 2>&1 | tee "$log" || rc=$?
  local line; line=$(grep -E 'tests passed, [0-9]+ tests? failed out of' "$log" | tail -1 || true)
  if [ -n "$line" ]; then
    local total fail
    total=$(echo "$line" | sed -E 's/.*out of ([0-9]+).*/\1/')
    fail=$(echo "$line" | sed -E 's/.*, ([0-9]+) tests? failed.*/\1/')
    passed=$((passed + total - fail)); failed=$((failed + fail))
  fi
  rm -f "$log"
  return $rc
}

echo "== build"
bash "$root/scripts/build.sh" "$root/build"
echo "== tests (GUI tests under Xvfb)"
status=0
run_ctest "$root/build" xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure -j "$jobs" || status=1

echo "== sanitizer build"
bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DAQUA_SANITIZE=ON \
  -DAQUA_BUILD_GUI_TESTS=OFF -DAQUA_BUILD_BENCH=OFF
echo "== sanitizer tests (no display)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_ctest "$root/build-asan" ctest --output-on-failure -j "$jobs" -LE '^gui$' || status=1
echo "$passed passed, $failed failed"
exit $status
