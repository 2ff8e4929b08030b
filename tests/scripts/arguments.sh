#!/usr/bin/env bash
# Wrong arguments of the scripts and tools are refused with exit status 2 and a complaint
# that names what is wrong, on standard error, before anything is touched: each case runs
# on a drive that a previous run left (a service folder, its expected files, a data folder)
# and in an empty working folder, both compared before and after. -h and --help print the
# usage on standard output and exit 0, touching nothing either; the programs with windows
# end without a display with a line of their own. Besides, what the tools must neither
# write nor take for success: a probe of a horse without a run file, a summary that cannot
# be printed.
#   arguments.sh BUILD_DIR scripts|tools|bench
set -uo pipefail
build=$(cd "$1" && pwd)
part=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
pipeline=$root/scripts/run-pipeline.sh
demo=$root/scripts/demo.sh
run=$build/tools/meridax-run
weights=$build/tools/meridax-weights
sample=$build/tools/meridax-sample
datasetup=$build/datasetup/datasetup
datafetch=$build/datafetch/datafetch

work=$(mktemp -d "${TMPDIR:-/tmp}/meridax-arguments-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Everything a case could touch lies in tree/; what it printed goes beside.
tree=$work/tree
drive=$tree/drive
mkdir -p "$tree/cwd" "$tree/home" "$drive/JVDATA/pending" "$drive/JVDATA-expected" \
  "$drive/JVSTANDIN"
for sub in OPTION1N HAHAHAN HAHA HAHAN SHUBOBA SHUBOBAN KYOSOBA KYOSOBAN UMAGOTOSETUP \
           UMAGOTOEXSETUP KISHUGOTOSETUP KISHUFUKUSHO; do
  mkdir -p "$drive/MERIDAXPROJECT/$sub"
done
for f in JVDATA/D0001.dat JVDATA/pending/D0002.dat JVDATA-expected/RA20190101.dat \
         MERIDAXPROJECT/RA20190101.dat MERIDAXPROJECT/OPTION1N/SibaTotalData.dat; do
  echo "left by an earlier run: $f" >"$drive/$f"
done
# A horse whose runs were all dropped: the factor step left its run file empty.
: >"$drive/MERIDAXPROJECT/UMAGOTOEXSETUP/2016100002EX.dat"
# The defaults an empty value used to fall back on lie inside the work folder too.
export MERIDAX_DRIVE_C=$drive HOME=$tree/home MERIDAX_DEMO_DRIVE=$drive MERIDAX_BUILD_DIR=$build

snapshot() { (cd "$tree" && find . -printf '%p %y %s %T@\n' | LC_ALL=C sort); }
# TEXT as an extended regular expression that matches it alone.
literal() { sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$1"; }

failures=0
fail() {
  echo "FAIL: $1" >&2
  sed 's/^/    stdout: /' "$work/out" >&2
  sed 's/^/    stderr: /' "$work/err" >&2
  failures=$((failures + 1))
}

# STATUS PATTERN COMMAND...: the command exits with STATUS, says PATTERN (an extended
# regular expression; empty for anything) on standard error and changes nothing in tree/;
# a refusal (2) prints nothing on standard output.
expect() {
  local status=$1 pattern=$2 before got
  shift 2
  local shown
  shown=$(printf '%q ' "${@##*/}")
  before=$(snapshot)
  (cd "$tree/cwd" && exec "$@") >"$work/out" 2>"$work/err" </dev/null
  got=$?
  local wrong=()
  [ "$got" = "$status" ] || wrong+=("exit status $got, not $status")
  [ -z "$pattern" ] || grep -Eq -- "$pattern" "$work/err" ||
    wrong+=("standard error does not say /$pattern/")
  [ "$status" != 2 ] || [ ! -s "$work/out" ] || wrong+=("standard output is not empty")
  [ "$(snapshot)" = "$before" ] || wrong+=("files changed")
  if [ ${#wrong[@]} -gt 0 ]; then
    fail "$shown: $(IFS=';' && echo "${wrong[*]}")"
    diff <(echo "$before") <(snapshot) | head -20 >&2
  fi
}

# A complaint of a script, then its own usage text (not that of a tool it calls).
refused() { echo "^$1: $2"; }
usage_of() { echo "^usage: scripts/$1"; }

# NAME COMMAND...: with -h and with --help after its other arguments, the command prints its
# usage, "usage: NAME ...", on standard output and nothing on standard error, and exits 0.
answers_help() {
  local name=$1 option
  shift
  for option in -h --help; do
    expect 0 '' "$@" "$option"
    head -1 "$work/out" | grep -Eq "^usage: $(literal "$name")( |$)" ||
      fail "${1##*/} $option: standard output does not start with its usage"
    [ ! -s "$work/err" ] || fail "${1##*/} $option: standard error is not empty"
  done
}

case $part in
  scripts)
    for case in "demo.sh" "test.sh" "run-pipeline.sh --build $build --drive $drive" \
                "run-pipeline.sh --skip-generate" "build.sh" "setup-deps.sh"; do
      read -r -a words <<<"$case"
      answers_help "scripts/${words[0]}" "$root/scripts/${words[0]}" "${words[@]:1}"
    done
    for bench in concurrent-steps.sh pipeline-bench.sh steps-side-by-side.sh road-side-by-side.sh; do
      answers_help "bench/$bench" "$root/bench/$bench"
    done
    # Step numbers: decimal digits from 1 to the number of steps, no leading zero (the
    # shell would read "08" as octal), nothing generated on a refusal.
    for step in 0 08 09 010 018 034 0000000008 35 -1 +8 1.5 ' 8' '8 ' 8x 0x8 \
                99999999999999999999; do
      expect 2 "$(refused run-pipeline "no step $(literal "$step") \(a number from 1 to 34, ")" \
        "$pipeline" --build "$build" --drive "$drive" --step "$step"
    done
    for args in "--size bogus" "--size half" "--seed -1" "--seed abc" "--seed 1.5" \
                "--seed 01" "--seed 18446744073709551616" "--seed 99999999999999999999"; do
      read -r -a words <<<"$args"
      said="(unknown size|the seed is a whole number from 0 to 18446744073709551615, not) \
$(literal "${words[1]}")$"
      expect 2 "$(refused run-pipeline "$said")" "$pipeline" --build "$build" --drive "$drive" \
        "${words[@]}"
      expect 2 "$(refused demo "$said")" "$demo" "${words[@]}"
    done
    for option in --build --drive --size --seed --step; do
      expect 2 "$(refused run-pipeline "$option needs a value")" \
        "$pipeline" --build "$build" --drive "$drive" "$option"
      expect 2 "$(refused run-pipeline "the value of $option is empty")" \
        "$pipeline" --build "$build" --drive "$drive" "$option" ""
    done
    for option in --size --seed; do
      expect 2 "$(refused demo "$option needs a value")" "$demo" "$option"
      expect 2 "$(refused demo "the value of $option is empty")" "$demo" "$option" ""
    done
    expect 2 "$(refused demo "unknown argument --out")" "$demo" --out "$drive"
    expect 2 "$(refused run-pipeline "unknown argument --out")" \
      "$pipeline" --build "$build" --drive "$drive" --out "$drive"
    expect 2 "$(refused run-pipeline "no program $(literal "$tree/cwd/tools/meridax-run") ")" \
      "$pipeline" --build "$tree/cwd" --drive "$drive"
    # A rerun without a world to run again; by default on the demo's drive.
    expect 2 "$(refused run-pipeline "no sample world on $(literal "$tree/cwd/none") to run again")" \
      "$pipeline" --build "$build" --drive "$tree/cwd/none" --skip-generate
    expect 2 "$(refused run-pipeline "no sample world on $(literal "$tree/cwd/demo") to run again")" \
      env MERIDAX_DEMO_DRIVE="$tree/cwd/demo" "$pipeline" --skip-generate
    expect 2 "$(refused build "unknown argument --size")" "$root/scripts/build.sh" --size small
    # An option that apt-get would take as its own; should apt-get be reached after all, the
    # stand-in leaves a file in tree/.
    mkdir -p "$work/bin"
    printf '#!/bin/sh\necho "$*" >>"%s/apt-get called"\nexit 100\n' "$tree" >"$work/bin/apt-get"
    chmod +x "$work/bin/apt-get"
    for option in --bogus -y; do
      expect 2 "$(refused setup-deps "unknown argument $option \(usage: scripts/setup-deps\.sh ")" \
        env PATH="$work/bin:$PATH" "$root/scripts/setup-deps.sh" cmake "$option"
      [ "$(wc -l <"$work/err")" = 1 ] || fail "setup-deps.sh $option: not one line"
    done
    expect 2 "$(refused test "unknown argument --size")" "$root/scripts/test.sh" --size
    # Each script ends with its own usage text.
    expect 2 "$(usage_of run-pipeline.sh) \[--build DIR\] \[--drive DIR\] \[--size small\|year\|realistic\]" \
      "$pipeline" --build "$build" --drive "$drive" --size
    expect 2 "$(usage_of demo.sh) \[--size small\|year\|realistic\] \[--seed N\]$" \
      "$demo" --seed -1
    # What is taken: the largest seed, and one step alone (on a drive without a data folder
    # it fails at once, and nothing of the road is generated).
    expect 0 '' "$pipeline" --build "$build" --print-steps --seed 18446744073709551615
    [ "$(wc -l <"$work/out")" = 34 ] || fail "--print-steps lists $(wc -l <"$work/out") steps"
    read -r -a eighth <<<"$(sed -n '8s/^[^|]*|run //p' "$work/out")"
    mkdir "$tree/bare"
    expect 1 '' "$pipeline" --build "$build" --drive "$tree/bare" --step 8
    [ "$(cat "$work/out")" = "$("$run" --drive "$tree/bare" "${eighth[@]}" 2>/dev/null)" ] ||
      fail "--step 8 is not the eighth step listed, ${eighth[*]}"
    # The files the scripts source, run on their own by either shell, say so.
    for sourced in folder-sizes.sh world-arguments.sh; do
      for shell in bash sh; do
        expect 2 "^$(literal "$sourced"): sourced by .*, not run\$" "$shell" "$root/scripts/$sourced"
      done
    done
    # The benchmarks name the argument they refuse (with a size given, a default that slipped
    # through would not start the realistic world).
    bench_road=$root/bench/pipeline-bench.sh
    side=$root/bench/steps-side-by-side.sh
    for option in --build --work --sizes --seed; do
      expect 2 "$(refused pipeline-bench "$option needs a value")" \
        "$bench_road" --work "$tree/bench" --sizes small "$option"
      expect 2 "$(refused pipeline-bench "the value of $option is empty")" \
        "$bench_road" --work "$tree/bench" --sizes small "$option" ""
    done
    expect 2 "$(refused pipeline-bench "unknown argument --bogus")" \
      "$bench_road" --work "$tree/bench" --sizes small --bogus
    for option in --before --after --drive --steps --runs; do
      expect 2 "$(refused steps-side-by-side "$option needs a value")" "$side" "$option"
      expect 2 "$(refused steps-side-by-side "the value of $option is empty")" "$side" "$option" ""
    done
    expect 2 "$(refused steps-side-by-side "unknown argument --bogus")" "$side" --bogus
    road_side=$root/bench/road-side-by-side.sh
    for option in --before --after --world --work --runs; do
      expect 2 "$(refused road-side-by-side "$option needs a value")" "$road_side" "$option"
      expect 2 "$(refused road-side-by-side "the value of $option is empty")" "$road_side" \
        "$option" ""
    done
    expect 2 "$(refused road-side-by-side "unknown argument --bogus")" "$road_side" --bogus
    # A work folder that stands is someone's: refused, nothing in it changed.
    mkdir -p "$tree/world/JVDATA" "$tree/world/MERIDAXPROJECT" "$tree/taken"
    echo "kept" >"$tree/taken/mine.txt"
    expect 2 "$(refused road-side-by-side "$(literal "$tree/taken") stands already")" \
      "$road_side" --before "$build" --after "$build" --world "$tree/world" --work "$tree/taken"
    # A relative drive is taken from the current folder by the demo and the pipeline script
    # alike: here a user's drive named as a file of the repository is.
    mkdir -p "$tree/user/README.md/JVDATA"
    echo "delivered" >"$tree/user/README.md/JVDATA/D0001.dat"
    expect 2 "$(refused demo "drive C: $(literal "$tree/user/README.md") .*JVDATA/D0001\.dat")" \
      env -C "$tree/user" MERIDAX_DEMO_DRIVE=README.md "$demo"
    expect 2 "$(refused run-pipeline "drive C: README\.md .*JVDATA/D0001\.dat")" \
      env -C "$tree/user" MERIDAX_DEMO_DRIVE=README.md "$pipeline" --build "$build"
    ;;
  tools)
    for case in "meridax-run $run" "meridax-run $run --drive $drive" \
                "meridax-weights $weights --drive $drive" "meridax-sample $sample --size small" \
                "datasetup $datasetup" "datafetch $datafetch"; do
      read -r -a words <<<"$case"
      answers_help "${words[@]}"
    done
    # Without a display the programs with windows end before the toolkit starts, which
    # would abort: one line that says so and what runs without one, and their own status.
    said="ディスプレイがないのでウィンドウを出せません \((.*)\)。どのステップも meridax-run で画面なしに実行できます"
    for program in "$datasetup" "$datafetch"; do
      name=${program##*/}
      expect 3 "^$name: $said$" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program"
      [ "$(wc -l <"$work/err")" = 1 ] || fail "$name without a display: not one line"
      grep -q "(DISPLAY も WAYLAND_DISPLAY もありません)" "$work/err" ||
        fail "$name without a display: not said why"
      # A display named but not there: Qt's warnings, then the same line and status.
      expect 3 "^$name: $said$" env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4711 "$program"
      tail -1 "$work/err" | grep -Eq "^$name: $said$" ||
        fail "$name with a display of no server: our line is not the last"
      # With a display, an argument left once Qt has taken its own is refused, named alone.
      for args in "--bogus" "-platform offscreen -bogus" "-style fusion extra"; do
        read -r -a words <<<"$args"
        expect 2 "^$name: unknown argument $(literal "${words[-1]}") \(usage: $name " \
          timeout 20 env QT_QPA_PLATFORM=offscreen "$program" "${words[@]}"
        [ "$(wc -l <"$work/err")" = 1 ] || fail "$name $args: not one line"
      done
    done
    # An empty folder would stand for the default drive or the working folder.
    expect 2 '^meridax-run: --drive needs a value$' "$run" --drive
    expect 2 '^meridax-run: --grids needs a value$' "$run" --grids
    expect 2 '^meridax-run: the value of --drive is empty$' "$run" --drive "" --list
    expect 2 '^meridax-run: the value of --drive is empty$' \
      "$run" --drive "" --probe 2016100001 1 Factor01
    expect 2 '^meridax-run: the value of --grids is empty$' \
      "$run" --grids "" FormCATEGORYSETUP2025ZP.Option1
    expect 2 '^meridax-weights: --drive needs a value$' "$weights" --drive
    expect 2 '^meridax-weights: the value of --drive is empty$' "$weights" --drive "" turf
    for option in --out --earlier --expected --size --seed; do
      expect 2 "^meridax-sample: $option needs a value\$" \
        "$sample" --out "$tree/cwd/s" --size small --seed 1 "$option"
    done
    for option in --out --earlier --expected; do
      expect 2 "^meridax-sample: the value of $option is empty\$" \
        "$sample" --out "$tree/cwd/s" --earlier "$tree/cwd/e" --size small --seed 1 \
        "$option" ""
    done
    # strtoull skips leading blanks and takes a sign.
    for seed in '' ' -1' ' 1' $'\t1' '-0' '+1' '1 ' 18446744073709551616; do
      expect 2 "^meridax-sample: (the seed is a whole number from 0 to 18446744073709551615, \
not |the value of --seed is empty)" "$sample" --out "$tree/cwd/s" --size small --seed "$seed"
    done
    # A probe of a horse without a run file makes none.
    expect 1 "^meridax-run: この馬の拡張レースファイルがありません .*2016100001EX\.dat \(C:\\\\MERIDAXPROJECT\\\\UMAGOTOEXSETUP\\\\2016100001EX\.dat\)\$" \
      "$run" --probe 2016100001 1 Factor01
    # Nor a probe of a horse whose run file holds no run: no codes of blanks.
    expect 1 "^meridax-run: この馬の拡張レースファイルにレースがありません .*2016100002EX\.dat \(C:\\\\MERIDAXPROJECT\\\\UMAGOTOEXSETUP\\\\2016100002EX\.dat\)\$" \
      "$run" --probe 2016100002 1 AgariSpeed Factor01
    [ ! -s "$work/out" ] || fail "meridax-run --probe of a horse without runs printed codes"
    # A summary that cannot be printed fails the run, with the reason.
    (cd "$tree/cwd" && exec "$sample" --out "$work/world" --size small --seed 1 --no-hazards) \
      >/dev/full 2>"$work/err"
    got=$?
    : >"$work/out"
    [ "$got" = 1 ] || fail "meridax-sample >/dev/full: exit status $got, not 1"
    said='the world was written, but its summary cannot be written to standard output'
    grep -Eqx "meridax-sample: $said \(.+\)" "$work/err" ||
      fail "meridax-sample >/dev/full: no reason given"
    ;;
  bench)
    # Every benchmark program, the arguments before the one tried and a value it cannot take
    # there, with what it says of it; -h, --help and an unknown option are tried on each.
    dir=$tree/cwd
    cases=$(cat <<EOF
commit_bench||no folder DIR to measure in
commit_bench|$dir 0|the number of commits is a whole number from 1 to 1000000, not 0
commit_bench|$dir 5 64k|the bytes per file is a whole number from 0 to 1073741824, not 64k
download_bench|12x|the number of records per kind is a whole number from 1 to 100000000, not 12x
factors_bench|small|unknown size small (realistic, half)
items_bench|1e5|the number of runs is a whole number from 1 to 100000000, not 1e5
parents_bench|huge|unknown size huge (small, year, realistic)
parents_bench|small 4,6|no step 6 in 4,6 (4, 5, 11 or 7)
records_bench|99999999999999999999|the number of records is a whole number from 1 to 2147483647, not 99999999999999999999
runhistory_bench|1|the number of horses is a whole number from 2 to 10000000, not 1
runhistory_bench|100 0|the runs per horse is a whole number from 1 to 100, not 0
sample_bench|half|unknown size half (small, year, realistic)
views_bench|+5|the number of entries is a whole number from 1 to 100000000, not +5
weights_bench|abc|the number of runs is a whole number from 1 to 100000000, not abc
weights_bench|5 5|unknown argument 5
EOF
)
    for program in "$build"/bench/*_bench; do
      name=${program##*/}
      grep -q "^$name|" <<<"$cases" || fail "bench/$name has no case"
      answers_help "$name" "$program"
      expect 2 "^$name: unknown argument --bogus \(usage: $name " "$program" --bogus
    done
    while IFS='|' read -r name args said; do
      read -r -a words <<<"$args"
      expect 2 "^$name: $(literal "$said") \(usage: $name( |\))" "$build/bench/$name" "${words[@]}"
      [ "$(wc -l <"$work/err")" = 1 ] || fail "$name $args: not one line"
    done <<<"$cases"
    ;;
  *)
    echo "usage: arguments.sh BUILD_DIR scripts|tools|bench" >&2
    exit 2
    ;;
esac

if [ "$failures" != 0 ]; then
  echo "$failures cases failed" >&2
  exit 1
fi
echo "all cases refused as they should be"
