#!/usr/bin/env bash
# Installs the Debian packages the build needs, skipping those already there,
# then the npm packages (the Rubik font faces the user interface embeds).
#   scripts/setup-deps.sh           what the gcc build needs
#   scripts/setup-deps.sh --clang   that, and clang with its sanitizer and
#                                   libFuzzer runtimes (the clang build)
# Safe to run any number of times: apt and npm are only touched when something
# is missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

packages=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source
    libgtest-dev libbenchmark-dev
    libzip-dev libsoxr-dev libfftw3-dev
    libflac-dev libvorbis-dev libogg-dev libmpg123-dev libpng-dev libjpeg-dev zlib1g-dev
    libcurl4-openssl-dev
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    mesa-common-dev libgl-dev
    xvfb xauth
    lame
    jackd2
)
case "${1:-}" in
    "") ;;
    --clang) packages+=(clang libclang-rt-dev) ;;
    *) echo "usage: $0 [--clang]" >&2; exit 2 ;;
esac
# npm may come with a nodejs package from elsewhere; Debian's only when absent.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "installed" ]]; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "setup-deps: all ${#packages[@]} packages are installed."
else
    echo "setup-deps: installing ${missing[*]}"

    as_root=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "setup-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
            exit 1
        fi
        as_root=(sudo)
    fi

    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update
    "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The fonts' npm packages, pinned by their lock file, go into a cache folder
# outside the sources; a changed lock file installs them again.
fonts_source="$repo_root/ui/lookandfeel/fonts"
fonts_dir=$(fonts_cache_dir)
if [[ ! -d "$fonts_dir/node_modules" ]] || ! cmp -s "$fonts_source/package-lock.json" "$fonts_dir/package-lock.json"; then
    echo "setup-deps: installing the font packages into $fonts_dir"
    mkdir -p "$fonts_dir"
    cp -f "$fonts_source/package.json" "$fonts_source/package-lock.json" "$fonts_dir/"
    (cd "$fonts_dir" && npm ci --ignore-scripts --no-audit --no-fund)
fi
