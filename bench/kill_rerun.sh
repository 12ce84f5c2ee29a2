#!/usr/bin/env bash
# zovstat killed at every system call that changes a file, then run again:
# how many kill points leave the files otherwise than one clean run does.
# Each point is a call of write, pwrite64, ftruncate, rename, renameat,
# renameat2, link, linkat, unlink, unlinkat or fsync that a clean run makes;
# strace delivers SIGKILL on entry to it, then the same run is made again
# without a kill.
#
#   bench/kill_rerun.sh BUILD_DIR yfdl|monthly
#
#   yfdl     `zovstat YF DL` over 4 served files (zovix.rq), an archive of one
#            line and FILES.BBS counters: after the rerun zovixreq.all must
#            hold 5 lines and the counters must be those of one count
#   monthly  `zovstat MONTHLY` on 1 June over three May callers and one of
#            April (ALLNODES.ZOV written by zovix calls): after the rerun
#            Mai_reqs.zov, allnodes.zov and zovtop_l must be those of one close
#
# Also: the same run made twice without a kill.  BUILD_DIR holds zovix,
# zovindex, zovstat and zovcfg (ZOVCFG names another zovcfg).  Needs strace.  Not run
# by ctest.
set -euo pipefail

build=$(realpath "${1:?usage: kill_rerun.sh BUILD_DIR yfdl|monthly}")
scenario=${2:?usage: kill_rerun.sh BUILD_DIR yfdl|monthly}
zovcfg=${ZOVCFG:-$build/zovcfg}
sample=$(cd "$(dirname "$0")/../examples/sample/ZOV" && pwd)
command -v strace > /dev/null || { echo "strace is needed" >&2; exit 1; }
calls=write,pwrite64,ftruncate,rename,renameat,renameat2,link,linkat,unlink,unlinkat,fsync

root=$(mktemp -d /tmp/kill-rerun-XXXXXX)
[[ -n ${ZOV_KEEP_TMP:-} ]] || trap 'rm -rf "$root"' EXIT
c=$root/c
mkdir -p "$c"/{ZOV,MCM,SEMA,WORK,TMP,IN,MAIL,FILES/PUB,FILES/NEW} "$root/saved"
printf 'C:\\FILES\\PUB\r\n' > "$c/ZOV/PUBLIC.LST"
cat > "$c/ZOV/setup.txt" << 'TASK'
[task 1]
logFile = C:\ZOV\ZOVIX.LOG
logLevel = 1
systemName = Kill Test
sysopName = Sam Sysop
inboundList = C:\ZOV\PUBLIC.LST
callsPerDay = 100
minutesPerCall = 600
minutesPerDay = 6000
kbPerCall = 100000
kbPerDay = 1000000
filesPerCall = 50
filesPerDay = 1000
TASK
"$zovcfg" make setup "$c/ZOV/setup.txt" "$c/ZOV/SETUP.ZOV" > /dev/null
"$zovcfg" make messages "$sample/messages.txt" "$c/ZOV/messages.zov" > /dev/null
"$zovcfg" make template "$sample/template.txt" "$c/ZOV/TEMPLATE.ZOV" > /dev/null
printf 'Sysop Sam Sysop\nAKA 2:5020/1@fidonet\nSemaphore C:\\SEMA\nInbound C:\\IN\n' > "$c/MCM/MCMAIL1.CFG"
export ZOVDRIVES="C:=$c" ZOVIX='C:\ZOV' MCM='C:\MCM' TEMP='C:\TMP' TASK=1 ZOVSCREEN=none

