#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, checks it with
# lintian, installs it and checks the installed files as a user would meet them.
#
#   scripts/test-package.sh [BUILD_DIR]
#
# As root (as in CI) the package is installed on this machine with apt-get and
# stays installed; otherwise it is unpacked into a temporary folder and the same
# checks run there.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$(realpath "${1:-build/default}")
# Every program the package puts into /usr/bin is checked; these must be among them.
expected_programs=(kelofw kelo-config kelofw-cli kelo-config-cli kelo-sim)
apps=(org.kelo.FirmwareUploader org.kelo.Configuration)
export QT_QPA_PLATFORM=offscreen

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

echo "--- building the package"
rm -f "$build_dir"/kelo_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
shopt -s nullglob
debs=("$build_dir"/kelo_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAILED: no single kelo_<version>_amd64.deb in $build_dir" >&2; exit 1; }
deb=${debs[0]}
echo "$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Section Maintainer Depends

mapfile -t programs < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./usr/bin/\(.\+\)$|\1|p')
for program in "${expected_programs[@]}"; do
  [[ " ${programs[*]} " == *" $program "* ]] || fail "the package has no /usr/bin/$program"
done

echo "--- lintian"
lintian_out=$(lintian --allow-root --fail-on error "$deb") || fail "lintian reports errors"
[ -z "$lintian_out" ] || echo "$lintian_out"

if [ "$(id -u)" -eq 0 ]; then
  echo "--- apt-get install $(basename "$deb")"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall --no-install-recommends "$deb" >/dev/null
  root=/
else
  root=$(mktemp -d "${TMPDIR:-/tmp}/kelo-package.XXXXXX")
  trap 'rm -rf "$root"' EXIT
  echo "--- not root: unpacking into $root instead of installing"
  dpkg-deb -x "$deb" "$root"
fi
usr="${root%/}/usr"
version=$(dpkg-deb --field "$deb" Version)

echo "--- programs: one version, the package's"
for program in "${programs[@]}"; do
  if out=$("$usr/bin/$program" --version 2>&1) && [ "$out" = "$program $version" ]; then
    echo "$program --version: $out"
  else
    fail "$usr/bin/$program --version says '$out', not '$program $version'"
  fi
done

echo "--- desktop entries, icons, AppStream data"
for app in "${apps[@]}"; do
  desktop-file-validate "$usr/share/applications/$app.desktop" || fail "$app.desktop"
  appstreamcli validate --no-net --explain "$usr/share/metainfo/$app.metainfo.xml" >/dev/null ||
    fail "$app.metainfo.xml: $(appstreamcli validate --no-net "$usr/share/metainfo/$app.metainfo.xml")"
  for size in 16 32 48 64 128 256; do
    icon="$usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
    file -b "$icon" 2>/dev/null | grep -q "PNG image data, $size x $size" || fail "icon $icon"
  done
  [ -s "$usr/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "scalable icon of $app"
done

echo "--- man pages"
for program in "${programs[@]}"; do
  page="$usr/share/man/man1/$program.1.gz"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || true
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null) || true
  if [ -n "$warnings" ] || ! grep -q "^NAME" <<<"$text" || ! grep -q "$program" <<<"$text"; then
    fail "man page $page: ${warnings:-no NAME section}"
  fi
  grep -q "dialout" <<<"$text" || fail "man page $page does not mention the dialout group"
done

echo "--- user manual"
manual="$usr/share/doc/kelo/kelo manual.pdf"
if pages=$(pdfinfo "$manual" 2>/dev/null | sed -n 's/^Pages: *//p') && [ "${pages:-0}" -ge 5 ]; then
  pictures=$(pdfimages -list "$manual" | tail -n +3 | wc -l)
  echo "kelo manual.pdf: $pages pages, $pictures pictures"
  [ "$pictures" -ge 3 ] || fail "the manual has $pictures pictures"
  pdftotext -l 1 "$manual" - | grep -qF "Version $version," || fail "the manual's title page does not say $version"
else
  fail "no manual of several pages at $manual"
fi
for file in copyright changelog.gz; do
  [ -s "$usr/share/doc/kelo/$file" ] || fail "missing /usr/share/doc/kelo/$file"
done

if [ "$failures" -gt 0 ]; then
  echo "package checks: $failures failed" >&2
  exit 1
fi
echo "package checks: all passed"
