#!/usr/bin/env bash
# The demo exercise in ./demo-exercise and the program started on it.
#
#   bash scripts/demo.sh                 installs what is needed, builds, makes the demo
#                                        afresh (the old one is wiped) and starts the program
#   bash scripts/demo.sh --keep          starts the program again on the demo as it was
#                                        left: nothing installed, built or wiped
#   bash scripts/demo.sh --keep --bimestre 6
#                                        the same, after writing the RREO and RGF
#                                        datapackets of the 6th bimester into the demo's
#                                        data folder, as the fiscal-responsibility module
#                                        does when it prints that bimester (3 writes the
#                                        3rd bimester's again)
#
# Without a display the program runs under Xvfb. Other arguments go to the program.
# QOLT_JOBS sets how many compile jobs run at once (default: the number of
# processors), e.g. QOLT_JOBS=3 bash scripts/demo.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
demo="$top/demo-exercise"
keep=0
bimestre=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    --bimestre)
      [ $# -ge 2 ] || { echo "demo.sh: --bimestre wants 3 or 6" >&2; exit 2; }
      bimestre="$2"; shift ;;
    *) args+=("$1") ;;
  esac
  shift
done

if [ "$keep" = 1 ]; then
  if [ ! -f "$demo/QOLT.INI" ] || [ ! -x "$demo/vukqx" ]; then
    echo "demo.sh: there is no demo in $demo yet; run 'bash scripts/demo.sh' first" >&2
    exit 1
  fi
else
  bash "$top/scripts/install-deps.sh"
  # Configured as the test command configures ./build (line tables, a unity
  # build), so a later 'bash scripts/test.sh' reuses what is compiled here.
  bash "$top/scripts/build.sh" vukqx make_demo
  rm -rf "$demo"
  "$top/build/make_demo" "$demo"
  # The program looks for QOLT.INI beside itself, as it does when installed.
  cp "$top/build/vukqx" "$demo/vukqx"
fi
if [ -n "$bimestre" ]; then
  "$top/build/make_demo" --bimestre "$bimestre" "$demo"
fi

cd "$demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$demo/vukqx" "${args[@]+"${args[@]}"}"
fi
exec "$demo/vukqx" "${args[@]+"${args[@]}"}"
