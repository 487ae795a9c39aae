#!/bin/bash
# Runs kelo-sim as a device on a private COM number and connects kelo-link-demo
# to it: the demo must show the live link, the status and decoded events.
# Usage: link_demo_test.sh KELO_SIM KELO_LINK_DEMO
set -u
sim=$1
demo=$2
home=$(mktemp -d)
trap 'kill -TERM "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home

"$sim" device --com 9 >"$home/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^COM9 ' "$home/sim.out" && break
    sleep 0.1
done
grep -q '^COM9 ' "$home/sim.out" || { echo "kelo-sim did not start"; cat "$home/sim.out"; exit 1; }

# A port name with anything after its number names no port.
for wrong in COM9x 9junk COM09 COM10; do
    "$demo" "$wrong" --timeout 1 >/dev/null 2>&1
    wrong_status=$?
    [ $wrong_status -eq 2 ] || { echo "kelo-link-demo $wrong ended with $wrong_status, not 2"; exit 1; }
done

output=$("$demo" COM9 --tick 30 --timeout 60)
status=$?
echo "$output"
[ $status -eq 0 ] || { echo "kelo-link-demo failed with $status"; exit 1; }
for expected in 'STATUS: Link is live  (Firmware Rev = 3v07)' '(\*) SysOk' \
    'Event = System Power-Up at' '\*\*\*Inputs = ' 'Machine name "Kelo Demo Unit  "'; do
    grep -q -- "$expected" <<<"$output" || { echo "missing: $expected"; exit 1; }
done

kill -TERM "$sim_pid"
wait "$sim_pid"
sim_status=$?
[ $sim_status -eq 0 ] || { echo "kelo-sim ended with $sim_status"; exit 1; }
grep -q COM9 "$home/kelo/ports.ini" && { echo "COM9 still registered"; exit 1; }
exit 0
