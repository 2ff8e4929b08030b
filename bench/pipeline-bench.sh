#!/usr/bin/env bash
# Times every step of the whole road (scripts/run-pipeline.sh: the download, the
# preparation, the run history, the factor analysis and the weight fit) on a generated
# world and prices each step against copying the files it read and wrote with cp on the
# same disk (the floor for a step that must write those files). Runs the realistic world
# and, to show how the steps scale, the same world at half its volume.
#
#   bench/pipeline-bench.sh [--build DIR] [--work DIR] [--sizes "realistic half"] [--seed N]
#
# Not a test: CI does not run it. Needs GNU time (/usr/bin/time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$root/build
work=$root/out/bench
sizes="realistic half"
seed=1
usage_text() {
  cat <<'EOF'
usage: bench/pipeline-bench.sh [--build DIR] [--work DIR] [--sizes LIST] [--seed N]
Times every step of the road on a world of each size of LIST (small, year, realistic or
half; default "realistic half") and the seed (default 1), generated into the drive C:
WORK/SIZE (--work default out/bench of the repository), and writes the figures to
WORK/results.tsv. A drive is taken as scripts/run-pipeline.sh takes one; one holding
JVSTANDIN/settings.txt other than the benchmark's, or a folder bench-tmp, is refused, and so
is a WORK/results.tsv that the benchmark did not write. Exit status: 0, 1 when a step
fails, 2 for a wrong argument or a drive or file it refuses.
EOF
}
usage() {
  usage_text >&2
  exit 2
}
refuse() {
  echo "pipeline-bench: $1" >&2
  usage
}
# Every argument and every drive is checked before anything is installed, built or written.
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage_text; exit 0 ;;
    --build | --work | --sizes | --seed)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      [ -n "$2" ] || refuse "the value of $1 is empty"
      case "$1" in
        --build) build_dir=$2 ;;
        --work) work=$2 ;;
        --sizes) sizes=$2 ;;
        --seed) seed=$2 ;;
      esac
      shift 2
      ;;
    *) refuse "unknown argument $1" ;;
  esac
