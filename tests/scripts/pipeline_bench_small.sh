#!/usr/bin/env bash
# The benchmark of the whole road at the small size, which the category window's own
# benchmark does not know: every step is timed and priced, and the report ends with the
# table of the steps, with no complaint or usage text of a program it runs.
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
if [ ${#failures[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${failures[@]}" >&2
  tail -20 "$work/out" | sed 's/^/    stdout: /' >&2
  tail -20 "$work/err" | sed 's/^/    stderr: /' >&2
  exit 1
fi
echo "the small road was timed and reported"
