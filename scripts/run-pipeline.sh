#!/usr/bin/env bash
# The main job, headless: a sample world is generated into the service folder of drive C:
# (with the earlier generation and minimal OPTION1N tables in the data folder), downloaded
# by datafetch's download step and prepared by every main-window step of datasetup in the
# order the steps need each other's files; then the run-history window builds the extended
# run files, a category window extracts the horse lists of the period, sets the factor
# items and categorises them for the three course kinds, meridax-weights fits the weight
# tables of each kind, and a second category window sets and categorises the items again
# with the fitted tables (item 29 then scored by them).
#
#   scripts/run-pipeline.sh [--build DIR] [--drive DIR] [--size small|year|realistic]
#                           [--seed N] [--no-hazards] [--skip-generate] [--fit]
#   scripts/run-pipeline.sh [--build DIR] [--drive DIR] --step N
#   scripts/run-pipeline.sh [--build DIR] --print-steps
#
# A world is generated only into a new drive, one whose service and data folders hold no
# file (which it then marks as a sample drive, saying so first), or a sample drive holding
# only what a world and the road wrote (which a new world then replaces); meridax-sample
# decides on the whole drive before anything is removed or written, and any other drive is
# refused. On a sample drive the files a run of the road added are recorded as the road's
# when it ends. --skip-generate keeps what stands on the drive and runs the steps on it. The
# fit replaces the OPTION1N tables, which on a user's drive come from outside the system:
# there it and the second category window, which scores with what it fitted, run only with
# --fit; on a sample drive always.
#
# Prints each step's status lines with its place in the sequence; exits non-zero as soon
# as a step fails. --step N runs step N alone (from 1, nothing generated); --print-steps
# prints the sequence, one "caption|command" line per step. The build folder and the drive
# are the demo's unless given. A wrong argument (a missing or empty value, an unknown size,
# a seed or step number that is not decimal digits without a leading zero within range, a
# build folder without the tools, --skip-generate on a drive with neither a world nor a
# service folder, a drive holding files that no sample world wrote) exits 2 before anything
# is touched; -h or --help prints the usage on standard output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage_text() {
  cat <<'EOF'
usage: scripts/run-pipeline.sh [--build DIR] [--drive DIR] [--size small|year|realistic]
                               [--seed N] [--no-hazards] [--skip-generate] [--fit]
       scripts/run-pipeline.sh [--build DIR] [--drive DIR] --step N
       scripts/run-pipeline.sh [--build DIR] --print-steps
Runs every step of the road headless on drive C: DIR, after generating a sample world of
the size (default small) and seed (default 1) into it: only into a new drive, one whose
JVDATA, JVDATA-expected and MERIDAXPROJECT hold no file (it is then marked as a sample
drive, MERIDAX-SAMPLE-DRIVE.txt), or a sample drive holding only what a world and the road
wrote there (a new world replaces that). --skip-generate runs the road again on what stands
on the drive, keeping it. On a drive that no sample world was generated into, the fit
(meridax-weights, which replaces the tables of each course kind in MERIDAXPROJECT/OPTION1N)
and the second category window (the steps " (2)", which score with them) are left out
unless --fit is given. --step N runs step N alone; --print-steps lists the steps. --build:
the build folder (default $MERIDAX_BUILD_DIR, else build/ of the repository); --drive: drive
C: (default $MERIDAX_DEMO_DRIVE, else out/demo-drive of the repository, the demo's drive); a
relative folder is taken from the current folder. Exit status: 0, 1 when a step fails, 2
for a wrong argument or a drive it refuses.
EOF
}
usage() {
  usage_text >&2
  exit 2
}
refuse() {
  echo "run-pipeline: $1" >&2
  usage
}

