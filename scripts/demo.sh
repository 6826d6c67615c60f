#!/usr/bin/env bash
# Installs what is needed, builds, makes the demo exercise in ./demo-exercise and
# starts the program on it. Without a display the program runs under Xvfb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target vukqx make_demo
demo="$top/demo-exercise"
rm -rf "$demo"
"$top/build/make_demo" "$demo"
# The program looks for QOLT.INI beside itself, as it does when installed.
cp "$top/build/vukqx" "$demo/vukqx"
cd "$demo"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$demo/vukqx" "$@"
fi
exec "$demo/vukqx" "$@"
