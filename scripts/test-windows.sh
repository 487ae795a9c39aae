#!/usr/bin/env bash
# The Windows programs, cross-built with MinGW-w64 and tested under Wine:
#  1. the unit tests that need no pseudo-terminal, one Wine process per test program,
#     the window suites among them (CTest label "window") on the offscreen platform;
#  2. kelofw-cli.exe, kelo-config-cli.exe and kelo-link-demo.exe against the native
#     simulators, whose pseudo-terminals Wine sees as COM ports (the CTest cases
#     labelled "wine", winetests/wine-case.sh);
#  3. both windows on a private X server, driven with xdotool as a person would,
#     in a Wine folder with the fonts of a Windows desktop (Tahoma);
#  4. the Windows zip (CPack);
#  5. the Windows installer in a fresh Wine folder (scripts/test-windows-installer.sh).
# It prints the uploader's CPU share during a paced upload and how long it took.
# Run alone with scripts/test-windows.sh (it builds the native kelo-sim if needed);
# KELO_WINDOWS_STEPS="unit cli gui zip installer" picks steps, KELO_SCREENSHOTS=FOLDER
# saves pictures of both windows there.
set -euo pipefail
cd "$(dirname "$0")/.."
began=$(date +%s)

scripts/install-deps.sh windows
native=build/default
sim=$PWD/$native/tools/kelo-sim
# The native simulator, and the Linux kelo-config-cli the .exe is compared with.
if [ ! -x "$sim" ] || [ ! -x "$native/config/cli/kelo-config-cli" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$(nproc)" --target kelo-sim kelo-config-cli
fi
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
win=$PWD/build/windows

work=$(mktemp -d "${TMPDIR:-/tmp}/kelo-windows.XXXXXX")
export WINEPREFIX=$win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
background=()
cleanup() {
  local pid com
  for pid in "${background[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  # The COM ports of the windows' step lead into this run's folder: gone with it.
  if [ -n "${ports_mapped:-}" ]; then
    for com in 5 6; do
      scripts/wine-run.sh reg delete 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v "\\Device\\KeloSim$com" /f \
        >/dev/null 2>&1 </dev/null || true
      rm -f "$WINEPREFIX/dosdevices/com$com"
    done
  fi
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

steps=" ${KELO_WINDOWS_STEPS:-unit cli gui zip installer} "
step() {
  [[ "$steps" == *" $1 "* ]]
}

fail() {
  echo "FAILED: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    # What the screen showed: the windows, and the text of the newest one.
    local id
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      echo "window $id '$(xdotool getwindowname "$id")'" >&2
    done
    if [ -n "${id:-}" ]; then
      xdotool windowfocus "$id" 2>/dev/null || true
      copied >&2 || true
    fi
    if [ -n "${KELO_SCREENSHOTS:-}" ]; then
      xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$KELO_SCREENSHOTS/failure.png" || true
    fi
  fi
  exit 1
}

source scripts/wait-for.sh
# What the focused window copied with Ctrl+C (a message box copies its text,
# a field its selection): the clipboard is emptied first and read once it
# holds something.
copied() {
  printf '' | xclip -selection clipboard
  xdotool key ctrl+c
  wait_for 3 bash -c 'timeout 2 xclip -o -selection clipboard 2>/dev/null | grep -q .' || true
  timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true
}

# --- A private X server for the windows, there before Wine's desktop process starts ---
# The unit step needs it too: the window suites run on Qt's offscreen platform,
# but Qt's event dispatcher under Wine makes a hidden window all the same.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM  # the Windows Qt has only its own platform
if step unit || step gui; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  background+=("$!")
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=:$(cat "$work/display")
fi

# --- Wine: a private folder, COM5 and COM6 on stable links, one server for all ---
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "=== Making the Wine folder $WINEPREFIX ==="
  scripts/wine-run.sh wineboot -i >/dev/null 2>&1
fi
# The dialog font of a Windows desktop (Debian's fonts-wine): without it Qt
# finds no font for its fields under Wine and draws them empty.
fonts=$WINEPREFIX/drive_c/windows/Fonts
for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
  [ -f "$font" ] || fail "missing $font (Debian's fonts-wine)"
  cmp -s "$font" "$fonts/$(basename "$font")" || cp "$font" "$fonts/"
done
# A server kept running saves every later program the start-up.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p >/dev/null 2>&1
# Wine's own services start with the first program and stay with the server:
# started here, they hold no test's output open.
scripts/wine-run.sh wineboot >/dev/null 2>&1 </dev/null

# --- 1. Unit tests ---
if step unit; then
  echo "=== Windows unit tests under Wine ==="
  ctest --preset windows -j"$(nproc)" -LE wine
fi

# --- 2. Command-line programs against the native simulators ---
if step cli; then
  echo "=== Windows command-line programs under Wine against the native simulators ==="
  status=0
  # One at a time: the link and the paced upload keep to their timing only alone.
  ctest --preset windows -L wine -V >"$work/wine-cases.log" 2>&1 || status=$?
  grep -E '^ *[0-9]+/[0-9]+ Test|tests passed|Paced upload' "$work/wine-cases.log" | sed 's/^[0-9]*: //'
  [ "$status" -eq 0 ] || fail "Windows command-line cases: $(grep -A20 'FAILED' "$work/wine-cases.log" | head -40)"
fi

# Simulators for the windows (below).
sim_pid=""
# start_sim COM MODE [OPTIONS...]: kelo-sim on a pseudo-terminal (registered in
# a private ports.ini), with Wine's COMn link pointed at its line.
sim_runs=0
start_sim() {
  local com=$1 mode=$2 line="" log i
  shift 2
  sim_runs=$((sim_runs + 1))
  log=$work/sim$sim_runs.log
  # Line by line, so that its trace can be waited on.
  XDG_CONFIG_HOME=$work/xdg stdbuf -oL "$sim" "$mode" --com "$com" "$@" >"$log" 2>&1 &
  sim_pid=$!
  sim_log=$log
  background+=("$sim_pid")
  # It names its line as soon as it runs.
  wait_for 10 grep -q "^COM$com /" "$log" || true
  line=$(sed -n "s|^COM$com \(/.*\)$|\1|p" "$log" 2>/dev/null)
  [ -n "$line" ] || fail "kelo-sim did not start: $(cat "$log")"
  ln -sfn "$line" "$work/com$com"
}
stop_sim() {
  kill -TERM "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}

scripts/make-test-hex.sh >"$work/fw.hex"
hex_windows="Z:${work//\//\\}\\fw.hex"

# --- 3. The windows ---
if step gui; then
echo "=== The windows under Wine on a private X server ==="

# COM5 and COM6 on stable links, each pointed at a simulator's line below, and
# listed among the ports present. No fixed mapping of Wine's may point them
# elsewhere when its device manager starts again.
ports_mapped=1
for com in 5 6; do
  ln -sfn /dev/null "$work/com$com"
  scripts/wine-run.sh reg delete 'HKLM\Software\Wine\Ports' /v "COM$com" /f >/dev/null 2>&1 </dev/null || true
  scripts/wine-run.sh reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v "\\Device\\KeloSim$com" \
    /d "COM$com" /f >/dev/null 2>&1 </dev/null || fail "COM$com cannot be listed"
  ln -sfn "$work/com$com" "$WINEPREFIX/dosdevices/com$com"
done

# The visible windows whose title matches, oldest first.
windows_named() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}
# Waits for a window with that title that is not one of the ids after it.
new_window() {
  local title=$1 i id
  shift
  for ((i = 0; i < 600; i++)); do
    for id in $(windows_named "$title"); do
      [[ " $* " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# Waits until the window with this id is no longer shown.
window_gone() {
  wait_for 20 bash -c "! xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx '$1'"
}
# Whether the message box with this id says the text (read with Ctrl+C, again
# while the box is still settling).
box_says() {
  local id=$1 text=$2 attempt
  for attempt in $(seq 20); do
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    [[ "$(copied)" == *"$text"* ]] && return 0
  done
  return 1
}
# Types into the focused field until it holds the text: the first keys after a
# window appears may be lost while Wine settles. The field is read back through
# the clipboard.
type_into_field() {
  local text=$1 attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    xdotool key ctrl+a  # the typing replaces what the field held
    xdotool type --delay 15 "$text"
    xdotool key ctrl+a
    [ "$(copied)" = "$text" ] && return 0
  done
  return 1
}
# Moves the focus along the window's tab order, as a keyboard user does; the
# window suites check that order (Exit first, then the number fields...).
tab_to() {
  local count=$1
  [ "$count" -gt 0 ] || return 0
  xdotool key --delay 20 $(printf 'Tab %.0s' $(seq "$count"))
}
screenshot() {
  [ -n "${KELO_SCREENSHOTS:-}" ] || return 0
  xwd -id "$1" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$KELO_SCREENSHOTS/$2"
}

echo "--- kelofw.exe uploads through its window ---"
start_sim 5 boot
scripts/wine-run.sh "$win/uploader/window/kelofw.exe" >"$work/kelofw.log" 2>&1 </dev/null &
app=$!
background+=("$app")
main=$(new_window '^Kelo Firmware Uploader$') || fail "kelofw.exe shows no window: $(cat "$work/kelofw.log")"
xdotool windowfocus --sync "$main"
# The focus starts in the file name field.
type_into_field "$hex_windows" || fail "the file name field takes no text"
xdotool key shift+Tab  # the port list
xdotool type --delay 50 COM5
xdotool key Tab Tab space  # the file name, then Upload
question=$(new_window '^Kelo Firmware Uploader$' "$main") || fail "no question before the upload"
box_says "$question" "start?" || fail "the question is not 'OK to start?'"  # its blanks do not break
xdotool key Return  # Yes
done_box=$(new_window '^Kelo Firmware Uploader$' "$main" "$question") || fail "no message after the upload"
box_says "$done_box" "successfully" || fail "kelofw.exe reports no success"
xdotool key Return
window_gone "$done_box" || fail "the message after the upload stays"
screenshot "$main" kelofw-windows.png
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
stop_sim

echo "--- kelo-config.exe connects and saves the events it shows ---"
appdata=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/kelo
mkdir -p "$appdata"
printf '[Kelo Config]\r\nComm Port=3\r\n' >"$appdata/Kelo Configuration.ini"
start_sim 6 device --trace
scripts/wine-run.sh "$win/config/kelo-config.exe" >"$work/config.log" 2>&1 </dev/null &
app=$!
background+=("$app")
main=$(new_window '^Kelo Configuration') || fail "kelo-config.exe shows no window: $(cat "$work/config.log")"
xdotool windowfocus --sync "$main"
# The focus starts on Exit; Address, Retrig, BackStop and Run follow, holding
# 2, 0, 15 and 10 on a first start; then the Remote list (Monitor is disabled)
# and the COM field (3, from the profile written above). The first keys may be lost while Wine settles: the field
# reached is told by what it holds.
stop=0
for attempt in $(seq 12); do
  xdotool key Tab
  xdotool key ctrl+a
  case "$(copied)" in
    2) stop=1 ;;
    0) stop=2 ;;
    15) stop=3 ;;
    10) stop=4 ;;
    3) stop=6 ;;  # the COM field, from the profile (the Remote list reads empty)
    "") continue ;;
    *) fail "a field after Exit holds '$(copied)'" ;;
  esac
  break
