#!/usr/bin/env bash
# One case of the Windows command-line programs under Wine against the native
# simulators: the simulator runs on a pseudo-terminal, Wine's COMn is pointed
# at it (dosdevices/comN), and the .exe runs through the build's emulator
# (scripts/wine-run.sh). CTest runs each case as a test of its own
# (winetests/CMakeLists.txt); by hand:
#   KELO_SIM=build/default/tools/kelo-sim KELO_WINDOWS_BUILD=build/windows \
#     winetests/wine-case.sh CASE
# Cases: the functions named case_* below. Each uses COM numbers of its own, so
# that cases may run side by side in one Wine folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
win=$(cd "${KELO_WINDOWS_BUILD:-$here/build/windows}" && pwd)
sim=${KELO_SIM:-$here/build/default/tools/kelo-sim}
native_config_cli=${KELO_NATIVE_CONFIG_CLI:-$here/build/default/config/cli/kelo-config-cli}
emulator=${KELO_EMULATOR:-$here/scripts/wine-run.sh}
export WINEPREFIX=${WINEPREFIX:-$win/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d "${TMPDIR:-/tmp}/kelo-wine-case.XXXXXX")
sims=()
links=()
listed=()
serialcomm='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'
cleanup() {
  local pid link value
  for pid in "${sims[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  for link in "${links[@]}"; do
    rm -f "$link"
  done
  for value in "${listed[@]}"; do
    "$emulator" reg delete "$serialcomm" /v "$value" /f >/dev/null 2>&1 </dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

[ -x "$sim" ] || fail "no native simulator at $sim (build the default preset's kelo-sim)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$emulator" wineboot -i >/dev/null 2>&1 </dev/null
fi

# start_sim COM MODE [OPTIONS...]: kelo-sim on a pseudo-terminal, registered in
# a private ports.ini; Wine's COMn is pointed at its line once it names it.
start_sim() {
  local com=$1 mode=$2 line="" log i
  shift 2
  log=$work/sim-com$com.log
  XDG_CONFIG_HOME=$work/xdg "$sim" "$mode" --com "$com" "$@" >"$log" 2>&1 &
  sims+=("$!")
  # The simulator names its line as soon as it runs.
  for ((i = 0; i < 200; i++)); do
    line=$(sed -n "s|^COM$com \(/.*\)$|\1|p" "$log" 2>/dev/null)
    [ -n "$line" ] && break
    kill -0 "${sims[-1]}" 2>/dev/null || fail "kelo-sim ended: $(cat "$log")"
    sleep 0.05
  done
  [ -n "$line" ] || fail "kelo-sim did not start: $(cat "$log")"
  # Listed among the ports present, as Windows lists a plugged-in adapter. No
  # fixed mapping of Wine's (HKLM\Software\Wine\Ports) may point COMn
  # elsewhere when Wine's device manager starts again. These calls come first:
  # they may start Wine's services, which write the COM links.
  "$emulator" reg delete 'HKLM\Software\Wine\Ports' /v "COM$com" /f >/dev/null 2>&1 </dev/null || true
  "$emulator" reg add "$serialcomm" /v "\\Device\\KeloSim$com" /d "COM$com" /f >/dev/null 2>&1 </dev/null ||
    fail "COM$com cannot be listed in $serialcomm"
  listed+=("\\Device\\KeloSim$com")
  mkdir -p "$WINEPREFIX/dosdevices"
  ln -sfn "$line" "$WINEPREFIX/dosdevices/com$com"
  links+=("$WINEPREFIX/dosdevices/com$com")
}

# run EXE ARGS...: the program under Wine, its output in $work/out and
# $work/err without Windows line ends, its exit status in $status. A stuck
# program fails the case instead of hanging it.
status=0
run() {
  local exe=$1
  shift
  status=0
  timeout 300 "$emulator" "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  cp "$work/out" "$work/out.raw"
  sed -i 's/\r$//' "$work/out" "$work/err"
}
expect_status() {
  [ "$status" -eq "$1" ] || fail "exit status $status, not $1: $(cat "$work/out" "$work/err")"
}
expect_out() {
  local text
  for text in "$@"; do
    grep -qF -- "$text" "$work/out" || fail "missing '$text' in: $(cat "$work/out" "$work/err")"
  done
}
windows_path() {
  echo "Z:${1//\//\\}"
}

# A test firmware image as Intel HEX, written to $1.
make_hex() {
  "$here/scripts/make-test-hex.sh" >"$1"
}

fwcli=$win/uploader/cli/kelofw-cli.exe
configcli=$win/config/cli/kelo-config-cli.exe

# --- kelofw-cli.exe ---

case_upload() {
  make_hex "$work/fw.hex"
  start_sim 5 boot
  run "$fwcli" "$(windows_path "$work/fw.hex")" COM5 --yes
  expect_status 0
  expect_out "Device: KELOINT" "Verifying...OK" "Setting lock bits...OK" \
    "Firmware has been successfully uploaded"
}

case_upload_file_in_a_folder_named_beyond_ascii() {
  local folder="$work/José Дмитрий"
  mkdir -p "$folder"
  make_hex "$folder/прошивка é.hex"
  start_sim 10 boot
  run "$fwcli" "$(windows_path "$folder/прошивка é.hex")" COM10 --yes
  expect_status 0
  expect_out "Firmware has been successfully uploaded"
}

case_board_refuses_to_erase() {
  make_hex "$work/fw.hex"
  start_sim 11 boot --wrong-reply e:1
  run "$fwcli" "$(windows_path "$work/fw.hex")" COM11 --yes
  expect_status 1
  grep -qx "Cannot erase device" "$work/err" || fail "kelofw-cli.exe: $(cat "$work/err")"
}

case_line_hangs_up_during_the_upload() {
  make_hex "$work/fw.hex"
  start_sim 12 boot --hang-up-after 40
  run "$fwcli" "$(windows_path "$work/fw.hex")" COM12 --yes
  expect_status 1
  if grep -q "Firmware has been successfully uploaded" "$work/out"; then
    fail "success reported after a hang-up"
  fi
}

# Prints the CPU the upload cost against its wall time (not a pass condition:
# a busy machine changes the figures).
case_paced_upload() {
  make_hex "$work/fw.hex"
  start_sim 13 boot --paced
  local began ended cpu_before cpu_after server_before server_after
  # CPU of this shell's children (the program under Wine, once reaped) and of
  # the Wine servers of this user, which carry every Wine call.
  server_cpu() {
    local pid total=0
    for pid in $(pgrep -u "$(id -u)" -x 'wineserver|wineserver64'); do
      total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
    done
    echo "$total"
  }
  # What Wine's start and end of the program cost alone, to tell it apart.
  cpu_before=$(awk '{print $16 + $17}' /proc/$$/stat)
  run "$fwcli" --version
  cpu_after=$(awk '{print $16 + $17}' /proc/$$/stat)
  local start_up=$((cpu_after - cpu_before))
  began=$(date +%s.%N)
  cpu_before=$(awk '{print $16 + $17}' /proc/$$/stat)
  server_before=$(server_cpu)
  run "$fwcli" "$(windows_path "$work/fw.hex")" COM13 --yes
  cpu_after=$(awk '{print $16 + $17}' /proc/$$/stat)
  server_after=$(server_cpu)
  ended=$(date +%s.%N)
  expect_status 0
  expect_out "Firmware has been successfully uploaded"
  awk -v b="$began" -v e="$ended" -v c=$((cpu_after - cpu_before)) -v u="$start_up" \
    -v s=$((server_after - server_before)) -v tick="$(getconf CLK_TCK)" 'BEGIN {
    w = e - b
    printf "Paced upload under Wine: %.1f s; kelofw-cli.exe CPU %.2f s (%.1f %% of wall time; %.1f %% without the %.2f s of a bare start); Wine server %.2f s (%.1f %%)\n",
      w, c / tick, 100 * c / tick / w, 100 * (c - u) / tick / w, u / tick, s / tick, 100 * s / tick / w
  }'
}

