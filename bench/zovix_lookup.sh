#!/usr/bin/env bash
# Whole-process timings of file requests against FILES.ZOV / DIRS.ZOV of
# FILES files in DIRS directories, each against its reference in the same run:
#   - a 50-name request (plain names and wildcards) against the same 50
#     lookups done by `look` (bsdextrautils) on a sorted text index of the
#     same files (target: within 2x);
#   - the start-up of zovix (a one-name request) against a small and the
#     large index, which shows that it does not grow with the index size;
#   - the 50-name request with 50,000 lines in zovix.rq against the same
#     request with it empty (target: within 1.2x);
#   - a request of 50 names *.Q01 ... *.Q50 that all walk the whole index
#     (nothing matches) against one `grep -E` of the 50 patterns over the
#     text index (target: within 5x);
#   - a one-name request with 5,000 callers in ALLNODES.ZOV, the caller
#     last, against the same request with the caller alone (target: within
#     1.2x).
#
#   bench/zovix_lookup.sh [path/to/zovix] [files] [dirs]
#
# The data is generated under /tmp and removed afterwards (ZOV_KEEP_TMP=1
# keeps it).  Not run by ctest.
set -euo pipefail

exe=${1:-$(dirname "$0")/../build/zovix}
files=${2:-1000000}
dirs=${3:-5000}
exe=$(realpath "$exe")
command -v look > /dev/null || { echo "look (bsdextrautils) is needed" >&2; exit 1; }
root=$(mktemp -d /tmp/zovix-bench-XXXXXX)
[[ -n ${ZOV_KEEP_TMP:-} ]] || trap 'rm -rf "$root"' EXIT

make_install() {  # $1 = install dir, $2 = files, $3 = dirs
  python3 - "$1" "$2" "$3" << 'PY'
import os, random, struct, sys
base, nfiles, ndirs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
c = os.path.join(base, "c")
for d in ("ZOV", "MCM", "SEMA", "WORK", "MAIL", "AREA"):
    os.makedirs(os.path.join(c, d), exist_ok=True)
rnd = random.Random(1995)
letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
exts = ["ZIP", "ARJ", "LZH", "TXT"]
names = set()
while len(names) < nfiles:
    names.add("".join(rnd.choice(letters) for _ in range(4)) + "%04d" % rnd.randrange(10000) +
              "." + rnd.choice(exts))
entries = sorted(((n, rnd.randrange(1, ndirs + 1)) for n in names), key=lambda e: e[0].ljust(12))
with open(os.path.join(c, "ZOV", "FILES.ZOV"), "wb") as f:
    buf = bytearray()
    for n, d in entries:
        buf += n.ljust(12).encode() + struct.pack("<h", d) + b"\r\n"
        if len(buf) > 1 << 20:
            f.write(buf); buf = bytearray()
    f.write(buf + bytes(16))
with open(os.path.join(c, "ZOV", "DIRS.ZOV"), "wb") as f:
    for d in range(1, ndirs + 1):
        f.write(("C:\\AREA\\D%04d\\" % d).ljust(64).encode() + struct.pack("<hh", d, 0) +
                b" " * 40 + b"\r\n")
with open(os.path.join(base, "index.txt"), "w") as f:
    for n, d in entries:
        f.write("%s %d\n" % (n, d))
# The request: 40 names of the index and 10 wildcards.
req = []
for i in range(40):
    req.append(entries[rnd.randrange(len(entries))][0])
for i in range(10):
    n = entries[rnd.randrange(len(entries))][0]
    req.append(n[:3] + "*." + n[-3:] if i % 2 else n[:6] + "??." + n[-3:])
with open(os.path.join(base, "request.lst"), "w") as f:
    f.write("\r\n".join(req) + "\r\n")
# The files the request reaches exist, with a FILES.BBS line each.
import bisect, fnmatch
keys = [e[0].ljust(12) for e in entries]
bydir = {}
for pattern in req:
    prefix = pattern.split("*")[0].split("?")[0]
    hits = []
    for k in range(bisect.bisect_left(keys, prefix), len(entries)):
        if not entries[k][0].startswith(prefix) or len(hits) == 20:
            break
        if fnmatch.fnmatchcase(entries[k][0], pattern):
            hits.append(entries[k])
    for n, d in hits:
        bydir.setdefault(d, []).append(n)
for d, ns in bydir.items():
    p = os.path.join(c, "AREA", "D%04d" % d)
    os.makedirs(p, exist_ok=True)
    with open(os.path.join(p, "FILES.BBS"), "w") as bbs:
        for n in ns:
            with open(os.path.join(p, n), "wb") as f:
                f.write(b"x" * 2048)
            bbs.write("%s A file of the benchmark\r\n" % n)
# SETUP.ZOV of task 1: log, limits, continue after refusal.
r = bytearray(1880)
struct.pack_into("<h", r, 0, 1)
r[82:82 + 80] = b"C:\\ZOV\\BENCH.LOG".ljust(80)
struct.pack_into("<h", r, 488, 1)
struct.pack_into("<h", r, 1454, 1)
struct.pack_into("<hhhiihh", r, 1462, 100, 1000, 1000, 100000, 100000, 1000, 1000)
struct.pack_into("<h", r, 1612, 1)
open(os.path.join(c, "ZOV", "SETUP.ZOV"), "wb").write(bytes(r))
open(os.path.join(c, "MCM", "MCMAIL1.CFG"), "w").write("SEMAPHORE C:\\SEMA\r\nSYSOP Bench\r\nAKA 2:5020/1\r\n")
# TEMPLATE.ZOV: ten records of byte-1 lines (left out of the report).
open(os.path.join(c, "ZOV", "TEMPLATE.ZOV"), "wb").write((b"\x01" + b" " * 75) * 40)
PY
}

