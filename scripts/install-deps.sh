#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test both programs.
#
#   scripts/install-deps.sh           Linux build and tests
#   scripts/install-deps.sh windows   and the Windows cross-build and its tests under
#                                     Wine: MinGW-w64, Wine, X tools and the static Qt
#                                     for Windows in /opt/qt6-mingw64
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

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
  # the chip bench: a simulated ATmega168 and the compiler for its firmware
  libsimavr-dev simavr gcc-avr avr-libc binutils-avr
)

# The Windows toolchain and what runs its results: MinGW-w64 with POSIX threads,
# Debian's googletest sources (GoogleTest is built with MinGW from them), Wine,
# and the X tools that drive the windows on a private X server.
windows_packages=(
  g++-mingw-w64-x86-64-posix googletest
  wine wine64
  xvfb xauth xdotool xclip
  # the Windows installer (wixl) and the checks of both Windows packages
  wixl unzip
  # pictures of the windows (xwd; xwdtopnm and pnmtopng)
  x11-apps netpbm
  # Tahoma for the Wine folder, the font Windows dialogs are drawn in
  fonts-wine
)
if [ "${1:-}" = windows ]; then
  packages+=("${windows_packages[@]}")
fi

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

# The static Qt 6.4.2 for Windows, built with the same MinGW-w64 (see
# shared/toolchains/README.md beside this tree). Its CMake files expect /opt.
# The checksum of the tarball it came from is kept beside it: a changed tarball
# (a newer build, e.g. one with QtTest) is extracted afresh.
qt_stamp=/opt/qt6-mingw64/.kelo-tarball.sha256
install_windows_qt() {
  local tarball=${KELO_QT_MINGW_TARBALL:-} candidate wanted=""
  if [ -z "$tarball" ]; then
    for candidate in "$here/../shared/toolchains" "$here/../../shared/toolchains"; do
      if [ -f "$candidate/qt6-mingw64.tar.xz" ]; then
        tarball=$candidate/qt6-mingw64.tar.xz
        break
      fi
    done
  fi
  if [ -n "$tarball" ] && [ -f "$tarball.sha256" ]; then
    wanted=$(cut -d' ' -f1 "$tarball.sha256")
  fi
  if [ -f /opt/qt6-mingw64/lib/cmake/Qt6/qt.toolchain.cmake ]; then
    # Kept when it came from this tarball, or when there is no tarball to compare.
    if [ -z "$wanted" ] || [ "$(cat "$qt_stamp" 2>/dev/null)" = "$wanted" ]; then
      return 0
    fi
    # A copy from before the stamp: the first tarball had no QtTest, the
    # current one has; one with QtTest is taken as the current one.
    if [ ! -f "$qt_stamp" ] && [ -d /opt/qt6-mingw64/lib/cmake/Qt6Test ]; then
      echo "$wanted" | $sudo tee "$qt_stamp" >/dev/null
      return 0
    fi
    echo "The static Qt in /opt/qt6-mingw64 is not from $tarball: extracting it again"
  fi
  if [ -z "$tarball" ]; then
    echo "The static Qt for Windows is missing: put qt6-mingw64.tar.xz in ../shared/toolchains" >&2
    echo "or name it in KELO_QT_MINGW_TARBALL (build-qt6-mingw64.sh there makes it)." >&2
    return 1
  fi
  if [ -n "$wanted" ]; then
    echo "$wanted  $tarball" | sha256sum --quiet -c -
  fi
  echo "Extracting $tarball into /opt"
  $sudo rm -rf /opt/qt6-mingw64
  $sudo tar -C /opt -xJf "$tarball"
  if [ -n "$wanted" ]; then
    echo "$wanted" | $sudo tee "$qt_stamp" >/dev/null
  fi
}
if [ "${1:-}" = windows ]; then
  install_windows_qt
fi