# --- kelo-config-cli.exe ---

case_config_cli_help_version_and_wrong_arguments() {
  run "$configcli" --help
  expect_status 0
  head -n1 "$work/out" | grep -qx "usage: kelo-config-cli COMn COMMAND \[options\]" ||
    fail "help: $(cat "$work/out")"
  run "$configcli" --version
  expect_status 0
  # The suite's one version, as the Linux program says it.
  [ "$(cat "$work/out")" = "$("$native_config_cli" --version)" ] || fail "version: $(cat "$work/out")"
  run "$configcli" COM12 status
  expect_status 2
  [ ! -s "$work/out" ] || fail "output for wrong arguments: $(cat "$work/out")"
  [ "$(cat "$work/err")" = "kelo-config-cli: not a port: COM12 (expected COM1 to COM9, or 1 to 9)
Try 'kelo-config-cli --help'." ] || fail "wrong arguments: $(cat "$work/err")"
}

case_config_cli_status() {
  start_sim 6 device --name "Kelo Wine Unit"
  run "$configcli" COM6 status
  expect_status 0
  expect_out "Firmware Rev = 3v07" "SysOk = on" "KELO CONFIGURATION SETTINGS" \
    "Machine Name = Kelo Wine Unit" "Run Timer = 10"
  # Lines end with CR LF, as in the window's saved files.
  [ "$(grep -c $'\r$' "$work/out.raw")" -eq "$(wc -l <"$work/out.raw")" ] ||
    fail "lines without CR LF"
}

# The event list, CSV and JSON of the .exe are byte for byte those of the
# Linux program on the same device.
case_config_cli_events_match_the_linux_program() {
  [ -x "$native_config_cli" ] || fail "no native kelo-config-cli at $native_config_cli"
  start_sim 7 device
  local format
  for format in "" --csv; do
    run "$configcli" COM7 events $format --output "$(windows_path "$work/exe$format.txt")"
    expect_status 0
    XDG_CONFIG_HOME=$work/xdg "$native_config_cli" COM7 events $format \
      --output "$work/linux$format.txt" </dev/null >/dev/null 2>"$work/linux.err" ||
      fail "native kelo-config-cli: $(cat "$work/linux.err")"
    cmp "$work/exe$format.txt" "$work/linux$format.txt" ||
      fail "events $format differ: $(diff "$work/exe$format.txt" "$work/linux$format.txt" | head)"
  done
  grep -q $'^Event = System Power-Up at .*\r$' "$work/exe.txt" || fail "events: $(cat "$work/exe.txt")"
}

case_config_cli_set_clock_and_service() {
  start_sim 8 device
  local before
  before=$(date +%s)
  run "$configcli" COM8 set-clock
  expect_status 0
  head -n1 "$work/out" | grep -q "^Time:" || fail "set-clock: $(cat "$work/out" "$work/err")"
  # The clock read back is this PC's time (the date as the device shows it).
  expect_out "Time:$(date -d "@$before" +%m/%d/%y)"
  run "$configcli" COM8 set-service
  expect_status 0
  expect_out "Next due"
}

case_config_cli_output_into_a_folder_named_beyond_ascii() {
  start_sim 9 device
  local folder="$work/Отчёты é"
  mkdir -p "$folder"
  run "$configcli" COM9 status --output "$(windows_path "$folder/статус.txt")"
  expect_status 0
  grep -q $'^Firmware Rev = 3v07\r$' "$folder/статус.txt" || fail "no report in $folder"
}

case_config_cli_silent_device_and_missing_port() {
  start_sim 4 device --fault silence
  run "$configcli" COM4 status
  expect_status 1
  grep -qF "kelo-config-cli: COM4: STATUS: Error- No Status from kelo" "$work/err" ||
    fail "silent device: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "output from a silent device: $(cat "$work/out")"
  rm -f "$WINEPREFIX/dosdevices/com3"
  run "$configcli" COM3 status
  expect_status 1
  grep -qF "kelo-config-cli: COM3: STATUS: Port Open timed out - COM3:" "$work/err" ||
    fail "missing port: $(cat "$work/err")"
}

# --- kelo-link-demo.exe ---

case_link_demo() {
  start_sim 2 device
  run "$win/tools/linkdemo/kelo-link-demo.exe" COM2 --timeout 120
  expect_status 0
  expect_out 'STATUS: Link is live  (Firmware Rev = 3v07)' '(*) SysOk' 'Event = System Power-Up at' \
    '***Inputs = ' 'Machine name "Kelo Demo Unit  "'
}

name=${1:?which case}
declare -F "case_$name" >/dev/null || fail "no case '$name'"
"case_$name"
echo "passed: $name"
