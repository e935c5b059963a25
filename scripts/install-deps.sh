#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Idempotent: packages already present are skipped; the package index is
# refreshed at most once per run, and only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qtkeychain-qt6-dev
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libxml2-dev
  libfontconfig-dev libfreetype-dev libharfbuzz-dev libicu-dev
  libcups2-dev libtag1-dev
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts: metric stand-ins for the usual Japanese faces
  fonts-ipafont fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk fonts-dejavu-core
  # independent peers used by the interop tests and benchmarks
  python3 python3-olefile libgsf-bin fp-compiler fp-units-rtl-3.2.2
  icu-devtools libharfbuzz-bin libjpeg-turbo-progs libvips-tools
  imagemagick poppler-utils zbar-tools xvfb xauth ffmpeg xclip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  # One installer at a time: builds started side by side wait for each other
  # instead of failing on the package manager's lock.
  exec 9>"${TMPDIR:-/tmp}/velmora-install-deps.lock"
  flock 9
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
