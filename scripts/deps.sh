#!/usr/bin/env bash
# Makes sure the Debian packages the game builds against are present.
# As root (or with sudo) it installs what is missing; otherwise it prints
# the one apt-get line to run and fails. xvfb and xauth are among them so
# the real-window tests run on every machine, not only on CI. With `web` it
# adds what the browser build needs: emscripten, dpkg-dev (to unpack the
# Debian sources of its C libraries), Node and npm, and Chromium for its
# tests.
set -eu
pkgs=(cmake ninja-build g++ make pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
      libsdl2-mixer-dev libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev
      libbenchmark-dev fonts-dejavu-core libcurl4-openssl-dev libutf8proc-dev xvfb xauth)
if [ "${1:-}" = web ]; then
  pkgs+=(emscripten dpkg-dev debian-archive-keyring chromium)
  # A Node of another origin (one that carries its own npm) serves as well.
  command -v node >/dev/null 2>&1 || pkgs+=(nodejs)
  command -v npm >/dev/null 2>&1 || pkgs+=(npm)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  echo "Installing: ${missing[*]}"
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Run as root:"
  echo "  apt-get install ${missing[*]}"
  exit 1
fi
