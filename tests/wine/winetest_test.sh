#!/bin/sh
# Runs the Wine wrapper (first argument) on a program that ends with the code it is given (second
# argument), for each code of the table: 0 passes in silence; any other fails, and the wrapper says
# the code as the program gave it, one digit or two.
wrapper=$1
program=$2
failed=0
for code in 0 3 12; do
    said=$("$wrapper" "$program" "$code" 2>&1)
    status=$?
    if [ "$code" = 0 ]; then
        if [ "$status" -ne 0 ]; then
            echo "exit code 0: the wrapper ended with $status: $said"
            failed=1
        fi
        continue
    fi
    if [ "$status" -eq 0 ]; then
        echo "exit code $code: the wrapper passed it"
        failed=1
    fi
    case "$said" in
    *"the program ended with exit code $code under"*) ;;
    *)
        echo "exit code $code: the wrapper said: $said"
        failed=1
        ;;
    esac
done
exit $failed
