#!/usr/bin/env bash
# The Windows programs, cross-built with MinGW-w64 and tested under Wine:
#  1. the unit tests that need no pseudo-terminal, one Wine process per test program;
#  2. kelofw-cli.exe and kelo-link-demo.exe against the native simulators, whose
#     pseudo-terminals Wine sees as COM ports (HKLM\Software\Wine\Ports);
#  3. both windows on a private X server, driven with xdotool as a person would;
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
if [ ! -x "$sim" ]; then
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$(nproc)" --target kelo-sim
fi
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
win=$PWD/build/windows

work=$(mktemp -d "${TMPDIR:-/tmp}/kelo-windows.XXXXXX")
export WINEPREFIX=$win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
background=()
cleanup() {
  local pid
  for pid in "${background[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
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
      xdotool windowfocus "$id" key ctrl+c 2>/dev/null || true
      sleep 0.3
      timeout 5 xclip -o -selection clipboard >&2 2>/dev/null || true
    fi
    if [ -n "${KELO_SCREENSHOTS:-}" ]; then
      xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$KELO_SCREENSHOTS/failure.png" || true
    fi
  fi
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# --- A private X server for the windows, there before Wine's desktop process starts ---
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM  # the Windows Qt has only its own platform
if step gui; then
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
for com in 5 6; do
  ln -sfn /dev/null "$work/com$com"  # pointed at a simulator's line below
  scripts/wine-run.sh reg add 'HKLM\Software\Wine\Ports' /v "COM$com" /d "$work/com$com" /f \
    >/dev/null 2>&1
done
# Wine reads the Ports key when its server starts; a server kept running then
# saves every later program the start-up.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p >/dev/null 2>&1
# Wine's own services start with the first program and stay with the server:
# started here, they hold no test's output open.
scripts/wine-run.sh wineboot >/dev/null 2>&1 </dev/null

# --- 1. Unit tests ---
if step unit; then
  echo "=== Windows unit tests under Wine ==="
  ctest --preset windows -j"$(nproc)"
fi

# --- 2. Command-line programs against the native simulators ---
sim_pid=""
# start_sim COM MODE [OPTIONS...]: kelo-sim on a pseudo-terminal (registered in
# a private ports.ini), with Wine's COMn link pointed at its line.
sim_runs=0
start_sim() {
  local com=$1 mode=$2 line="" log i
  shift 2
  sim_runs=$((sim_runs + 1))
  log=$work/sim$sim_runs.log
  XDG_CONFIG_HOME=$work/xdg "$sim" "$mode" --com "$com" "$@" >"$log" 2>&1 &
  sim_pid=$!
  background+=("$sim_pid")
  for ((i = 0; i < 100; i++)); do
    sleep 0.1
    line=$(sed -n "s|^COM$com \(/.*\)$|\1|p" "$log" 2>/dev/null)
    [ -z "$line" ] || break
  done
  [ -n "$line" ] || fail "kelo-sim did not start: $(cat "$log")"
  ln -sfn "$line" "$work/com$com"
}
stop_sim() {
  kill -TERM "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
}

# A firmware image of 14336 bytes as Intel HEX, 16 bytes a record.
make_hex() {
  awk 'BEGIN {
    for (address = 0; address < 14336; address += 16) {
      sum = 16 + int(address / 256) + address % 256
      line = sprintf(":10%04X00", address)
      for (i = 0; i < 16; i++) {
        byte = (address * 7 + i * 13 + int(address / 256)) % 256
        sum += byte
        line = line sprintf("%02X", byte)
      }
      printf "%s%02X\r\n", line, (256 - sum % 256) % 256
    }
    printf ":00000001FF\r\n"
  }'
}
make_hex >"$work/fw.hex"
hex_windows="Z:${work//\//\\}\\fw.hex"
cli=$win/uploader/cli/kelofw-cli.exe

# A stuck upload must fail the test, not hang it.
# Its text comes with Windows line ends, taken off here.
run_cli() {
  local status=0
  timeout 300 scripts/wine-run.sh "$cli" "$hex_windows" "$@" >"$work/cli.out" 2>"$work/cli.err" \
    </dev/null || status=$?
  sed -i 's/\r$//' "$work/cli.out" "$work/cli.err"
  return "$status"
}

if step cli; then
echo "=== kelofw-cli.exe: full upload with verify ==="
start_sim 5 boot
run_cli COM5 --yes || fail "kelofw-cli.exe upload: $(cat "$work/cli.out" "$work/cli.err")"
for expected in "Device: KELOINT" "Verifying...OK" "Setting lock bits...OK" \
  "Firmware has been successfully uploaded"; do
  grep -qF "$expected" "$work/cli.out" || fail "kelofw-cli.exe: missing '$expected': $(cat "$work/cli.out")"
done
stop_sim

echo "=== kelofw-cli.exe: a board that refuses to erase ==="
start_sim 5 boot --wrong-reply e:1
status=0
run_cli COM5 --yes || status=$?
[ "$status" -eq 1 ] || fail "kelofw-cli.exe ended with $status, not 1"
grep -qx "Cannot erase device" "$work/cli.err" || fail "kelofw-cli.exe: $(cat "$work/cli.err")"
stop_sim

