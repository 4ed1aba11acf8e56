#!/usr/bin/env bash
# Installs what is missing, builds the standalone program and starts it.
# Arguments are passed on to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$repo_root/scripts/setup-deps.sh"

dir=${BRELANZA_BUILD_DIR:-$repo_root/build}
configure "$dir" -DBRELANZA_WITH_JUCE=ON
build "$dir" BrelanzaTollanOD_Standalone

program=$(cat "$dir/standalone-path.txt")

if ! has_display; then
    cat >&2 <<MESSAGE
The standalone program is built, but it needs a graphical display and none is
reachable here (DISPLAY is "${DISPLAY:-unset}"). Start it from a desktop
session, or run it under a virtual display:
    xvfb-run -a "$program"
MESSAGE
    exit 3
fi

exec "$program" "$@"