build_dir=${MERIDAX_BUILD_DIR:-$root/build}
drive=${MERIDAX_DEMO_DRIVE:-$root/out/demo-drive}
size=small
seed=1
hazards=()
generate=1
fit=0
print_steps=0
only=
step_given=0
# Every argument is checked before anything is removed, generated or run.
while [ $# -gt 0 ]; do
  case "$1" in
    --build | --drive | --size | --seed | --step)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      # An empty value would quietly stand for the default or the current folder.
      [ -n "$2" ] || refuse "the value of $1 is empty"
      case "$1" in
        --build) build_dir=$2 ;;
        --drive) drive=$2 ;;
        --size) size=$2 ;;
        --seed) seed=$2 ;;
        --step) only=$2 step_given=1 ;;
      esac
      shift 2
      ;;
    --no-hazards) hazards=(--no-hazards); shift ;;
    --skip-generate) generate=0; shift ;;
    --fit) fit=1; shift ;;
    --print-steps) print_steps=1; shift ;;
    -h | --help) usage_text; exit 0 ;;
    *) refuse "unknown argument $1" ;;
  esac
done
. "$root/scripts/world-arguments.sh"
check_world_arguments "$size" "$seed"
run="$build_dir/tools/meridax-run"
sample="$build_dir/tools/meridax-sample"
weights="$build_dir/tools/meridax-weights"
for tool in "$run" "$sample" "$weights"; do
  [ -x "$tool" ] || refuse "no program $tool (--build names the build folder)"
done

main=FormMERIDAXPROJECTSETUP2025ZZ
history=FormMERIDAXEXPDSETUP2025ZZ
category=FormCATEGORYSETUP2025ZP
# The period of the horse lists that the factor item steps read.
period=201901

# Each button's caption, as the windows' control tables give it.
declare -A captions=()
while IFS=$'\t' read -r name caption; do captions[$name]=$caption; done < <("$run" --list)
caption_of() {
  [ -n "${captions[$1]+x}" ] || { echo "run-pipeline: $run does not know $1" >&2; exit 2; }
  caption=${captions[$1]}
}

# The order in which each step finds what earlier steps wrote: "caption|tool words...",
# the tool "run" (meridax-run, its steps sharing one window instance) or "weights".
steps=()
window_step() {  # [caption suffix] STEP...: captioned by the last step's button
  local suffix=$1
  shift
  caption_of "${!#}"
  steps+=("$caption$suffix|run $*")
}
for name in KOVF1SETUP19Z1.Command2_Click \
            $main.Command1_Click $main.Command2_Click $main.Command3_Click \
            $main.Command12_Click $main.Command14_Click $main.Command6_Click \
            $main.Command15_Click $main.Command8_Click $main.Command4_Click \
            $main.Command5_Click $main.Command11_Click $main.Command7_Click \
            $history.Command1_Click $history.Command2_Click $main.Command13_Click; do
  window_step "" "$name"
done
kinds=(turf dirt jump)
labels=(芝 ダート 障害)  # the captions of Option1 to Option3
for n in 1 2 3; do
  window_step " ${labels[n - 1]}" $category.Option$n $category.Text1=$period $category.Command1_Click
