#!/usr/bin/env bash
# Sets up, builds and runs every test headless, first in the default preset,
# then under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

# Root may open a terminal that another program holds exclusively and write
# into read-only folders; an installer may not. Where an ordinary user exists,
# the tests that depend on it run once more as that user.
run_as_ordinary_user() {
  local build="$PWD/build/$1" tests
  [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 || return 0
  for tests in platform/platform_tests config/ui/config_rules_tests; do
    if su nobody -s /bin/sh -c "test -x '$build/$tests'" 2>/dev/null; then
      echo "=== $tests as an ordinary user ==="
      su nobody -s /bin/sh -c "cd /tmp && HOME=/tmp '$build/$tests' --gtest_brief=1"
    fi
  done
}

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default asan)
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(nproc)"
  [ "$preset" != default ] || run_as_ordinary_user "$preset"
  ctest --preset "$preset" -j"$(nproc)"
done
