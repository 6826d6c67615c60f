#!/usr/bin/env bash
# Runs the window test programs on real X servers: each of a few displays is an
# Xvfb of 1366x768 with the openbox window manager, and the programs run there
# on the xcb platform, where activation, focus and the window frames are the
# desktop's own (the offscreen platform of ctest has none of them).
#
#   bash scripts/window-tests-x11.sh [build-folder]
#
# The programs are those ctest runs under a QApplication, listed by the build in
# <build>/tests/window-test-programs.txt. The run is sized to the machine's
# processors (nproc), as the CI's two cores or a shared desktop's eight:
#   QOLT_X_DISPLAYS  the displays, one worker each (default: one for every two
#                    processors, 1 to 3); each display's X server and window
#                    manager take their share of the processors beside the test.
#   QOLT_TEST_SHARDS the parts each program's tests are split into (GoogleTest's
#                    own partition, as ctest does; default: one per display, so
#                    that one display runs each program in one process).
#   QOLT_X_PART_TIMEOUT the seconds a part may take before it counts as hung
#                    (default: 2400 for a whole program, shared among its
#                    parts, more on fewer than 8 processors, and never more
#                    than 1200 for a part, so that a hung part on CI's two
#                    processors is ended and told well within CI's own time).
# Each program runs with glibc's MALLOC_PERTURB_ (as under ctest): the memory
# it frees is filled at once, so that a use of freed memory fails every time.
# A failing part prints its output; the status is 1 when any part failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
cores=$(nproc)
auto_displays=$((cores / 2))
((auto_displays >= 1)) || auto_displays=1
((auto_displays <= 3)) || auto_displays=3
displays=${QOLT_X_DISPLAYS:-$auto_displays}
shards=${QOLT_TEST_SHARDS:-$displays}
# The time a program takes grows as the processors get fewer; a part's share
# of it shrinks with the parts.
slow=$(((8 + cores - 1) / cores))
((slow >= 1)) || slow=1
part_timeout=$((2400 * slow / shards + 300))
((part_timeout <= 1200)) || part_timeout=1200
part_timeout=${QOLT_X_PART_TIMEOUT:-$part_timeout}
if ! [[ "$part_timeout" =~ ^0*[1-9][0-9]*$ ]]; then
    echo "window-tests-x11.sh: QOLT_X_PART_TIMEOUT wants a number of seconds (1 or more), not '$part_timeout'" >&2
    exit 2
fi
part_timeout=$((10#$part_timeout))
list="$build/tests/window-test-programs.txt"
[ -f "$list" ] || { echo "window-tests-x11.sh: $list is missing (build with -DQOLT_BUILD_TESTS=ON)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qolt-x11.XXXXXX")
pids=()
# The processes started under process $1, deepest first (the kernel lists each
# process's children under /proc).
descendants() {
    local child
    for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
        descendants "$child"
        echo "$child"
    done
}
cleanup() {
    # The workers stop their own servers; this only catches an interrupted run,
    # whose workers' X servers, window managers and test programs are ended
    # with them.
    for pid in "${pids[@]+"${pids[@]}"}"; do
        kill $(descendants "$pid") "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The queue: one line per part, "program shard"; workers take the next line
# under a lock.
while read -r program; do
    [ -n "$program" ] || continue
    for ((s = 0; s < shards; s++)); do echo "$program $s"; done
done <"$list" >"$work/queue"
echo 0 >"$work/next"

# The next part of the queue, or nothing when it is done.
take() {
    (
        flock 9
        n=$(cat "$work/next")
        echo $((n + 1)) >"$work/next"
        sed -n "$((n + 1))p" "$work/queue"
    ) 9>"$work/lock"
}

# Reads one line from the descriptor $1 within $2 seconds into REPLY.
await_line() {
    read -r -t "$2" -u "$1"
}

# One worker: starts its display and window manager, runs the parts it takes,
# stops both. Prints "FAILED <program> <shard>" for each failing part.
worker() {
    local id=$1 dir="$work/w$1"
    mkdir -p "$dir/cache" "$dir/config" "$dir/runtime"
    chmod 700 "$dir/runtime"
    mkfifo "$dir/ready"
    local ready
    exec {ready}<>"$dir/ready"

    # Xvfb writes the display number it took to the descriptor once it accepts
    # connections.
    Xvfb -displayfd "$ready" -screen 0 1366x768x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
    local xvfb=$!
    local display=""
    if await_line "$ready" 120; then display=$REPLY; fi
    if [ -z "$display" ]; then
        echo "window-tests-x11.sh: Xvfb did not start (worker $id):" >&2
        cat "$dir/xvfb.log" >&2
        kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true
        echo "FAILED display $id"
        return
    fi
    export DISPLAY=":$display"
    export XDG_CACHE_HOME="$dir/cache" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"

    # openbox runs its start-up command once it manages the screen.
    openbox --sm-disable --startup "sh -c 'echo up > $dir/ready'" >"$dir/openbox.log" 2>&1 &
    local wm=$!
    if ! await_line "$ready" 120; then
        echo "window-tests-x11.sh: openbox did not start on $DISPLAY:" >&2
        cat "$dir/openbox.log" >&2
        kill "$wm" "$xvfb" 2>/dev/null; wait "$wm" "$xvfb" 2>/dev/null || true
        echo "FAILED display $id"
        return
    fi

    local part program shard name status start
    while part=$(take) && [ -n "$part" ]; do
        read -r program shard <<<"$part"
        name=$(basename "$program")
        status=0
        start=$SECONDS
        (cd "$build/tests" && QT_QPA_PLATFORM=xcb MALLOC_PERTURB_=165 \
            GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
            timeout --kill-after=30 "$part_timeout" "$program" --gtest_brief=1) >"$dir/$name.$shard.log" 2>&1 || status=$?
        if [ "$status" != 0 ]; then
            # A part that crashed may have printed nothing: its status tells
            # how it ended (128 + the signal, 124 for the time limit, 137 when it was then killed).
            {
                echo "---- $name part $shard on $DISPLAY failed (status $status):"
                { grep -v '^QStandardPaths\|^qt\.qpa\.xcb' "$dir/$name.$shard.log" || true; } | tail -n 80
            } >&2
            echo "FAILED $name $shard (status $status)"
        fi
        echo "TOOK $((SECONDS - start)) $name $shard"
    done

    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    exec {ready}>&-
}

for ((i = 0; i < displays; i++)); do
    worker "$i" >"$work/result.$i" &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
pids=()
# The slowest parts, against the limit each had.
cat "$work"/result.* | awk '$1 == "TOOK"' | sort -k2,2nr |
    awk -v limit="$part_timeout" 'NR <= 3 { printf "slowest: %s part %s: %d s of %d s allowed\n", $3, $4, $2, limit }'
if cat "$work"/result.* | grep -q FAILED; then
    echo "Window tests on X (xcb, Xvfb 1366x768 + openbox): failed parts:" >&2
    cat "$work"/result.* | awk '$1 != "TOOK"' >&2
    exit 1
fi
[ "$status" = 0 ] || exit 1
echo "Window tests on X (xcb, Xvfb 1366x768 + openbox, $displays displays, $cores processors): all $(wc -l <"$work/queue") parts passed."