# $1 = install dir, $2 = request list; prints the seconds.  Each call starts
# with the sent-files log $ZOVIX_RQ (none when unset) and the callers' file
# $ZOVIX_ALLNODES (none when unset).
run_zovix() {
  local base=$1 start end
  cp "$2" "$base/c/MAIL/REQ.REQ"
  rm -f "$base/c/WORK/"*.PKT "$base/c/ZOV/allnodes.zov" "$base/c/ZOV/zovix.rq"
  if [[ -n ${ZOVIX_RQ:-} ]]; then cp "$ZOVIX_RQ" "$base/c/ZOV/zovix.rq"; fi
  if [[ -n ${ZOVIX_ALLNODES:-} ]]; then cp "$ZOVIX_ALLNODES" "$base/c/ZOV/allnodes.zov"; fi
  start=$(date +%s.%N)
  (cd "$base/c/WORK" && env -i TZ=UTC PATH=/usr/bin:/bin ZOVDRIVES="C:=$base/c" TASK=1 \
     ZOVIX='C:\ZOV' MCM='C:\MCM' ZOVSCREEN=none "$exe" \
     A2:5020/2 B33600 OBENCH_CALLER 'RC:\MAIL\REQ.REQ' 'TC:\MAIL\RESP.RSP' > /dev/null)
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

run_look() {  # $1 = install dir; prints the seconds of the 50 lookups
  local base=$1 start end
  start=$(date +%s.%N)
  while IFS= read -r name; do
    name=${name%$'\r'}
    prefix=${name%%[*?]*}
    if [[ $prefix == "$name" ]]; then
      look "$name " "$base/index.txt" > /dev/null || true
    else
      look "$prefix" "$base/index.txt" | head -20 > /dev/null || true
    fi
  done < "$base/request.lst"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

best() {  # the smallest of the numbers on standard input
  sort -g | head -1
}

echo "generating $files files in $dirs directories under $root ..."
make_install "$root/full" "$files" "$dirs"
make_install "$root/small" 1000 50
head -1 "$root/full/request.lst" > "$root/one.lst"
head -1 "$root/small/request.lst" > "$root/one-small.lst"

# Warm-up, then the best of three runs of each.
run_zovix "$root/full" "$root/full/request.lst" > /dev/null
run_look "$root/full" > /dev/null
zov=$(for _ in 1 2 3; do run_zovix "$root/full" "$root/full/request.lst"; done | best)
served=$(grep -c '^+' "$root/full/c/MAIL/RESP.RSP" || true)
lk=$(for _ in 1 2 3; do run_look "$root/full"; done | best)
startLarge=$(for _ in 1 2 3 4 5; do run_zovix "$root/full" "$root/one.lst"; done | best)
startSmall=$(for _ in 1 2 3 4 5; do run_zovix "$root/small" "$root/one-small.lst"; done | best)

# The sent-files log of many calls: 50,000 lines, a tenth of them the
# caller's, none for a file of the request.
awk 'BEGIN { for (i = 0; i < 50000; i++)
  printf "%s C:\\AREA\\D%04d\\OLD%05d.ZIP\r\n", (i % 10 ? "2:5020/" (100 + i % 900) : "2:5020/2"), i % 5000, i }' \
  > "$root/history.rq"
: > "$root/empty.rq"
rqEmpty=$(for _ in 1 2 3 4 5; do ZOVIX_RQ=$root/empty.rq run_zovix "$root/full" "$root/full/request.lst"; done | best)
rqFull=$(for _ in 1 2 3 4 5; do ZOVIX_RQ=$root/history.rq run_zovix "$root/full" "$root/full/request.lst"; done | best)

# 50 names that walk the whole index and match nothing, against one grep.
for i in $(seq -w 1 50); do printf '*.Q%s\r\n' "$i"; done > "$root/walk.lst"
alternatives=$(seq -w 1 50 | sed 's/^/Q/' | paste -sd'|')
run_grep() {
  local start end
  start=$(date +%s.%N)
  grep -E "^[^. ]*\.($alternatives) " "$root/full/index.txt" > /dev/null || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
run_grep > /dev/null
walkZov=$(for _ in 1 2 3 4 5; do run_zovix "$root/full" "$root/walk.lst"; done | best)
walkGrep=$(for _ in 1 2 3 4 5; do run_grep; done | best)

# ALLNODES.ZOV: the caller alone (as the first call leaves it), and behind
# 4,999 other callers.
run_zovix "$root/full" "$root/one.lst" > /dev/null
cp "$root/full/c/ZOV/allnodes.zov" "$root/alone.zov"
python3 - "$root/alone.zov" "$root/many.zov" << 'PY'
import sys
caller = open(sys.argv[1], "rb").read()[:219]
with open(sys.argv[2], "wb") as f:
    for i in range(4999):
        r = bytearray(caller)
        r[0:20] = ("Other Caller %d" % i).ljust(20).encode()
        r[20:45] = ("2:%d/%d" % (5000 + i // 500, i % 500)).ljust(25).encode()
        f.write(r)
    f.write(caller)
PY
nodesOne=$(for _ in 1 2 3 4 5; do ZOVIX_ALLNODES=$root/alone.zov run_zovix "$root/full" "$root/one.lst"; done | best)
nodesMany=$(for _ in 1 2 3 4 5; do ZOVIX_ALLNODES=$root/many.zov run_zovix "$root/full" "$root/one.lst"; done | best)

printf 'index:                     %d files in %d directories\n' "$files" "$dirs"
printf 'request:                   50 names, %d files served\n' "$served"
printf 'look, 50 lookups:          %.3f s  (%.2f ms per name)\n' "$lk" "$(echo "$lk * 20" | bc -l)"
printf 'zovix, whole process:      %.3f s  (%.2f ms per name, %.2fx look; target 2x)\n' \
  "$zov" "$(echo "$zov * 20" | bc -l)" "$(echo "$zov / $lk" | bc -l)"
printf 'zovix start, 1 name:       %.3f s with %d files, %.3f s with 1000 files\n' \
  "$startLarge" "$files" "$startSmall"
printf 'zovix.rq of 50,000 lines:  %.3f s against %.3f s empty  (%.2fx; target 1.2x)\n' \
  "$rqFull" "$rqEmpty" "$(echo "$rqFull / $rqEmpty" | bc -l)"
printf '50 names *.Q01..*.Q50:     %.3f s against %.3f s for grep -E  (%.2fx; target 5x)\n' \
  "$walkZov" "$walkGrep" "$(echo "$walkZov / $walkGrep" | bc -l)"
printf '5,000 callers, 1 name:     %.3f s against %.3f s with 1 caller  (%.2fx; target 1.2x)\n' \
  "$nodesMany" "$nodesOne" "$(echo "$nodesMany / $nodesOne" | bc -l)"
