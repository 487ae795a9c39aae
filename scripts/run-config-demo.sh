#!/usr/bin/env bash
# Starts a simulated Kelo device and opens Kelo Configuration ready to talk to it.
#
#   scripts/run-config-demo.sh [BUILD_DIR] [COM]
#
# kelo-sim plays a running device on a pseudo-terminal and registers it as COM
# number COM (default 3) in a private configuration folder; the window's profile
# in that folder holds the same number, so pressing Connect brings in the
# device's status and events. Your own settings and port numbers are not
# touched. Everything stops when the window is closed.
set -euo pipefail

build_dir=${1:-build/default}
com=${2:-3}
sim="$build_dir/tools/kelo-sim"
window="$build_dir/config/kelo-config"

for program in "$sim" "$window"; do
  if [ ! -x "$program" ]; then
    echo "Not built yet: $program (build the kelo-sim and kelo-config targets first)" >&2
    exit 1
  fi
done
if ! [[ "$com" =~ ^[1-9]$ ]]; then
  echo "COM must be a number from 1 to 9, not '$com'" >&2
  exit 2
fi

config_home=$(mktemp -d "${TMPDIR:-/tmp}/kelo-demo.XXXXXX")
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -rf "$config_home"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export XDG_CONFIG_HOME="$config_home"
mkdir -p "$config_home/kelo"
printf '[Kelo Config]\nComm Port=%s\n' "$com" >"$config_home/kelo/Kelo Configuration.ini"

"$sim" device --com "$com" >"$config_home/kelo-sim.log" 2>&1 &
sim_pid=$!

# Wait (at most 5 s) for the simulator to register its line as COM$com.
for _ in $(seq 50); do
  grep -qs "^COM$com=" "$config_home/kelo/ports.ini" && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "kelo-sim stopped:" >&2
    cat "$config_home/kelo-sim.log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -qs "^COM$com=" "$config_home/kelo/ports.ini"; then
  echo "kelo-sim did not register COM$com in time:" >&2
  cat "$config_home/kelo-sim.log" >&2
  exit 1
fi

cat <<TEXT
Simulated Kelo device on COM$com ($(sed -n "s/^COM$com=//p" "$config_home/kelo/ports.ini")).
Kelo Configuration opens with COM $com filled in: press Connect.

With a real device instead, start $window on its own, type the
number of your USB serial adapter into the COM field (hold the mouse over the
field to see the numbers present) and press Connect.
TEXT

"$window"
