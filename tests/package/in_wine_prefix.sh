#!/bin/sh
# in_wine_prefix.sh <wineserver> <wine64> <prefix> <program> [<argument>...]
# Runs a Windows program in a new Wine prefix of its own, with a server of its
# own that stays up until it ends, and ends with its exit status. The prefix is
# made afresh each time, so that a run never starts from another's leftovers.
wineserver=$1 wine=$2 prefix=$3
shift 3
export WINEPREFIX="$prefix" WINEDEBUG=-all
# Wine would also put the Start-menu shortcuts on this machine's desktop.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
"$wineserver" -k >/dev/null 2>&1
rm -rf "$prefix"
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1
# Wine links the user's folders (Desktop, Templates...) to this machine's home:
# folders of the prefix's own stand in for them, so that what runs there sees
# the prefix alone.
find "$prefix/drive_c/users" -type l | while read -r link; do
  rm "$link" && mkdir "$link"
done
"$wine" "$@"
status=$?
"$wineserver" -k >/dev/null 2>&1
exit $status
