#!/usr/bin/env bash
# Runs steps of the road side by side with two builds on one prepared drive, alternating, and
# prints for each run the wall time and the system calls made (strace -c -f), the syncs among
# them (syncfs, fsync, fdatasync) apart, so that a
# change to what every step runs (the commit, the readers' hold, file writing) is compared
# with the commit before on the same disk.
#
#   bench/steps-side-by-side.sh --before BUILD --after BUILD --drive DIR [--steps "4 7 10 11 12"]
#                               [--runs N]
#
# The drive must hold a whole road's files (scripts/run-pipeline.sh --drive DIR run once);
# each step rewrites its own files, so reruns find the same inputs. Not a test: CI does not
# run it. Needs strace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
before=
after=
drive=
steps="4 7 10 11 12"
runs=2
usage_text() {
  echo "usage: bench/steps-side-by-side.sh --before BUILD --after BUILD --drive DIR [--steps LIST] [--runs N]"
}
usage() {
  usage_text >&2
  exit 2
}
refuse() {
  echo "steps-side-by-side: $1" >&2
  usage
}
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage_text; exit 0 ;;
    --before | --after | --drive | --steps | --runs)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      [ -n "$2" ] || refuse "the value of $1 is empty"
      case "$1" in
        --before) before=$2 ;;
        --after) after=$2 ;;
        --drive) drive=$2 ;;
        --steps) steps=$2 ;;
        --runs) runs=$2 ;;
      esac
      shift 2
      ;;
    *) refuse "unknown argument $1" ;;
  esac
done
[ -n "$before" ] || refuse "--before names no build"
[ -n "$after" ] || refuse "--after names no build"
[ -n "$drive" ] || refuse "--drive names no drive"
[ -d "$drive" ] || refuse "no drive folder $drive"
[[ $runs =~ ^[1-9][0-9]{0,5}$ ]] || refuse "the number of runs is a whole number from 1 to 999999, not $runs"
"$root/scripts/setup-deps.sh" strace
pipeline=$root/scripts/run-pipeline.sh
mapfile -t captions < <("$pipeline" --build "$after" --print-steps | cut -d'|' -f1)

printf 'step\tbuild\trun\twall s\tsystem calls\tsyncs\n'
for step in $steps; do
  for run in $(seq 1 "$runs"); do
    for build in "$before" "$after"; do
      # Nothing of the run before left to write: a build that syncs would wait for it too.
      sync
      start=$(date +%s%N)
      "$pipeline" --build "$build" --drive "$drive" --step "$step" >/dev/null
      end=$(date +%s%N)
      calls=-
      syncs=-
      if [ "$run" = 1 ]; then  # counted apart: tracing slows the step
        out=$(mktemp)
        strace -c -f -o "$out" "$pipeline" --build "$build" --drive "$drive" --step "$step" >/dev/null
        calls=$(awk '$NF == "total" { print $4 }' "$out")
        syncs=$(awk '$NF ~ /^(syncfs|fsync|fdatasync)$/ { n += $4 } END { print n + 0 }' "$out")
        rm -f "$out"
      fi
      ms=$(((end - start) / 1000000))
      printf '%s\t%s\t%s\t%d.%02d\t%s\t%s\n' "${captions[step - 1]}" "$build" "$run" \
        $((ms / 1000)) $((ms % 1000 / 10)) "$calls" "$syncs"
    done
  done
done
