#!/usr/bin/env bash
# Launch to the interactive home screen, measured from outside: a fresh
# `ludo --headless` process per run, on a warm data directory (made by a
# first run), that waits for the home screen's "VS COMPUTER" and quits.
# Prints every run's wall time and the median.
#   bench/launch-fresh.sh BUILD_DIR [RUNS]
set -eu
build=$1
runs=${2:-9}
ludo="$build/ludo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'until "VS COMPUTER" 30\nquit\n' > "$work/home.txt"
export SDL_AUDIODRIVER=dummy
run() { "$ludo" --headless --data-dir "$work/data" --script "$work/home.txt" > "$work/out.txt" 2>&1; }
run  # the first run installs: the data directory is warm from here on
if ! grep -q "quit" "$work/out.txt"; then
  echo "the home screen did not come:"; cat "$work/out.txt"; exit 1
fi
times=()
for _ in $(seq "$runs"); do
  t0=$(date +%s%N)
  run
  t1=$(date +%s%N)
  times+=($(( (t1 - t0) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "launch to home, fresh process, warm data directory: runs ${times[*]} ms"
echo "median $(( sorted[runs / 2] )) ms (budget 150 ms)"
