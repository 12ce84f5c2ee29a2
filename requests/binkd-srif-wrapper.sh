#!/bin/sh
# zovix behind binkd.  binkd's exec line hands over the path of the SRIF file
# it wrote for a batch that brought a .req file; zovix reads the SRIF file
# "SRIF.$" + task in the mailer directory.  binkd runs sessions side by side,
# so this wrapper first takes a task of its set that no other session holds
# (a lock per task, held until zovix has ended), puts the SRIF file there
# under that task's name, runs zovix in its working directory and removes the
# copy again.  binkd waits for it and then sends what the response list names.
#
# binkd node configuration (one line):
#   exec "env TASKS=1-4 ZOVIX=/srv/fido/zov MCM=/srv/fido/mcm ZOVWORK=/srv/fido/work /usr/local/bin/binkd-srif-wrapper *S" *.req
#
#   TASKS    the tasks this wrapper may take, numbers 1 to 255 and ranges
#            separated by blanks or commas ("1-4", "1 2 5"); each needs its
#            record in SETUP.ZOV and its MCMAIL<task>.CFG.  Unset: TASK alone
#            (default 1)
#   ZOVIX    the home directory of SETUP.ZOV, FILES.ZOV, DIRS.ZOV, ...
#   MCM      the mailer directory with MCMAIL<task>.CFG (SEMAPHORE, AKA,
#            SYSOP, INBOUND lines); McMail mode gives the "+" prefix binkd needs;
#            it also holds the task locks (zovtask.<task>.lock)
#   ZOVWORK  the working directory of zovix (its zovix.err and the report
#            packets); the mailer directory when unset
#   ZOVTASKWAIT  seconds to wait for a free task when all are taken (default
#            60); then the caller gets nothing and the wrapper exits with 75
#   ZOVIXEXE the zovix executable; unset: the zovix beside this wrapper, else
#            "zovix" from PATH
#
# The task lock is held until zovix has ended: zovix keeps it open too, so a
# wrapper killed while zovix works does not free the task for another session.
#
# Exit codes: zovix's own; 0 after --help; 64 for a missing SRIF argument,
# MCM or a bad TASKS; 69 when zovix or flock cannot be found; 73 when the
# SRIF copy cannot be made; 75 when no task became free in time.
me=binkd-srif-wrapper
say() { echo "$me: $*" >&2; }

usage() {
  cat << EOF
usage: $me SRIF-FILE
zovix behind binkd: binkd's exec line hands over the SRIF file it wrote
(its *S) for a batch that brought a .req file, one line in binkd.cfg:

  exec "env TASKS=1-4 ZOVIX=/srv/fido/zov MCM=/srv/fido/mcm ZOVWORK=/srv/fido/work $me *S" *.req

  TASKS        tasks the sessions may take: numbers 1 to 255 and ranges,
               separated by blanks or commas ("1-4", "1 2 5"); unset: TASK
               (default 1); each needs its record in SETUP.ZOV and its
               MCMAIL<task>.CFG
  ZOVIX        the home directory (SETUP.ZOV, FILES.ZOV, DIRS.ZOV, ...)
  MCM          the directory of MCMAIL<task>.CFG, the task locks and the
               SRIF copies
  ZOVWORK      zovix's working directory (zovix.err, report packets);
               unset: MCM
  ZOVTASKWAIT  seconds to wait for a free task (default 60)
  ZOVIXEXE     the zovix to run; unset: the zovix beside this wrapper

Exit codes: zovix's own; 64 for a missing SRIF file, MCM or a bad TASKS;
69 when zovix or flock is not found; 73 when the SRIF copy or the working
directory fails; 75 when no task became free in time.
EOF
}

case ${1:-} in
  --help | -h | /h | /H | '/?' | -'?')
    usage
    exit 0
    ;;
esac

srif=$1
if [ -z "$srif" ] || [ ! -r "$srif" ]; then
  say "no readable SRIF file given (binkd's *S): '$srif'"
  exit 64
fi
if [ -z "$MCM" ] || [ ! -d "$MCM" ]; then
  say "MCM must name the mailer directory with MCMAIL<task>.CFG (MCM='$MCM')"
  exit 64
fi

zovix=${ZOVIXEXE:-}
if [ -z "$zovix" ]; then
  here=$(dirname "$0")
  if [ -x "$here/zovix" ] && [ ! -d "$here/zovix" ]; then
    zovix="$here/zovix"
  else
    zovix=$(command -v zovix) || zovix=
  fi
fi
if [ -z "$zovix" ]; then
  say "zovix not found beside $0 nor on PATH ($PATH); set ZOVIXEXE"
  exit 69
fi
if ! command -v flock > /dev/null 2>&1; then
  say "flock (util-linux) is needed to keep sessions on separate tasks"
  exit 69
fi

# The task set: numbers 1 to 255 and ranges of them; anything else is
# refused.  The words are no file name patterns (TASKS='*').
set -f
given=${TASKS:-${TASK:-1}}
# A task number without its leading zeros ("007" is 7, "0" is 0); one of more
# than three digits lies beyond every task.
number() {
  n=$1
  while [ "${n#0}" != "$n" ]; do n=${n#0}; done
  if [ ${#n} -gt 3 ]; then n=1000; fi
  echo "${n:-0}"
}
tasks=
for item in $(echo "$given" | tr ',' ' '); do
  case $item in
    *-*) first=${item%%-*} last=${item#*-} ;;
    *) first=$item last=$item ;;
  esac
  for part in "$first" "$last"; do
    case $part in
      *[!0-9]*|'') say "TASKS: '$item' is not a task number or range"; exit 64 ;;
    esac
  done
  first=$(number "$first") last=$(number "$last")
  if [ "$first" -lt 1 ] || [ "$last" -gt 255 ]; then
    say "TASKS: '$item': task numbers are 1 to 255"
    exit 64
  fi
  if [ "$first" -gt "$last" ]; then
    say "TASKS: '$item' runs backwards; write it as $last-$first"
    exit 64
  fi
  t=$first
  while [ "$t" -le "$last" ]; do
    tasks="$tasks $t"
    t=$((t + 1))
  done
done
if [ -z "$tasks" ]; then
  say "TASKS: no task number in '$given'"
  exit 64
fi

# Take the first free task; when all are taken, try again once a second.
wait=${ZOVTASKWAIT:-60}
case $wait in *[!0-9]*|'') wait=60 ;; esac
task=
waited=0
while :; do
  for t in $tasks; do
    lock="$MCM/zovtask.$t.lock"
    if ! (: >> "$lock") 2> /dev/null; then
      say "cannot open the task lock $lock"
      exit 73
    fi
    exec 9>> "$lock"
    if flock -n 9; then
      task=$t
      break 2
    fi
    exec 9>&-
  done
  if [ "$waited" -ge "$wait" ]; then
    say "all tasks of '$tasks' stayed busy for $wait s; this request is not answered"
    exit 75
  fi
  sleep 1
  waited=$((waited + 1))
done

copy="$MCM/SRIF.\$$task"
trap 'rm -f "$copy"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
if ! cp "$srif" "$copy"; then
  say "cannot copy the SRIF file to $copy"
  exit 73
fi
work=${ZOVWORK:-$MCM}
if ! cd "$work"; then
  say "cannot enter the working directory $work"
  exit 73
fi
TASK=$task
export TASK
# zovix keeps the task lock (descriptor 9) open until it ends.
"$zovix" SRIF
exit $?
