#!/usr/bin/env bash
# A sample world goes only where no one else's files stand. refused: a user's drive (a
# delivered file in the service folder, a file or an OPTION1N table of their own in the data
# folder) is refused by the pipeline script and the demo with status 2 and a complaint that
# names the file and --skip-generate, every file left as it was; the generator alone writes
# over no file that no sample world wrote, nor over one of its own changed since. worlds: a
# new drive, empty folders and the stand-in's settings alone are taken, the settings kept;
# a new world on a sample drive leaves nothing of the world before, also after a download
# moved its files, and one whose service folder got a delivered file is refused, as is a
# drive whose stand-in's settings name another service folder (the download would not read
# the world); a road stopped with TERM records what its last step wrote.
# users: a sample drive holding a file of someone else's (in the service, expected or data
# folder, or put there before a run of the road) is refused by both scripts before anything
# is removed, naming it and the folders a new world replaces. marks: a mark copied alone, a
# link or a dangling link is not taken, and nothing is written through it; a drive restored
# whole stays a sample drive. records: entries of the generator's records that leave their
# folder, pass a link or belong to a world still being written claim nothing, a file is
# replaced whole, so a hard link to it keeps the old bytes, and a folder it cannot write is
# named with the file, not its temporary.
#   sample_drive.sh BUILD_DIR refused|worlds|users|marks|records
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
# regular expression) on standard error, prints nothing on standard output (the demo neither
# installs nor builds) and leaves DIR as it was.
refused() {
  local status=$1 pattern=$2 dir=$3 before got
  shift 3
  before=$(snapshot "$dir")
  "$@" >"$work/out" 2>"$work/err" </dev/null
  got=$?
  [ "$got" = "$status" ] || fail "${*##*/}: exit status $got, not $status"
  grep -Eq -- "$pattern" "$work/err" || fail "${*##*/}: standard error does not say /$pattern/"
  [ ! -s "$work/out" ] || fail "${*##*/}: printed $(head -1 "$work/out")"
  [ "$(snapshot "$dir")" = "$before" ] || fail "${*##*/}: files changed in $dir"
}

