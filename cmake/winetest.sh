#!/bin/sh
# The cross build's test emulator: CTest runs each Windows test program through this, under Wine,
# in the build's own prefix (WINEPREFIX and the rest come from the test's environment).
#   winetest.sh prepare           makes the prefix, completely, before any test program runs
#   winetest.sh PROGRAM [ARGS...] runs a test program; when it fails, says how it ended
# A program started while Wine still sets up or updates its prefix can fail at once, with nothing
# of its own to say: the prefix is made once, by a test that the others require, and waited for.
wine=${LAUNCHER_WINE:-wine}

if [ "$1" = prepare ]; then
    # Starts the prefix, which creates it or brings it up to this Wine first where needed, then
    # waits until every process of that start has ended, and the server with them.
    wineboot || { echo "winetest: wineboot failed with exit code $? in $WINEPREFIX" >&2; exit 1; }
    wineserver -w
    exit 0
fi

"$wine" "$@"
status=$?
if [ "$status" -gt 128 ]; then
    # Ended by a signal: Wine's server ends the processes of a prefix it shuts down with SIGKILL (9).
    echo "winetest: $(basename "$1") was ended by signal $((status - 128)) under" \
        "$("$wine" --version 2>/dev/null), prefix $WINEPREFIX" >&2
elif [ "$status" -ne 0 ]; then
    # The shell sees the low byte of a Windows exit code (0xC0000135, a DLL not found, shows as 53).
    echo "winetest: $(basename "$1") ended with exit code $status under $("$wine" --version 2>/dev/null)," \
        "prefix $WINEPREFIX" >&2
fi
exit "$status"
