#!/usr/bin/env bash
# Installs what is needed, builds and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
# Line tables only (-g1): enough for the stack traces of a failing test and for
# a debugger's "where", and the build takes far less time and memory than with
# full debug information. A unity build (QOLT_UNITY) compiles each target's
# sources in batches: the full build pays each compiler run's fixed cost (the
# precompiled header, the Qt headers) once per batch, not once per source.
bash "$top/scripts/build.sh" -DQOLT_BUILD_TESTS=ON -DQOLT_BUILD_BENCH=ON -DQOLT_UNITY=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
cd "$top/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
# The window test programs again on real X servers (Xvfb with the openbox
# window manager, the xcb platform), where activation and focus are the
# window manager's: a few displays side by side.
bash "$top/scripts/window-tests-x11.sh" "$top/build"
