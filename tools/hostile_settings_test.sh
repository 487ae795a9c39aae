#!/bin/bash
# Points ports.ini at files that must not hurt (a link to /dev/zero, a named
# pipe, a folder, a 100 MB file) and runs each command-line program on it: each
# must end on its own, name the file and why it was refused, and leave it as it
# was. Reading such a file used to block for ever or fill the memory; the memory
# limit below turns any such growth into a failure.
# Usage: hostile_settings_test.sh KELO_SIM KELOFW_CLI KELO_LINK_DEMO
set -u
sim=$1
cli=$2
demo=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME=$home
ini=$home/kelo/ports.ini
printf ':00000001FF\n' >"$home/empty.hex"
failures=0

make_file() {
    rm -rf "$ini"
    mkdir -p "$home/kelo"
    case $1 in
    zero) ln -s /dev/zero "$ini" ;;
    fifo) mkfifo "$ini" ;;
    folder) mkdir "$ini" ;;
    large) printf '[Ports]\n' >"$ini" && truncate -s 100M "$ini" ;;
    esac
}

describe() { stat -c '%F %s' "$ini"; }

check() {
    local kind=$1 name=$2
    shift 2
    make_file "$kind"
    local before
    before=$(describe)
    # 512 MB of address space: far more than the programs need, far less than
    # what reading /dev/zero or a huge file whole would take. AddressSanitizer
    # reserves terabytes up front, so its builds run without the limit.
    local limit=524288
    ldd "$1" 2>/dev/null | grep -q libasan && limit=unlimited
    (ulimit -v $limit && timeout 60 "$@") >"$home/out" 2>&1 </dev/null
    local status=$?
    if [ $status -eq 124 ] || [ $status -gt 128 ]; then
        echo "$name on $kind: hung or crashed ($status)"; cat "$home/out"; failures=$((failures + 1))
    elif ! grep -qF "cannot read $ini: " "$home/out"; then
        echo "$name on $kind: no message"; cat "$home/out"; failures=$((failures + 1))
    elif [ "$(describe)" != "$before" ]; then
        echo "$name on $kind: ports.ini changed to $(describe)"; failures=$((failures + 1))
    fi
}

for kind in zero fifo folder large; do
    check $kind kelo-sim "$sim" device --com 9
    check $kind kelofw-cli "$cli" "$home/empty.hex" COM3 --yes
    check $kind kelo-link-demo "$demo" COM9 --timeout 1
done
[ $failures -eq 0 ] && echo "all programs refused every file"
exit $((failures > 0))
