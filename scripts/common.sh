# Shared by the build scripts: where the build goes and how it is configured.
# Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${BRELANZA_JOBS:-$(nproc)}

# Where setup-deps.sh installs the font packages and the build reads them.
fonts_cache_dir() {
    echo "${BRELANZA_FONTS_CACHE:-$repo_root/.cache/fonts}"
}

# configure <build dir> [cmake options...]
configure() {
    local dir=$1
    shift
    cmake -S "$repo_root" -B "$dir" -DBRELANZA_FONTS_DIR="$(fonts_cache_dir)/node_modules/@fontsource/rubik" "$@"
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
