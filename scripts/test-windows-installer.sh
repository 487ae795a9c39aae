#!/usr/bin/env bash
# The Windows installer under Wine, as an IT department would deploy it:
#  1. builds the installer (and the zip, if missing) and checks that both carry
#     the same files: the programs stripped, the manual, the licence, a short text;
#  2. in a fresh Wine folder, installs an older version silently, then this one
#     over it, and finds the programs, the manual, the licence, the Start-menu
#     entries and one entry among the installed apps, all with this version;
#  3. starts the installed Kelo Configuration from another folder and sees its
#     Help open the installed manual (a stand-in PDF viewer records the file);
#  4. removes it silently and finds nothing of it left.
# Called by scripts/test-windows.sh (step "installer"); runs alone too. The
# manual comes from the native build (build/default), made here if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
began=$(date +%s)

win=$PWD/build/windows
if [ ! -f "build/default/docs/kelo manual.pdf" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$(nproc)" --target kelo_manual
fi
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)" --target kelo_installer >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win/CMakeCache.txt")
msi=$win/kelo-$version-windows-x64.msi
zip=$win/kelo-$version-windows-x64.zip
(cd "$win" && cpack -G ZIP >/dev/null)  # never a zip left from an older build

work=$(mktemp -d "${TMPDIR:-/tmp}/kelo-installer.XXXXXX")
# A fresh Wine folder; no Mono or Gecko dialogs, and no menu entries on this
# machine's own desktop for the shortcuts the installer makes.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
background=()
cleanup() {
  local pid
  "$wineserver" -k 2>/dev/null || true  # before its X server goes
  for pid in "${background[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
wine() {
  scripts/wine-run.sh "$@" </dev/null
}
source scripts/wait-for.sh

# The files both packages must hold.
expected=(kelo-config.exe kelofw.exe kelofw-cli.exe kelo-config-cli.exe "kelo manual.pdf" LICENSE.txt
          README.txt)
programs=()
for file in "${expected[@]}"; do
  [[ "$file" != *.exe ]] || programs+=("$file")
done

echo "=== The Windows packages hold the whole product ==="
sorted_expected=$(printf '%s\n' "${expected[@]}" | sort)
zip_files=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
[ "$zip_files" = "$sorted_expected" ] || fail "$(basename "$zip") holds: $zip_files"
stage_files=$(cd "$win/msi-stage" && find . -type f | sed 's|^\./||' | sort)
[ "$stage_files" = "$sorted_expected" ] || fail "the installer holds: $stage_files"
for exe in "${programs[@]}"; do
  if x86_64-w64-mingw32-objdump -h "$win/msi-stage/$exe" | grep -q '\.debug_'; then
    fail "$exe is not stripped"
  fi
  built=$(find "$win" -name "$exe" -not -path "*/msi-stage/*" -not -path "*/_CPack_Packages/*" | head -1)
  awk -v exe="$exe" -v built="$(stat -c %s "$built")" -v packed="$(stat -c %s "$win/msi-stage/$exe")" \
    'BEGIN { printf "%-20s %6.1f MiB built, %5.1f MiB stripped\n", exe, built / 1048576, packed / 1048576 }'
done
ls -l "$zip" "$msi" | awk '{ printf "%s: %.1f MiB\n", $NF, $5 / 1048576 }' | sed "s|$win/||"

# --- A private X server and a fresh Wine folder ---
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
background+=("$!")
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
echo "=== A fresh Wine folder ==="
wine wineboot -i >/dev/null 2>&1
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

program_files="$WINEPREFIX/drive_c/Program Files/Kelo"
# The entries among the installed apps named "Kelo service software", as
# "key|DisplayName|DisplayVersion|Publisher" lines.
installed_entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | awk '
      /^HKEY_/ { if (name == "Kelo service software") print key "|" name "|" ver "|" pub
                 key = $0; name = ver = pub = ""; next }
      $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
      $1 == "DisplayVersion" { sub(/^ *DisplayVersion +REG_SZ +/, ""); ver = $0 }
      $1 == "Publisher" { sub(/^ *Publisher +REG_SZ +/, ""); pub = $0 }
      END { if (name == "Kelo service software") print key "|" name "|" ver "|" pub }'
}
start_menu_entries() {
  find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Kelo*' 2>/dev/null || true
}

# A stand-in PDF viewer for the Help step below: it writes down which file it
# was asked to show.
wine reg add 'HKCR\.pdf' /ve /d KeloTest.PdfViewer /f >/dev/null 2>&1
wine reg add 'HKCR\KeloTest.PdfViewer\shell\open\command' /ve \
  /d 'C:\windows\system32\cmd.exe /c echo %1> C:\opened.txt' /f >/dev/null 2>&1

# Every file and registry key of the Wine folder before the installer ran
# (temporary files aside): the removal must bring the folder back to this. Only
# the folder and keys in which Windows Installer keeps its records may stay,
# empty: every Windows has them. A record of this product would be a key below.
installer_records='^(\./windows/Installer|HKEY_LOCAL_MACHINE\\Software\\(Classes|Microsoft\\Windows\\CurrentVersion)\\Installer(\\(Features|Products|UpgradeCodes|UserData|S-1-5-18|Components))*)$'
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path '*/Temp' -prune -o -path './windows/temp' -prune -o -print |
    sort)
  wine reg query 'HKLM\Software' /s 2>/dev/null | tr -d '\r' | grep '^HKEY_' | sort
}
snapshot >"$work/before.txt"

