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

# DRIVE HINT [SAMPLE]: whether a world may be generated on drive C: DRIVE is decided by the
# generator SAMPLE (default $build_dir/tools/meridax-sample), which looks at the whole drive:
# a new drive, one whose JVDATA, JVDATA-expected and MERIDAXPROJECT hold no file, or a sample
# drive (a mark beside the record of the run that wrote it) holding only what a world and the
# road wrote there. Any other drive is refused with the caller's `refuse` before anything is
# touched, naming the files that are someone else's; HINT says what runs on it instead. Sets
# sample_drive to 1 on a sample drive. Without a generator that can decide (before the first
# build), only a drive that holds a file and no mark is refused here, and the generator
# decides once it is built, before anything is removed; sample_drive is then 0.
check_sample_drive() {
  local drive=$1 hint=$2 sample=${3:-${build_dir:-}/tools/meridax-sample} said status folder
  local existing=()
  sample_drive=0
  [ ! -e "$drive" ] || [ -d "$drive" ] || refuse "drive C: $drive is not a folder"
  if [ -x "$sample" ] && "$sample" --help 2>/dev/null | grep -q -- '--drive DRIVE --check'; then
    said=$("$sample" --drive "$drive" --check 2>&1) && status=0 || status=$?
    [ "$status" = 0 ] || refuse "${said#meridax-sample: } $hint"
    [ "$said" != "sample drive" ] || sample_drive=1
    return 0
  fi
  # A mark is a file of its own (not a link); whether it counts the generator decides.
  local mark=$drive/$sample_drive_marker
  if [ -L "$mark" ] || { [ -e "$mark" ] && [ ! -f "$mark" ]; }; then
    refuse "drive C: $drive: its $sample_drive_marker was not taken for a sample drive's mark: \
it is a link or no file. Nothing is written over it or through it; remove it to take the drive \
as a new one; nothing was removed or written. $hint"
  fi
  [ ! -f "$mark" ] || return 0
  for folder in JVDATA JVDATA-expected MERIDAXPROJECT; do
    if [ -e "$drive/$folder" ] || [ -L "$drive/$folder" ]; then existing+=("$drive/$folder"); fi
  done
  [ ${#existing[@]} -gt 0 ] || return 0
  said=$(find "${existing[@]}" ! -type d -print -quit) ||
    refuse "cannot look through the folders of drive C: $drive"
  [ -z "$said" ] || refuse "drive C: $drive holds files that no sample world wrote: \
${said#"$drive"/}. A world is generated only on a new drive, one whose JVDATA, JVDATA-expected \
and MERIDAXPROJECT hold no file, or a sample drive ($sample_drive_marker at its top); nothing \
was removed or written. $hint"
}

# DRIVE [SAMPLE]: whether the drive is a sample drive (its mark counts, as the generator
# SAMPLE decides, default $build_dir/tools/meridax-sample), whose data folder is then the
# world's and the road's, not a user's; says why not on standard output where its mark does
# not count. Whatever else stands there: a world may still be refused on it.
is_sample_drive() {
  local said
  said=$("${2:-${build_dir:-}/tools/meridax-sample}" --drive "$1" --is-sample) ||
    refuse "cannot look at drive C: $1"
  [ "$said" = "sample drive" ] && return 0
  [ "$said" = "not a sample drive" ] || echo "drive C: $1 is ${said}"
  return 1
}
