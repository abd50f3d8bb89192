#!/usr/bin/env bash
# The one list of Debian packages Groundworks needs to build, test and run.
# Sourced by ./play, ./test and .ci/run: `ensure_deps` installs what is missing
# when run as root, otherwise prints the exact apt-get line and fails.
GW_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libsdl2-dev libepoxy-dev libbullet-dev nlohmann-json3-dev libglm-dev libstb-dev
  libfmt-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth libgl1-mesa-dri xdotool
  xdg-utils
  clang libclang-rt-14-dev clang-format python3
)

missing_deps() {
  local p
  for p in "${GW_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf '%s\n' "$p"
  done
}

ensure_deps() {
  local missing
  missing=$(missing_deps | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null || {
      echo "apt-get install failed for: $missing" >&2; return 1; }
  else
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get install -y $missing" >&2
    return 1
  fi
}

# Configure (once, and again when GW_WERROR changes) and build what is stale for a preset.
build_preset() {
  local preset=$1; shift
  local cache="build/$preset/CMakeCache.txt" want="${GW_WERROR:-}"
  if [ ! -f "build/$preset/build.ninja" ] ||
     [ "$(sed -n 's/^GW_WERROR:[A-Z]*=//p' "$cache" 2>/dev/null)" != "$want" ]; then
    cmake --preset "$preset" >/dev/null || return 1
  fi
  cmake --build --preset "$preset" "$@"
}