echo "=== Silent install of an older version, then of $version over it ==="
# The same files as an older release, whose text had another name: the upgrade
# must take it away.
sed 's/Name="README.txt"/Name="README-0.9.0.txt"/' "$win/kelo.wxs" >"$work/old.wxs"
(cd "$win" && wixl --arch x64 -D Version=0.9.0 -D StageDir=msi-stage -o "$work/kelo-0.9.0.msi" \
  "$work/old.wxs" 2>/dev/null) || fail "wixl could not build the older installer"
wine msiexec /i "$work/kelo-0.9.0.msi" /qn || fail "msiexec /i kelo-0.9.0.msi ended with $?"
[ -f "$program_files/README-0.9.0.txt" ] || fail "the older version is not installed"
wine msiexec /i "$msi" /qn || fail "msiexec /i $(basename "$msi") ended with $?"

echo "--- the files in Program Files\\Kelo"
installed_files=$(cd "$program_files" && find . -type f | sed 's|^\./||' | sort)
[ "$installed_files" = "$sorted_expected" ] || fail "Program Files\\Kelo holds: $installed_files"
cmp -s "$program_files/LICENSE.txt" LICENSE || fail "LICENSE.txt is not the licence"
pdftotext -l 1 "$program_files/kelo manual.pdf" - | grep -qF "Version $version," ||
  fail "kelo manual.pdf does not say version $version"

echo "--- one entry among the installed apps"
entries=$(installed_entries)
echo "$entries"
[ "$(grep -c . <<<"$entries")" -eq 1 ] || fail "not one installed-apps entry after the upgrade: $entries"
IFS='|' read -r entry_key _ entry_version entry_publisher <<<"$entries"
[ "$entry_version" = "$version" ] || fail "the entry says version '$entry_version', not $version"
[ "$entry_publisher" = "The Kelo service software developers" ] ||
  fail "the entry names the publisher '$entry_publisher'"
wine reg query "$entry_key" /v UninstallString 2>/dev/null | grep -qi 'msiexec' ||
  fail "the entry has no uninstall command"

echo "--- the Start-menu entries"
for shortcut in "Kelo Configuration:kelo-config.exe" "Kelo Firmware Uploader:kelofw.exe" \
  "Kelo manual:kelo manual.pdf"; do
  link=$(start_menu_entries | grep -F "/Kelo/${shortcut%%:*}.lnk" | head -1)
  [ -n "$link" ] || fail "no Start-menu entry '${shortcut%%:*}': $(start_menu_entries)"
  grep -aqF "${shortcut#*:}" "$link" || fail "'${shortcut%%:*}' does not lead to ${shortcut#*:}"
done

echo "--- one version: $version"
for exe in "${programs[@]}"; do
  answer=$(wine "$program_files/$exe" --version 2>&1 | tr -d '\r')
  [ "$answer" = "${exe%.exe} $version" ] || fail "$exe --version says '$answer'"
  # The version Explorer shows in the file's properties.
  file_version=$(strings -el "$program_files/$exe" | grep -A1 -x FileVersion | tail -1)
  [ "$file_version" = "$version" ] || fail "$exe's file properties say version '$file_version'"
done

echo "=== The installed Kelo Configuration's Help opens the installed manual ==="
# Started from another folder, so that Help finds the manual in the program's own.
(cd "$work" && exec "$repo/scripts/wine-run.sh" "C:\\Program Files\\Kelo\\kelo-config.exe" \
  >"$work/config.log" 2>&1 </dev/null) &
app=$!
background+=("$app")
main=""
find_main() {
  main=$(xdotool search --onlyvisible --name '^Kelo Configuration' 2>/dev/null | head -1)
  [ -n "$main" ]
}
wait_for 60 find_main || fail "the installed kelo-config.exe shows no window: $(cat "$work/config.log")"
# Help by keyboard, in the window's tab order: the Exit button has the focus at
# start, and Help is two steps back from it (after Set Defaults).
opened="$WINEPREFIX/drive_c/opened.txt"
for attempt in 1 2 3; do
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  xdotool key --window "$main" shift+Tab shift+Tab space
  wait_for 10 test -s "$opened" && break
done
[ -s "$opened" ] || fail "Help opened nothing; windows: $(xdotool search --onlyvisible --name '' getwindowname %@ 2>/dev/null | tr '\n' ';')"
shown=$(tr -d '\r"' <"$opened")
echo "Help opened: $shown"
[ "$shown" = 'C:\Program Files\Kelo\kelo manual.pdf' ] || fail "Help opened '$shown', not the installed manual"
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true

echo "=== Silent removal ==="
wine msiexec /x "$msi" /qn || fail "msiexec /x ended with $?"
[ ! -e "$program_files" ] || fail "left behind: $(find "$program_files")"
[ -z "$(start_menu_entries)" ] || fail "Start-menu entries left: $(start_menu_entries)"
[ -z "$(installed_entries)" ] || fail "installed-apps entry left: $(installed_entries)"
! wine reg query 'HKLM\Software\Kelo' >/dev/null 2>&1 || fail "registry key HKLM\\Software\\Kelo left"
rm -f "$opened"  # the stand-in viewer's note, not the installer's
snapshot >"$work/after.txt"
# Wine itself enters the machine's network cards when a program first asks for
# them (the installed window does): not the installer's.
wine_records='\\Windows NT\\CurrentVersion\\NetworkCards(\\|$)'
left=$(diff "$work/before.txt" "$work/after.txt" | sed -n 's/^> //p' | grep -v -E "$installer_records" |
  grep -v -E "$wine_records" || true)
[ -z "$left" ] || fail "the removal left behind: $left"

echo "Windows installer checks passed ($(($(date +%s) - began)) s)"
