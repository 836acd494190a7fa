#!/usr/bin/env bash
# The engine and game unit tests as WebAssembly under Node, and the float
# conversions of the browser build's own <charconv> compared with the
# desktop library's, line for line.
#   web/run-node-tests.sh BUILD-WEB DESKTOP-BUILD
set -eu
bw=$1 bd=$2
# Tests that cannot run under Node (besides the files web/web.cmake leaves
# out of this build):
#   MixerAudio.*  - needs a sound device; the browser's Web Audio is not in Node.
#   TicksTest.LocalTicksFollowTheZoneAndDaylightSaving, TicksTest.NowIsLocal*
#                 - set the time zone; the WebAssembly libc has UTC only.
#   CommandLine.TheGameRefusesABadStartWithOneLine - starts the ludo program.
#   ConfigTest.DataDirCanBeMovedByTheEnvironment - makes its folder with a shell.
#   PersistenceFlow.AStoreHeldByAnotherCopy*, PersistenceFlow.AnUnreadableStore*,
#   SceneAndModel.TheSimulationKeepsItsStoreInTheDataDirectory
#                 - the desktop's SQLite file (locked, damaged, its prefs.db);
#                 the page's store has no file.
#   AccountTest.SocialPictureArrives*, SocialScreensTest.FriendsPicturesCome*
#                 - serve pictures from a socket server of their own; Node's
#                 WebAssembly has no sockets.
skip='MixerAudio.*:TicksTest.LocalTicksFollowTheZoneAndDaylightSaving:TicksTest.NowIsLocalAndUtcNowIsUniversal'
skip+=':CommandLine.TheGameRefusesABadStartWithOneLine:ConfigTest.DataDirCanBeMovedByTheEnvironment'
skip+=':PersistenceFlow.AStoreHeldByAnotherCopyStillShowsTheSavedProfile:PersistenceFlow.AnUnreadableStoreIsSetAsideAndTheGameStillPlays'
skip+=':SceneAndModel.TheSimulationKeepsItsStoreInTheDataDirectory'
skip+=':AccountTest.SocialPictureArrivesFromTheStoredAddressOrTheAddressIsForgotten'
skip+=':SocialScreensTest.FriendsPicturesComeFromTheirAddressesAndAFailureKeepsTheAvatar'
node=(node --no-experimental-fetch --stack-size=4000)
status=0
for t in engine_tests game_tests; do
  echo "== $t (WebAssembly under Node)"
  (cd "$bw" && "${node[@]}" "$t.js" --gtest_brief=1 --gtest_filter="-$skip") || status=1
done
echo "== float conversions: browser build against the desktop"
"$bd/charconv_table" "$bw/charconv-desktop.txt"
(cd "$bw" && "${node[@]}" charconv_table.js charconv-web.txt)
if diff "$bw/charconv-desktop.txt" "$bw/charconv-web.txt" > "$bw/charconv.diff"; then
  echo "charconv: $(wc -l < "$bw/charconv-desktop.txt") cases alike"
else
  echo "charconv: the browser build converts differently:"; head -20 "$bw/charconv.diff"; status=1
fi
exit $status
