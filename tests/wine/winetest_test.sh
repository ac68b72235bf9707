#!/bin/sh
# Runs the Wine wrapper (first argument) on a program (second argument) that ends with the code it
# is given first and prints each further argument as it arrived. A code of 0 passes in silence;
# any other fails, and the wrapper says the code as the program gave it, one digit or two. The
# arguments reach the program as given, whatever cmd would make of them in a batch file; one that
# a batch file cannot carry is refused, never changed.
wrapper=$1
program=$2
failed=0

fail() {
    echo "$*"
    failed=1
}

# expect CODE ARGUMENT...: the wrapper runs the program with the arguments; its first is read as
# the exit code, which CODE is.
expect() {
    code=$1
    shift
    said=$("$wrapper" "$program" "$@" 2>&1)
    status=$?
    if [ "$code" = 0 ]; then
        [ "$status" -eq 0 ] || fail "exit code 0 from $*: the wrapper ended with $status: $said"
    else
        [ "$status" -ne 0 ] || fail "exit code $code from $*: the wrapper passed it"
        case "$said" in
        *"the program ended with exit code $code under"*) ;;
        *) fail "exit code $code from $*: the wrapper said: $said" ;;
        esac
    fi
    arrived=$(printf '%s\n' "$said" | tr -d '\r' | sed -n 's/^argument: //p')
    shift
    wanted=$(for argument in "$@"; do printf '[%s]\n' "$argument"; done)
    [ "$arrived" = "$wanted" ] || fail "the arguments $* arrived as: $arrived"
}

expect 0 0
expect 3 3
expect 12 12
# cmd would expand the variable to 0, and the program would end with 3.
expect 0 '%ERRORLEVEL%3'
expect 0 0 '%ERRORLEVEL%' '%%' '%PATH%'
expect 0 0 'a&b' 'e|f' '<g>' '(x)' 'c^d' '^' 'x!y' 'a b' ''
# A quote inside an argument ends cmd's quotes: the & after it would start a command of its own.
expect 0 0 'q"&exit 5' '"' 'a\"b' '\\"' 'trailing\' 'q"r|s' '&'

said=$("$wrapper" "$program" 0 "$(printf 'two\nlines')" 2>&1)
[ $? -ne 0 ] || fail "an argument with a line break passed: $said"
case "$said" in
*"cannot pass"*) ;;
*) fail "an argument with a line break: the wrapper said: $said" ;;
esac
exit $failed
