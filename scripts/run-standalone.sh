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

# The cabinet and image archives the program reads at start-up.
BRELANZA_BUILD_DIR="$dir" "$repo_root/scripts/install-resources.sh"

# Without a display the program says so and exits with status 3.
exec "$program" "$@"
