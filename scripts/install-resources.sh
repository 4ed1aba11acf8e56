#!/usr/bin/env bash
# Builds the generated cabinet and image archives and copies them into the
# product's shared "Resources" folder, where the program looks for them:
#   $CORVANE_FOLDER_ROOT/data/... when that is set (tests, CI, portable use),
#   else $XDG_DATA_HOME (~/.local/share)/Varrowen/Brelanza Tollan OD/Resources.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dir=${BRELANZA_BUILD_DIR:-$repo_root/build}
[[ -f "$dir/CMakeCache.txt" ]] || configure "$dir" -DBRELANZA_WITH_JUCE=ON
build "$dir" brelanza_resources

if [[ -n "${CORVANE_FOLDER_ROOT:-}" ]]; then
    data_root="$CORVANE_FOLDER_ROOT/data"
else
    data_root="${XDG_DATA_HOME:-$HOME/.local/share}"
fi
target="$data_root/Varrowen/Brelanza Tollan OD/Resources"
mkdir -p "$target/Cabinet"
cp -f "$dir/resources/Resources/"*.rsc "$target/"
cp -f "$dir/resources/Resources/Cabinet/"*.vrwc "$target/Cabinet/"
# The embedded Rubik faces are under the SIL Open Font License, which travels with them.
fonts_licence="$(fonts_cache_dir)/node_modules/@fontsource/rubik/LICENSE"
if [[ -f "$fonts_licence" ]]; then
    cp -f "$fonts_licence" "$target/Rubik-OFL.txt"
else
    echo "install-resources: the Rubik licence is missing; run scripts/setup-deps.sh" >&2
    exit 1
fi
echo "Resources installed in $target"
