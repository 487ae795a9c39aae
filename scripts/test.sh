#!/usr/bin/env bash
# Sets up, builds and runs every test headless, first in the default preset,
# then under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target briefly (when clang is there to build them). The default build is also
# made into the Debian package, which is installed (as root) and checked. The
# Windows programs are cross-built and tested under Wine (scripts/test-windows.sh).
#   scripts/test.sh [default] [asan] [fuzz] [windows]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

# Root may open a terminal that another program holds exclusively or that its
# permissions forbid, and write into read-only folders; an installer may not.
# Where an ordinary user exists, the tests that depend on it run once more as
# that user: serial trouble as each program reports it, and a simulator's line
# left free for the next user after a client is stopped or killed.
run_as_ordinary_user() {
  local build="$PWD/build/$1" tests options
  [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 || return 0
  for tests in platform/platform_tests config/rules/config_rules_tests config/link/link_tests \
               uploader/cli/kelofw_cli_tests uploader/window/kelofw_window_tests \
               config/ui/config_window_tests; do
    case "$tests" in
      *_window_tests) options="-silent" ;;  # QtTest
      *) options="--gtest_brief=1" ;;
    esac
    if su nobody -s /bin/sh -c "test -x '$build/$tests'" 2>/dev/null; then
      echo "=== $tests as an ordinary user ==="
      su nobody -s /bin/sh -c "cd /tmp && HOME=/tmp XDG_RUNTIME_DIR= '$build/$tests' $options"
    fi
  done
}

presets=("$@")
if [ ${#presets[@]} -eq 0 ]; then
  presets=(default asan)
  command -v clang++ >/dev/null && presets+=(fuzz)
  presets+=(windows)
fi
for preset in "${presets[@]}"; do
  if [ "$preset" = windows ]; then
    echo "=== windows ==="
    bash scripts/test-windows.sh
    continue
  fi
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
  [ "$preset" != default ] || run_as_ordinary_user "$preset"
  ctest --preset "$preset" -j"$(nproc)"
  [ "$preset" != default ] || scripts/test-package.sh "build/$preset"
done
