#!/usr/bin/env bash
# Runs a command on a virtual display of its own: tests that need a display
# then run side by side without sharing focus, windows or pictures. The
# server picks a free display number itself and says which once it accepts
# connections, so two of them started at once never take the same one.
# AQUA_DISPLAY_SCREEN sets the screen (WIDTHxHEIGHTxDEPTH, e.g. 1280x800x24,
# a laptop's); without it the screen is 1280x1024x24.
set -uo pipefail
screen=${AQUA_DISPLAY_SCREEN:-1280x1024x24}
if ! [[ $screen =~ ^[0-9]+x[0-9]+x[0-9]+$ ]]; then
  echo "on_own_display: AQUA_DISPLAY_SCREEN is WIDTHxHEIGHTxDEPTH, not \"$screen\"" >&2
  exit 1
fi
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# A busy machine starts the server late: up to 60 s.
for _ in $(seq 1 1200); do
  if grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "on_own_display: the display server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.05
done
if ! grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then
  echo "on_own_display: the display server gave no display number" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$dir/display")" "$@"
