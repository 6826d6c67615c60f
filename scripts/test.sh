#!/usr/bin/env bash
# Installs what is needed, builds and runs every test. QOLT_JOBS sets how many
# compile jobs and test programs run at once (default: the number of processors).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
# The configuration of scripts/build.sh: line tables only, a unity build.
bash "$top/scripts/build.sh"
cd "$top/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"${QOLT_JOBS:-$(nproc)}"
# The window test programs again on real X servers (Xvfb with the openbox
# window manager, the xcb platform), where activation and focus are the
# window manager's: a few displays side by side.
bash "$top/scripts/window-tests-x11.sh" "$top/build"