# DRIVE: the README's empty drive for one's own data, made a sample drive by a first run of
# the road on seed 1, whose first line must say so.
sample_drive() {
  own_folders "$1"
  "$pipeline" --build "$build" --drive "$1" --seed 1 >"$work/out" 2>"$work/err" ||
    fail "the road on the empty drive $1 failed"
  grep -Eq "^meridax-sample: drive C: $1 is now a sample drive, marked by \
MERIDAX-SAMPLE-DRIVE.txt at its top: a new world on it replaces what a world and the road \
wrote in JVDATA, JVDATA-expected and MERIDAXPROJECT" <(head -1 "$work/out") ||
    fail "the first line of the run does not say that it marked $1: $(head -1 "$work/out")"
}
# The nanoseconds of a file's last change, as the generator's records hold them.
mtime() { date -r "$1" +%s%N; }
replaces="It is a sample drive: a new world on it would replace what a world and the road wrote \
in JVDATA, JVDATA-expected and MERIDAXPROJECT, and these are someone else's; nothing was \
removed or written\..*--skip-generate"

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

    # A road stopped with TERM while a step writes: the step ends first, then what the road
    # wrote is recorded, so the next world takes the drive. The step waits a second before it
    # runs, so that the signal comes while it is under way.
    drive=$work/stopped
    tools=$work/stopped-build/tools
    mkdir -p "$tools"
    ln -s "$build/tools/meridax-sample" "$build/tools/meridax-weights" "$tools/"
    printf '#!/bin/sh\ncase " $* " in *" FormMERIDAXPROJECTSETUP2025ZZ.Command12_Click "*)\n  touch "%s"; sleep 1 ;;\nesac\nexec "%s" "$@"\n' \
      "$work/step-started" "$build/tools/meridax-run" >"$tools/meridax-run"
    chmod +x "$tools/meridax-run"
    "$pipeline" --build "$work/stopped-build" --drive "$drive" --seed 1 >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 200); do [ ! -e "$work/step-started" ] || break; sleep 0.05; done
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    [ "$status" = 143 ] || fail "a road stopped with TERM ended with status $status, not 143"
    sleep 1.5  # a step that outlived the road has written by now
    "$pipeline" --build "$build" --drive "$drive" --seed 2 >/dev/null 2>"$work/err" ||
      fail "a new world after a road stopped with TERM was refused"

    # Settings that name another service folder: the download would read that one and not
    # the world in JVDATA, so no world is generated, on a new drive or a sample drive.
    for drive in "$work/elsewhere" "$work/settings"; do
      mkdir -p "$drive/JVSTANDIN"
      printf 'ServiceFolder=C:\\SERVICE\\\r\n' >"$drive/JVSTANDIN/settings.txt"
      [ "$drive" = "$work/settings" ] || mkdir -p "$drive/SERVICE/pending"
      said="drive C: $drive: the stand-in's settings C:\\\\JVSTANDIN\\\\settings\\.txt name the \
service folder C:\\\\SERVICE\\\\, so the download would read that and not C:\\\\JVDATA\\\\, where a \
world goes\\..*nothing was removed or written"
      refused 2 "^run-pipeline: $said" "$drive" "$pipeline" --build "$build" --drive "$drive" --seed 3
      refused 2 "^demo: $said" "$drive" env MERIDAX_DEMO_DRIVE="$drive" "$demo"
    done
    ;;
  users)
    # Someone's files on a sample drive stop a new world before anything is removed: the
    # pipeline script and the demo name them and the folders a world would replace.
    base=$work/base
    sample_drive "$base"
    for own in "JVDATA/D0003.dat MERIDAXPROJECT/mine.txt" JVDATA-expected/RA20190101.dat \
               MERIDAXPROJECT/KETTONUM20190501.dat MERIDAXPROJECT/UMAGOTOSETUP/mine.dat; do
      name=${own%% *}
      drive=$work/own-${name//\//-}
      cp -a "$base" "$drive"
      for file in $own; do echo "my own bytes" >"$drive/$file"; done
      named=${own// /, }
      refused 2 "^run-pipeline: drive C: $drive holds files that no sample world wrote: \
$named\. $replaces" "$drive" "$pipeline" --build "$build" --drive "$drive" --seed 2
      refused 2 "^demo: drive C: $drive holds files that no sample world wrote: $named\. \
$replaces" "$drive" env MERIDAX_DEMO_DRIVE="$drive" "$demo"
    done

    # A file put there before a run of the road on the drive stays someone else's after it;
    # what that run and a step run alone (as from a window) wrote is the road's.
    drive=$work/rerun
    cp -a "$base" "$drive"
    echo "my horses" >"$drive/MERIDAXPROJECT/mine.txt"
    "$pipeline" --build "$build" --drive "$drive" --skip-generate >/dev/null 2>"$work/err" ||
      fail "the road again on the sample drive failed"
    "$pipeline" --build "$build" --drive "$drive" --step 16 >/dev/null 2>"$work/err" ||
      fail "the sixteenth step alone on the sample drive failed"
    refused 2 "^run-pipeline: drive C: $drive holds files that no sample world wrote: \
MERIDAXPROJECT/mine.txt\. $replaces" "$drive" "$pipeline" --build "$build" --drive "$drive" --seed 2
    rm -f "$drive/MERIDAXPROJECT/mine.txt"
    # Without it, a new world replaces everything the world and the road wrote.
    touch "$work/stamp"
    sleep 0.01
    "$pipeline" --build "$build" --drive "$drive" --seed 2 >"$work/out" 2>"$work/err" ||
      fail "seed 2 after the reruns on the sample drive failed"
    left=$(find "$drive/JVDATA" "$drive/JVDATA-expected" "$drive/MERIDAXPROJECT" -type f \
      ! -newer "$work/stamp" | head -3)
    [ -z "$left" ] || fail "seed 2 left files of seed 1: $left"
    ! grep -q "is now a sample drive" "$work/out" || fail "a sample drive was marked again"
    ;;
  marks)
    # A mark counts only beside the record of the run that wrote it: copied alone, linked or
    # dangling, it is not taken, and nothing is written through a link.
    base=$work/base
    sample_drive "$base"
    for kind in copied linked dangling; do
      drive=$work/$kind
      own_folders "$drive"
      case $kind in
        copied) cp "$base/MERIDAX-SAMPLE-DRIVE.txt" "$drive/"
                why="no JVDATA-expected/meridax-sample-road-files.txt of the run that wrote it" ;;
        linked) ln -s "$base/MERIDAX-SAMPLE-DRIVE.txt" "$drive/"
                why="it is a link" ;;
        dangling) mkdir -p "$work/elsewhere"
                  ln -s "$work/elsewhere/mark.txt" "$drive/MERIDAX-SAMPLE-DRIVE.txt"
                  why="it is a link" ;;
      esac
      untaken="MERIDAX-SAMPLE-DRIVE.txt was not taken for a sample drive's mark: $why"
      if [ "$kind" = dangling ]; then
        # An empty drive otherwise: the mark is not written through the link.
        refused 2 "^run-pipeline: drive C: $drive: its $untaken.*nothing was removed or written" \
          "$drive" "$pipeline" --build "$build" --drive "$drive" --seed 1
        refused 2 "^demo: drive C: $drive: its $untaken" "$drive" \
          env MERIDAX_DEMO_DRIVE="$drive" "$demo"
        # Before the first build too, with no generator to decide: nothing built.
        refused 2 "^demo: drive C: $drive: its MERIDAX-SAMPLE-DRIVE.txt was not taken for a \
sample drive's mark: it is a link" "$drive" \
          env MERIDAX_DEMO_DRIVE="$drive" MERIDAX_BUILD_DIR="$work/first-build" "$demo"
        [ ! -e "$work/first-build" ] || fail "the demo built before it refused the drive"
        [ ! -e "$work/elsewhere/mark.txt" ] || fail "a mark was written through a link"
        continue
      fi
      # Someone's earlier generation and a table of theirs.
      echo "my horses" >"$drive/MERIDAXPROJECT/KETTONUM20180101.dat"
      echo "my table" >"$drive/MERIDAXPROJECT/OPTION1N/QA1SibaTotalData201901N2025.dat"
      refused 2 "^run-pipeline: drive C: $drive holds files that no sample world wrote: \
MERIDAXPROJECT/KETTONUM20180101.dat, MERIDAXPROJECT/OPTION1N/QA1SibaTotalData201901N2025.dat\. \
Its mark does not count \(its $untaken" "$drive" \
        "$pipeline" --build "$build" --drive "$drive" --seed 1
    done

    # A sample drive moved or restored whole stays one.
    cp -a "$base" "$work/restored"
    rm -rf "$base"
    "$pipeline" --build "$build" --drive "$work/restored" --seed 2 >"$work/out" 2>"$work/err" ||
      fail "a new world on a sample drive restored whole was refused"
    ;;
  records)
    # The generator alone: a path read from its records names nothing outside their folders,
    # an entry of a world still being written claims no file of someone else's, and a file is
    # replaced whole.
    generate() {  # DIR SEED
      "$sample" --out "$1/JVDATA" --earlier "$1/data" --size small --seed "$2" \
        >/dev/null 2>"$work/err"
    }
    # RECORD FORM: an entry of the record naming the victim outside its folder.
    for form in "data/meridax-sample-files.txt ../elsewhere/victim.dat" \
                "data/meridax-sample-files.txt link/victim.dat" \
                "JVDATA-expected/meridax-sample-files.txt ../elsewhere/victim.dat" \
                "JVDATA-expected/meridax-sample-service-files.txt ABSOLUTE" \
                "JVDATA-expected/meridax-sample-service-files.txt ../elsewhere/victim.dat" \
                "JVDATA-expected/meridax-sample-service-files.txt pending/../../elsewhere/victim.dat"; do
      read -r record entry <<<"$form"
      dir=$work/records-${form//[\/ .]/-}
      generate "$dir" 1 || fail "the first world in $dir failed"
      mkdir -p "$dir/elsewhere"
      echo "someone's" >"$dir/elsewhere/victim.dat"
      ln -s ../elsewhere "$dir/data/link"
      [ "$entry" != ABSOLUTE ] || entry=$dir/elsewhere/victim.dat
      printf '%s\t%s\t%s\n' "$(stat -c %s "$dir/elsewhere/victim.dat")" \
        "$(mtime "$dir/elsewhere/victim.dat")" "$entry" >>"$dir/$record"
      generate "$dir" 2 || fail "$form: the second world failed"
      [ -f "$dir/elsewhere/victim.dat" ] || fail "$form: the generator removed a file outside"
    done

    # A file of someone's under a name that a record of a world being written lists, put
    # there before the record was written or after: an entry about to be written claims none.
    header="meridax-sample: the files a sample world wrote here; a new world replaces or \
removes these and no other"
    for when in before after; do
      dir=$work/unsealed-$when
      mkdir -p "$dir/data"
      [ "$when" = after ] || echo "my horses" >"$dir/data/KETTONUM20180101.dat"
      sleep 0.05
      printf '%s\n%s\n' "$header" $'0\t-1\tKETTONUM20180101.dat' >"$dir/data/meridax-sample-files.txt"
      sleep 0.05
      [ "$when" = before ] || echo "my horses" >"$dir/data/KETTONUM20180101.dat"
      refused 2 "^meridax-sample: nothing written: $dir/data/KETTONUM20180101.dat stand where" \
        "$dir" "$sample" --earlier "$dir/data" --size small --seed 1
    done
    # A world cut short (its OPTION1N folder a file): the files it put in place before it
    # stopped are recorded as they landed, so the next world takes them over.
    dir=$work/cut
    mkdir -p "$dir/data"
    touch "$dir/data/OPTION1N"
    generate "$dir" 1 && fail "a world without its OPTION1N folder was written"
    grep -q "KETTONUM20180101.dat" "$dir/data/meridax-sample-files.txt" ||
      fail "the cut world's record does not hold the files it wrote"
    rm "$dir/data/OPTION1N"
    generate "$dir" 2 || fail "the world after one cut short failed: $(cat "$work/err")"

    # A hard link that someone made to a generated file keeps the old bytes.
    dir=$work/linked
    generate "$dir" 1 || fail "the first world in $dir failed"
    mkdir "$dir/backup"
    for file in data/KETTONUM20180101.dat data/OPTION1N/HAHAUMA.dat JVDATA/D0001.dat \
                JVDATA-expected/RA20190101.dat data/meridax-sample-files.txt; do
      ln "$dir/$file" "$dir/backup/${file//\//-}"
    done
    before=$(cd "$dir/backup" && sha256sum -- *)
    generate "$dir" 2 || fail "the second world in $dir failed"
    [ "$(cd "$dir/backup" && sha256sum -- *)" = "$before" ] ||
      fail "a new world wrote into other names of its old files"
    cmp -s "$dir/data/KETTONUM20180101.dat" "$dir/backup/data-KETTONUM20180101.dat" &&
      fail "the second world wrote no new horse list"

    # A folder it cannot write fails the generation naming the file it would replace, not the
    # temporary name it writes under. Root writes through permissions: the folder is then made
    # immutable, where the file system can.
    dir=$work/unwritable
    generate "$dir" 1 || fail "the first world in $dir failed"
    chmod a-w "$dir/JVDATA-expected"
    if [ "$(id -u)" != 0 ] || chattr +i "$dir/JVDATA-expected" 2>/dev/null; then
      generate "$dir" 2
      status=$?
      [ "$(id -u)" != 0 ] || chattr -i "$dir/JVDATA-expected"
      [ "$status" = 1 ] || fail "a world into a folder it cannot write ended with $status"
      grep -Eq "^meridax-sample: 書き込めません $dir/JVDATA-expected/meridax-sample-(service-)?files\.txt: " \
        "$work/err" || fail "the failure does not name the record it would replace"
      ! grep -q '\.tmp' "$work/err" || fail "the failure names a temporary file"
    else
      echo "no immutable folders here: the unwritable folder is not tried" >&2
    fi
    chmod u+w "$dir/JVDATA-expected"
    ;;
  *)
    echo "usage: sample_drive.sh BUILD_DIR refused|worlds|users|marks|records" >&2
    exit 2
    ;;
esac

if [ "$failures" != 0 ]; then
  echo "$failures cases failed" >&2
  exit 1
fi
echo "every drive taken or refused as it should be"
