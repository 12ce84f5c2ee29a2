#!/usr/bin/env bash
# What the offline service writes for forged netmail requests, and whether
# its MSGIDs repeat across runs.
#
#   bench/offline_flood.sh BUILD_DIR [MESSAGES] [NAMES]
#
# 1. MESSAGES (1) netmail requests to ZOVIX, each from another forged
#    address and naming NAMES (1700) names found nowhere (about 20 KB of
#    text each), lie in the netmail directory; `zovindex` queues them, and
#    the next day's `zovindex /OFFLINE` sends its notices: the queued lines,
#    the messages that run wrote, its "no free message number" lines and
#    whether the sysop's summary went out.
# 2. 1500 queued lines and two `zovindex /OFFLINEONLY` runs 5 seconds apart
#    (the host's clock): the netmails written and how many of them repeat a
#    MSGID.
#
# BUILD_DIR holds zovindex and zovcfg (ZOVCFG names another zovcfg).  Not
# run by ctest.
set -euo pipefail

build=$(realpath "${1:?usage: offline_flood.sh BUILD_DIR [MESSAGES] [NAMES]}")
messages=${2:-1}
names=${3:-1700}
zovcfg=${ZOVCFG:-$build/zovcfg}

root=$(mktemp -d /tmp/offline-flood-XXXXXX)
[[ -n ${ZOV_KEEP_TMP:-} ]] || trap 'rm -rf "$root"' EXIT

install() {  # a fresh installation in $root/c with the disc registered
  c=$root/c
  rm -rf "$c" "$root/disc"
  mkdir -p "$c"/{ZOV,MCM,SEMA,WORK,TMP,IN,NETMAIL,HOLD,FILES/PUB} "$root/disc/PUB"
  echo "on the disc" > "$root/disc/PUB/CDFILE.ZIP"
  echo "hard disk" > "$c/FILES/PUB/HD.ZIP"
  printf 'C:\\FILES\\PUB\r\n' > "$c/ZOV/PUBLIC.LST"
  cat > "$c/ZOV/setup.txt" << 'TASK'
[task 1]
logFile = C:\ZOV\ZOVIX.LOG
logLevel = 1
systemName = Flood Test
sysopName = Sam Sysop
inboundList = C:\ZOV\PUBLIC.LST
callsPerDay = 10
minutesPerCall = 60
minutesPerDay = 120
kbPerCall = 5000
kbPerDay = 10000
filesPerCall = 20
filesPerDay = 40
cdDrive1 = E:
offlineMode = 1
holdDir = C:\HOLD
ageLimitDays = 30
TASK
  "$zovcfg" make setup "$c/ZOV/setup.txt" "$c/ZOV/SETUP.ZOV" > /dev/null
  printf 'Sysop Sam Sysop\nAKA 2:5020/1@fidonet\nSemaphore C:\\SEMA\nInbound C:\\IN\nNetmail C:\\NETMAIL\n' \
    > "$c/MCM/MCMAIL1.CFG"
  export ZOVDRIVES="C:=$c;E:=$root/disc,cdrom" ZOVIX='C:\ZOV' MCM='C:\MCM' TMP='C:\TMP' TASK=1 \
    ZOVSCREEN=none
  index /CDIMPORT > /dev/null
}
index() { (cd "$c/WORK" && "$build/zovindex" "$@" > /dev/null 2>&1) || echo "exit $?"; }
msgs() { find "$c/NETMAIL" -name '*.msg' ! -name 1.msg | wc -l; }
queued() { cat "$c"/ZOV/OFFL_URQ.* 2> /dev/null | grep -c . || true; }
logged() { tr -d '\r' < "$c/ZOV/ZOVIX.LOG" | grep -ac "$1" || true; }
# The MSGIDs of every stored message, one a line.
msgids() {
  for m in "$c"/NETMAIL/*.msg; do
    tr '\r' '\n' < "$m" | grep -a '^.MSGID:' || true
  done
}

# ------------------------------------------------------------ 1. the flood
install
python3 - "$c/NETMAIL" "$messages" "$names" << 'PY'
import struct, sys
out, count, names = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for m in range(count):
    h = bytearray(190)
    def put(at, s):
        h[at:at + len(s)] = s.encode()
    put(0, "Forged %d" % (m + 1))
    put(36, "ZOVIX")
    put(72, "Request")
    put(144, "20 May 95  10:00:00")
    # to 2:5020/1 (an own address) from 2:9999/<m+1>, private
    struct.pack_into("<HH", h, 166, 1, m + 1)
    struct.pack_into("<HHHH", h, 172, 9999, 5020, 2, 2)
    h[186] = 0x01
    text = "".join("%s%05d.ZIP\r" % (chr(65 + m), i) for i in range(names))
    open("%s/%d.msg" % (out, m + 2), "wb").write(bytes(h) + text.encode() + b"\0\r\n")
PY
size=$(stat -c %s "$c/NETMAIL/2.msg")
r=$(index)
queue=$(queued)
left=$(msgs)
find "$c/NETMAIL" -name '*.msg' ! -name 1.msg -delete
: > "$c/ZOV/ZOVIX.LOG"
start=$(date +%s.%N)
r2=$(index /OFFLINE)
seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
written=$(msgs)
summary=$( (grep -alc "There are offline-requests left" "$c"/NETMAIL/*.msg 2> /dev/null || true) | wc -l)
echo "flood on $build:"
echo "  $messages forged netmail request(s) of $size bytes naming $names names each${r:+ (zovindex $r)}"
echo "  lines queued: $queue (requests left in the netmail directory: $left)"
echo "  the next zovindex /OFFLINE${r2:+ ($r2)}: $written netmails in $seconds s," \
  "'no free message number' $(logged 'no free message number') times, sysop summary written: $summary"

# ------------------------------------------------------------ 2. MSGIDs
install
today=$(date +%m-%d-%Y)
for ((i = 0; i < 1500; i++)); do
  printf '%-12s%-20s%-25s%s\r\n' "$(printf 'M%07d.ZIP' "$i")" "Joe Caller" "2:5020/$((i % 50 + 2))" "$today"
done > "$c/ZOV/OFFL_URQ.1"
r=$(index /OFFLINEONLY)
sleep 5
r2=$(index /OFFLINEONLY)
msgids | sort > "$root/msgids"
echo "MSGIDs:${r:+ first run $r}${r2:+ second run $r2}"
echo "  two zovindex /OFFLINEONLY runs 5 s apart over 1500 queued lines: $(msgs) netmails," \
  "$(wc -l < "$root/msgids") MSGIDs, $(uniq -d "$root/msgids" | wc -l) values repeated," \
  "$(uniq -D "$root/msgids" | wc -l) netmails carry a repeated one"
