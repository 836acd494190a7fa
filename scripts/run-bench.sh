#!/usr/bin/env bash
# Runs every benchmark binary and prints its figures.
set -eu
build=$1
echo "cores: $(nproc)"
for b in "$build"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  SDL_AUDIODRIVER=dummy "$b" --benchmark_counters_tabular=true
done
echo "== launch-fresh"
bash "$(dirname "$0")/../bench/launch-fresh.sh" "$build"
echo "== launch-window"
bash "$(dirname "$0")/../bench/launch-window.sh" "$build"
echo "== memory-window"
bash "$(dirname "$0")/../bench/memory-window.sh" "$build"
