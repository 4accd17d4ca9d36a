#!/usr/bin/env bash
# Installs what is missing, builds the example host (and only what it needs)
# and runs it. Arguments go to the host (aquahost [WORKDIR]).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build" --target aquahost
exec "$root/build/bin/aquahost" "$@"
