#!/usr/bin/env bash
# The demo's summary of files and bytes per folder, on sparse files that stand for a
# realistic world's gigabytes without taking them: totals past 2^31 - 1 and 2^32 are printed
# whole, not cut at the largest 32-bit number.
#   folder_sizes.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/folder-sizes.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/meridax-sizes-XXXXXX")
trap 'rm -rf "$work"' EXIT
data=$work/MERIDAXPROJECT
mkdir -p "$data/UMAGOTOSETUP" "$data/KYOSOBA" "$data/OPTION1N"
truncate -s 3713529189 "$data/UMAGOTOSETUP/a.dat"
truncate -s 2147483647 "$data/UMAGOTOSETUP/b.dat"
truncate -s 1 "$data/UMAGOTOSETUP/c.dat"
truncate -s 2147483648 "$data/RA20190101.dat"
truncate -s 0 "$data/KYOSOBA/empty.dat"

failures=0
# LABEL DIR DEPTH FILES BYTES
while read -r label dir depth files bytes; do
  want=$(printf '  %-16s %9d %14d' "$label" "$files" "$bytes")
  got=$(folder_sizes "$label" "$data$dir" "$depth")
  [ "$got" = "$want" ] || { echo "FAIL: $label: '$got', not '$want'" >&2; failures=$((failures + 1)); }
done <<'CASES'
(top) / 1 1 2147483648
UMAGOTOSETUP /UMAGOTOSETUP 1 3 5861012837
KYOSOBA /KYOSOBA 1 1 0
OPTION1N /OPTION1N 1 0 0
(all) / 2 5 8008496485
CASES
[ "$failures" = 0 ] || exit 1
echo "every total whole"
