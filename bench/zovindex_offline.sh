#!/usr/bin/env bash
# Whole-process timing of the offline-request service: `zovindex
# /OFFLINEONLY` serves LINES queued requests in 8 lists (half of the names
# on the disc) from a mounted CD-ROM volume of FILES files, against the same
# lookups done by `look` (bsdextrautils) over the volume's sorted name list,
# in the same run.  Also the peak memory of the service at a quarter of the
# lines, which shows that it stays flat in the number of queued lines.
#
#   bench/zovindex_offline.sh [path/to/zovindex] [files] [lines]
#
# The data is generated under /tmp and removed afterwards.  Target: the
# service no slower than look.  Not run by ctest.
set -euo pipefail

exe=${1:-$(dirname "$0")/../build/zovindex}
files=${2:-100000}
lines=${3:-2000}
exe=$(realpath "$exe")
command -v look > /dev/null || { echo "look (bsdextrautils) is needed" >&2; exit 1; }
root=$(mktemp -d /tmp/zovindex-offline-bench-XXXXXX)
[[ -n ${ZOV_KEEP_TMP:-} ]] || trap 'rm -rf "$root"' EXIT

echo "generating a disc of $files files and $lines queued requests under $root ..."
python3 - "$root" "$files" "$lines" << 'PY'
import os, random, struct, sys
root, nfiles, nlines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
c = os.path.join(root, "c")
for d in ("ZOV", "TMP", "SEMA", "MCM", "HOLD", "NETMAIL", "LISTS", "LISTS4"):
    os.makedirs(os.path.join(c, d), exist_ok=True)
disc = os.path.join(root, "disc")
ndirs = max(1, nfiles // 200)
names = []
for i in range(nfiles):
    d = os.path.join(disc, "D%04d" % (i % ndirs))
    if i < ndirs:
        os.makedirs(d, exist_ok=True)
    n = "F%07d.ZIP" % (i * 7919 % 10000000)
    open(os.path.join(d, n), "wb").write(b"x" * 100)
    names.append(n)
with open(os.path.join(root, "names.txt"), "w") as f:
    for n in sorted(names):
        f.write(n + "\n")
# SETUP.ZOV of task 1: log, CD-ROM drive E:, offline mode 1, hold directory,
# age limit, sysop.
r = bytearray(1880)
struct.pack_into("<h", r, 0, 1)
r[82:162] = b"C:\\ZOV\\BENCH.LOG".ljust(80)
r[468:470] = b"E:"
r[1282:1362] = b"Bench Sysop".ljust(80)
struct.pack_into("<h", r, 1618, 1)
r[1620:1684] = b"C:\\HOLD".ljust(64)
struct.pack_into("<h", r, 1684, 30)
open(os.path.join(c, "ZOV", "SETUP.ZOV"), "wb").write(bytes(r))
open(os.path.join(c, "MCM", "MCMAIL1.cfg"), "w").write(
    "SEMAPHORE C:\\SEMA\r\nNETMAIL C:\\NETMAIL\r\nAKA 2:5020/1@fidonet\r\n")
# The queue: half of the names on the disc, half not; 8 lists.
rnd = random.Random(1996)
def queue(count, folder):
    wanted = []
    for i in range(count):
        n = rnd.choice(names)
        wanted.append(n if i % 2 == 0 else "N" + n[1:])
    lists = {}
    for i, n in enumerate(wanted):
        who = ("Caller %d" % (i % 50)).ljust(20) + ("2:5020/%d" % (i % 50 + 2)).ljust(25)
        lists.setdefault(i % 8 + 1, []).append(n.ljust(12) + who + "02-20-1996\r\n")
    for task, ls in lists.items():
        open(os.path.join(c, folder, "OFFL_URQ.%d" % task), "w", newline="").write("".join(ls))
    return wanted
with open(os.path.join(root, "wanted.txt"), "w") as f:
    f.write("\n".join(queue(nlines, "LISTS")) + "\n")
queue(nlines // 4, "LISTS4")
PY

export ZOVDRIVES="C:=$root/c;E:=$root/disc,cdrom" ZOVIX='C:\ZOV' TMP='C:\TMP' MCM='C:\MCM' \
  ZOVSCREEN=none ZOVCLOCK='1996-03-01 10:00:00' TZ=UTC
(cd "$root/c" && "$exe" /CDIMPORT > /dev/null)
[[ -f $root/c/ZOV/CD_VOL1.ZOV ]] || { echo "the disc was not registered" >&2; exit 1; }

run_service() {  # $1 = folder of the lists; prints "seconds peak-kB"
  rm -f "$root/c/ZOV/OFFL_URQ."* "$root/c/HOLD/"* "$root/c/NETMAIL/"* "$root/c/SEMA/"*
  cp "$root/c/$1/"* "$root/c/ZOV/"
  local out
  out=$( { cd "$root/c" && /usr/bin/time -f '%e %M' "$exe" /OFFLINEONLY > /dev/null; } 2>&1 )
  echo "$out" | tail -1
}

run_look() {  # prints the seconds of the lookups
  local start end
  start=$(date +%s.%N)
  while IFS= read -r name; do
    look "$name" "$root/names.txt" > /dev/null || true
  done < "$root/wanted.txt"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

best() { sort -g | head -1; }

run_service LISTS > /dev/null  # warm-up
run_look > /dev/null
svc=$(for _ in 1 2 3; do run_service LISTS | cut -d' ' -f1; done | best)
read -r _ peak < <(run_service LISTS)
served=$(ls "$root/c/HOLD" | wc -l)
messages=$(ls "$root/c/NETMAIL" | wc -l)
read -r _ peakQuarter < <(run_service LISTS4)
lk=$(for _ in 1 2 3; do run_look; done | best)

printf 'volume:                    %d files\n' "$files"
printf 'queue:                     %d lines in 8 lists, %d files served, %d netmails\n' \
  "$lines" "$served" "$messages"
printf 'look, %d lookups:        %.3f s\n' "$lines" "$lk"
printf 'zovindex /OFFLINEONLY:     %.3f s  (%.2fx look; target 1x)\n' "$svc" "$(echo "$svc / $lk" | bc -l)"
printf 'zovindex peak memory:      %d kB for %d lines, %d kB for %d lines\n' \
  "$peak" "$lines" "$peakQuarter" $((lines / 4))
