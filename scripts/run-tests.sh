#!/usr/bin/env bash
# Runs the whole suite headless. The window tests join in when a virtual
# X display can be had (xvfb-run), and are skipped otherwise.
set -eu
build=$1
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0"
cd "$build"
if command -v xvfb-run >/dev/null 2>&1; then
  export LUDO_XVFB=1
  xvfb-run -a -s "-screen 0 1280x1440x24" ctest --output-on-failure -j "$(nproc)" --timeout 300
else
  ctest --output-on-failure -j "$(nproc)" --timeout 300
fi
