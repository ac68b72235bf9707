#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds the launcher and then either runs it on the demo game
# folder ("run") or runs every test ("test"). Safe to run again: it installs only what is missing.
set -euo pipefail

mode=${1:-}
case "$mode" in
run|test|build) ;;
*) echo "usage: ./setup.sh run|test|build" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")" && pwd)
build=${LAUNCHER_BUILD_DIR:-$root/build}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-declarative-dev
    qt6-declarative-dev-tools qt6-shadertools-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    qt6-svg-dev libqt6svg6 qt6-qpa-plugins qml6-module-qtqml qml6-module-qtqml-models
    qml6-module-qtqml-workerscript qml6-module-qtquick qml6-module-qtquick-controls
    qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-window
    qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects qml6-module-qttest
    doctest-dev libvulkan-dev libxcb1-dev libx11-dev libxrandr-dev xvfb xauth libgl1-mesa-dri
    libegl-mesa0 libglx-mesa0 fonts-roboto-unhinted)

fail() { echo "setup: $*" >&2; exit 1; }

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "setup: installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq || fail "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" \
        || fail "could not install the packages: ${missing[*]}"
}

configure_and_build() {
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLAUNCHER_WARNINGS_AS_ERRORS=ON >/dev/null || fail "configuring the build failed"
    cmake --build "$build" || fail "the build failed"
}

run_demo() {
    cmake --build "$build" --target demo >/dev/null || fail "building the demo folder failed"
    local demo="$build/demo/Cindral"
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        exec "$build/src/launcher" --game-root "$demo"
    fi
    # No display: render the window once on a virtual one and keep the picture.
    local picture="$build/demo/launcher.png"
    rm -f "$picture"
    xvfb-run -a "$build/src/launcher" --game-root "$demo" --screenshot "$picture" \
        || fail "the launcher could not render its window (exit code $?)"
    echo "The launcher's window on the demo folder: $picture"
}

run_tests() {
    cd "$build"
    xvfb-run -a ctest --output-on-failure -j2 || fail "some tests failed"
}

install_packages
configure_and_build
case "$mode" in
run) run_demo ;;
test) run_tests ;;
esac
