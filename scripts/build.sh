#!/usr/bin/env bash
# Configures and builds into a build directory.
#   scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
werror=OFF
if [ "${CI:-}" = "true" ] || [ "${AQUA_WERROR:-}" = "ON" ]; then werror=ON; fi
cmake -S "$root" -B "$dir" -G Ninja -DAQUA_WERROR=$werror "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
