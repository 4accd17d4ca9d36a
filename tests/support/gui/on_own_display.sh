#!/usr/bin/env bash
# Runs a command on a virtual display of its own: tests that need a display
# then run side by side without sharing focus, windows or pictures. The
# server picks a free display number itself and says which once it accepts
# connections, so two of them started at once never take the same one.
set -uo pipefail
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/server.log" &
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
