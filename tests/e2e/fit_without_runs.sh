#!/usr/bin/env bash
# The road on a data folder whose download found nothing: every step finds no run, and the
# weight fit of the first course kind refuses to replace the OPTION1N tables with empty
# ones. The tables stay byte for byte, the tool says why and what to run, and the pipeline
# stops there with status 1.
#   fit_without_runs.sh BUILD_DIR
set -uo pipefail
build_dir=$1
root=$(cd "$(dirname "$0")/../.." && pwd)

drive=$(mktemp -d "${TMPDIR:-/tmp}/meridax-no-runs-XXXXXX")
trap 'rm -rf "$drive"' EXIT
# A world's earlier generation and OPTION1N tables, and a service with nothing to deliver.
"$build_dir/tools/meridax-sample" --out "$drive/JVDATA" --earlier "$drive/MERIDAXPROJECT" \
  --size small --seed 1 >/dev/null || exit 1
rm -rf "$drive/JVDATA" && mkdir "$drive/JVDATA"
tables() { (cd "$drive/MERIDAXPROJECT/OPTION1N" && sha256sum -- *201901N2025.dat); }
before=$(tables)

# Not a sample drive: the fit runs only when asked.
"$root/scripts/run-pipeline.sh" --build "$build_dir" --drive "$drive" --skip-generate --fit \
  >"$drive/out" 2>"$drive/err"
status=$?

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}
[ "$status" = 1 ] || fail "exit status $status, not 1"
grep -qx '    該当するデータがありません。' "$drive/out" || fail "the download found something"
[ "$(tail -1 "$drive/out")" = "[26/34] meridax-weights turf" ] ||
  fail "the pipeline did not stop at the first fit"
said="meridax-weights: Siba: 当てはめに使える出走がありません ($drive/MERIDAXPROJECT/\
QA1SibaTotalData201901N2025.dat (C:\\MERIDAXPROJECT\\QA1SibaTotalData201901N2025.dat) のレコード数\
が 0): 表は書いていません。出走のあるデータで「抽出」、「芝因子設定」、「芝カテゴリー化」を実行してから\
やり直してください
run-pipeline: meridax-weights turf failed"
[ "$(cat "$drive/err")" = "$said" ] || fail "not said why and what to run"
[ "$(tables)" = "$before" ] || fail "the OPTION1N tables changed"
if [ "$failures" != 0 ]; then
  sed 's/^/    stdout: /' "$drive/out" >&2
  sed 's/^/    stderr: /' "$drive/err" >&2
  exit 1
fi
echo "the tables stayed and the pipeline stopped at the fit"
