#!/usr/bin/env bash
# Whole-process timing of index builds: zovindex over a tree of FILES files
# in DIRS directories (named in an unsecured inbound list), against `find` of
# the same tree piped into `LC_ALL=C sort`, in the same run, for each size
# given (by default 100,000 files in 2,000 directories and 1,000,000 files in
# 20,000 directories).  Also the peak memory of zovindex at each size, which
# shows that it does not grow with the number of files, and the growth
# exponent of both between the first and the last size (time ~ files^k).
#
#   bench/zovindex_build.sh [path/to/zovindex] [files dirs]...
#
# Each tree is generated under /tmp, measured and removed before the next
# (1,000,000 empty files take about 1.1 million inodes and 100 MB).
# Target: zovindex within 1.3x of the find | sort pipeline at every size,
# growth exponent 1.0.  Not run by ctest.
set -euo pipefail

exe=${1:-$(dirname "$0")/../build/zovindex}
exe=$(realpath "$exe")
shift || true
sizes=("$@")
(( ${#sizes[@]} )) || sizes=(100000 2000 1000000 20000)
root=$(mktemp -d /tmp/zovindex-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
df -h /tmp | tail -1 | awk '{ print "space in /tmp: " $4 " free" }'
df -i /tmp | tail -1 | awk '{ print "inodes in /tmp: " $4 " free" }'

make_install() {  # $1 = install dir, $2 = files, $3 = dirs
  local base=$1 nfiles=$2 ndirs=$3 per=$(( $2 / $3 ))
  mkdir -p "$base/c/ZOV" "$base/c/TMP" "$base/c/SEMA" "$base/c/MCM" "$base/c/TREE"
  printf 'SEMAPHORE C:\\SEMA\r\n' > "$base/c/MCM/MCMAIL1.cfg"
  (
    cd "$base/c/TREE"
    awk -v nd="$ndirs" 'BEGIN { for (d = 0; d < nd; d++) printf "D%04d\n", d }' | xargs mkdir
    awk -v nd="$ndirs" -v per="$per" 'BEGIN {
      for (d = 0; d < nd; d++)
        for (f = 0; f < per; f++) printf "D%04d/%02d%06d.ZIP\n", d, f % 97, d * per + f
    }' | xargs touch
  )
  awk -v nd="$ndirs" 'BEGIN { for (d = 0; d < nd; d++) printf "C:\\TREE\\D%04d\r\n", d }' \
    > "$base/c/ZOV/INBOUND.LST"
  # SETUP.ZOV: task 1, the log at offset 82, the inbound list at offset 882.
  {
    printf '\001\000'
    head -c 80 /dev/zero
    printf '%-80s' 'C:\ZOV\BENCH.LOG'
    head -c 720 /dev/zero
    printf '%-80s' 'C:\ZOV\INBOUND.LST'
    head -c 918 /dev/zero
  } > "$base/c/ZOV/SETUP.ZOV"
}

run_zovindex() {  # $1 = install dir; prints "seconds peak-kB"
  local base=$1 out
  out=$( { env -i TZ=UTC PATH=/usr/bin:/bin ZOVDRIVES="C:=$base/c" ZOVIX='C:\ZOV' TMP='C:\TMP' \
           MCM='C:\MCM' ZOVSCREEN=none /usr/bin/time -f '%e %M' "$exe" > /dev/null; } 2>&1 )
  echo "$out" | tail -1
}

best() {  # the smallest of the numbers on standard input
  sort -g | head -1
}

time_pipeline() {  # $1 = install dir; prints the seconds
  local start end
  start=$(date +%s.%N)
  find "$1/c/TREE" -type f | LC_ALL=C sort > /dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

rows=()
firstFiles= firstZov= firstPipe= lastFiles= lastZov= lastPipe=
while (( ${#sizes[@]} >= 2 )); do
  files=${sizes[0]} dirs=${sizes[1]}
  sizes=("${sizes[@]:2}")
  echo "generating $files files in $dirs directories under $root ..."
  make_install "$root/tree" "$files" "$dirs"
  sleep 3  # a file area is not written the moment it is indexed
  # One warm-up pass each, so both read the tree from the page cache; then
  # the best of five runs of each (the machine may be busy with other work).
  time_pipeline "$root/tree" > /dev/null
  run_zovindex "$root/tree" > /dev/null
  pipeline=$(for _ in 1 2 3 4 5; do time_pipeline "$root/tree"; done | best)
  zov= peak=
  for _ in 1 2 3 4 5; do
    read -r t p < <(run_zovindex "$root/tree")
    if [[ -z $zov ]] || (( $(echo "$t < $zov" | bc -l) )); then zov=$t; fi
    peak=$p
  done
  indexed=$(( $(stat -c %s "$root/tree/c/ZOV/FILES.ZOV") / 16 - 1 ))
  rows+=("$(printf '%8d files, %6d dirs: find | LC_ALL=C sort %7.3f s, zovindex %7.3f s (%.2fx; target 1.3x), %d indexed, peak %d kB' \
    "$files" "$dirs" "$pipeline" "$zov" "$(echo "$zov / $pipeline" | bc -l)" "$indexed" "$peak")")
  echo "${rows[-1]}"
  if [[ -z $firstFiles ]]; then firstFiles=$files firstZov=$zov firstPipe=$pipeline; fi
  lastFiles=$files lastZov=$zov lastPipe=$pipeline
  rm -rf "$root/tree"
done

echo
printf '%s\n' "${rows[@]}"
if [[ $lastFiles != "$firstFiles" ]]; then
  exponent() { echo "l($1 / $2) / l($lastFiles / $firstFiles)" | bc -l; }
  printf 'growth exponent %d -> %d files: zovindex %.2f, find | sort %.2f (target 1.0)\n' \
    "$firstFiles" "$lastFiles" "$(exponent "$lastZov" "$firstZov")" "$(exponent "$lastPipe" "$firstPipe")"
fi