done
. "$root/scripts/world-arguments.sh"
# A relative build folder is the current folder's, also for scripts/build.sh, which builds
# from the repository.
case $build_dir in /*) ;; *) build_dir=$PWD/$build_dir ;; esac
# Each size names a drive under --work: only the generator's sizes, each once. Words across
# lines too: read stops at the first line end without -d ''.
read -r -d '' -a size_list <<<"$sizes" || true
[ ${#size_list[@]} -gt 0 ] || refuse "--sizes names no size"
declare -A seen=()
for size in "${size_list[@]}"; do
  case $size in
    small | year | realistic | half) ;;
    *) refuse "unknown size $size (small, year, realistic or half)" ;;
  esac
  [ -z "${seen[$size]+x}" ] || refuse "the size $size is named twice"
  seen[$size]=1
done
check_world_arguments small "$seed"  # the seed as the road takes it

# The download without the stand-in's pause per file, which is there for the eye.
settings_text=$'ServiceFolder=C:\\JVDATA\\\r\nDownloadDelayMs=0\r\n'
results=$work/results.tsv
results_header=$'size\tstep\twall s\tpeak KiB\tfiles read\tbytes read\tfiles written\tbytes written\tcopy s'
[ ! -e "$work" ] || [ -d "$work" ] || refuse "--work $work is not a folder"
# A table of this benchmark starts with its header; anything else there is someone else's.
if [ -e "$results" ] || [ -L "$results" ]; then
  { [ -f "$results" ] && [ ! -L "$results" ] && [ "$(head -1 -- "$results")" = "$results_header" ]; } ||
    refuse "$results was not written by this benchmark, which writes its figures there:\
 nothing was removed or written. Give --work a folder of its own, or move the file."
fi
# Only a drive of our own is cleared: a user's folder named like one is refused untouched.
# Besides what a world and the road write, the benchmark writes the stand-in's settings and
# its folder bench-tmp: a settings file of other bytes, a folder bench-tmp (the benchmark
# removes its own when it ends) or a linked JVSTANDIN is not the benchmark's.
for size in "${size_list[@]}"; do
  drive=$work/$size
  theirs=()
  if [ -L "$drive/JVSTANDIN" ] || { [ -e "$drive/JVSTANDIN" ] && [ ! -d "$drive/JVSTANDIN" ]; }; then
    theirs+=(JVSTANDIN)
  elif [ -e "$drive/JVSTANDIN/settings.txt" ] || [ -L "$drive/JVSTANDIN/settings.txt" ]; then
    { [ -f "$drive/JVSTANDIN/settings.txt" ] && [ ! -L "$drive/JVSTANDIN/settings.txt" ] &&
      cmp -s "$drive/JVSTANDIN/settings.txt" <(printf '%s' "$settings_text"); } ||
      theirs+=(JVSTANDIN/settings.txt)
  fi
  [ ! -e "$drive/bench-tmp" ] && [ ! -L "$drive/bench-tmp" ] || theirs+=(bench-tmp)
  [ ${#theirs[@]} = 0 ] || refuse "drive C: $drive holds what the benchmark did not write:\
 $(printf '%s' "${theirs[0]}"; [ ${#theirs[@]} = 1 ] || printf ', %s' "${theirs[@]:1}"); nothing was removed or written. Give --work a folder of its own (a bench-tmp\
 that a benchmark stopped by force left behind, remove yourself)."
  check_sample_drive "$drive" "Give --work a folder of its own."
done

"$root/scripts/setup-deps.sh" time
[ -x "$build_dir/tools/meridax-run" ] || MERIDAX_BUILD_DIR=$build_dir "$root/scripts/build.sh" >/dev/null

pipeline=$root/scripts/run-pipeline.sh
mapfile -t steps < <("$pipeline" --build "$build_dir" --print-steps)

# path size mtime inode, one line per file under the data folder
snapshot() { find "$1" -type f -printf '%p\t%s\t%T@\t%i\n' | LC_ALL=C sort; }

mkdir -p "$work"
printf '%s\n' "$results_header" >"$results"
# The step's files of the size being timed, removed however the run ends.
tmp=
road_drive=
# A road cut short by a failing step is still recorded as the road's, so that the next world
# on the drive removes it.
record_road() {
  [ -n "$road_drive" ] || return 0
  local drive=$road_drive
  road_drive=
  "$build_dir/tools/meridax-sample" --drive "$drive" --road-end "$tmp/road" ||
    { echo "pipeline-bench: what the road wrote on $drive could not be recorded" >&2; return 1; }
}
end_bench() {
  record_road || true
  [ -z "$tmp" ] || rm -rf "$tmp"
}
trap end_bench EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for size in "${size_list[@]}"; do
  drive=$work/$size
  # The generator decides on the drive again, then marks a new one or removes what a world and
  # the road wrote on a sample drive, and writes the world: nothing of anyone else's.
  echo "== $size: generating the world" >&2
  mkdir -p "$drive"
  "$build_dir/tools/meridax-sample" --drive "$drive" --size "$size" --seed "$seed" >&2
  for sub in OPTION1N HAHAHAN HAHA HAHAN SHUBOBA SHUBOBAN KYOSOBA KYOSOBAN UMAGOTOSETUP \
             UMAGOTOEXSETUP KISHUGOTOSETUP KISHUFUKUSHO; do
    mkdir -p "$drive/MERIDAXPROJECT/$sub"
  done
  mkdir -p "$drive/JVSTANDIN"
  [ -f "$drive/JVSTANDIN/settings.txt" ] || printf '%s' "$settings_text" >"$drive/JVSTANDIN/settings.txt"
  mkdir "$drive/bench-tmp"
  tmp=$drive/bench-tmp
  # What the road writes is recorded as the road's once around all its steps, not per step:
  # listing the data folder twice would be timed with every step.
  "$build_dir/tools/meridax-sample" --drive "$drive" --road-begin "$tmp/road"
  road_drive=$drive
  i=0
  for entry in "${steps[@]}"; do
    i=$((i + 1))
    caption=${entry%%|*}
    snapshot "$drive/MERIDAXPROJECT" >"$tmp/before"
    rm -f "$tmp/trace"
    sync
    if ! MERIDAX_ROAD_LIST=$tmp/road MERIDAX_IO_TRACE=$tmp/trace /usr/bin/time -v -o "$tmp/time" \
        "$pipeline" --build "$build_dir" --drive "$drive" --step "$i" >"$tmp/out" 2>&1; then
      echo "step $caption failed:" >&2
      cat "$tmp/out" >&2
      exit 1
    fi
    snapshot "$drive/MERIDAXPROJECT" >"$tmp/after"
    # Written: files that are new or changed. Read: traced files that still exist and were
    # not rewritten.
    LC_ALL=C comm -13 "$tmp/before" "$tmp/after" | cut -f1 >"$tmp/written"
    touch "$tmp/trace"
    LC_ALL=C sort -u "$tmp/trace" | LC_ALL=C comm -23 - <(LC_ALL=C sort "$tmp/written") |
      while IFS= read -r f; do if [ -f "$f" ]; then printf '%s\n' "$f"; fi; done >"$tmp/read"
    files_read=$(wc -l <"$tmp/read")
    files_written=$(wc -l <"$tmp/written")
    bytes_read=$( (tr '\n' '\0' <"$tmp/read" | xargs -0 -r stat -c %s) | awk '{b+=$1} END {print b+0}')
    bytes_written=$( (tr '\n' '\0' <"$tmp/written" | xargs -0 -r stat -c %s) | awk '{b+=$1} END {print b+0}')
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$tmp/time")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$tmp/time")
    # The floor: cp of the same input and output files into a fresh folder on this disk.
    rm -rf "$tmp/copy"
    mkdir -p "$tmp/copy"
    cat "$tmp/read" "$tmp/written" >"$tmp/all"
    sync
    start=$(date +%s.%N)
    (cd / && sed 's|^/||' "$tmp/all" | tr '\n' '\0' | xargs -0 -r cp --parents -t "$tmp/copy")
    sync
    end=$(date +%s.%N)
    rm -rf "$tmp/copy"
    copy=$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}')
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$caption" "$wall" "$rss" \
      "$files_read" "$bytes_read" "$files_written" "$bytes_written" "$copy" >>"$results"
    echo "   $caption: $wall s" >&2
  done
  record_road
  rm -rf "$tmp"
  tmp=
done

echo
for size in "${size_list[@]}"; do
  echo "## $size world"
  awk -F'\t' -v size="$size" '
    BEGIN {
      printf "| step | wall s | peak MiB | files read | MB read | files written | MB written | copy s | ratio |\n"
      printf "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n"
    }
    $1 == size {
      ratio = ($9 > 0) ? $3 / $9 : 0
      printf "| %s | %.2f | %.0f | %d | %.1f | %d | %.1f | %.2f | %.2f |\n", $2, $3, $4 / 1024, $5, $6 / 1e6, $7, $8 / 1e6, $9, ratio
      wall += $3; copy += $9; if ($4 > peak) peak = $4
    }
    END { printf "| **all** | %.2f | %.0f | | | | | %.2f | %.2f |\n\n", wall, peak / 1024, copy, (copy > 0) ? wall / copy : 0 }
  ' "$results"
done

# The category window's factor item and categorisation steps alone, on a world of their
# own made to the volume of their inputs: it knows the realistic and half volumes only.
if [ -x "$build_dir/bench/factors_bench" ]; then
  for size in "${size_list[@]}"; do
    case $size in realistic | half) ;; *) continue ;; esac
    echo "## category window steps, $size volume"
    echo
    "$build_dir/bench/factors_bench" "$size" || echo "(a step took more than three times its floor)"
    echo
  done
fi

set -- "${size_list[@]}"
if [ $# -ge 2 ]; then
  echo "## growth: $1 against $2 (about 2 for linear steps)"
  awk -F'\t' -v big="$1" -v small="$2" '
    BEGIN { printf "| step | %s s | %s s | ratio |\n|---|---:|---:|---:|\n", big, small }
    $1 == big { b[$2] = $3; order[++n] = $2 }
    $1 == small { s[$2] = $3 }
    END { for (i = 1; i <= n; i++) { k = order[i]; printf "| %s | %.2f | %.2f | %.2f |\n", k, b[k], s[k], (s[k] > 0) ? b[k] / s[k] : 0 } }
  ' "$results"
fi
