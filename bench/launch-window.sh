#!/usr/bin/env bash
# Launch to the first frame of an interactive home screen in the real
# window, measured from outside: each run is a fresh `ludo` process on a
# warm data directory (made by a first run), timed from exec to the moment
# it reports the home screen's "VS COMPUTER" shown (the frame is drawn by
# then). In the same run, the floor: a bare SDL2 + SDL_ttf + SQLite program
# (bench/launch-bare.c) timed from exec to its first drawn frame. Also
# counts the shared libraries each has mapped at that moment.
# Without a display it starts itself under xvfb-run.
#   bench/launch-window.sh BUILD_DIR [RUNS]
set -eu
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1440x24" bash "$0" "$@"
fi
build=$(cd "$1" && pwd)
runs=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
ludo="$build/ludo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# shellcheck disable=SC2046
cc -O2 -o "$work/bare" "$here/launch-bare.c" $(pkg-config --cflags --libs sdl2 SDL2_ttf sqlite3)
printf 'until "VS COMPUTER" 30\nquit\n' > "$work/home.txt"

# One fresh process: prints "MS LIBS", the milliseconds from exec to the
# line matching $1 on its output and the shared objects it has mapped then.
timed() {
  local marker=$1
  shift
  rm -f "$work/fifo"
  mkfifo "$work/fifo"
  local t0=$EPOCHREALTIME
  "$@" > "$work/fifo" 2> "$work/err.txt" &
  local pid=$! line ms="" libs=0
  while IFS= read -r line; do
    if [[ -z $ms && $line == *$marker* ]]; then
      local t1=$EPOCHREALTIME
      ms=$(( (${t1/./} - ${t0/./}) / 1000 ))
      libs=$(awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" 2>/dev/null | sort -u | wc -l)
    fi
  done < "$work/fifo"
  wait "$pid" || true
  if [ -z "$ms" ]; then
    echo "no \"$marker\" from $1:" >&2
    cat "$work/err.txt" >&2
    return 1
  fi
  echo "$ms $libs"
}

game() { timed 'seen after' "$ludo" --data-dir "$work/data" --script "$work/home.txt"; }
bare() { timed drawn "$work/bare" "$font" "$work/bare.db"; }

game > /dev/null  # the first run installs: the data directory is warm from here on
bare > /dev/null
g=() b=()
for _ in $(seq "$runs"); do
  read -r ms glibs < <(game)
  g+=("$ms")
  read -r ms blibs < <(bare)
  b+=("$ms")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
echo "cores: $(nproc)"
echo "game, exec to interactive home in the window: runs ${g[*]} ms"
echo "bare SDL2+SDL_ttf+SQLite, exec to first frame: runs ${b[*]} ms"
echo "median: game $(median "${g[@]}") ms (budget 150 ms), bare $(median "${b[@]}") ms"
echo "shared libraries mapped then: game $glibs, bare $blibs"
