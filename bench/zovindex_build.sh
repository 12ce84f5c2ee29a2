#!/usr/bin/env bash
# Whole-process timing of an index build: zovindex over a tree of FILES files
# in DIRS directories (named in an unsecured inbound list), against `find` of
# the same tree piped into `LC_ALL=C sort`, in the same run.  Also the peak
# memory of zovindex at a quarter of the files, which shows that it does not
# grow with the number of files.
#
#   bench/zovindex_build.sh [path/to/zovindex] [files] [dirs]
#
# The tree is generated under /tmp and removed afterwards.  Target: zovindex
# within 2x of the find | sort pipeline.
set -euo pipefail

exe=${1:-$(dirname "$0")/../build/zovindex}
files=${2:-100000}
dirs=${3:-2000}
exe=$(realpath "$exe")
root=$(mktemp -d /tmp/zovindex-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT

make_install() {  # $1 = install dir, $2 = files, $3 = dirs
  local base=$1 nfiles=$2 ndirs=$3 per=$(( $2 / $3 ))
  mkdir -p "$base/c/ZOV" "$base/c/TMP" "$base/c/SEMA" "$base/c/MCM" "$base/c/TREE"
  printf 'SEMAPHORE C:\\SEMA\r\n' > "$base/c/MCM/MCMAIL1.cfg"
  (
    cd "$base/c/TREE"
    awk -v nd="$ndirs" 'BEGIN { for (d = 0; d < nd; d++) printf "D%04d\n", d }' | xargs mkdir
    awk -v nd="$ndirs" -v per="$per" 'BEGIN {
      for (d = 0; d < nd; d++)
        for (f = 0; f < per; f++) printf "D%04d/F%02d%05d.ZIP\n", d, f % 97, d * per + f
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

echo "generating $files files in $dirs directories under $root ..."
make_install "$root/full" "$files" "$dirs"
make_install "$root/quarter" $((files / 4)) $((dirs / 4))
sleep 3  # a file area is not written the moment it is indexed

# One warm-up pass each, so both read the tree from the page cache; then the
# best of three runs of each.
find "$root/full/c/TREE" -type f | LC_ALL=C sort > /dev/null
run_zovindex "$root/full" > /dev/null

pipeline=
zov=
for _ in 1 2 3; do
  start=$(date +%s.%N)
  find "$root/full/c/TREE" -type f | LC_ALL=C sort > /dev/null
  end=$(date +%s.%N)
  t=$(echo "$end - $start" | bc -l)
  if [[ -z $pipeline ]] || (( $(echo "$t < $pipeline" | bc -l) )); then pipeline=$t; fi
  read -r t peak < <(run_zovindex "$root/full")
  if [[ -z $zov ]] || (( $(echo "$t < $zov" | bc -l) )); then zov=$t; fi
done
read -r _ peakQuarter < <(run_zovindex "$root/quarter")

indexed=$(( $(stat -c %s "$root/full/c/ZOV/FILES.ZOV") / 16 - 1 ))
ratio=$(echo "$zov / $pipeline" | bc -l)
printf 'files indexed:          %d\n' "$indexed"
printf 'find | LC_ALL=C sort:   %.3f s\n' "$pipeline"
printf 'zovindex:               %.3f s  (%.2fx the pipeline; target 2x)\n' "$zov" "$ratio"
printf 'zovindex peak memory:   %d kB for %d files, %d kB for %d files\n' \
  "$peak" "$files" "$peakQuarter" $((files / 4))
