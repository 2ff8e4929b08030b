# Sourced by the scripts that generate a sample world: checks its size and seed, and the
# drive it goes into, before anything is touched, refusing with the caller's own `refuse`.
# Run on its own it would define its functions and end: say so. (BASH_SOURCE is bash's: sh
# reads no further than the first test.)
if [ -z "${BASH_VERSION:-}" ] || [ "${BASH_SOURCE[0]}" = "$0" ]; then
  echo "world-arguments.sh: sourced by the scripts that generate a sample world" \
    "(. scripts/world-arguments.sh), not run" >&2
  return 2 2>/dev/null || exit 2
fi
check_world_arguments() {  # SIZE SEED
  case $1 in
    small | year | realistic) ;;
    *) refuse "unknown size $1" ;;
  esac
  # Decimal digits without a leading zero. Twenty digits compare as text: the shell's
  # arithmetic ends at 2^63 - 1.
  local largest_seed=18446744073709551615
  # shellcheck disable=SC2071
  if ! [[ $2 =~ ^(0|[1-9][0-9]{0,19})$ ]] || [[ ${#2} -eq 20 && $2 > $largest_seed ]]; then
    refuse "the seed is a whole number from 0 to $largest_seed, not $2"
  fi
}

# A drive that a sample world was generated into has this file at its top.
sample_drive_marker=MERIDAX-SAMPLE-DRIVE.txt

# DRIVE HINT: a world is generated only into a new drive, one whose service folder (with the
# expected raw files beside it) and data folder hold no file, or one marked as made for a
# sample world, whose service folder then holds only files the generator lists as a world's
# (by name: the download moves them into the folder from `pending`). Any other drive is
# refused with the caller's `refuse` before anything is touched, naming what stands there;
# HINT says what runs on it instead. Sets sample_drive to 1 on a marked drive.
check_sample_drive() {
  local drive=$1 hint=$2 folder found path
  local foreign=() existing=()
  sample_drive=0
  [ ! -e "$drive" ] || [ -d "$drive" ] || refuse "drive C: $drive is not a folder"
  [ -f "$drive/$sample_drive_marker" ] && sample_drive=1
  local folders=(JVDATA JVDATA-expected)
  # A marked drive's data folder holds the world's files and what the steps made of them: not
  # looked through, it may hold a realistic world's hundred thousand.
  [ "$sample_drive" = 1 ] || folders+=(MERIDAXPROJECT)
  for folder in "${folders[@]}"; do
    if [ -e "$drive/$folder" ] || [ -L "$drive/$folder" ]; then existing+=("$drive/$folder"); fi
  done
  if [ ${#existing[@]} -gt 0 ]; then
    # A name holding a line break reads as two names, neither a world's.
    found=$(find "${existing[@]}" ! -type d -print) ||
      refuse "cannot look through the folders of drive C: $drive"
    found=$(LC_ALL=C sort <<<"$found")
    if [ "$sample_drive" = 1 ]; then
      local -A service=()
      local -A expected=([meridax-sample-files.txt]=1 [meridax-sample-service-files.txt]=1)
      local name
      while IFS= read -r name; do
        [ -z "$name" ] || service[$name]=1
      done < <(_sample_names "$drive/JVDATA-expected/meridax-sample-service-files.txt")
      while IFS= read -r name; do
        [ -z "$name" ] || expected[$name]=1
      done < <(_sample_names "$drive/JVDATA-expected/meridax-sample-files.txt")
    fi
    while IFS= read -r path; do
      [ -n "$path" ] || continue
      if [ "$sample_drive" = 1 ]; then
        case ${path#"$drive"/} in
          JVDATA/*) [ -z "${service[${path##*/}]+x}" ] || continue ;;
          JVDATA-expected/*) [ -z "${expected[${path##*/}]+x}" ] || continue ;;
        esac
      fi
      foreign+=("${path#"$drive"/}")
    done <<<"$found"
  fi
  [ ${#foreign[@]} -gt 0 ] || return 0
  local shown=${foreign[0]} n
  for ((n = 1; n < ${#foreign[@]} && n < 3; n++)); do shown+=", ${foreign[n]}"; done
  [ ${#foreign[@]} -le 3 ] || shown+=" and $((${#foreign[@]} - 3)) more"
  refuse "drive C: $drive holds files that no sample world wrote: $shown. A world is \
generated only on a new drive, one whose JVDATA and MERIDAXPROJECT hold no file, or one made \
for a sample world ($sample_drive_marker at its top); nothing was removed or written. $hint"
}

# DRIVE: whether a sample world was generated into the drive, which makes its data folder
# the world's and the road's, not a user's: as check_sample_drive decides it.
is_sample_drive() {
  [ -f "$1/$sample_drive_marker" ]
}

# RECORD: the names of the files the generator's RECORD lists, one a line.
_sample_names() {
  [ ! -f "$1" ] || tail -n +2 "$1" | cut -f3- | sed 's|.*/||'
}

# DRIVE [MAKER]: marks a drive as made for a sample world, saying what a new world does to it.
mark_sample_drive() {
  local maker=${2:-scripts/run-pipeline.sh (which scripts/demo.sh runs)}
  { echo "This drive C: was made for a sample world by $maker."
    cat <<'TEXT'
A new world on it replaces the files a sample world wrote into JVDATA and
JVDATA-expected (meridax-sample lists them in JVDATA-expected) and clears the data folder
MERIDAXPROJECT, which holds only the world's files and what the steps made of them: keep
your own data on another drive. scripts/run-pipeline.sh --skip-generate runs the steps again
on what stands here, without a new world.
TEXT
  } >"$1/$sample_drive_marker"
}