done
[ "$stop" -gt 0 ] || fail "the window takes no keys"
tab_to $((6 - stop))
type_into_field 6 || fail "the COM field takes no text"
xdotool key Tab space  # Connect
# Save the events as a person would, until the device's log has come in: each
# attempt into a file of its own, the next once the device has answered more.
# The focus stays on Save after each. The link runs first (Write and Read are
# enabled again once the first answers are in).
# Whether the simulated device has answered at least $1 requests.
answered_at_least() {
  [ "$(grep -c answered "$sim_log")" -ge "$1" ]
}
wait_for 30 answered_at_least 12 || fail "the device is not asked"
tab_to 6  # from Connect past Write, Read, the list, Get All and Clear to Save
events=""
for attempt in 1 2 3 4 5 6 7 8; do
  answered=$(grep -c answered "$sim_log" || true)
  shown=$(windows_named '')
  xdotool windowfocus --sync "$main"
  xdotool key space
  dialog=$(new_window '' $shown) || fail "Save shows no file dialog"
  # The system's file dialog: the name typed into it, again while it stays
  # without a file (its first keys may be lost as it opens).
  for typing in 1 2 3 4 5; do
    xdotool windowfocus --sync "$dialog" 2>/dev/null || true
    xdotool key ctrl+a
    xdotool type --delay 15 "Z:${work//\//\\}\\events$attempt.txt"
    xdotool key Return
    wait_for 5 test -e "$work/events$attempt.txt" && break
  done
  [ -e "$work/events$attempt.txt" ] || fail "the events were not saved"
  if grep -q $'^Event = System Power-Up at .*\r$' "$work/events$attempt.txt"; then
    events=$work/events$attempt.txt
    break
  fi
  window_gone "$dialog" || fail "the file dialog stays"
  wait_for 20 answered_at_least "$((answered + 4))" ||
    fail "the device is asked nothing more"
