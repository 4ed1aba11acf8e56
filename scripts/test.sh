#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#   scripts/test.sh              the full build with JUCE and gcc, in build/
#   scripts/test.sh --no-juce    the signal-processing libraries and their tests
#                                built without JUCE, as the full build compiles
#                                them, in build-no-juce/
#   scripts/test.sh --tsan       the suites that run threads (tsan_suites below),
#                                with JUCE, under the thread sanitizer, in
#                                build-tsan/
#   scripts/test.sh --sanitize   the whole tree with clang under address,
#                                undefined-behaviour and leak sanitizers, every
#                                test and a short run of each fuzz target, in
#                                build-sanitize/; our code must compile there
#                                without a warning
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Test executables the thread-sanitizer stage builds and runs: every suite
# whose tests start threads belongs here.
tsan_suites=(
    realtime_tests
    framework_tests
    juce_ext_tests
    amp_tests
    cabinet_tests
    effects_tests
    looper_tests
    app_tests
    automation_tests
    lifecycle_tests
    standalone_tests
    popups_tests
    editor_tests
    version_check_tests
)

# Of editor_tests, the stage runs only the tests that start threads (a regular
# expression over test names): the others drive the editor from the message
# thread alone, where the sanitizer finds nothing, and each takes half a
# minute under it.
tsan_editor_tests='TheTempoFieldNeverShowsATornTempo|ViewPicturesTest'

# Suites whose tests build, show and tear down components: under the address
# sanitizer each takes over a gigabyte, so the stage runs no more of its tests
# at once than the free memory allows.
ui_suites=(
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
    --no-juce) mode=no-juce ;;
    --tsan) mode=tsan ;;
    --sanitize) mode=sanitize ;;
    *) echo "usage: $0 [--no-juce | --tsan | --sanitize]" >&2; exit 2 ;;
esac

if [[ $mode == sanitize ]]; then
    "$repo_root/scripts/setup-deps.sh" --clang
else
    "$repo_root/scripts/setup-deps.sh"
fi

# configure_fresh <build dir> [cmake options...]: a build folder configured
# with other options or another build tool (by an earlier run, another stage
# or by hand) is removed first, so nothing of the old configuration is reused.
configure_fresh() {
    local dir=$1
    shift
    local stamp="$dir/.brelanza-configuration"
    local wanted
    wanted=$(printf '%s\n' "$@" "generator: $(preferred_generator)")
    if [[ -d $dir ]] && ! { [[ -f $stamp ]] && [[ $(cat "$stamp") == "$wanted" ]]; }; then
        echo "test: $dir was configured otherwise; building it afresh"
        rm -rf "$dir"
    fi
    configure "$dir" "$@"
    printf '%s\n' "$wanted" >"$stamp"
}

# The full build, whose test costs and data generators the other stages use.
full_dir=${BRELANZA_BUILD_DIR:-$repo_root/build}
full_options=(-DBRELANZA_WITH_JUCE=ON)

# The sanitizer builds run the full build's data generators: the same code
# instrumented draws the same bytes, many times slower. They are built here
# first; a full build folder with JUCE, however configured, serves as it is,
# and one is configured where there is none.
host_tools() {
    if ! grep -qs '^BRELANZA_WITH_JUCE:BOOL=ON$' "$full_dir/CMakeCache.txt"; then
        configure_fresh "$full_dir" "${full_options[@]}"
    fi
    build "$full_dir" brelanza_make_artwork brelanza_make_resources
}

# timed <what> <command...>: runs the command, says how long it took and
# returns its status.
timed() {
    local what=$1
    shift
    local start=$SECONDS status=0
    "$@" || status=$?
    echo "test: $what took $((SECONDS - start)) s"
    return $status
}

