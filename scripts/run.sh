#!/usr/bin/env bash
# Sets up, builds and starts Kelo Configuration against the built-in device
# simulator (no hardware needed). Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target kelo-config kelo-sim kelofw kelofw-cli

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting under a virtual X server (Xvfb), where nobody can see it."
  echo "Run this on a desktop to use the window."
  exec xvfb-run -a -s "-screen 0 1280x800x24" scripts/run-config-demo.sh build/default
fi
exec scripts/run-config-demo.sh build/default
