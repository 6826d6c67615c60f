#!/usr/bin/env bash
# Configures and builds into ./build (tests included).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# A new build tree uses Ninja, which compiles a target's sources while the
# libraries it links are still being built (make waits for each library);
# a tree already configured keeps its generator.
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$top/build" -j"$(nproc)"
