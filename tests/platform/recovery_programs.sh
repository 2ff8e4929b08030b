#!/usr/bin/env bash
# The real programs over what a commit killed at its first exchange left (the sample world's
# download, faulted by a preloaded library): a temporary taken away before the next program
# finishes the journal, or while it renames; and a file of the user's under a wait mark's
# name. The next program never ends well over a mixed set, and leaves what is not its own.
#   recovery_programs.sh BUILD_DIR FAULTS_LIBRARY
set -uo pipefail
build=$1
faults=$2
run=$build/tools/meridax-run
sample=$build/tools/meridax-sample
weights=$build/tools/meridax-weights
drive=$(mktemp -d "${TMPDIR:-/tmp}/meridax-recovery-XXXXXX")
trap 'rm -rf "$drive"' EXIT
data=$drive/MERIDAXPROJECT
download=KOVF1SETUP19Z1.Command2_Click
ra=FormMERIDAXPROJECTSETUP2025ZZ.Command1_Click

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# A new sample world on the drive.
world() {
  rm -rf "$drive/JVDATA" "$data"
  "$sample" --out "$drive/JVDATA" --earlier "$data" --size small --seed 1 >/dev/null || exit 1
}

# The world's download, killed at its commit's first exchange: its journal stands whole.
killed_download() {
  world
  # In a shell of its own, which says the kill where it goes unseen.
  LD_PRELOAD=$faults MERIDAX_FAULT_KILL_AT_EXCHANGE=1 bash -c '"$@"; true' - "$run" --drive "$drive" \
    $download >/dev/null 2>&1
  journal=$(echo "$data"/COMMIT.*.journal)
  [ -f "$journal" ] || { echo "the killed download left no journal" >&2; exit 1; }
}

# Every file of the data folder with its digest.
listing() { (cd "$data" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum); }

# What the stop says: the journal removed, the download run again; then the next step reads a
# whole set, and nothing of the commit is left.
do_as_said() {
  rm -f "$journal"
  "$run" --drive "$drive" $download >/dev/null 2>&1 || fail "$1: the download run again failed"
  local said
  said=$("$run" --drive "$drive" $ra 2>&1) || fail "$1: RA after the download failed: $said"
  [ -z "$(find "$data" -name '*.stage*')" ] || fail "$1: files of the commit left"
}

# 1. A temporary gone before the next program finishes the journal: neither it nor its target
# is the new file. The next programs stop, naming the journal and the target, and change
# nothing.
killed_download
rm "$data"/SE20190101.dat.stage*
before=$(listing)
for program in "$run --drive $drive $ra" "$weights --drive $drive turf"; do
  said=$($program 2>&1) && fail "gone before: ${program%% *} ended well over a mixed set"
  grep -qF "コミットの新旧を見分けられません $journal (" <<<"$said" &&
    grep -qF "（$data/SE20190101.dat）" <<<"$said" ||
    fail "gone before: ${program##*/} did not say why: $said"
  grep -qF "何も変更していません" <<<"$said" || fail "gone before: not said that nothing changed"
  [ "$(listing)" = "$before" ] || fail "gone before: ${program%% *} renamed or removed files"
done
do_as_said "gone before"

# 2. A temporary gone after the finishing decided, before its rename: what was renamed stays,
# the finishing stops and its journal stays; the next program stops before it renames anything.
killed_download
last=$(echo "$data"/HS20190101.dat.stage*)
said=$(LD_PRELOAD=$faults MERIDAX_FAULT_REMOVE_AT_RENAME=$last "$run" --drive "$drive" $ra 2>&1) &&
  fail "gone while renaming: the step ended well over a mixed set"
grep -qF "コミットの新旧を見分けられません $journal (" <<<"$said" &&
  grep -qF "（$data/HS20190101.dat）" <<<"$said" ||
  fail "gone while renaming: not said why: $said"
[ -f "$journal" ] || fail "gone while renaming: the journal went"
before=$(listing)
said=$("$run" --drive "$drive" $ra 2>&1) && fail "gone while renaming: the next step ended well"
grep -qF "何も変更していません" <<<"$said" || fail "gone while renaming: the next step: $said"
[ "$(listing)" = "$before" ] || fail "gone while renaming: the next step renamed or removed files"
do_as_said "gone while renaming"

# 3. A file of the user's under a wait mark's name stays through a step and the fit's start; a
# mark of ours that nobody holds goes.
world
"$run" --drive "$drive" $download >/dev/null 2>&1 || fail "the download failed"
mark=$data/COMMIT.stage5_5.wait
printf '買い目のメモ\n' >"$mark"
said=$("$run" --drive "$drive" $ra 2>&1) || fail "RA with a user's file beside it failed: $said"
"$weights" --drive "$drive" turf >/dev/null 2>&1  # refused: the world has no categorisation yet
[ "$(cat "$mark" 2>/dev/null)" = 買い目のメモ ] || fail "the user's file under a mark's name went"
printf 'MERIDAX COMMIT WAITING 1\n' >"$mark"
"$run" --drive "$drive" $ra >/dev/null 2>&1 || fail "RA beside an ended mark failed"
[ ! -e "$mark" ] || fail "a mark of ours that nobody holds stayed"

[ "$failures" = 0 ] || exit 1
echo "the next programs stopped over the mixed sets and left the user's file"
