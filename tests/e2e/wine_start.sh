#!/bin/sh
# wine_start.sh SERVER LOADER KEEPER: starts Wine's server for the tests, with
# its prefix made and its desktop held open by KEEPER, and returns once KEEPER is
# up. Output goes nowhere: what the server starts outlives this script.
server=$1 loader=$2 keeper=$3
exec </dev/null >/dev/null 2>&1

# A server of the prefix that is already running would keep the new one from
# starting: one that an interrupted run left, a previous run of this script
# (ctest --repeat), or the short-lived one of a test list's discovery. It is
# stopped, and gone, first.
"$server" -k
"$server" -w
mkdir -p "$WINEPREFIX" && "$server" -p && "$loader" wineboot --init || exit 1

ready=$(mktemp -u) && mkfifo "$ready" || exit 1
"$loader" "$keeper" >"$ready" &
timeout 120 sh -c 'read -r line <"$0" && [ "$line" = ready ]' "$ready"
status=$?
rm -f "$ready"
exit $status
