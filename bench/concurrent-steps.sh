#!/usr/bin/env bash
# Runs two steps of one build on one prepared drive at the same time, as two programs sharing
# the data folder do, the second started after a random delay of 0 to 0.5 s; N runs, each
# program ended by `timeout --signal=KILL` should it not end by itself. Prints per run and
# step whether it ended, its exit status and wall time, and at the end "N ended of M": the
# runs in which both steps ended. While a run hangs (a step still running a second before the
# first step's timeout) it prints the /proc/locks lines of the two processes, each with the
# file or folder the lock is on, what each process waits in (wchan), the bytes it read and
# wrote in the second before (none for a step that only waits) and, after the run, what each
# step printed.
#
#   bench/concurrent-steps.sh --build DIR --drive DIR --runs N [--timeout S]
#                             [--first STEPS] [--second STEPS]
#
# STEPS are meridax-run steps separated by blanks (Window.Procedure, Window.OptionN,
# Window.Text1=TEXT without blanks); by default the first is "UM(競走馬)"
# (FormMERIDAXPROJECTSETUP2025ZZ.Command3_Click), the second "SE/UM"
# (FormMERIDAXPROJECTSETUP2025ZZ.Command6_Click); the timeout is 40 s. The drive must hold
# what the steps read (scripts/run-pipeline.sh --drive DIR run once). A step killed by the
# timeout may leave a half-done commit in the data folder: the next program that starts
# finishes it, so each run starts from a whole data folder. Exits 0 when every run ended,
# 1 when one did not, 2 on a wrong argument, before anything runs. Not a test: CI does not
# run it.
set -euo pipefail

main=FormMERIDAXPROJECTSETUP2025ZZ
usage_text() {
  cat <<EOF
usage: bench/concurrent-steps.sh --build DIR --drive DIR --runs N [--timeout S]
                                 [--first STEPS] [--second STEPS]
  STEPS: meridax-run steps separated by blanks (default first $main.Command3_Click,
  second $main.Command6_Click); S: whole seconds from 2 (default 40)
EOF
}
usage() {
  usage_text >&2
  exit 2
}
refuse() {
  echo "concurrent-steps: $1" >&2
  usage
}

build_dir=
drive=
runs=
limit=40
first=$main.Command3_Click
second=$main.Command6_Click
# Every argument is checked before anything runs.
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage_text; exit 0 ;;
    --build | --drive | --runs | --timeout | --first | --second)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      [ -n "$2" ] || refuse "the value of $1 is empty"
      case "$1" in
        --build) build_dir=$2 ;;
        --drive) drive=$2 ;;
        --runs) runs=$2 ;;
        --timeout) limit=$2 ;;
        --first) first=$2 ;;
        --second) second=$2 ;;
      esac
      shift 2
      ;;
    *) refuse "unknown argument $1" ;;
  esac
done
[ -n "$build_dir" ] || refuse "--build is required"
[ -n "$drive" ] || refuse "--drive is required"
[ -n "$runs" ] || refuse "--runs is required"
# Decimal digits without a leading zero, short enough for the shell's arithmetic.
[[ $runs =~ ^[1-9][0-9]{0,5}$ ]] || refuse "--runs is a whole number from 1 to 999999, not $runs"
{ [[ $limit =~ ^[1-9][0-9]{0,5}$ ]] && [ "$limit" -ge 2 ]; } ||
  refuse "--timeout is a whole number of seconds from 2 to 999999, not $limit"
run="$build_dir/tools/meridax-run"
[ -x "$run" ] || refuse "no program $run (--build names the build folder)"
[ -d "$drive/MERIDAXPROJECT" ] ||
  refuse "no data folder $drive/MERIDAXPROJECT (run scripts/run-pipeline.sh --drive $drive once)"
drive=$(cd "$drive" && pwd)

# Each button's caption, and the windows meridax-run knows, from its own list.
declare -A captions=() windows=()
while IFS=$'\t' read -r name caption; do
  captions[$name]=$caption
  windows[${name%%.*}]=1