case $scenario in
  yfdl)
    args=(YF DL) clock="1995-05-21 00:05:00"
    files=(ZOV/zovixreq.all FILES/PUB/FILES.BBS FILES/NEW/FILES.BBS ZOV/zovtop_f.asc
      ZOV/zovix.rq ZOV/zovix.rqc ZOV/zovix.rqj)
    archive=ZOV/zovixreq.all
    whole=(FILES/PUB/FILES.BBS FILES/NEW/FILES.BBS ZOV/zovtop_f.asc)
    prepare() {
      printf '2:1/1 C:\\FILES\\PUB\\A.ZIP\r\n2:1/2 C:\\FILES\\PUB\\B.ZIP\r\n2:1/3 C:\\FILES\\PUB\\A.ZIP\r\n2:1/3 C:\\FILES\\NEW\\N.ZIP\r\n' > "$c/ZOV/zovix.rq"
      printf 'C:\\FILES\\PUB\\OLD.ZIP\r\n' > "$c/ZOV/zovixreq.all"
      printf 'A.ZIP          [5] a\r\nB.ZIP          b\r\n' > "$c/FILES/PUB/FILES.BBS"
      printf 'N.ZIP          n\r\n' > "$c/FILES/NEW/FILES.BBS"
      rm -f "$c"/ZOV/zovix.rq[cj] "$c"/ZOV/zovtop_f.* "$c"/SEMA/* "$c"/TMP/*
    }
    ;;
  monthly)
    args=(MONTHLY) clock="1995-06-01 00:10:00"
    files=(ZOV/Mai_reqs.zov ZOV/allnodes.zov ZOV/zovtop_l.asc ZOV/zovtop_l.ans ZOV/monthend.zov)
    archive=ZOV/Mai_reqs.zov
    whole=(ZOV/Mai_reqs.zov ZOV/zovtop_l.asc ZOV/zovtop_l.ans)
    for n in 1 2 3; do head -c $((3000 * n)) /dev/zero > "$c/FILES/PUB/F$n.ZIP"; done
    (cd "$c/ZOV" && "$build/zovindex" > /dev/null)
    call() {  # address name file clock
      printf '%s\r\n' "$3" > "$c/MAIL/REQ.REQ"
      (cd "$c/WORK" && ZOVCLOCK=$4 "$build/zovix" "A$1" B33600 "O$2" 'RC:\MAIL\REQ.REQ' \
        'TC:\MAIL\RESP.RSP' > /dev/null)
    }
    call 2:1/2 APRIL_ONLY F1.ZIP "1995-04-10 10:00:00"
    call 2:1/1 MAY_ONE F3.ZIP "1995-05-30 10:00:00"
    call 2:1/3 MAY_TWO F2.ZIP "1995-05-31 10:00:00"
    call 2:1/4 MAY_THREE F1.ZIP "1995-05-12 10:00:00"
    cp "$c/ZOV/allnodes.zov" "$root/saved/allnodes.zov"
    prepare() {
      cp "$root/saved/allnodes.zov" "$c/ZOV/allnodes.zov"
      printf "last year's archive" > "$c/ZOV/Mai_reqs.zov"
      printf "last year's bulletin" > "$c/ZOV/zovtop_l.asc"
      rm -f "$c"/ZOV/zovtop_l.ans "$c"/ZOV/monthend.zov "$c"/SEMA/* "$c"/TMP/*
    }
    ;;
  *) echo "unknown scenario $scenario" >&2; exit 64 ;;
esac
export ZOVCLOCK=$clock

run() { (cd "$c/WORK" && "$build/zovstat" "${args[@]}" > /dev/null 2>&1) || echo "exit $?"; }
state() {  # one line per file: name and checksum ("-" when missing)
  local f
  for f in "${files[@]}"; do
    if [[ -e $c/$f ]]; then echo "$f $(md5sum < "$c/$f" | cut -c1-12) $(wc -c < "$c/$f")"
    else echo "$f - 0"; fi
  done
}
lines() { if [[ -e $c/$archive ]]; then grep -c . "$c/$archive" || true; else echo 0; fi; }
size() { if [[ -e $c/$archive ]]; then wc -c < "$c/$archive"; else echo 0; fi; }

prepare
before=$(state)
r=$(run)
[[ -z $r ]] || { echo "the clean run ended with $r" >&2; exit 1; }
expected=$(state) expected_lines=$(lines) expected_size=$(size)
r=$(run)
twice_note="same as one run"
if [[ $(state) != "$expected" ]]; then
  twice_note="differs: $(diff <(echo "$expected") <(state) | grep '^>' | cut -d' ' -f2 | tr '\n' ' ' || true)"
  twice_note="$twice_note(${archive#*/}: $(size) bytes, $(lines) lines; after one run $expected_size bytes, $expected_lines lines)"
fi

prepare
(cd "$c/WORK" && strace -f -qq -o "$root/trace" -e trace=$calls "$build/zovstat" "${args[@]}" > /dev/null 2>&1) || true
# Points per call name in the one process of the run.
points=$(grep -Eo "^[0-9]+ +($(echo $calls | tr , '|'))\(" "$root/trace" | awk '{ sub(/\(/, "", $2); n[$2]++ } END { for (k in n) for (i = 1; i <= n[k]; i++) print k, i }')
pids=$(cut -d' ' -f1 "$root/trace" | sort -u | wc -l)

torn_files='' total=0 same=0 torn=0 more=0 less=0 other=0 examples=
declare -A files_off
while read -r call nth; do
  total=$((total + 1))
  prepare
  { (cd "$c/WORK" && exec strace -f -qq -o /dev/null -e trace="$call" \
    -e inject="$call":signal=KILL:when="$nth" "$build/zovstat" "${args[@]}" > /dev/null 2>&1); } 2> /dev/null || true
  # A file the run rewrites in one piece is, after the kill, the old one or
  # the new one.
  while read -r f sum bytes; do
    b=$(grep "^$f " <<< "$before") e=$(grep "^$f " <<< "$expected")
    [[ " ${whole[*]} " == *" $f "* ]] || continue
    if [[ "$f $sum $bytes" != "$b" && "$f $sum $bytes" != "$e" ]]; then
      torn=$((torn + 1)) torn_files="$torn_files $f@$call#$nth"
      break
    fi
  done <<< "$(state)"
  run > /dev/null
  now=$(state)
  if [[ $now == "$expected" ]]; then
    same=$((same + 1))
    continue
  fi
  if [[ $scenario == yfdl ]]; then l=$(lines) x=$expected_lines; else l=$(size) x=$expected_size; fi
  if ((l > x)); then more=$((more + 1)); elif ((l < x)); then less=$((less + 1)); else other=$((other + 1)); fi
  for f in $(diff <(echo "$expected") <(echo "$now") | grep '^>' | cut -d' ' -f2); do
    files_off[$f]=$((${files_off[$f]:-0} + 1))
  done
  [[ $(wc -w <<< "$examples") -ge 6 ]] || examples="$examples $call#$nth"
done <<< "$points"

echo "$scenario on $build: $total kill points in $pids process(es):" \
  "$(awk '{ n[$1]++ } END { for (k in n) printf " %s %d", k, n[k] }' <<< "$points")"
echo "  after kill and rerun as one clean run: $same; otherwise: $((total - same))"
if [[ $scenario == yfdl ]]; then
  echo "    zovixreq.all with more lines (counted twice): $more, fewer (lost): $less, same lines but other files off: $other"
else
  echo "    Mai_reqs.zov larger: $more, smaller (archive lost): $less, same size but other files off: $other"
fi
for f in "${!files_off[@]}"; do echo "    $f off after $((files_off[$f])) points"; done
echo "    first such points:${examples:- none}"
echo "  ${whole[*]}: neither old nor new right after the kill (torn) at $torn points$torn_files"
echo "  run twice without a kill: $twice_note"
