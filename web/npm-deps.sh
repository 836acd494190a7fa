#!/usr/bin/env bash
# Installs what the browser tests take from npm (web/package.json: only
# puppeteer-core, which drives the system's Chromium and downloads no
# browser) into the cache outside the clone, once per version. Prints the
# node_modules folder on its last line; without the npm registry it says so
# and fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cache=${LUDO_WEB_CACHE:-$HOME/.cache/ludo-web}
key=$(sha256sum "$here/package.json" | cut -c1-12)
dir=$cache/npm-$key
if [ ! -f "$dir/.done" ]; then
  mkdir -p "$dir"
  cp "$here/package.json" "$dir/package.json"
  if ! (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent >&2); then
    echo "npm-deps: could not install puppeteer-core from the npm registry (no network to it?)" >&2
    exit 1
  fi
  touch "$dir/.done"
fi
echo "$dir/node_modules"
