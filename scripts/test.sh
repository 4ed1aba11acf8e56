#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh              the full build with JUCE, in build/
#   scripts/test.sh --sanitize   the signal-processing libraries and their tests
#                                under address and undefined-behaviour
#                                sanitizers, in build-sanitize/
#   scripts/test.sh --tsan       the suites that run threads (tsan_suites below),
#                                with JUCE, under the thread sanitizer, in
#                                build-tsan/
#   scripts/test.sh --asan-ui    the user-interface suites (asan_ui_suites below),
#                                with JUCE, under address and undefined-behaviour
#                                sanitizers, in build-asan-ui/
#   scripts/test.sh --clang      the full build with clang, the fuzz targets
#                                included, in build-clang/
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Test executables the thread-sanitizer stage builds and runs: every suite
# whose tests start threads belongs here.
tsan_suites=(
    realtime_tests
    framework_tests
    juce_ext_tests
    cabinet_tests
    effects_tests
    looper_tests
    app_tests
    standalone_tests
    popups_tests
    editor_tests
    version_check_tests
)

# Of editor_tests, the stage runs only the tests that start threads (a regular
# expression over test names): the others drive the editor from the message
# thread alone, where the sanitizer finds nothing, and each takes half a
# minute under it.
tsan_editor_tests='TheTempoFieldNeverShowsATornTempo'

# Test executables the address-sanitizer stage with JUCE builds and runs:
# every suite that builds, shows and tears down components belongs here, so
# that a call into a destroyed widget or a leaked one fails the stage.
asan_ui_suites=(
    ui_tests
    ui_editors_tests
    ui_teardown_tests
    ui_cabinet_tests
    popups_tests
    standalone_tests
    juce_ext_tests
    editor_tests
    presets_tests
    views_tests
    looper_tests
    looper_display_tests
)

mode=full
case "${1:-}" in
    "") ;;
    --sanitize) mode=sanitize ;;
    --tsan) mode=tsan ;;
    --asan-ui) mode=asan-ui ;;
    --clang) mode=clang ;;
    *) echo "usage: $0 [--sanitize | --tsan | --asan-ui | --clang]" >&2; exit 2 ;;
esac

if [[ $mode == clang ]]; then
    "$repo_root/scripts/setup-deps.sh" --clang
else
    "$repo_root/scripts/setup-deps.sh"
fi

ctest_filter=()
ctest_second_filter=()
case $mode in
    full)
        dir=${BRELANZA_BUILD_DIR:-$repo_root/build}
        configure "$dir" -DBRELANZA_WITH_JUCE=ON
        build "$dir"
        ;;
    sanitize)
        dir=${BRELANZA_SANITIZE_BUILD_DIR:-$repo_root/build-sanitize}
        configure "$dir" -DBRELANZA_WITH_JUCE=OFF -DBRELANZA_SANITIZE=ON \
            -DBRELANZA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
        export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
        export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo_root/scripts/lsan.supp:print_suppressions=0}
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
        build "$dir"
        ;;
    tsan)
        dir=${BRELANZA_TSAN_BUILD_DIR:-$repo_root/build-tsan}
        configure "$dir" -DBRELANZA_WITH_JUCE=ON -DBRELANZA_TSAN=ON \
            -DBRELANZA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
        export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$repo_root/scripts/tsan.supp:print_suppressions=0}
        build "$dir" "${tsan_suites[@]}"
        labels=$(IFS='|'; echo "${tsan_suites[*]/editor_tests}")
        labels=${labels//||/|}
        labels=${labels#|}
        labels=${labels%|}
        ctest_filter=(-L "^($labels)\$")
        ctest_second_filter=(-L '^editor_tests$' -R "$tsan_editor_tests")
        ;;
    asan-ui)
        dir=${BRELANZA_ASAN_UI_BUILD_DIR:-$repo_root/build-asan-ui}
        configure "$dir" -DBRELANZA_WITH_JUCE=ON -DBRELANZA_SANITIZE=ON \
            -DBRELANZA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
        export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
        export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo_root/scripts/lsan.supp:print_suppressions=0}
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
        build "$dir" "${asan_ui_suites[@]}"
        # An editor test takes over a gigabyte under the sanitizer: run no more
        # at once than two gigabytes of free memory each allow.
        free_gb=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
        test_jobs=$(( free_gb / 2 < 1 ? 1 : free_gb / 2 ))
        test_jobs=$(( test_jobs < jobs ? test_jobs : jobs ))
        labels=$(IFS='|'; echo "${asan_ui_suites[*]}")
        ctest_filter=(-L "^($labels)\$")
        ;;
    clang)
        dir=${BRELANZA_CLANG_BUILD_DIR:-$repo_root/build-clang}
        configure "$dir" -DBRELANZA_WITH_JUCE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
        build "$dir"
        ;;
esac

run_ctest() {
    local command=(ctest --test-dir "$dir" --output-on-failure --timeout 900 -j"${test_jobs:-$jobs}" "$@")
    # Editor and hosting tests need an X display; without one they get a virtual one.
    if [[ $mode != sanitize ]] && ! has_display && command -v xvfb-run >/dev/null 2>&1; then
        xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "${command[@]}"
    else
        "${command[@]}"
    fi
}

status=0
run_ctest "${ctest_filter[@]}" || status=$?
if [[ ${#ctest_second_filter[@]} -gt 0 ]]; then
    run_ctest "${ctest_second_filter[@]}" || status=$?
fi
exit $status
