#!/usr/bin/env bash
# Memory of the real game binary in its window through ten four-seat
# Classic games against the computer at the pace a new player has, the
# player's seat on automatic play, each ended on the results screen and
# taken back home.
# Measured from outside the process (/proc/PID/status): the resident size
# at home before the first game and after each game, and the peak. The
# game runs its script with --fast-clock: every frame drawn in the window,
# game time on a virtual clock so the games take seconds, not hours.
# Without a display it starts itself under xvfb-run.
#   bench/memory-window.sh BUILD_DIR [GAMES]
set -eu
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1440x24" bash "$0" "$@"
fi
build=$(cd "$1" && pwd)
games=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
{
  echo 'until "VS COMPUTER" 30'
  echo 'wait 5'
  echo 'expect "VS COMPUTER"'  # home, settled: the first measure
  for _ in $(seq "$games"); do
    echo 'tap VS COMPUTER'
    echo 'until PLAY 10'
    echo 'tap 4 Players'
    echo 'tap PLAY'
    echo 'autoplay on'
    echo 'wait 5'
    echo 'until HOME 3600'  # the results
    echo 'tap HOME'
    echo 'until "VS COMPUTER" 60'
    echo 'wait 5'
    echo 'expect "VS COMPUTER"'  # home again, settled
  done
  echo 'wait 60'  # the last home is read while the game still runs, not as it quits
  echo 'quit'
} > "$work/games.txt"

mb() { awk -v k="$2:" '$1 == k {printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null; }
mkfifo "$work/out"
"$build/ludo" --fast-clock --data-dir "$work/data" --script "$work/games.txt" > "$work/out" 2> "$work/err.txt" &
pid=$!
homes=() peak=0 step=0 hwm=0 peakStep=""
while IFS= read -r line; do
  # Where the peak was reached: the step whose run raised the high-water mark.
  if [[ $line =~ ^([0-9]+): ]]; then
    now=$(mb "$pid" VmHWM)
    if [ -n "$now" ] && awk -v a="$now" -v b="$hwm" 'BEGIN {exit !(a > b + 0.05)}'; then
      hwm=$now
      peakStep=$(sed -n "${BASH_REMATCH[1]}p" "$work/games.txt")
      peakGame=$(( (BASH_REMATCH[1] - 3 + 10) / 11 ))
    fi
  fi
  case $line in
    *": expect \"VS COMPUTER\""*)
      homes+=("$(mb "$pid" VmRSS)")
      peak=$(mb "$pid" VmHWM)
      ;;
    *FAILED*) echo "$line" >&2 ;;
  esac
done < "$work/out"
wait "$pid" || { echo "the games did not finish:" >&2; tail -5 "$work/err.txt" >&2; exit 1; }
echo "cores: $(nproc)"
echo "resident at home: before the first game ${homes[0]} MB"
for g in $(seq "$games"); do
  [ "$g" -lt "${#homes[@]}" ] && echo "  after game $g: ${homes[$g]} MB"
done
echo "peak (VmHWM, read at the last home): $peak MB (budget 60 MB), reached up to the step '$peakStep' of game $peakGame"
