#!/usr/bin/env bash
# Configures and builds into a build directory.
#   scripts/build.sh [BUILD_DIR] [extra cmake arguments...] [--target NAME]...
# Extra arguments go to the configuration (e.g. -DAQUA_BUILD_BENCH=OFF);
# --target builds only that target and what it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
configure=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) configure+=("$1"); shift ;;
  esac
done
werror=OFF
if [ "${CI:-}" = "true" ] || [ "${AQUA_WERROR:-}" = "ON" ]; then werror=ON; fi
cmake -S "$root" -B "$dir" -G Ninja -DAQUA_WERROR=$werror "${configure[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
