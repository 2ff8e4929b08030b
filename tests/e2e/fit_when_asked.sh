#!/usr/bin/env bash
# The road on a user's own drive (a world's files put there by hand, no sample drive) keeps
# the OPTION1N tables, which come from outside the system, byte for byte: the fit and the
# second category window, which scores with what it fits, are left out, and the run says
# which steps and why. With --fit they run, and the fit names the tables it replaces before
# it writes them. So also where the service folder is another one, named in the stand-in's
# settings. On a sample drive the road run again fits without being asked.
#   fit_when_asked.sh BUILD_DIR
set -uo pipefail
build_dir=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
pipeline=$root/scripts/run-pipeline.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/meridax-fit-asked-XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $1" >&2
  sed 's/^/    stdout: /' "$work/out" >&2
  sed 's/^/    stderr: /' "$work/err" >&2
  failures=$((failures + 1))
}
# The OPTION1N files that came with the drive (18 tables and HAHAUMA.dat; earlier steps add
# files of their own beside them): each one's bytes, inode and time of change.
tables() {
  (cd "$1/MERIDAXPROJECT/OPTION1N" && for f in "${own_tables[@]}"; do
    printf '%s %s ' "$(stat -c '%i %Y.%y' -- "$f")" "$(sha256sum <"$f")"
    echo "$f"
  done)
}
# The line of step N as the run prints it.
step_line() { grep -E "^\[$1/34\] " "$work/out"; }

# A user's drive: the service's files and what comes from outside the system, by hand.
own=$work/own
"$build_dir/tools/meridax-sample" --out "$own/JVDATA" --earlier "$own/MERIDAXPROJECT" \
  --size small --seed 1 >/dev/null || exit 1
mapfile -t own_tables < <(cd "$own/MERIDAXPROJECT/OPTION1N" && find . -type f | LC_ALL=C sort)
[ ${#own_tables[@]} = 19 ] || { echo "FAIL: the world wrote no 19 OPTION1N files" >&2; exit 1; }
before=$(tables "$own")

"$pipeline" --build "$build_dir" --drive "$own" --skip-generate >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "own drive: exit status $status, not 0"
[ "$(tables "$own")" = "$before" ] || fail "own drive: the OPTION1N tables changed"
said="steps 26 to 34 left out: drive C: $own is not a sample drive, and meridax-weights would \
replace the tables of each course kind in MERIDAXPROJECT/OPTION1N (their categories, counts, \
totals and weights, keeping no copy), which the second category window's steps then score \
with; --fit runs them"
[ "$(head -1 "$work/out")" = "$said" ] || fail "own drive: not said which steps are left out and why"
[ "$(step_line 25)" = "[25/34] 障カテゴリー化" ] || fail "own drive: step 25 did not run"
mapfile -t listed < <("$pipeline" --build "$build_dir" --print-steps | cut -d'|' -f1)
for n in $(seq 26 34); do
  [ "$(step_line "$n")" = "[$n/34] ${listed[n - 1]}: left out (--fit)" ] ||
    fail "own drive: step $n is not said to be left out under its number"
done
[ "$(grep -c '^    ' <(sed -n '/^\[26\/34\]/,$p' "$work/out"))" = 0 ] ||
  fail "own drive: a left-out step printed something"

# Asked: the fit names, before it writes them, the tables it replaces; the road runs to its end.
"$pipeline" --build "$build_dir" --drive "$own" --skip-generate --fit >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "--fit: exit status $status, not 0"
[ "$(tables "$own")" != "$before" ] || fail "--fit: the tables were not fitted"
! grep -q 'left out' "$work/out" || fail "--fit: a step was left out"
replaced='    Siba: C:\MERIDAXPROJECT\OPTION1N\ の表を置き換えます (写しは残しません): QA1SibaTotalData201901N2025.dat, SibaItemCategory201901N2025.dat, SibaItemCategoryCount201901N2025.dat, QA1SibaAgariWeightData201901N2025.dat, QA1SibaPaceWeightData201901N2025.dat, QA1SibaSohaWeightData201901N2025.dat'
[ "$(sed -n '/^\[26\/34\]/,/^\[27\/34\]/p' "$work/out" | grep -n '置き換え')" = "5:$replaced" ] ||
  fail "--fit: the fit did not name the tables it replaces after its figures"
[ "$(tail -1 "$work/out")" = "[34/34] 障カテゴリー化 (2)" ] || fail "--fit: the road did not end"

# A user's drive whose service folder is another one, chosen in the stand-in's settings
# (datafetch's 設定), and no JVDATA: the road runs on it as well, its tables kept.
elsewhere=$work/elsewhere
mkdir -p "$elsewhere/JVSTANDIN"
cp -a "$own/MERIDAXPROJECT" "$elsewhere/"
cp -a "$own/JVDATA" "$elsewhere/SERVICE"
mv "$elsewhere/SERVICE"/*.dat "$elsewhere/SERVICE/pending/"  # downloaded again
printf 'ServiceFolder=C:\\SERVICE\\\r\nDownloadDelayMs=0\r\n' >"$elsewhere/JVSTANDIN/settings.txt"
before=$(tables "$elsewhere")
"$pipeline" --build "$build_dir" --drive "$elsewhere" --skip-generate >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "service folder of the settings: exit status $status, not 0"
[ "$(tables "$elsewhere")" = "$before" ] || fail "service folder of the settings: the tables changed"
[ "$(step_line 25)" = "[25/34] 障カテゴリー化" ] || fail "service folder of the settings: no road"
[ ! -e "$elsewhere/JVDATA" ] || fail "service folder of the settings: a JVDATA was made"
[ -z "$(ls -A "$elsewhere/SERVICE/pending")" ] ||
  fail "service folder of the settings: the download did not take its files"

# A sample drive: the road run again fits without --fit.
sample=$work/sample
"$pipeline" --build "$build_dir" --drive "$sample" >/dev/null 2>"$work/err" ||
  fail "a new sample drive failed"
before=$(tables "$sample")
"$pipeline" --build "$build_dir" --drive "$sample" --skip-generate >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "sample drive again: exit status $status, not 0"
! grep -q 'left out' "$work/out" || fail "sample drive again: a step was left out"
[ "$(step_line 26)" = "[26/34] meridax-weights turf" ] || fail "sample drive again: no fit"
[ "$(tables "$sample")" != "$before" ] || fail "sample drive again: the tables were not fitted"

[ "$failures" = 0 ] || exit 1
echo "the tables stay unless the fit is asked for, or the drive is a sample drive"
