#!/bin/sh
# zovix behind binkd.  binkd's exec line hands over the path of the SRIF file
# it wrote for a batch that brought a .req file; zovix reads the SRIF file
# "SRIF.$" + task in the mailer directory.  This wrapper puts the file there,
# runs zovix in its working directory and removes the copy again.  binkd
# waits for it and then sends what the response list names.
#
# binkd node configuration (one line):
#   exec "env TASK=1 ZOVIX=/srv/fido/zov MCM=/srv/fido/mcm ZOVWORK=/srv/fido/work /srv/fido/bin/binkd-srif-wrapper.sh *S" *.req
#
#   TASK     the task number (its record in SETUP.ZOV, its semaphore)
#   ZOVIX    the home directory of SETUP.ZOV, FILES.ZOV, DIRS.ZOV, ...
#   MCM      the mailer directory with MCMAIL<task>.CFG (SEMAPHORE, AKA,
#            SYSOP, INBOUND lines); McMail mode gives the "+" prefix binkd needs
#   ZOVWORK  the working directory of zovix (its zovix.err and the report
#            packets); the mailer directory when unset
#   ZOVIXEXE the zovix executable; "zovix" from PATH when unset
srif=$1
task=$(expr "${TASK:-1}" + 0 2> /dev/null) || task=1
[ "$task" -gt 0 ] 2> /dev/null || task=1
copy="$MCM/SRIF.\$$task"
cp "$srif" "$copy" || exit 1
cd "${ZOVWORK:-$MCM}" || exit 1
"${ZOVIXEXE:-zovix}" SRIF
rc=$?
rm -f "$copy"
exit $rc