ctest_passes=()
case $mode in
    full)
        dir=$full_dir
        configure_fresh "$dir" "${full_options[@]}"
        timed "the build" build "$dir"
        ctest_passes=("")
        ;;
    no-juce)
        # The same compiler and flags as the full build, so its objects come
        # from the compiler cache: what this stage checks is that the
        # libraries and their tests build and pass without JUCE.
        dir=${BRELANZA_NO_JUCE_BUILD_DIR:-$repo_root/build-no-juce}
        configure_fresh "$dir" -DBRELANZA_WITH_JUCE=OFF -DBRELANZA_BUILD_BENCH=OFF
        timed "the build" build "$dir"
        ctest_passes=("")
        ;;
    tsan)
        dir=${BRELANZA_TSAN_BUILD_DIR:-$repo_root/build-tsan}
        timed "building the data generators" host_tools
        configure_fresh "$dir" -DBRELANZA_WITH_JUCE=ON -DBRELANZA_TSAN=ON \
            -DBRELANZA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELANZA_HOST_TOOLS_DIR="$full_dir"
        export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$repo_root/scripts/tsan.supp:print_suppressions=0}
        timed "the build" build "$dir" "${tsan_suites[@]}"
        labels=$(IFS='|'; echo "${tsan_suites[*]/editor_tests}")
        labels=${labels//||/|}
        labels=${labels#|}
        labels=${labels%|}
        ctest_passes=("-L ^($labels)\$" "-L ^editor_tests\$ -R $tsan_editor_tests")
        ;;
    sanitize)
        dir=${BRELANZA_SANITIZE_BUILD_DIR:-$repo_root/build-sanitize}
        timed "building the data generators" host_tools
        configure_fresh "$dir" -DBRELANZA_WITH_JUCE=ON -DBRELANZA_SANITIZE=ON \
            -DBRELANZA_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRELANZA_HOST_TOOLS_DIR="$full_dir"
        export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
        export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo_root/scripts/lsan.supp:print_suppressions=0}
        export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
        # The compiler cache replays a cached object's warnings, so a warm
        # build reports them as a cold one does.
        build_log="$dir/build-output.txt"
        mkdir -p "$dir"
        timed "the build" build "$dir" 2>&1 | tee "$build_log"
        # JUCE's module sources are compiled here too; their warnings are not ours.
        if grep 'warning:' "$build_log" | grep -v '^/usr/share/juce/' | grep -q .; then
            echo "test: the clang build warns:" >&2
            grep 'warning:' "$build_log" | grep -v '^/usr/share/juce/' | sort -u >&2
            exit 1
        fi
        # The component suites first, as many at once as memory allows, then
        # everything else on every core.
        free_gb=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
        ui_jobs=$(( free_gb / 2 < 1 ? 1 : free_gb / 2 ))
        ui_jobs=$(( ui_jobs < jobs ? ui_jobs : jobs ))
        labels=$(IFS='|'; echo "${ui_suites[*]}")
        ctest_passes=("-j$ui_jobs -L ^($labels)\$" "-LE ^($labels)\$")
        ;;
esac

run_ctest() {
    local command=(ctest --test-dir "$dir" --output-on-failure --timeout 900 -j"$jobs" "$@")
    # Editor and hosting tests need an X display; without one they get a virtual one.
    if [[ $mode != no-juce ]] && ! has_display && command -v xvfb-run >/dev/null 2>&1; then
        xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "${command[@]}"
    else
        "${command[@]}"
    fi
}

# ctest starts the longest tests first when it knows their costs. A stage
# built afresh has none yet, so it takes the full build's: a test slow there
# is slow here too, and a long one started last would end the stage alone.
costs="Testing/Temporary/CTestCostData.txt"
if [[ $dir != "$full_dir" && ! -f "$dir/$costs" && -f "$full_dir/$costs" ]]; then
    mkdir -p "$(dirname "$dir/$costs")"
    cp "$full_dir/$costs" "$dir/$costs"
fi

status=0
for pass in "${ctest_passes[@]}"; do
    # Each pass is a list of ctest options; a later -j overrides the default.
    read -r -a options <<<"$pass"
    timed "ctest ${pass:-(every test)}" run_ctest "${options[@]}" || status=$?
done
exit $status
