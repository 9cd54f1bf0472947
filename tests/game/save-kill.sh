#!/usr/bin/env bash
# Saves under a kill: the runner plays the game bundle with SaveKillLoop,
# which rewrites progress.sav in a tight loop, and is killed with SIGKILL at
# three moments of that loop. After each kill the file must hold whole
# records, the 19 progress records among them, and the game started over it
# must load it.
#
#   save-kill.sh RUNNER BUNDLE PLAYER GAME-RUN-CHECK ASSEMBLY...
set -uo pipefail
runner=$1 bundle=$2 player=$3 check=$4
shift 4
work=$(mktemp -d "${TMPDIR:-/tmp}/orrex-save-kill-XXXXXX")
pid=
cleanup() {
  # Only the runner this script started, should a check have stopped early.
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; wait "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

progress_tags="firstRun counter1 counter2 soundOn itemCount languageCode nextItemId itemIds option1 option2
flagArray option3 counter3 option4 option5 counter4 counter5 option6 option7"

# Seconds after the loop starts; the rewrites take some tens of
# milliseconds each, so each kill lands elsewhere in a save.
kill=0
for delay in 0.05 0.35 0.8; do
  kill=$((kill + 1))
  run="$work/kill$kill"
  mkdir -p "$run/tmp" "$run/home"
  TMPDIR="$run/tmp" "$runner" --bundle "$bundle" --seed 7 "$@" >"$run/runner.log" 2>&1 &
  pid=$!
  for _ in $(seq 1200); do
    grep -q "save-kill: rewriting" "$run/runner.log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q "save-kill: rewriting" "$run/runner.log"; then
    cat "$run/runner.log"
    fail "kill $kill: the loop never started"
    break
  fi
  sleep "$delay"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  pid=
  echo "kill $kill after $delay s, $(grep -c "save-kill: round" "$run/runner.log") x 8 rounds logged"

  sandbox=$(ls -d "$run"/tmp/orrex-bundle-* | head -n 1)
  file="$sandbox/Documents/progress.sav"
  if ! "$check" records "$file" >"$run/records.txt"; then
    fail "kill $kill: progress.sav is not whole"
    continue
  fi
  for tag in $progress_tags; do
    [ "$(grep -c "^$tag[ ]" "$run/records.txt")" = 1 ] || fail "kill $kill: the record $tag"
  done

  # The next start, on the same documents and preferences.
  mv "$sandbox" "$run/home/orrex"
  XDG_DATA_HOME="$run/home" "$player" --bundle "$bundle" --seed 7 --frame-time 0.05 --frames 40 \
    >"$run/next.log" 2>&1 </dev/null
  status=$?
  [ "$status" = 0 ] || fail "kill $kill: the next start exited $status"
  grep -q "ProgressStore: reading the saved values" "$run/next.log" || fail "kill $kill: the next start read nothing"
  if grep -E "corrupt|cannot read|starting a new game" "$run/next.log"; then
    fail "kill $kill: the next start did not load the file"
  fi
done
[ "$failed" = 0 ] && echo "three kills, each file whole and loaded"
exit "$failed"
