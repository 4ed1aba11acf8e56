#!/usr/bin/env bash
# Runs a command on a virtual display of its own (1920 x 1080, or the screen
# that BRELANZA_OWN_DISPLAY_SCREEN names, such as 3840x2160x24; no window
# manager), so tests that open windows, move the pointer or take the focus can
# run side by side instead of taking turns on one shared display. Xvfb picks a
# free display number itself (-displayfd), so parallel runs never collide.
#   scripts/own-display.sh <command> [args...]
set -uo pipefail

# Listing a test program's cases needs no display.
for arg in "$@"; do
    if [[ $arg == --gtest_list_tests ]]; then
        exec "$@"
    fi
done

dir=$(mktemp -d)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 "${BRELANZA_OWN_DISPLAY_SCREEN:-1920x1080x24}" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
server=$!
number=""
read -r -t 30 number <"$dir/display" || true
rm -rf "$dir"
if [[ -z $number ]]; then
    kill "$server" 2>/dev/null
    echo "own-display: Xvfb did not start" >&2
    exit 1
fi

DISPLAY=":$number" "$@"
status=$?
# Xvfb now and then misses the first TERM (seen under a full parallel test
# run: the test had passed and the run waited on the server until ctest's
# timeout), so it gets a few more and then KILL, never an unbounded wait.
for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill "$server" 2>/dev/null || break
    sleep 0.2
done
kill -KILL "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