echo "=== kelofw-cli.exe: the line hangs up in the middle of the upload ==="
start_sim 5 boot --hang-up-after 40
status=0
run_cli COM5 --yes || status=$?
[ "$status" -eq 1 ] || fail "kelofw-cli.exe after a hang-up ended with $status, not 1: $(cat "$work/cli.err")"
grep -q "Firmware has been successfully uploaded" "$work/cli.out" && fail "success reported after a hang-up"
stop_sim

echo "=== kelofw-cli.exe: paced upload (19200 baud) ==="
# CPU seconds of the Wine servers (this user's), which carry every Wine call.
server_cpu() {
  local pid total=0
  for pid in $(pgrep -u "$(id -u)" -x 'wineserver|wineserver64'); do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
start_sim 5 boot --paced
TIMEFORMAT='%R %U %S'
server_before=$(server_cpu)
{ time run_cli COM5 --yes; } 2>"$work/time" || fail "paced upload: $(cat "$work/cli.out" "$work/cli.err")"
server_after=$(server_cpu)
read -r wall user system <"$work/time"
awk -v w="$wall" -v u="$user" -v s="$system" -v server=$((server_after - server_before)) \
  -v tick="$(getconf CLK_TCK)" 'BEGIN {
  printf "Paced upload under Wine: %.1f s; kelofw-cli.exe CPU %.2f s (%.1f %% of wall time, Wine start-up included); Wine server %.2f s\n",
    w, u + s, 100 * (u + s) / w, server / tick
}'
stop_sim

echo "=== kelo-link-demo.exe against kelo-sim device ==="
start_sim 6 device
# At the window's own link tick: a shorter one leaves Wine's slower round trips no room.
scripts/wine-run.sh "$win/tools/linkdemo/kelo-link-demo.exe" COM6 --timeout 120 \
  >"$work/demo.out" 2>&1 </dev/null || fail "kelo-link-demo.exe: $(cat "$work/demo.out")"
sed -i 's/\r$//' "$work/demo.out"
for expected in 'STATUS: Link is live  (Firmware Rev = 3v07)' '(*) SysOk' \
  'Event = System Power-Up at' '***Inputs = ' 'Machine name "Kelo Demo Unit  "'; do
  grep -qF -- "$expected" "$work/demo.out" || fail "kelo-link-demo.exe: missing '$expected': $(cat "$work/demo.out")"
done
stop_sim

fi

# --- 3. The windows ---
if step gui; then
echo "=== The windows under Wine on a private X server ==="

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
# What the focused window copied with Ctrl+C (a message box copies its text).
copied() {
  xdotool key ctrl+c
  sleep 0.3
  timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true
}
# Whether the message box with this id says the text (read with Ctrl+C,
# again while the box is still settling).
box_says() {
  local id=$1 text=$2 attempt
  for attempt in $(seq 20); do
    xdotool windowfocus "$id" 2>/dev/null || true
    [[ "$(copied)" == *"$text"* ]] && return 0
    sleep 0.25
  done
  return 1
}
# Types into the focused field until it holds the text: the first keys after
# a window appears may be lost while Wine settles. The field is read back
# through the clipboard. With a position, the field is clicked there first.
type_into_field() {
  local text=$1 attempt
  for attempt in 1 2 3 4 5; do
    if [ $# -eq 3 ]; then
      xdotool mousemove --window "$main" "$2" "$3" click 1
      sleep 0.2
    fi
    xdotool key ctrl+a  # the typing replaces what the field held
    xdotool type --delay 15 "$text"
    xdotool key ctrl+a
    [ "$(copied)" = "$text" ] && return 0
  done
  return 1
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
sleep 0.5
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
sleep 0.5
screenshot "$main" kelofw-windows.png
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
stop_sim

echo "--- kelo-config.exe connects and saves the events it shows ---"
appdata=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/kelo
mkdir -p "$appdata"
printf '[Kelo Config]\r\nComm Port=3\r\n' >"$appdata/Kelo Configuration.ini"
start_sim 6 device
scripts/wine-run.sh "$win/config/kelo-config.exe" >"$work/config.log" 2>&1 </dev/null &
app=$!
background+=("$app")
main=$(new_window '^Kelo Configuration') || fail "kelo-config.exe shows no window: $(cat "$work/config.log")"
xdotool windowfocus --sync "$main"
sleep 2  # the window settles into place before the first click
# The window's layout is fixed: the COM field, Save and Exit sit at known places.
type_into_field 6 314 54 || fail "the COM field takes no text"
xdotool key Tab space  # Connect
# Save the events as a person would, until the device's log has come in (a
# few link ticks): each attempt into a file of its own.
events=""
for attempt in 1 2 3 4 5 6 7 8; do
  shown=$(windows_named '')
  xdotool mousemove --window "$main" 615 222 click 1  # Save (the events)
  dialog=$(new_window '' $shown) || fail "Save shows no file dialog"
  xdotool windowfocus --sync "$dialog"
  sleep 0.5
  xdotool type --delay 15 "Z:${work//\//\\}\\events$attempt.txt"
  xdotool key Return
  wait_for 20 test -e "$work/events$attempt.txt" || fail "the events were not saved"
  if grep -q $'^Event = System Power-Up at .*\r$' "$work/events$attempt.txt"; then
    events=$work/events$attempt.txt
    break
  fi
  sleep 2
done
[ -n "$events" ] || fail "the saved events: $(cat "$work/events$attempt.txt")"
screenshot "$main" kelo-configuration-windows.png
shown=$(windows_named '')
xdotool mousemove --window "$main" 609 333 click 1  # Exit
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
