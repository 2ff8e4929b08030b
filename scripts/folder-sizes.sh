# Sourced by scripts/demo.sh: the files directly in a folder, or down to a depth, and their
# bytes. Counted as whole numbers past 2^31 - 1: some awks print %d no larger, and a
# realistic world writes gigabytes.
if [ -z "${BASH_VERSION:-}" ] || [ "${BASH_SOURCE[0]}" = "$0" ]; then
  echo "folder-sizes.sh: sourced by scripts/demo.sh (. scripts/folder-sizes.sh), not run" >&2
  return 2 2>/dev/null || exit 2
fi
folder_sizes() {  # LABEL DIR DEPTH: prints "  LABEL FILES BYTES" in the summary's columns
  local label=$1 dir=$2 depth=$3 files bytes
  read -r files bytes < <(find "$dir" -mindepth 1 -maxdepth "$depth" -type f -printf '%s\n' |
    awk '{n++; b+=$1} END {printf "%.0f %.0f\n", n, b}')
  printf '  %-16s %9d %14d\n' "$label" "$files" "$bytes"
}
