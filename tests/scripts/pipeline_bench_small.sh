#!/usr/bin/env bash
# The benchmark of the whole road at the small size, which the category window's own
# benchmark does not know: every step is timed and priced, and the report ends with the
# table of the steps, with no complaint or usage text of a program it runs. What it did not
# write is refused before anything is written, on its own sample drive too: the stand-in's
# settings of a user, a folder bench-tmp, a results.tsv of theirs, a size that names a
# folder outside --work.
#   pipeline_bench_small.sh BUILD_DIR
set -uo pipefail
build_dir=$1
# The benchmark would install GNU time: a test installs nothing (77: skipped).
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: skipped"; exit 77; }
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/meridax-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$root/bench/pipeline-bench.sh" --build "$build_dir" --work "$work/bench" --sizes small \
  >"$work/out" 2>"$work/err"
status=$?
failures=()
[ "$status" = 0 ] || failures+=("exit status $status, not 0")
grep -q '^| \*\*all\*\* |' "$work/out" || failures+=("no table of the whole road")
[ -z "$(sed -n '/^| \*\*all\*\* |/,$p' "$work/out" | sed 1d | tr -d '\n')" ] ||
  failures+=("something follows the table")
! grep -q 'usage:' "$work/out" "$work/err" || failures+=("a usage text was printed")
# Its own drive is taken again; a user's folder of the same name is refused as it stands.
"$root/bench/pipeline-bench.sh" --build "$build_dir" --work "$work/bench" --sizes small \
  >/dev/null 2>"$work/err2" || failures+=("a second run on its own drive failed: $(tail -1 "$work/err2")")
mkdir -p "$work/user/small/MERIDAXPROJECT"
echo mine >"$work/user/small/MERIDAXPROJECT/own.txt"
"$root/bench/pipeline-bench.sh" --build "$build_dir" --work "$work/user" --sizes small \
  >/dev/null 2>"$work/err3"
status=$?
[ "$status" = 2 ] || failures+=("a user's folder: exit status $status, not 2")
grep -q 'MERIDAXPROJECT/own.txt' "$work/err3" || failures+=("the refusal names no user's file")
[ "$(cat "$work/user/small/MERIDAXPROJECT/own.txt")" = mine ] &&
  [ "$(find "$work/user" | wc -l)" = 4 ] || failures+=("a user's folder was changed")

# Every file and folder under DIR with its bytes and time of change.
snapshot() {
  (cd "$1" && find . -printf '%p %y %s %T@\n' -type f -exec sha256sum {} + | LC_ALL=C sort)
}
# WORK SAID SIZES: the benchmark on WORK refuses with status 2, saying SAID (a fixed text),
# and everything the test made stays as it was.
said_to=$(mktemp "${TMPDIR:-/tmp}/meridax-bench-said-XXXXXX")
trap 'rm -rf "$work" "$said_to"' EXIT
refused() {
  local before status
  before=$(snapshot "$work")
  "$root/bench/pipeline-bench.sh" --build "$build_dir" --work "$1" --sizes "$3" \
    >/dev/null 2>"$said_to"
  status=$?
  [ "$status" = 2 ] || failures+=("$2: exit status $status, not 2")
  grep -qF -- "pipeline-bench: $2" "$said_to" || failures+=("not said: $2 ($(head -1 "$said_to"))")
  [ "$(snapshot "$work")" = "$before" ] || failures+=("$2: files changed")
}
settings=$'ServiceFolder=C:\\JVDATA\\\r\nDownloadDelayMs=0\r\n'
# On the benchmark's own sample drive, and on a drive of empty folders.
mkdir -p "$work/empty/small/JVDATA" "$work/empty/small/MERIDAXPROJECT"
for w in "$work/bench" "$work/empty"; do
  drive=$w/small
  said="drive C: $drive holds what the benchmark did not write"
  mkdir -p "$drive/JVSTANDIN"
  printf 'ServiceFolder=C:\\MYSERVICE\\\r\n' >"$drive/JVSTANDIN/settings.txt"
  refused "$w" "$said: JVSTANDIN/settings.txt;" small
  [ "$w" = "$work/empty" ] || printf '%s' "$settings" >"$drive/JVSTANDIN/settings.txt"
  [ "$w" = "$work/bench" ] || rm "$drive/JVSTANDIN/settings.txt"
  mkdir "$drive/bench-tmp"
  echo mine >"$drive/bench-tmp/notes.txt"
  refused "$w" "$said: bench-tmp;" small
  rm -r "$drive/bench-tmp"
done
# A table of the user's where the figures go; one of the benchmark's own was taken above.
mkdir -p "$work/table"
printf 'my figures\n' >"$work/table/results.tsv"
refused "$work/table" "$work/table/results.tsv was not written by this benchmark" small
# A size that would name a drive outside --work, and one the generator does not know.
refused "$work/inner/work" "unknown size ../outside (small, year, realistic or half)" "small ../outside"
refused "$work/inner/work" "unknown size tiny (small, year, realistic or half)" "tiny"
[ ! -e "$work/inner" ] || failures+=("an unknown size made folders")
if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${failures[@]}" >&2
  tail -20 "$work/out" | sed 's/^/    stdout: /' >&2
  tail -20 "$work/err" | sed 's/^/    stderr: /' >&2
  exit 1
fi
echo "the small road was timed and reported"
