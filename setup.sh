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
build_win=${LAUNCHER_WIN_BUILD_DIR:-$root/build-win}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-declarative-dev
    qt6-declarative-dev-tools qt6-shadertools-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    qt6-svg-dev libqt6svg6 qt6-qpa-plugins qml6-module-qtqml qml6-module-qtqml-models
    qml6-module-qtqml-workerscript qml6-module-qtquick qml6-module-qtquick-controls
    qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-window
    qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects qml6-module-qttest
    doctest-dev libvulkan-dev libxcb1-dev libx11-dev libxrandr-dev xvfb xauth libgl1-mesa-dri
    libegl-mesa0 libglx-mesa0 fonts-roboto-unhinted)
# The Windows half of the platform layer and the bridge: cross-built with MinGW-w64, their tests
# run under Wine.
# clang with its runtime builds the readers' fuzzers; toml++ is the TOML benchmark's yardstick;
# the end-to-end test types into the launcher's window with xdotool; the window-cost benchmark
# gives its window the focus under openbox; strace counts the system calls of the saves' looks.
test_packages=(mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 clang libclang-rt-14-dev libtomlplusplus-dev xdotool openbox
    strace tzdata)

fail() { echo "setup: $*" >&2; exit 1; }

install_packages() {
    local missing=()
    local wanted=("${packages[@]}")
    [ "$mode" = test ] && wanted+=("${test_packages[@]}")
    for p in "${wanted[@]}"; do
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

# The bridge's tests run twice natively: as built, and built with AddressSanitizer and
# UndefinedBehaviorSanitizer.
configure_and_build() {
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLAUNCHER_WARNINGS_AS_ERRORS=ON -DLAUNCHER_BRIDGE_SANITIZERS=ON >/dev/null \
        || fail "configuring the build failed"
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

# A long test's output can scroll its one failing line out of a log that keeps only the start and
# the end, so the failures are told again, last.
print_failures() {
    local log="$1/Testing/Temporary/LastTest.log"
    [ -f "$log" ] || return 0
    echo "setup: what failed:"
    grep -E -A4 '^(FAIL!|XPASS|QFATAL)|: ERROR: |Totals: .* [1-9][0-9]* failed|^Test (Failed|timeout)' "$log" | cut -c1-400 | head -80
}

# The benchmarks run after the tests, one at a time, with their figures in the log; they fail on a
# wrong result or when they cannot measure, never on a figure.
run_tests() {
    (cd "$build" && xvfb-run -a ctest --output-on-failure -j2 -LE bench) || {
        print_failures "$build"
        fail "some tests failed"
    }
    (cd "$build" && xvfb-run -a ctest --verbose -L bench) || fail "a benchmark could not measure"
}

# The platform layer's Windows half, the bridge and their tests, run under Wine with an X display
# (Wine shows windows and graphics adapters through it). The Wine prefix lives in the build
# folder; its settings for the tests (no installer dialogs, no debugger on a crash) are the tests'
# own.
run_windows_tests() {
    cmake -S "$root" -B "$build_win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DLAUNCHER_PLATFORM_ONLY=ON \
        -DLAUNCHER_WARNINGS_AS_ERRORS=ON >/dev/null || fail "configuring the Windows build failed"
    cmake --build "$build_win" || fail "the Windows build failed"
    local started=$SECONDS status=0
    (cd "$build_win" && xvfb-run -a sh -c \
        'ctest --output-on-failure; status=$?; WINEPREFIX="$PWD/wineprefix" wineserver -k 2>/dev/null; exit $status') \
        || status=$?
    echo "setup: the Windows tests under Wine took $((SECONDS - started)) s"
    [ "$status" -eq 0 ] || {
        print_failures "$build_win"
        fail "some Windows tests failed under Wine"
    }
}

# A short run of the readers' fuzzers on their seeds: enough to catch a fault the seeds reach.
run_fuzzers() {
    LAUNCHER_FUZZ_BUILD_DIR="$build/fuzz" "$root/fuzz/run.sh" 15 || fail "a fuzzer found a fault"
}

install_packages
configure_and_build
case "$mode" in
run) run_demo ;;
test) run_tests; run_fuzzers; run_windows_tests ;;
esac
