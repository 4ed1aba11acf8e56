#!/usr/bin/env bash
# Installs the Debian packages the build needs, skipping those already there.
# Safe to run any number of times: apt is only touched when something is missing.
set -euo pipefail

packages=(
    cmake g++ pkg-config ccache
    juce-modules-source
    libgtest-dev libbenchmark-dev
    libzip-dev libsoxr-dev libfftw3-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libcurl4-openssl-dev
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    mesa-common-dev libgl-dev
    xvfb xauth
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "installed" ]]; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "setup-deps: all ${#packages[@]} packages are installed."
    exit 0
fi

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
