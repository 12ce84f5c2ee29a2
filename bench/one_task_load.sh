#!/usr/bin/env bash
# The programs side by side under load: SESSIONS callers at once call
# through binkd-srif-wrapper on TASKS=1-4 (CALLS calls in all, each asking
# for two files of the area and one name found nowhere, which is queued as
# an offline request), while cron-like loops run `zovindex /OFFLINE`,
# `zovstat YF DL` and `zovindex /CDIMPORT` (with the disc in E: changed
# every DISC_SECONDS) on CRON_TASK: 5 is the README's layout (a task of
# their own), 1 puts them inside the wrapper's set.  The three loops run
# side by side, not one after the other as the README's crontab line does.
#
#   bench/one_task_load.sh BUILD_DIR WRAPPER [CRON_TASK]
#
#   BUILD_DIR  holds zovix, zovindex, zovstat (and zovcfg, unless ZOVCFG
#              names another one: it makes SETUP.ZOV and the texts)
#   WRAPPER    the binkd-srif-wrapper script to call zovix through
#   env        CALLS (3000), SESSIONS (4), PAUSE_MS (most think time between
#              two calls of a session, 300), DISC_SECONDS (10),
#              ZOV_KEEP_TMP=1 keeps the installation
#
# At the end one more `zovstat YF DL` archives what is left, then it counts:
# the files the response lists named (each is one zovix.rq line) against
# the lines of zovixreq.all and the FILES.BBS counters; the names queued by
# the calls that were served against the lines of the OFFL_URQ lists; the
# VOLUMES.ZOV lines that share one volume key.  Nothing lost is the target.
# Not run by ctest.
set -euo pipefail

build=$(realpath "${1:?usage: one_task_load.sh BUILD_DIR WRAPPER [CRON_TASK]}")
wrapper=$(realpath "${2:?usage: one_task_load.sh BUILD_DIR WRAPPER [CRON_TASK]}")
cron_task=${3:-5}
calls=${CALLS:-3000}
sessions=${SESSIONS:-4}
pause_ms=${PAUSE_MS:-300}
disc_seconds=${DISC_SECONDS:-10}
zovcfg=${ZOVCFG:-$build/zovcfg}
sample=$(cd "$(dirname "$0")/../examples/sample/ZOV" && pwd)
command -v flock > /dev/null || { echo "flock (util-linux) is needed" >&2; exit 1; }

root=$(mktemp -d /tmp/one-task-load-XXXXXX)
[[ -n ${ZOV_KEEP_TMP:-} ]] || trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{ZOV,MCM,MCM2,SEMA,WORK,TMP,NETMAIL,NETMAIL2,HOLD,IN,FILES/PUB,DISCS,SESS,RUNS}

