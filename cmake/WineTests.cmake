# The Windows test programs run under Wine (see winetest.sh), in a prefix of the build's own,
# created without any installer dialog (no Mono, no Gecko); a crash ends the test program instead
# of waiting in Wine's debugger. Wine's own errors stay on, so that a program that fails before
# it could say anything shows why; only its notes on what it does not implement are off.
set(LAUNCHER_WINE_ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "WINEARCH=win64"
    "WINEDEBUG=fixme-all"
    "WINEDLLOVERRIDES=mscoree,mshtml,winedbg.exe=d"
    "LAUNCHER_WINE=${LAUNCHER_WINE}")

# The prefix is made once, completely, before the first program that needs it runs.
add_test(NAME wine_prefix COMMAND ${CMAKE_CURRENT_LIST_DIR}/winetest.sh prepare)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 600
    ENVIRONMENT "${LAUNCHER_WINE_ENVIRONMENT}")

# Under Wine beside a load of nine times the cores, the platform tests took more than five minutes.
function(launcher_test_under_wine test)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 900
        ENVIRONMENT "${LAUNCHER_WINE_ENVIRONMENT}")
endfunction()
