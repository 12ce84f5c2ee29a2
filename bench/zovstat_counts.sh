#!/usr/bin/env bash
# Whole-process timings of zovstat.
#
#  1. zovstat YF over a zovix.rq of LINES lines naming FILES distinct files,
#     against the Linux way of counting the same log in one run
#     (cut | tr | sort | uniq -c | sort -rn).  Target: within 1.5x of the
#     pipeline.  The peak memory of zovstat is shown beside it: it grows with
#     the number of distinct files, not with the lines of the log.
#  2. zovstat YD MONTHLY TU YF DL over NODES ALLNODES.ZOV records and those
#     files in 500 directories with FILES.BBS lists, as a figure.
#
#   bench/zovstat_counts.sh [path/to/zovstat] [lines] [files] [nodes]
#
# The data is generated under /tmp and removed afterwards.  Not run by ctest.
set -euo pipefail

exe=${1:-$(dirname "$0")/../build/zovstat}
lines=${2:-1000000}
files=${3:-50000}
nodes=${4:-100000}
dirs=500
exe=$(realpath "$exe")
root=$(mktemp -d /tmp/zovstat-bench-XXXXXX)
[[ -n ${ZOV_KEEP_TMP:-} ]] || trap 'rm -rf "$root"' EXIT

echo "generating $lines lines naming $files files, $nodes node records, under $root ..."
python3 - "$root" "$lines" "$files" "$nodes" "$dirs" << 'PY'
import os, random, struct, sys
base, nlines, nfiles, nnodes, ndirs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
c = os.path.join(base, "c")
for d in ("ZOV", "FD", "FD/SEMA", "FD/IN", "WORK", "TMP", "AREA"):
    os.makedirs(os.path.join(c, d), exist_ok=True)
rnd = random.Random(1995)
paths = []
for i in range(nfiles):
    d = i % ndirs
    paths.append("C:\\AREA\\D%03d\\F%06d.ZIP" % (d, i))
# Served files, a few of them much more often than the rest.
weights = [1.0 / (1 + (i % 997)) for i in range(nfiles)]
with open(os.path.join(c, "ZOV", "zovix.rq.orig"), "w", newline="") as f:
    chunk = []
    for p in rnd.choices(paths, weights, k=nlines):
        chunk.append("2:%d/%d %s\r\n" % (rnd.randrange(1, 300), rnd.randrange(1, 999), p))
        if len(chunk) == 100000:
            f.write("".join(chunk)); chunk = []
    f.write("".join(chunk))
for d in range(ndirs):
    p = os.path.join(c, "AREA", "D%03d" % d)
    os.makedirs(p, exist_ok=True)
    with open(os.path.join(p, "FILES.BBS"), "w", newline="") as bbs:
        for i in range(d, nfiles, ndirs):
            counter = "[%d] " % (i % 50) if i % 3 == 0 else ""
            bbs.write("F%06d.ZIP    %sA file of the benchmark\r\n" % (i, counter))
with open(os.path.join(c, "ZOV", "allnodes.zov.orig"), "wb") as f:
    buf = bytearray()
    for i in range(nnodes):
        r = bytearray(219)
        r[0:20] = ("Sysop %d" % i).ljust(20).encode()
        r[20:45] = ("2:%d/%d" % (i // 1000 + 1, i % 1000)).ljust(25).encode()
        kb = rnd.randrange(0, 100000)
        struct.pack_into("<hihh", r, 45, 1, kb % 5000, 3, 2)
        struct.pack_into("<hihh", r, 55, 5, kb, 30, 10)
        struct.pack_into("<hihh", r, 65, 50, kb * 7, 300, 100)
        r[75:85] = b"01-15-1995"
        r[109:119] = b"05-31-1995" if i % 2 else b"04-02-1995"
        buf += r
    f.write(buf)
r = bytearray(1880)
struct.pack_into("<h", r, 0, 1)
r[82:82 + 80] = b"C:\\ZOV\\BENCH.LOG".ljust(80)
open(os.path.join(c, "ZOV", "SETUP.ZOV"), "wb").write(bytes(r))
# FrontDoor's setup: system, semaphore and inbound directories, the address.
fd = bytearray(10240)
def put(pos, text):
    fd[pos - 1:pos - 1 + len(text) + 1] = text.encode() + b"\0"
put(9407, "C:\\FD\\"); put(9620, "C:\\FD\\SEMA\\"); put(9691, "C:\\FD\\IN\\"); put(10070, "Bench Sysop")
struct.pack_into("<hhhh", fd, 9977 - 1, 2, 5020, 1, 0)
open(os.path.join(c, "FD", "SETUP.FD"), "wb").write(bytes(fd))
PY

cd "$root"
run_zovstat() {  # words...; prints "seconds peak-kB"
  # Each run closes May anew: a close made once today is not made again.
  rm -f c/ZOV/zovixreq.all c/ZOV/Mai_reqs.zov c/FD/SEMA/*
  cp c/ZOV/zovix.rq.orig c/ZOV/zovix.rq
  cp c/ZOV/allnodes.zov.orig c/ZOV/allnodes.zov
  local start end mem
  start=$(date +%s.%N)
  mem=$(cd c/WORK && env -i TZ=UTC PATH=/usr/bin:/bin ZOVDRIVES="C:=$root/c" TASK=1 ZOVIX='C:\ZOV' \
    FD='C:\FD' TEMP='C:\TMP' ZOVCLOCK='1995-06-01 00:05:00' ZOVSCREEN=none \
    /usr/bin/time -f %M "$exe" "$@" 2>&1 > /dev/null | tail -1)
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc -l) $mem"
}

run_pipeline() {  # prints the seconds
  local start end
  start=$(date +%s.%N)
  cut -d' ' -f2- c/ZOV/zovix.rq.orig | tr -d '\r' | tr a-z A-Z | sort | uniq -c | sort -rn > pipeline.out
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

best() { sort -g | head -1; }

run_zovstat YF > /dev/null
run_pipeline > /dev/null
yf=$(for _ in 1 2 3; do run_zovstat YF; done | sort -g | head -1)
pipe=$(for _ in 1 2 3; do run_pipeline; done | best)
yfTime=${yf% *}
yfMem=${yf#* }
all=$(for _ in 1 2 3; do run_zovstat YD MONTHLY TU YF DL; done | sort -g | head -1)

printf 'log:                        %d lines naming %d files\n' "$lines" "$files"
printf 'cut|tr|sort|uniq -c|sort:   %.3f s\n' "$pipe"
printf 'zovstat YF, whole process:  %.3f s  (%.2fx the pipeline; target 1.5x), peak %d kB\n' \
  "$yfTime" "$(echo "$yfTime / $pipe" | bc -l)" "$yfMem"
printf 'zovstat YD MONTHLY TU YF DL: %.3f s over %d node records and %d directories with FILES.BBS\n' \
  "${all% *}" "$nodes" "$dirs"
