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

# Wine's server gives a process whose threads have all ended a second to leave, then kills it
# (SIGKILL): on a busy machine a program that passed can be ended so, and the shell sees 137
# whatever it returned. The program runs from a batch file that first writes its exit code down;
# the redirection comes first, since cmd reads "3>" after a one-digit code as a redirection of
# handle 3, and would write "Echo is ON" instead.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# The command line that hands the program its arguments as given, as a line of a batch file. Each
# argument is quoted as the program's C runtime splits a command line (backslashes before a quote
# doubled, the quote escaped); then cmd's own reading is undone: it expands %...% even inside
# quotes (a batch file's "%%" is one "%"), and outside its quotes (each '"' toggles them, escaped
# or not) it acts on & | < > ( ) and ^, which a caret makes plain. Delayed expansion (!...!) is
# off, as cmd is started with /v:off. A line break ends the batch file's line, and cmd reads the
# file in the console's code page, not UTF-8: such an argument is refused rather than changed.
batch_command() {
    LC_ALL=C awk '
    function quoted(argument,    line, backslashes, i, c) {
        line = "\""
        backslashes = ""
        for (i = 1; i <= length(argument); ++i) {
            c = substr(argument, i, 1)
            if (c == "\\") {
                backslashes = backslashes "\\"
                continue
            }
            line = line backslashes (c == "\"" ? backslashes "\\" : "") c
            backslashes = ""
        }
        return line backslashes backslashes "\""
    }
    function for_cmd(line,    shown, inQuotes, i, c) {
        shown = ""
        inQuotes = 0
        for (i = 1; i <= length(line); ++i) {
            c = substr(line, i, 1)
            if (c == "%")
                c = "%%"
            else if (c == "\"")
                inQuotes = !inQuotes
            else if (!inQuotes && index("^&|<>()", c) > 0)
                c = "^" c
            shown = shown c
        }
        return shown
    }
    BEGIN {
        line = ""
        for (i = 1; i < ARGC; ++i) {
            if (ARGV[i] ~ /[^\t -~]/) {
                printf "winetest: argument %d holds a line break, a control character or a byte"     \
                       " beyond ASCII, which a batch file cannot pass as it is\n", i - 1 > "/dev/stderr"
                exit 1
            }
            line = line (i > 1 ? " " : "") quoted(ARGV[i])
        }
        printf "%s", for_cmd(line)
        exit 0
    }' "$@"
}

folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
program=$(windows_path "$1")
shift
command=$(batch_command "$program" "$@") || exit 1
exitcode_file=$(batch_command "$(windows_path "$folder/exitcode")") || exit 1
printf '@%s\r\n@>%s echo %%ERRORLEVEL%%\r\n' "$command" "$exitcode_file" > "$folder/run.bat" || exit 1
"$wine" cmd /v:off /c "$(windows_path "$folder/run.bat")"
status=$?
code=$(tr -d '\r\n ' < "$folder/exitcode" 2>/dev/null)
version=$("$wine" --version 2>/dev/null)

if [ -n "$code" ]; then
    [ "$code" = 0 ] && exit 0
    [ "$status" -gt 128 ] && echo "winetest: Wine's server then ended the process with signal $((status - 128))" >&2
    echo "winetest: the program ended with exit code $code under $version, prefix $WINEPREFIX" >&2
    exit 1
fi
if [ "$status" -gt 128 ]; then
    echo "winetest: the program was ended by signal $((status - 128)) before its exit code was known," \
        "under $version, prefix $WINEPREFIX" >&2
else
    echo "winetest: Wine ended with exit code $status before the program's exit code was known," \
        "under $version, prefix $WINEPREFIX" >&2
fi
[ "$status" -ne 0 ] && exit "$status"
exit 1
