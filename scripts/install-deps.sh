#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test both programs.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev
  fonts-dejavu-core xvfb xauth
  locales
  # man pages, the user manual and icons, rendered by the build
  asciidoctor ruby-asciidoctor-pdf librsvg2-bin
  # checks of the Debian package and of what it installs
  lintian desktop-file-utils appstream poppler-utils man-db file
  # reads kelo-config-cli's CSV and JSON back in a test
  python3
  # the fuzz preset: clang with libFuzzer
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A desktop locale whose date format differs from the C locale's, so that the
# tests can show that event dates do not follow the desktop.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