done
categorise_all() {  # the factor steps and categorisations of a new category window each
  local suffix=$1
  for n in 2 3 4 5 6 7; do window_step "$suffix" $category.Command${n}_Click; done
}
categorise_all ""
# The steps from here on replace the OPTION1N tables or score with what replaced them.
first_fit_step=$((${#steps[@]} + 1))
for kind in "${kinds[@]}"; do steps+=("meridax-weights $kind|weights $kind"); done
categorise_all " (2)"

total=${#steps[@]}
# No leading zero: the array index would read "08" as octal. Compared by length first: a
# long number would overflow the shell's arithmetic.
[ "$step_given" = 0 ] ||
  { [[ $only =~ ^[1-9][0-9]*$ ]] && [ ${#only} -le ${#total} ] && [ "$only" -le "$total" ]; } ||
  refuse "no step $only (a number from 1 to $total, as --print-steps lists them)"

if [ "$print_steps" = 1 ]; then
  printf '%s\n' "${steps[@]}"
  exit 0
fi
# A rerun needs a service folder for the download to read: a world's, a user's JVDATA, or
# another one that the stand-in's settings name (datafetch's 設定).
[ "$generate" = 1 ] || [ "$step_given" = 1 ] || [ -d "$drive/JVDATA" ] ||
  [ -f "$drive/JVSTANDIN/settings.txt" ] ||
  refuse "no sample world on $drive to run again, nor a service folder: neither JVDATA nor \
JVSTANDIN/settings.txt is there (scripts/demo.sh makes a world, and so does this script without \
--skip-generate; README.md says how to make a drive for your own data)"

data="$drive/MERIDAXPROJECT"

run_step() {  # "tool words..."
  local words
  read -r -a words <<<"$1"
  case ${words[0]} in
    run) "$run" --drive "$drive" "${words[@]:1}" ;;
    weights) "$weights" --drive "$drive" "${words[@]:1}" ;;
  esac
}

# On a sample drive, what a run of the road adds to the data folder is recorded as the road's
# when the run ends, however it ends, so that a new world removes it and nothing of anyone
# else's; the generator lists the data folder before and after (nothing on another drive).
# A caller that runs the steps one by one and records around them all itself (the road's
# benchmark, which times each step alone) names its list in MERIDAX_ROAD_LIST.
begin_road() {
  [ -z "${MERIDAX_ROAD_LIST:-}" ] || return 0
  road_list=$(mktemp "${TMPDIR:-/tmp}/meridax-road-XXXXXX")
  trap end_road EXIT
  # Stopped, the script waits for the step under way to end before it records: a step that
  # wrote on after the record would leave the road's files as someone else's.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  "$sample" --drive "$drive" --road-begin "$road_list"
}
end_road() {
  local status=$?
  if ! "$sample" --drive "$drive" --road-end "$road_list"; then
    echo "run-pipeline: what the road wrote on $drive could not be recorded" >&2
    [ "$status" != 0 ] || status=1
  fi
  rm -f "$road_list"
  exit "$status"
}

if [ "$step_given" = 1 ]; then
  begin_road
  run_step "${steps[only - 1]#*|}"
  exit
fi

if [ "$generate" = 1 ]; then
  # The generator decides on the whole drive before anything is removed or written; it marks
  # a new drive (its first line says so) or removes what the road wrote on a sample drive,
  # then writes the service folder for the download and, in the data folder, what comes from
  # outside the system: the earlier generation and the OPTION1N tables.
  check_sample_drive "$drive" "--skip-generate runs the steps on the files there instead." \
    "$sample"
  "$sample" --drive "$drive" --size "$size" --seed "$seed" "${hazards[@]}"
fi

mkdir -p "$data"
for sub in OPTION1N HAHAHAN HAHA HAHAN SHUBOBA SHUBOBAN KYOSOBA KYOSOBAN UMAGOTOSETUP \
           UMAGOTOEXSETUP KISHUGOTOSETUP KISHUFUKUSHO; do
  mkdir -p "$data/$sub"
done
begin_road

# A generating run's drive is a sample drive once it is marked.
[ "$generate" = 0 ] && ! is_sample_drive "$drive" "$sample" || fit=1
if [ "$fit" = 0 ]; then
  echo "steps $first_fit_step to $total left out: drive C: $drive is not a sample drive, and" \
    "meridax-weights would replace the tables of each course kind in MERIDAXPROJECT/OPTION1N" \
    "(their categories, counts, totals and weights, keeping no copy), which the second" \
    "category window's steps then score with; --fit runs them"
fi

i=0
for entry in "${steps[@]}"; do
  i=$((i + 1))
  caption=${entry%%|*}
  if [ "$fit" = 0 ] && [ "$i" -ge "$first_fit_step" ]; then
    echo "[$i/$total] $caption: left out (--fit)"
    continue
  fi
  echo "[$i/$total] $caption"
  # Unbuffered, so a step's progress lines (the download's "3 / 12") show as they come.
  if ! run_step "${entry#*|}" | sed -u 's/^/    /'; then
    echo "run-pipeline: $caption failed" >&2
    exit 1
  fi
done
