#!/usr/bin/env bash
# Gathers the site into one folder: the page, the game's .js/.wasm/.data,
# the manifest, the service worker (named after the files' digest) and the
# icons, drawn by the game's own art code.
#   web/make-site.sh BUILD-WEB DESKTOP-BUILD OUT
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bw=$1 bd=$2 out=$3
mkdir -p "$out"
cp "$here/shell.html" "$out/index.html"
cp "$bw/ludo.js" "$bw/ludo.wasm" "$bw/ludo.data" "$here/manifest.webmanifest" "$out/"
"$bd/web_icon" "$out/icon-192.png" 192
"$bd/web_icon" "$out/icon-512.png" 512
digest=$(cat "$out/index.html" "$out/ludo.js" "$out/ludo.wasm" "$out/ludo.data" "$out/manifest.webmanifest" \
         "$out/icon-192.png" "$out/icon-512.png" "$here/sw.js" | sha256sum | cut -c1-12)
sed "s/@DIGEST@/$digest/" "$here/sw.js" > "$out/sw.js"
echo "The site is in $out"
