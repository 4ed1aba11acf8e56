#!/usr/bin/env bash
# The standalone program, started where no display can be opened, says so and
# exits with status 3 instead of crashing.
set -uo pipefail
program=$1

output=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$program" 2>&1)
status=$?
echo "$output"

if [[ $status -ne 3 ]]; then
    echo "expected exit status 3, got $status"
    exit 1
fi
if ! grep -q "needs a graphical display" <<<"$output"; then
    echo "expected the missing display to be named in the message"
    exit 1
fi