# ------------------------------------------------------------ installation
for n in $(seq -w 1 20); do
  head -c $((100 * 10#$n)) /dev/zero | tr '\0' 'x' > "$root/FILES/PUB/FILE$n.ZIP"
  printf 'FILE%s.ZIP File number %s\r\n' "$n" "$n"
done > "$root/FILES/PUB/FILES.BBS"
printf 'C:\\FILES\\PUB\r\n' > "$root/ZOV/PUBLIC.LST"
for t in 1 2 3 4 5; do
  cat << TASK
[task $t]
logFile = C:\\ZOV\\ZOVIX.LOG
logLevel = 1
systemName = Load Test
sysopName = Sam Sysop
inboundList = C:\\ZOV\\PUBLIC.LST
ownAkaCount = 1
callsPerDay = 1000
minutesPerCall = 600
minutesPerDay = 6000
kbPerCall = 100000
kbPerDay = 1000000
filesPerCall = 50
filesPerDay = 10000
allowanceCheck = N
cdDrive1 = E:
offlineMode = 1
holdDir = C:\\HOLD
ageLimitDays = 30
TASK
  printf 'Sysop Sam Sysop\nAKA 2:5020/1@fidonet\nSemaphore C:\\SEMA\nInbound C:\\IN\nNetmail C:\\NETMAIL\n' \
    > "$root/MCM/MCMAIL$t.CFG"
  # The /CDIMPORT loop's own netmail directory: the removal of the notices
  # after each /OFFLINE run never meets its scan of the netmail.
  sed 's/NETMAIL/NETMAIL2/' "$root/MCM/MCMAIL$t.CFG" > "$root/MCM2/MCMAIL$t.CFG"
done > "$root/ZOV/tasks.txt"
"$zovcfg" make setup "$root/ZOV/tasks.txt" "$root/ZOV/SETUP.ZOV" > /dev/null
"$zovcfg" make messages "$sample/messages.txt" "$root/ZOV/messages.zov" > /dev/null
"$zovcfg" make template "$sample/template.txt" "$root/ZOV/TEMPLATE.ZOV" > /dev/null

# The disc in E: is the directory DISCS/cur points to; a change of disc
# points it to a new one in one rename.
new_disc() {
  local d="$root/DISCS/D$1"
  mkdir -p "$d/PUB"
  echo "disc $1" > "$d/DISC$1.ID"
  echo "on disc $1" > "$d/PUB/CD$1.ZIP"
  ln -sfn "D$1" "$root/DISCS/new" && mv -T "$root/DISCS/new" "$root/DISCS/cur"
}
new_disc 0

export ZOVDRIVES="C:=$root;E:=$root/DISCS/cur,cdrom" ZOVIX='C:\ZOV' ZOVSCREEN=none TMP='C:\TMP'
cron() { (cd "$root/WORK" && MCM=${CRON_MCM:-'C:\MCM'} TASK=$cron_task "$build/$1" "${@:2}" > /dev/null 2>&1) }
cron zovindex /CDIMPORT || true
cron zovindex || { echo "the first index build failed" >&2; exit 1; }

# ------------------------------------------------------------ the load
stop="$root/RUNS/stop"
session() {  # $1 = session number; one line per call in RUNS/calls.<s>
  local s=$1 dir i a b q rc plus
  dir="$root/SESS/$s"
  mkdir -p "$dir"
  for ((i = 1; i <= calls / sessions; i++)); do
    a=$(printf '%02d' $((RANDOM % 20 + 1))) b=$(printf '%02d' $((RANDOM % 20 + 1)))
    q=$(printf 'Q%d%06d.ZIP' "$s" "$i")
    printf 'FILE%s.ZIP\r\nFILE%s.ZIP\r\n%s\r\n' "$a" "$b" "$q" > "$dir/a.req"
    printf 'Sysop Caller %d\nAKA 2:5020/%d@fidonet\nBaud 115200\nTime -1\nRequestList %s\nResponseList %s\nRemoteStatus PROTECTED\nSystemStatus LISTED\nCallerID 127.0.0.1\nSessionType OTHER\n' \
      "$s" $((100 + (s * 1000 + i) % 500)) "$dir/a.req" "$dir/a.rsp" > "$dir/srif"
    rm -f "$dir/a.rsp"
    rc=0
    MCM="$root/MCM" ZOVWORK="$root/WORK" TASKS=1-4 ZOVIXEXE="$build/zovix" \
      sh "$wrapper" "$dir/srif" > /dev/null 2>> "$root/RUNS/wrapper.err" || rc=$?
    plus=0
    if [[ -f $dir/a.rsp ]]; then
      plus=$(grep -c "^+$root/FILES/PUB/" "$dir/a.rsp" || true)
      # binkd deletes the "-" files after the session.
      sed -n 's/^-\([^\r]*\).*/\1/p' "$dir/a.rsp" | xargs -r rm -f
    fi
    echo "$q $rc $plus" >> "$root/RUNS/calls.$s"
    sleep "$(printf '0.%03d' $((RANDOM % pause_ms)))"
  done
}
loop() {  # $1 = name; the cron run; exit codes one per line into RUNS/<name>
  local name=$1 rc
  shift
  while [[ ! -e $stop ]]; do
    rc=0
    cron "$@" || rc=$?
    echo "$rc" >> "$root/RUNS/$name"
    if [[ $name == offline ]]; then
      # What crashmail SCAN would pack and remove: the notices of this run.
      find "$root/NETMAIL" -name '*.msg' ! -name 1.msg -printf . -delete |
        wc -c >> "$root/RUNS/notices"
    fi
    sleep 0.3
  done
}
discs() {
  local n=1
  local waited
  while [[ ! -e $stop ]]; do
    for ((waited = 0; waited < disc_seconds; waited++)); do [[ -e $stop ]] || sleep 1; done
    new_disc $n
    n=$((n + 1))
  done
}

echo "load: $calls calls in $sessions sessions through $(basename "$wrapper") on TASKS=1-4;" \
  "cron loops on task $cron_task; $build"
started=$(date +%s)
loop offline zovindex /OFFLINE &
cronpids="$!"
loop stats zovstat YF DL &
cronpids="$cronpids $!"
CRON_MCM='C:\MCM2' loop cdimport zovindex /CDIMPORT &
cronpids="$cronpids $!"
discs &
cronpids="$cronpids $!"
sessionpids=
for ((s = 1; s <= sessions; s++)); do
  session "$s" &
  sessionpids="$sessionpids $!"
done
# shellcheck disable=SC2086
wait $sessionpids
load_seconds=$(($(date +%s) - started))
touch "$stop"
# shellcheck disable=SC2086
wait $cronpids
elapsed=$(($(date +%s) - started))

# ------------------------------------------------------------ the count
left_rq=$(cat "$root"/ZOV/zovix.rq* 2> /dev/null | grep -c . || true)
for _ in $(seq 1 30); do cron zovstat YF DL && break; sleep 1; done
cat "$root"/RUNS/calls.* > "$root/RUNS/calls"
served=$(awk '{ s += $3 } END { print s + 0 }' "$root/RUNS/calls")
busy=$(awk '$2 == 0 && $3 == 0' "$root/RUNS/calls" | wc -l)
failed=$(awk '$2 != 0' "$root/RUNS/calls" | wc -l)
archived=$(grep -c . "$root/ZOV/zovixreq.all" || true)
counters=$(grep -o '^FILE[0-9]*\.ZIP \[[0-9]*\]' "$root/FILES/PUB/FILES.BBS" |
  tr -d '[]' | awk '{ s += $2 } END { print s + 0 }')
awk '$3 > 0 { print $1 }' "$root/RUNS/calls" | sort > "$root/RUNS/queued"
cat "$root"/ZOV/OFFL_URQ.* 2> /dev/null | cut -c1-12 | tr -d ' ' | grep . | sort > "$root/RUNS/kept" || true
queued=$(wc -l < "$root/RUNS/queued")
kept=$(wc -l < "$root/RUNS/kept")
lost_offline=$(comm -23 "$root/RUNS/queued" <(sort -u "$root/RUNS/kept") | wc -l)
twice_offline=$(uniq -d "$root/RUNS/kept" | wc -l)
volumes=$(grep -c . "$root/ZOV/VOLUMES.ZOV" || true)
volumes_twice=$(cut -c1-34 "$root/ZOV/VOLUMES.ZOV" | sort | uniq -d | wc -l)
runs() { sort "$root/RUNS/$1" 2> /dev/null | uniq -c | awk '{ printf "%s exit %s x%s", sep, $2, $1; sep = "," }'; }
notices=$(awk '{ s += $1 } END { print s + 0 }' "$root/RUNS/notices" 2> /dev/null || echo 0)

cat << REPORT
elapsed: ${load_seconds} s of calls, ${elapsed} s until the cron loops had ended
calls: $(wc -l < "$root/RUNS/calls") (served $(awk '$3 > 0' "$root/RUNS/calls" | wc -l), busy $busy, wrapper or zovix exit code not 0: $failed)
cron runs: zovindex /OFFLINE$(runs offline); zovstat YF DL$(runs stats); zovindex /CDIMPORT$(runs cdimport)
notices written by the /OFFLINE runs: $notices
zovix.rq lines written (files in the response lists): $served
  archived in zovixreq.all: $archived (left in zovix.rq* before the last zovstat: $left_rq)
  lost: $((served - archived)); FILES.BBS counters: $counters (off by $((counters - served)))
offline names queued by served calls: $queued
  in the OFFL_URQ lists: $kept; lost: $lost_offline; listed twice: $twice_offline
VOLUMES.ZOV: $volumes volumes, $volumes_twice keys registered twice
REPORT
# The log's "?" lines other than the names not found, by their text.
echo "log lines with '?' other than 'was not found', by text (digits as #):"
tr -d '\r' < "$root/ZOV/ZOVIX.LOG" | grep -a '^?' | grep -av ' was not found$' | sed 's/^? [0-9:]* *//' |
  sed 's/[0-9]\+/#/g' | sort | uniq -c | sort -rn | head -8
if [[ -s $root/RUNS/wrapper.err ]]; then
  echo "wrapper/zovix standard error:"
  sort "$root/RUNS/wrapper.err" | uniq -c | sort -rn | head -5
fi
[[ -z ${ZOV_KEEP_TMP:-} ]] || echo "(installation kept in $root)"