done < <("$run" --list)
read -r -a first_words <<<"$first"
read -r -a second_words <<<"$second"
{ [ ${#first_words[@]} -gt 0 ] && [ ${#second_words[@]} -gt 0 ]; } || refuse "a step is blank"
for word in "${first_words[@]}" "${second_words[@]}"; do
  case $word in
    *=*) ;;  # Text1=TEXT, List1_Click=TEXT
    *_Click) [ -n "${captions[$word]+x}" ] || refuse "$run does not know $word" ;;
  esac
  [ -n "${windows[${word%%.*}]+x}" ] || refuse "$run knows no window of $word"
done
caption_of() {  # WORDS...: the caption of the last step's button, else the step itself
  local last=${!#}
  echo "${captions[$last]:-$last}"
}
first_caption=$(caption_of "${first_words[@]}")
second_caption=$(caption_of "${second_words[@]}")

work=$(mktemp -d)
timeout_pids=()
finish() {
  # Only this script's own timeouts, by their ids; each passes the signal on to its step.
  local pid
  for pid in "${timeout_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

now_us() {  # the wall clock in microseconds (EPOCHREALTIME has the locale's decimal mark)
  local t=$EPOCHREALTIME
  echo $((10#${t//[.,]/}))
}
seconds() {  # MICROSECONDS: as seconds with two decimals
  printf '%d.%02d' $(($1 / 1000000)) $(($1 % 1000000 / 10000))
}

start_step() {  # NAME WORDS...: runs the step in the background; NAME.result gets
  local name=$1  # "status start end", NAME.timeout its timeout's process id
  shift
  (
    start=$(now_us)
    timeout --signal=KILL "$limit" "$run" --drive "$drive" "$@" >"$work/$name.out" 2>&1 &
    echo $! >"$work/$name.timeout"
    status=0
    wait $! || status=$?
    echo "$status $start $(now_us)" >"$work/$name.result"
  ) 2>/dev/null &  # the shell's own "Killed" line for a step the timeout ended
  while [ ! -s "$work/$name.timeout" ]; do sleep 0.01; done
  timeout_pids+=("$(cat "$work/$name.timeout")")
}

io_bytes() {  # PID: the bytes the process has read and written so far, through any call
  awk '$1 == "rchar:" || $1 == "wchar:" { n += $2 } END { print n + 0 }' "/proc/$1/io" \
    2>/dev/null || echo 0
}

step_pid() {  # NAME: the process id of the step under its timeout, when it still runs
  local parent
  parent=$(cat "$work/$1.timeout")
  awk '{ print $1 }' "/proc/$parent/task/$parent/children" 2>/dev/null || true
}

show_locks() {  # ELAPSED_US: the locks the two steps hold or wait for, and where they wait
  local pids=() name pid fd inode line p f since locks
  local -A files=()
  locks=$(</proc/locks)  # before the files are looked up: a lock seen has its file open
  echo "    still running after $(seconds "$1") s; /proc/locks of the two steps:"
  for name in first second; do
    pid=$(step_pid "$name")
    [ -n "$pid" ] || continue
    pids+=("$pid")
    if [ -n "${io_before[$name]+x}" ]; then
      since="$(($(io_bytes "$pid") - io_before[$name])) bytes in the second before"
    else
      since="$(io_bytes "$pid") bytes since it started"
    fi
    echo "      $name pid $pid waits in $(cat "/proc/$pid/wchan" 2>/dev/null || echo '?')," \
      "read and wrote $since"
    for fd in "/proc/$pid/fd/"*; do
      inode=$(stat -L -c %i "$fd" 2>/dev/null) || continue
      files[$inode]=$(readlink "$fd" 2>/dev/null || echo "?")
    done
  done
  [ ${#pids[@]} -gt 0 ] || return 0
  # A line is "N: KIND ..." for a lock held, "N: -> KIND ..." for one waited for; its pid
  # and maj:min:inode follow the kind, mode and access.
  while IFS= read -r line; do
    read -r -a f <<<"$line"
    if [ "${f[1]}" = "->" ]; then pid=${f[5]} inode=${f[6]}; else pid=${f[4]} inode=${f[5]}; fi
    inode=${inode##*:}
    for p in "${pids[@]}"; do
      if [ "$pid" = "$p" ]; then
        echo "      $line  ${files[$inode]:-inode $inode}"
      fi
    done
  done <<<"$locks"
}

declare -A io_before=()
ended=0
printf 'first: %s (%s)\nsecond: %s (%s)\ndrive: %s\ntimeout: %s s\n\n' \
  "$first_caption" "$first" "$second_caption" "$second" "$drive" "$limit"
printf 'run\tdelay s\tstep\tended\tstatus\twall s\n'
for i in $(seq 1 "$runs"); do
  rm -f "$work"/*
  timeout_pids=()
  delay_ms=$((RANDOM % 501))
  start=$(now_us)
  start_step first "${first_words[@]}"
  sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
  start_step second "${second_words[@]}"
  # A second before the first step's timeout ends it, a step still running is caught as it
  # is, with what it read and wrote in the second before.
  count_at=$((start + (limit - 2) * 1000000))
  look_at=$((count_at + 1000000))
  counted=0
  looked=0
  lock_lines=
  io_before=()
  while [ ! -s "$work/first.result" ] || [ ! -s "$work/second.result" ]; do
    if [ "$counted" = 0 ] && [ "$(now_us)" -ge "$count_at" ]; then
      counted=1
      for name in first second; do
        pid=$(step_pid "$name")
        [ -z "$pid" ] || io_before[$name]=$(io_bytes "$pid")
      done
    fi
    if [ "$looked" = 0 ] && [ "$(now_us)" -ge "$look_at" ]; then
      looked=1
      lock_lines=$(show_locks $(($(now_us) - start)))
    fi
    sleep 0.05
  done
  wait
  timeout_pids=()  # ended: their ids may be another's by now
  both=1
  for name in first second; do
    read -r status began finished <"$work/$name.result"
    wall=$((finished - began))
    # timeout --signal=KILL ends itself with the step: status 137 once the time is up.
    if [ "$status" = 137 ] && [ "$wall" -ge $((limit * 1000000)) ]; then
      state=no status=killed both=0
    else
      state=yes
    fi
    if [ "$name" = first ]; then caption=$first_caption; else caption=$second_caption; fi
    printf '%d\t0.%03d\t%s\t%s\t%s\t%s\n' "$i" "$delay_ms" "$caption" "$state" "$status" \
      "$(seconds "$wall")"
  done
  [ -z "$lock_lines" ] || printf '%s\n' "$lock_lines"
  if [ "$both" = 0 ]; then
    for name in first second; do
      echo "    $name printed:"
      sed 's/^/      /' "$work/$name.out"
    done
  fi
  ended=$((ended + both))
done
echo "$ended ended of $runs"
[ "$ended" = "$runs" ]
