# Shared by the project's scripts: installs missing Debian packages and configures a build.
# shellcheck shell=bash

NOTEWEFT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NOTEWEFT_BUILD="${NOTEWEFT_BUILD:-$NOTEWEFT_ROOT/build}"
NOTEWEFT_JOBS="${NOTEWEFT_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$NOTEWEFT_ROOT")}"
# juce_core stamps its build date (__DATE__/__TIME__); without this ccache never keeps it, and
# every fresh tree and worktree compiles it again.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"

# Installs the given Debian packages that are not installed yet (idempotent).
ensure_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# libcli11-dev: the command-line parser of noteweft-render (header-only); liblilv-dev and
# libjack-jackd2-dev: the LV2 tests' bundle reader and the jalv cases' JACK client.
ensure_build_packages() {
    ensure_packages juce-modules-source cmake ninja-build ccache g++ pkg-config libgtest-dev patch \
        libcli11-dev liblilv-dev libjack-jackd2-dev "$@"
}

# build DIR [targets...]: builds, keeping the compiler's output in DIR/build.log and showing
# its end only when the build fails.
build() {
    local dir="$1"
    shift
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    if ! cmake --build "$dir" -j "$NOTEWEFT_JOBS" "${targets[@]}" >"$dir/build.log" 2>&1; then
        tail -n 60 "$dir/build.log"
        echo "Build failed; the whole output is in $dir/build.log" >&2
        return 1
    fi
}

# configure_build DIR [cmake options...]
configure_build() {
    local dir="$1"
    shift
    cmake -S "$NOTEWEFT_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# configure_preset PRESET DIR [cmake options...]: configures DIR as the tree CMakePresets.json
# names PRESET (release, windows, asan, tsan), in DIR instead of the preset's own folder.
configure_preset() {
    local preset="$1" dir="$2"
    shift 2
    cmake -S "$NOTEWEFT_ROOT" --preset "$preset" -B "$dir" "$@" >/dev/null
}

# The version of the CMake project, the one place it is set.
project_version() {
    sed -n 's/^project(Noteweft VERSION \([0-9.]*\).*/\1/p' "$NOTEWEFT_ROOT/CMakeLists.txt"
}