done
[ -n "$events" ] || fail "the saved events: $(cat "$work/events$attempt.txt")"
window_gone "$dialog" || fail "the file dialog stays"
screenshot "$main" kelo-configuration-windows.png
shown=$(windows_named '')
xdotool windowfocus --sync "$main"
xdotool key Escape  # Exit, as the button
confirm=$(new_window '' $shown) || fail "Exit asks nothing"
box_says "$confirm" "Exit" || fail "Exit does not ask 'Confirm Exit'"
xdotool key Return  # OK
wait_for 20 bash -c "! kill -0 $app 2>/dev/null" || fail "kelo-config.exe did not end"
# The profile that was there is replaced by the number now in use.
grep -q '^Comm Port=6' "$appdata/Kelo Configuration.ini" ||
  fail "profile: $(cat "$appdata/Kelo Configuration.ini")"
stop_sim

fi

# --- 4. The zip ---
if step zip; then
  echo "=== Windows package ==="
  if [ ! -f "$native/docs/kelo manual.pdf" ]; then  # the packages carry the native build's manual
    cmake --preset default >/dev/null && cmake --build --preset default -j"$(nproc)" --target kelo_manual
  fi
  (cd "$win" && cpack -G ZIP >/dev/null)
  ls "$win"/kelo-*.zip
fi

# --- 5. The installer ---
if step installer; then
  bash scripts/test-windows-installer.sh
fi

echo "Windows part took $(($(date +%s) - began)) s"
