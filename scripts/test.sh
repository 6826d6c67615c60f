#!/usr/bin/env bash
# Installs what is needed, builds and runs every test. QOLT_JOBS sets how many
# compile jobs and test programs run at once (default: the number of processors).
# QOLT_TEST_TIMEOUT sets the seconds each test process under ctest may take
# (default 600; ctest reads it, so it holds for a plain ctest in build/ too);
# the window tests on X have their own (see scripts/window-tests-x11.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# A bad value is refused before anything is installed or built.
test_timeout=${QOLT_TEST_TIMEOUT-}
if [ -n "$test_timeout" ] && ! [[ "$test_timeout" =~ ^0*[1-9][0-9]*$ ]]; then
  echo "test.sh: QOLT_TEST_TIMEOUT wants a number of seconds (1 or more), not '$test_timeout'" >&2
  exit 2
fi
bash "$top/scripts/install-deps.sh"
# The configuration of scripts/build.sh: line tables only, a unity build.
bash "$top/scripts/build.sh"
cd "$top/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${QOLT_JOBS:-$(nproc)}"
# The window test programs again on real X servers (Xvfb with the openbox
# window manager, the xcb platform), where activation and focus are the
# window manager's: a few displays side by side.
bash "$top/scripts/window-tests-x11.sh" "$top/build"
