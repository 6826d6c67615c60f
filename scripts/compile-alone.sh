#!/usr/bin/env bash
# Compiles every source of every target alone, as a build without unity
# batches and without precompiled headers compiles it (-DQOLT_UNITY=OFF
# -DQOLT_PCH=OFF), with the flags of scripts/build.sh, but for its syntax and
# meaning only (-fsyntax-only: no code generated), in ./build-alone. A source
# that uses a name none of its own includes declares fails here, even where a
# unity batch or a precompiled header supplies the name in the other builds.
# The moc and uic outputs the sources include are generated first; no library
# or program is built. A source checked before is checked again only when it,
# one of its headers or its command changed.
#
# QOLT_JOBS sets how many compiler runs run at once (default: the number of
# processors).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
tree="$top/build-alone"
jobs=${QOLT_JOBS:-$(nproc)}
case "$jobs" in
  '' | *[!0-9]* | 0) echo "compile-alone.sh: QOLT_JOBS wants a number of jobs (1 or more), not '$jobs'" >&2; exit 2 ;;
esac
# The compile commands are read from Ninja's build files.
export CMAKE_GENERATOR=Ninja
# No compiler launcher: a cache has nothing to keep from a syntax-only run.
cmake -S "$top" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQOLT_BUILD_TESTS=ON -DQOLT_BUILD_BENCH=ON -DQOLT_UNITY=OFF -DQOLT_PCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null

# From the commands that build every target ("all" and the benchmarks), as
# Ninja would run them: each moc and uic step ("cmake -E cmake_autogen", run
# on every call, as the build does; it rewrites only what changed), then each
# compile command ("... -o <object> -c <source>") with -fsyntax-only and its
# dependency file beside a stamp of its own (the source itself among its
# dependencies: some sources are moc outputs), once every moc and uic output
# is there. The moc and uic steps of the build proper would first build every
# library the target links.
manifest="$tree/compile-alone.ninja"
ninja -C "$tree" -t commands all benchmarks | awk '
  function escape(text) { gsub(/\$/, "$$", text); return text }
  function path(text) { text = escape(text); gsub(/ /, "$ ", text); gsub(/:/, "$:", text); return text }
  BEGIN {
    print "ninja_required_version = 1.3"
    print "builddir = compile-alone"
    print "rule run"
    print "  command = ($cmd) && touch $out"
    print "  description = $what"
    print "rule alone"
    print "  command = rm -f $out && $cmd -MD -MT $out -MF $out.d -fsyntax-only && touch $out"
    print "  depfile = $out.d"
    print "  deps = gcc"
    print "  description = $what"
    print "build compile-alone/always: phony"
  }
  / -E cmake_autogen / {
    generated++
    print "build compile-alone/autogen-" generated ".ok: run compile-alone/always"
    print "  cmd = " escape($0)
    print "  what = moc and uic, step " generated
    steps = steps " compile-alone/autogen-" generated ".ok"
    next
  }
  $0 !~ /^(cd |: )/ && match($0, / -o [^ ]+ -c [^ ]+$/) {
    split(substr($0, RSTART + 1), tail, " ")
    object = tail[2]; source = tail[4]
    if (object in seen) next
    seen[object] = 1
    command = $0
    sub(/ -MD -MT [^ ]+ -MF [^ ]+/, "", command)
    compiles[++count] = "build compile-alone/" path(object) ".ok: alone"
    commands[count] = "  cmd = " escape(command) "\n  what = " escape(source)
  }
  END {
    if (count == 0) { print "compile-alone.sh: no compile command found" > "/dev/stderr"; exit 1 }
    for (i = 1; i <= count; i++) print compiles[i] (steps == "" ? "" : " ||" steps) "\n" commands[i]
  }
' >"$manifest"

sources=$(grep -c '^build .*: alone ' "$manifest")
if ninja -C "$tree" -f compile-alone.ninja -j"$jobs" -k 0; then
  echo "compile-alone: $sources sources compiled alone, none failed"
  exit 0
fi
# The sources whose step left no stamp.
failed=$(awk '/^build .*: alone / { stamp = $2; sub(/:$/, "", stamp) } /^  what = / && stamp { print stamp "\t" substr($0, 10); stamp = "" }' \
  "$manifest" | sed 's/\$\$/$/g; s/\$:/:/g; s/\$ / /g' | while IFS=$'\t' read -r stamp source; do
  [ -e "$tree/$stamp" ] || echo "$source"
done)
echo "compile-alone: FAILED: $(printf '%s\n' "$failed" | grep -c .) of $sources sources not compiled alone:" >&2
printf '%s\n' "$failed" | sed 's/^/  /' >&2
exit 1
