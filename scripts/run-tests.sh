#!/usr/bin/env bash
# Runs the whole suite headless. The window tests join in when a virtual
# X display can be had (xvfb-run), and are skipped otherwise. With the
# browser build's folder as second argument its tests run too, beside the
# desktop's: the unit tests as WebAssembly under Node, then the site in
# headless Chromium.
set -eu
build=$1
web=${2:-}
here=$(cd "$(dirname "$0")/.." && pwd)
webrc=0
if [ -n "$web" ]; then
  web=$(cd "$web" && pwd)
  desk=$(cd "$build" && pwd)
  modules=$(bash "$here/web/npm-deps.sh")
  (bash "$here/web/run-node-tests.sh" "$web" "$desk" > "$web/node-tests.log" 2>&1) & nodepid=$!
fi
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0"
cd "$build"
if command -v xvfb-run >/dev/null 2>&1; then
  export LUDO_XVFB=1
  xvfb-run -a -s "-screen 0 1280x1440x24" ctest --output-on-failure -j "$(nproc)" --timeout 300
else
  ctest --output-on-failure -j "$(nproc)" --timeout 300
fi || webrc=1
if [ -n "$web" ]; then
  wait $nodepid || webrc=1
  cat "$web/node-tests.log"
  echo "== the site in headless Chromium"
  LUDO_NODE_MODULES=$modules node "$here/web/e2e.js" "$web/site" "$desk" || webrc=1
fi
exit $webrc
