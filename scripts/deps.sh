#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need. Idempotent.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git ca-certificates curl openssl tar
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libbrotli-dev libssl-dev
  libcurl4-openssl-dev nlohmann-json3-dev libgtest-dev googletest
  libpsl-dev publicsuffix
  xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools webkit2gtk-driver chromium desktop-file-utils
  libglib2.0-bin x11-utils iproute2
  # the window manager of the benchmarks' displays
  openbox
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good fonts-noto-color-emoji
  # WebKit asks for fakevideosink and the WebVTT encoder at start, and warns without them
  gstreamer1.0-plugins-bad
  # clang with its libFuzzer and sanitizer runtimes, and llvm-symbolizer for readable findings
  clang libclang-rt-14-dev llvm
  # the C and C++ formatter of scripts/format.sh
  clang-format-14
  nodejs npm
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node and npm may come from elsewhere on a developer machine; only install them when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs/}"); missing=("${missing[@]/npm/}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
