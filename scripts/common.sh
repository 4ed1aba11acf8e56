# Shared by the build scripts: where the build goes and how it is configured.
# Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${BRELANZA_JOBS:-$(nproc)}

# The compiler cache keys paths relative to the checkout, so a fresh clone in
# another folder (as CI makes) or a second worktree reuses what any other
# built; debug builds would otherwise key on the build folder too. Five build
# configurations of the tree need more room than ccache's default 5 GB.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$repo_root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}
# What the precompiled JUCE headers need for their users to be cached.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

# Where setup-deps.sh installs the font packages and the build reads them.
fonts_cache_dir() {
    echo "${BRELANZA_FONTS_CACHE:-$repo_root/.cache/fonts}"
}

# The build tool for new build folders: Ninja, which starts compiling a
# target's sources before the libraries it links are built and replays a
# cached build in a fraction of make's time; make where Ninja is missing.
preferred_generator() {
    if command -v ninja >/dev/null 2>&1; then echo Ninja; else echo "Unix Makefiles"; fi
}

# configure <build dir> [cmake options...]
# A folder configured before keeps its build tool.
configure() {
    local dir=$1
    shift
    local generator=()
    [[ -f "$dir/CMakeCache.txt" ]] || generator=(-G "$(preferred_generator)")
    cmake -S "$repo_root" -B "$dir" "${generator[@]}" \
        -DBRELANZA_FONTS_DIR="$(fonts_cache_dir)/node_modules/@fontsource/rubik" "$@"
}

# build <build dir> [targets...]
build() {
    local dir=$1
    shift
    local targets=()
    for target in "$@"; do
        targets+=(--target "$target")
    done
    cmake --build "$dir" -j"$jobs" "${targets[@]}"
}

# has_display: true when an X server answers on $DISPLAY.
has_display() {
    [[ -n "${DISPLAY:-}" ]] || return 1
    local spec=${DISPLAY%.*}
    local host=${spec%%:*}
    local number=${spec##*:}
    if [[ -z "$host" || "$host" == "unix" ]]; then
        [[ -S "/tmp/.X11-unix/X$number" ]]
    else
        timeout 2 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
    fi
}
