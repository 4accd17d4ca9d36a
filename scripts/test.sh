#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (GUI tests under Xvfb),
# then builds with AddressSanitizer + UBSan and runs the tests that need no
# display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)

echo "== build"
bash "$root/scripts/build.sh" "$root/build"
echo "== tests (GUI tests under Xvfb)"
(cd "$root/build" && xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure -j "$jobs")

echo "== sanitizer build"
bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DAQUA_SANITIZE=ON \
  -DAQUA_BUILD_GUI_TESTS=OFF -DAQUA_BUILD_BENCH=OFF
echo "== sanitizer tests (no display)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -LE gui)
echo "== all tests passed"
