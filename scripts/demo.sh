#!/usr/bin/env bash
# The main job on sample data: installs what is missing, builds, generates a sample world,
# downloads it with datafetch and runs every preparation step of datasetup headless, the
# factor analysis and the weight fit included, then shows what was written, the runs and
# categories of each course kind and how well the fitted weights reproduce the speeds.
#
#   scripts/demo.sh [--size small|year|realistic] [--seed N]
#
# The drive C: of the run is out/demo-drive (or $MERIDAX_DEMO_DRIVE, relative to the current
# folder): a new drive, one whose service and data folders hold no file, or a sample drive
# holding only what a world and the road wrote, as scripts/run-pipeline.sh takes; any other
# is refused before anything is removed or written, and before anything is installed or
# built once a build can decide. -h or --help prints the usage on standard output.
set -euo pipefail
# A relative drive is taken from the folder the demo was started in, as the pipeline script
# takes it, not from the repository it runs in.
case ${MERIDAX_DEMO_DRIVE:-/} in /*) ;; *) MERIDAX_DEMO_DRIVE=$PWD/$MERIDAX_DEMO_DRIVE ;; esac
cd "$(dirname "$0")/.."

usage_text() {
  cat <<'EOF'
usage: scripts/demo.sh [--size small|year|realistic] [--seed N]
Installs what is missing, builds into build/ ($MERIDAX_BUILD_DIR), generates a sample
world of the size (default small) and seed (default 1) on drive C: out/demo-drive
($MERIDAX_DEMO_DRIVE, a relative one taken from the current folder), runs every step on it
headless and summarises what they wrote. The drive is new, its JVDATA, JVDATA-expected and
MERIDAXPROJECT hold no file (it is then marked as a sample drive), or it is a sample drive
holding only what a world and the road wrote there, which a new world replaces.
Exit status: 0, 1 when a step fails, 2 for a wrong argument or a drive it refuses.
EOF
}
usage() {
  usage_text >&2
  exit 2
}
refuse() {
  echo "demo: $1" >&2
  usage
}

# Every argument is checked before the previous demo drive is cleared.
size=small
seed=1
while [ $# -gt 0 ]; do
  case "$1" in
    --size | --seed)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      [ -n "$2" ] || refuse "the value of $1 is empty"
      if [ "$1" = --size ]; then size=$2; else seed=$2; fi
      shift 2
      ;;
    -h | --help) usage_text; exit 0 ;;
    *) refuse "unknown argument $1" ;;
  esac
done
. scripts/world-arguments.sh
. scripts/folder-sizes.sh
check_world_arguments "$size" "$seed"
drive=${MERIDAX_DEMO_DRIVE:-$PWD/out/demo-drive}
build_dir=${MERIDAX_BUILD_DIR:-build}
# Before the long install and build: scripts/run-pipeline.sh generates only into such a drive.
# The generator of an earlier build decides on the whole drive; before the first build only a
# drive holding files and no mark is refused here, and the generator decides once built, in
# scripts/run-pipeline.sh, still before anything is removed.
check_sample_drive "$drive" \
  "scripts/run-pipeline.sh --drive $drive --skip-generate runs the steps on the files there." \
  "$build_dir/tools/meridax-sample"

scripts/setup-deps.sh
if [ -f "$build_dir/tools/meridax-run" ]; then
  echo "building into $build_dir/ (only what changed) ..."
else
  echo "building into $build_dir/: a first build takes minutes (README.md: how many, and on what) ..."
fi
# The build's progress, on a terminal in one line that it rewrites, elsewhere a line at each
# tenth; the compiler's warnings and errors come on standard error as they are.
show_build_progress() {
  local line percent=0 width tenth last=-1
  if [ -t 1 ]; then
    width=$(($(tput cols 2>/dev/null || echo 80) - 8))
    while IFS= read -r line; do
      [[ $line =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]] || continue
      # Targets built side by side count their own way: the figure shown never goes back.
      [ "${BASH_REMATCH[1]}" -le "$percent" ] || percent=${BASH_REMATCH[1]}
      printf '\r\033[K  %3d%% %.*s' "$percent" "$width" "${BASH_REMATCH[2]}"
    done
    printf '\r\033[K'
  else
    while IFS= read -r line; do
      [[ $line =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]] || continue
      percent=${BASH_REMATCH[1]} tenth=$((BASH_REMATCH[1] / 10))
      [ "$tenth" -gt "$last" ] || continue
      last=$tenth
      echo "  $percent% ${BASH_REMATCH[2]}"
    done
  fi
}
scripts/build.sh | show_build_progress

echo "drive C: is $drive"
start=$(date +%s.%N)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
scripts/run-pipeline.sh --build "$build_dir" --drive "$drive" --size "$size" --seed "$seed" |
  tee "$log"
end=$(date +%s.%N)

# A correct download holds exactly what the generator says the service delivered.
for f in "$drive/JVDATA-expected"/*.dat; do
  cmp -s "$f" "$drive/MERIDAXPROJECT/$(basename "$f")" ||
    { echo "raw file differs from the delivered records: $(basename "$f")" >&2; exit 1; }
done
echo "raw record files hold exactly the delivered records"

echo
echo "written under C:\\MERIDAXPROJECT\\:"
printf '  %-16s %9s %14s\n' folder files bytes
folder_sizes '(top level)' "$drive/MERIDAXPROJECT" 1
for dir in "$drive/MERIDAXPROJECT"/*/; do
  folder_sizes "$(basename "$dir")" "$dir" 1
done
folder_sizes '(all)' "$drive/MERIDAXPROJECT" 2
awk -v s="$start" -v e="$end" 'BEGIN {printf "pipeline took %.1f s\n", e - s}'

# Per course kind: the runs the factor step accepted (the records of its item file, the
# first number of the totals file), the categories of the 30 items and the fit figures
# meridax-weights printed for the tables the second category window scored with.
echo
echo "factor analysis per course kind:"
printf '  %-5s %9s %22s\n' kind runs 'categories min/med/max'
for kind in Siba Dirt Shog; do
  totals=$drive/MERIDAXPROJECT/QA1${kind}TotalData201901N2025.dat
  runs=$(tr -d '\r' <"$totals" | head -1 | cut -d, -f1)
  tr -d '\r' <"$totals" | tail -n +2 | sort -n | awk -v kind="$kind" -v runs="$runs" '
    { c[NR] = $1 }
    END { printf "  %-5s %9.0f %10.0f / %.15g / %.0f\n", kind, runs, c[1], (c[15] + c[16]) / 2, c[NR] }'
done
echo "weight fit (meridax-weights):"
grep -E '^    (Siba|Dirt|Shog) (Agari|Pace|Soha): ' "$log" | sed 's/^    /  /'
