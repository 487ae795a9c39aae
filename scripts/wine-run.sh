#!/usr/bin/env bash
# Runs a Windows program under Wine in this tree's private Wine folder
# (build/windows/wineprefix unless WINEPREFIX names another), without Wine's
# debug chatter. CMake uses it to run the cross-built tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when the folder is first made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exec "$wine" "$@"
