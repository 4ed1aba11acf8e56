#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh              the full build with JUCE, in build/
#   scripts/test.sh --sanitize   the signal-processing libraries and their tests
#                                under address and undefined-behaviour
#                                sanitizers, in build-sanitize/
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

mode=full
case "${1:-}" in
    "") ;;
    --sanitize) mode=sanitize ;;
    *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac

"$repo_root/scripts/setup-deps.sh"

if [[ $mode == full ]]; then
    dir=${BRELANZA_BUILD_DIR:-$repo_root/build}
    configure "$dir" -DBRELANZA_WITH_JUCE=ON
else
    dir=${BRELANZA_SANITIZE_BUILD_DIR:-$repo_root/build-sanitize}
    configure "$dir" -DBRELANZA_WITH_JUCE=OFF -DBRELANZA_SANITIZE=ON \
        -DBRELANZA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo_root/scripts/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
build "$dir"

ctest_command=(ctest --test-dir "$dir" --output-on-failure --timeout 900 -j"$jobs")

# Editor and hosting tests need an X display; without one they get a virtual one.
if [[ $mode == full ]] && ! has_display && command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "${ctest_command[@]}"
else
    "${ctest_command[@]}"
fi
