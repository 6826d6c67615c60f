#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs them. Any error either reports in our code fails the job.
#
# The Firebird engine is loaded with dlopen and is not built with the sanitizers.
# Its threads still wind down while a program exits, and the leak checker, which
# stops every thread at exit, then crashes now and then; so leaks are checked in
# the programs that never start the engine (QOLT_LEAK_CHECKED below), and the
# others run with every address and undefined-behaviour check but the leak one.
# What the system libraries keep until exit is suppressed by library name
# (scripts/sanitizers/lsan.supp), never anything of ours.
#
# QOLT_SANITIZE_TESTS: the test programs to build and run (default: the list
# below, chosen to keep CI short; "all" runs the whole suite).
# QOLT_SANITIZE_JOBS: the compile jobs and the shards run at once (default:
# QOLT_JOBS, as the other scripts, else the number of processors).
# QOLT_SANITIZE_TIMEOUT: the seconds a shard may take before it counts as hung
# (default 1200, so that a hung shard on CI's two processors is ended and told
# well within CI's own time).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs_from=QOLT_SANITIZE_JOBS
[ -n "${QOLT_SANITIZE_JOBS:-}" ] || jobs_from=QOLT_JOBS
jobs=${QOLT_SANITIZE_JOBS:-${QOLT_JOBS:-$(nproc)}}
shard_timeout=${QOLT_SANITIZE_TIMEOUT:-1200}
# Refused before anything is built unless a whole number of 1 or more, as the
# other scripts take them ("00" would read as none: every job at once, or no
# time limit at all).
if ! [[ "$jobs" =~ ^0*[1-9][0-9]*$ ]]; then
  echo "sanitizers.sh: $jobs_from wants a number of jobs (1 or more), not '$jobs'" >&2
  exit 2
fi
if ! [[ "$shard_timeout" =~ ^0*[1-9][0-9]*$ ]]; then
  echo "sanitizers.sh: QOLT_SANITIZE_TIMEOUT wants a number of seconds (1 or more), not '$shard_timeout'" >&2
  exit 2
fi
jobs=$((10#$jobs))
shard_timeout=$((10#$shard_timeout))
default_tests="test_platform test_dataset test_controls test_firebird test_court_export test_xml_files test_xml_export test_shell test_demonstratives test_registers"
tests=${QOLT_SANITIZE_TESTS:-$default_tests}
# Test programs that never load the Firebird engine.
export QOLT_LEAK_CHECKED=" test_platform test_controls test_xml_files test_dataset "

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Ninja for a new tree, as scripts/build.sh.
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# -O1, as the sanitizers' own guides advise: their checks are the same, and the
# instrumented build takes about a fifth less time than at -O2. Line tables
# (-g1) are all their reports need to name file and line. A unity build, as in
# scripts/test.sh: the sources of a target compiled in batches.
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DQOLT_BUILD_TESTS=ON -DQOLT_BUILD_BENCH=OFF -DQOLT_UNITY=ON -DQOLT_PCH=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null

if [ "$tests" = "all" ]; then
  cmake --build "$top/build-asan" -j"$jobs"
  tests=$(cd "$top/build-asan/tests" && find . -maxdepth 1 -type f -executable -name 'test_*' -printf '%f\n')
else
  # The program too: the shell tests start it as a child process.
  # shellcheck disable=SC2086
  cmake --build "$top/build-asan" -j"$jobs" --target vukqx $tests
fi

export ASAN_OPTIONS_COMMON="abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$top/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export top shard_timeout

# Each program runs in QOLT_SANITIZE_SHARDS processes (GoogleTest's own
# partition, as ctest runs them), so that the slowest program (the shell's,
# whose stop and signal tests start the program) does not alone set the time
# of the step; a shard's output is shown only when it fails.
shards=${QOLT_SANITIZE_SHARDS:-3}
run_one() {
  local log="$top/build-asan/$1.$2.log" leaks=0 start=$SECONDS
  case "$QOLT_LEAK_CHECKED" in *" $1 "*) leaks=1 ;; esac
  local status=0
  GTEST_TOTAL_SHARDS=$3 GTEST_SHARD_INDEX=$2 ASAN_OPTIONS="detect_leaks=$leaks:$ASAN_OPTIONS_COMMON" \
    timeout --kill-after=30 "$shard_timeout" "$top/build-asan/tests/$1" --gtest_brief=1 >"$log" 2>&1 || status=$?
  if [ "$status" = 0 ]; then
    echo "passed: $1 $(($2 + 1))/$3 ($((SECONDS - start)) s)"
  else
    # 124: the shard took longer than QOLT_SANITIZE_TIMEOUT (137: then killed).
    echo "FAILED: $1 $(($2 + 1))/$3 ($((SECONDS - start)) s, status $status)"
    cat "$log"
    return 1
  fi
}
export -f run_one
# shellcheck disable=SC2086
units=$(for t in $tests; do for ((i = 0; i < shards; i++)); do echo "$t $i $shards"; done; done)
results=$(printf '%s\n' "$units" | xargs -P "$jobs" -L1 bash -c 'run_one "$@"' run_one || true)
printf '%s\n' "$results"
passed=$(printf '%s\n' "$results" | grep -c '^passed: ' || true)
failed=$(printf '%s\n' "$results" | grep -c '^FAILED: ' || true)
expected=$(printf '%s\n' "$units" | grep -c .)
echo "sanitizers: $passed passed, $((expected - passed)) failed (program shards)"
[ "$passed" -eq "$expected" ] && [ "$failed" -eq 0 ]
