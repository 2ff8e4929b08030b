#!/usr/bin/env bash
# A sample world goes only where no one else's files stand. refused: a user's drive (a
# delivered file in the service folder, a file or an OPTION1N table of their own in the data
# folder) is refused by the pipeline script and the demo with status 2 and a complaint that
# names the file and --skip-generate, every file left as it was; the generator alone writes
# over no file that no sample world wrote, nor over one of its own changed since. worlds: a
# new drive, empty folders and the stand-in's settings alone are taken, the settings kept;
# a new world on a sample drive leaves nothing of the world before, also after a download
# moved its files, and one whose service folder got a delivered file is refused.
#   sample_drive.sh BUILD_DIR refused|worlds
set -uo pipefail
build=$(cd "$1" && pwd)
part=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
pipeline=$root/scripts/run-pipeline.sh
demo=$root/scripts/demo.sh
sample=$build/tools/meridax-sample

work=$(mktemp -d "${TMPDIR:-/tmp}/meridax-sample-drive-XXXXXX")
trap 'rm -rf "$work"' EXIT
export MERIDAX_BUILD_DIR=$build

failures=0
fail() {
  echo "FAIL: $1" >&2
  sed 's/^/    stderr: /' "$work/err" >&2
  failures=$((failures + 1))
}

# Every file and folder under DIR with its bytes and time of change.
snapshot() {
  (cd "$1" && find . -printf '%p %y %s %T@\n' -type f -exec sha256sum {} + | LC_ALL=C sort)
}

# DRIVE: the folders a user makes for their own data, as the README says.
own_folders() {
  mkdir -p "$1/JVDATA/pending"
  for sub in OPTION1N HAHAHAN HAHA HAHAN SHUBOBA SHUBOBAN KYOSOBA KYOSOBAN UMAGOTOSETUP \
             UMAGOTOEXSETUP KISHUGOTOSETUP KISHUFUKUSHO; do
    mkdir -p "$1/MERIDAXPROJECT/$sub"
  done
}
settings=$'ServiceFolder=C:\\JVDATA\\\r\nDownloadDelayMs=0\r\n'
put_settings() {
  mkdir -p "$1/JVSTANDIN"
  printf '%s' "$settings" >"$1/JVSTANDIN/settings.txt"
}

# STATUS PATTERN DIR COMMAND...: the command exits with STATUS, says PATTERN (an extended
# regular expression) on standard error and leaves DIR as it was.
refused() {
  local status=$1 pattern=$2 dir=$3 before got
  shift 3
  before=$(snapshot "$dir")
  "$@" >/dev/null 2>"$work/err" </dev/null
  got=$?
  [ "$got" = "$status" ] || fail "${*##*/}: exit status $got, not $status"
  grep -Eq -- "$pattern" "$work/err" || fail "${*##*/}: standard error does not say /$pattern/"
  [ "$(snapshot "$dir")" = "$before" ] || fail "${*##*/}: files changed in $dir"
}

case $part in
  refused)
    # A user's drive: the file of their own that stands there, as the drive names it.
    for own in JVDATA/pending/RACES2019.dat JVDATA/D0001.dat MERIDAXPROJECT/KETTONUM20180101.dat \
               MERIDAXPROJECT/OPTION1N/QA1SibaTotalData201901N2025.dat; do
      drive=$work/user-${own//\//-}
      own_folders "$drive"
      put_settings "$drive"
      echo "the user's own: $own" >"$drive/$own"
      said="holds files that no sample world wrote: $own\..*--skip-generate"
      refused 2 "^run-pipeline: drive C: $drive $said" "$drive" \
        "$pipeline" --build "$build" --drive "$drive" --seed 2
      refused 2 "^demo: drive C: $drive $said" "$drive" env MERIDAX_DEMO_DRIVE="$drive" "$demo"
    done

    # The generator alone: a file no sample world wrote, where the world goes, stops it.
    for own in JVDATA/pending/RACES2019.dat JVDATA/D0001.dat JVDATA-expected/RA20190101.dat \
               MERIDAXPROJECT/KETTONUM20180101.dat; do
      dir=$work/alone-${own//\//-}
      mkdir -p "$(dirname "$dir/$own")"
      echo "the user's own: $own" >"$dir/$own"
      refused 2 "^meridax-sample: nothing written: $dir/$own stand where" "$dir" \
        "$sample" --out "$dir/JVDATA" --earlier "$dir/MERIDAXPROJECT" --size small --seed 1
    done
    # Nor a file it wrote that a step has rewritten since: the tables a fit left.
    dir=$work/fitted
    "$sample" --earlier "$dir" --size small --seed 1 >/dev/null 2>"$work/err" ||
      fail "meridax-sample --earlier into a new folder failed"
    table=OPTION1N/QA1SibaAgariWeightData201901N2025.dat
    [ -f "$dir/$table" ] || fail "the generator wrote no $table"
    echo "fitted" >"$dir/$table"
    refused 2 "^meridax-sample: nothing written: $dir/$table stand where" "$dir" \
      "$sample" --earlier "$dir" --size small --seed 2
    ;;
  worlds)
    # Taken: a new drive, the folders made for own data, the stand-in's settings alone.
    for kind in new folders settings; do
      drive=$work/$kind
      case $kind in
        folders) own_folders "$drive" ;;
        settings) put_settings "$drive" ;;
      esac
      "$pipeline" --build "$build" --drive "$drive" --seed 1 >/dev/null 2>"$work/err" ||
        fail "a drive with $kind is not taken"
      [ -f "$drive/MERIDAX-SAMPLE-DRIVE.txt" ] || fail "the drive with $kind is not marked"
    done
    cmp -s "$work/settings/JVSTANDIN/settings.txt" <(printf '%s' "$settings") ||
      fail "the stand-in's settings were not kept"

    # A new world on the sample drive, after a download moved its files and the steps wrote
    # theirs: every file of the service and data folders is the new world's or its steps'.
    drive=$work/settings
    mv "$drive"/JVDATA/*.dat "$drive/JVDATA/pending/"
    touch "$work/stamp"
    sleep 0.01
    "$pipeline" --build "$build" --drive "$drive" --seed 2 >/dev/null 2>"$work/err" ||
      fail "seed 2 after seed 1 on the sample drive failed"
    left=$(find "$drive/JVDATA" "$drive/JVDATA-expected" "$drive/MERIDAXPROJECT" -type f \
      ! -newer "$work/stamp" | head -3)
    [ -z "$left" ] || fail "seed 2 left files of seed 1: $left"
    cmp -s "$drive/JVSTANDIN/settings.txt" <(printf '%s' "$settings") ||
      fail "the stand-in's settings were not kept by a new world"

    # A file delivered into the sample drive's service folder: its data folder is kept too.
    echo "delivered" >"$drive/JVDATA/pending/RACES2019.dat"
    refused 2 "^run-pipeline: drive C: $drive holds files that no sample world wrote: \
JVDATA/pending/RACES2019.dat\." "$drive" "$pipeline" --build "$build" --drive "$drive" --seed 3
    ;;
  *)
    echo "usage: sample_drive.sh BUILD_DIR refused|worlds" >&2
    exit 2
    ;;
esac

if [ "$failures" != 0 ]; then
  echo "$failures cases failed" >&2
  exit 1
fi
echo "every drive taken or refused as it should be"
