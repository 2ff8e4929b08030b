#!/usr/bin/env bash
# Runs the whole road with two builds, each time on a fresh copy of one generated world, and
# prints every step's wall time, or with --trace its system calls (strace -c -f) and the syncs
# among them. Unlike bench/steps-side-by-side.sh, which runs steps again on a drive where the
# road ran, each step here meets the files the steps before it left, as in a first run: a
# step that leaves behind files its reads found missing makes them here.
#
#   bench/road-side-by-side.sh --before BUILD --after BUILD --world DIR --work DIR
#                              [--runs N] [--trace]
#
# --world is a drive into which a world was generated and no step has run
# (BUILD/tools/meridax-sample --drive DIR --size year --seed 1); it is only read. --work
# names a folder that must not exist: the benchmark makes it on the disk to measure, copies
# the world into it for each run and removes it at the end. Not a test: CI does not run it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
before=
after=
world=
work=
runs=2
trace=0
usage_text() {
  echo "usage: bench/road-side-by-side.sh --before BUILD --after BUILD --world DIR --work DIR [--runs N] [--trace]"
}
usage() {
  usage_text >&2
  exit 2
}
refuse() {
  echo "road-side-by-side: $1" >&2
  usage
}
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage_text; exit 0 ;;
    --trace) trace=1; shift ;;
    --before | --after | --world | --work | --runs)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      [ -n "$2" ] || refuse "the value of $1 is empty"
      case "$1" in
        --before) before=$2 ;;
        --after) after=$2 ;;
        --world) world=$2 ;;
        --work) work=$2 ;;
        --runs) runs=$2 ;;
      esac
      shift 2
      ;;
    *) refuse "unknown argument $1" ;;
  esac
done
[ -n "$before" ] || refuse "--before names no build"
[ -n "$after" ] || refuse "--after names no build"
[ -n "$world" ] || refuse "--world names no world"
[ -n "$work" ] || refuse "--work names no folder"
[ -d "$world/JVDATA" ] && [ -d "$world/MERIDAXPROJECT" ] ||
  refuse "no generated world in $world (JVDATA and MERIDAXPROJECT)"
[ ! -e "$work" ] && [ ! -L "$work" ] || refuse "$work stands already: name a folder to make"
[[ $runs =~ ^[1-9][0-9]{0,5}$ ]] || refuse "the number of runs is a whole number from 1 to 999999, not $runs"
[ "$trace" = 0 ] || "$root/scripts/setup-deps.sh" strace
pipeline=$root/scripts/run-pipeline.sh
mapfile -t captions < <("$pipeline" --build "$after" --print-steps | cut -d'|' -f1)

mkdir "$work"
trap 'rm -rf "$work"' EXIT
# The steps are timed alone: no listing of the data folder around each of them.
export MERIDAX_ROAD_LIST=/dev/null
printf 'step\tbuild\trun\twall s\tsystem calls\tsyncs\n'
for run in $(seq 1 "$runs"); do
  for build in "$before" "$after"; do
    drive=$work/drive
    rm -rf "$drive"
    cp -a "$world" "$drive"
    for sub in OPTION1N HAHAHAN HAHA HAHAN SHUBOBA SHUBOBAN KYOSOBA KYOSOBAN UMAGOTOSETUP \
      UMAGOTOEXSETUP KISHUGOTOSETUP KISHUFUKUSHO; do
      mkdir -p "$drive/MERIDAXPROJECT/$sub"
    done
    for step in $(seq 1 "${#captions[@]}"); do
      # Nothing of the step before left to write: a step that syncs would wait for it.
      sync
      calls=-
      syncs=-
      start=$(date +%s%N)
      if [ "$trace" = 1 ]; then
        strace -c -f -o "$work/strace" "$pipeline" --build "$build" --drive "$drive" \
          --step "$step" >/dev/null
        calls=$(awk '$NF == "total" { print $4 }' "$work/strace")
        syncs=$(awk '$NF ~ /^(syncfs|fsync|fdatasync)$/ { n += $4 } END { print n + 0 }' "$work/strace")
      else
        "$pipeline" --build "$build" --drive "$drive" --step "$step" >/dev/null
      fi
      end=$(date +%s%N)
      ms=$(((end - start) / 1000000))
      printf '%s\t%s\t%s\t%d.%02d\t%s\t%s\n' "${captions[step - 1]}" "$build" "$run" \
        $((ms / 1000)) $((ms % 1000 / 10)) "$calls" "$syncs"
    done
  done
done
