# Sourced by scripts/demo.sh: the files directly in a folder, or down to a depth, and their
# bytes. Counted as whole numbers past 2^31 - 1: some awks print %d no larger, and a
# realistic world writes gigabytes.
folder_sizes() {  # LABEL DIR DEPTH: prints "  LABEL FILES BYTES" in the summary's columns
  local label=$1 dir=$2 depth=$3 files bytes
  read -r files bytes < <(find "$dir" -mindepth 1 -maxdepth "$depth" -type f -printf '%s\n' |
    awk '{n++; b+=$1} END {printf "%.0f %.0f\n", n, b}')
  printf '  %-16s %9d %14d\n' "$label" "$files" "$bytes"
}
