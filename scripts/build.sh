#!/usr/bin/env bash
# Configures ./build and builds it: every target (the tests included, the
# benchmarks not), or only the targets named.
#
#   bash scripts/build.sh                    every target but the benchmarks
#   bash scripts/build.sh vukqx make_demo    the program and the demo maker
#   bash scripts/build.sh benchmarks         the benchmarks (build/bench/bench_*)
#
# The test command (scripts/test.sh) and the demo command (scripts/demo.sh)
# build through here with the same configuration, so either reuses what the
# other compiled. QOLT_JOBS sets how many compile jobs run at once (default:
# the number of processors), e.g. QOLT_JOBS=3 on a shared machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QOLT_JOBS:-$(nproc)}
case "$jobs" in
  '' | *[!0-9]* | 0) echo "build.sh: QOLT_JOBS wants a number of jobs (1 or more), not '$jobs'" >&2; exit 2 ;;
esac
# A new build tree uses Ninja, which compiles a target's sources while the
# libraries it links are still being built (make waits for each library);
# a tree already configured keeps its generator.
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
# Line tables only (-g1): enough for the stack traces of a failing test and for
# a debugger's "where", and the build takes far less time and memory than with
# full debug information. A unity build (QOLT_UNITY) compiles each target's
# sources in batches: the full build pays each compiler run's fixed cost (the
# precompiled header, the Qt headers) once per batch, not once per source.
# No precompiled headers (QOLT_PCH=OFF): with the sources in batches each
# header is parsed once per batch anyway, and loading a precompiled header of
# 140 to 200 MB into every compiler run cost more (in system time, its pages
# faulted in) than it saved: the whole build took about a fifth less CPU time
# and wall time without it.
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQOLT_BUILD_TESTS=ON -DQOLT_BUILD_BENCH=ON -DQOLT_UNITY=ON -DQOLT_PCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
targets=()
for t in "$@"; do
  targets+=(--target "$t")
done
cmake --build "$top/build" -j"$jobs" "${targets[@]+"${targets[@]}"}"
