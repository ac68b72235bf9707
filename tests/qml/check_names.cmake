# Fails when qmllint finds a name that the interface reads from one of the launcher's own C++
# types (an enum value such as SaveManager.NotWaiting) but that the type does not have: a typo
# there reads as undefined at run time and fails no comparison loudly. qmllint's other warnings
# are not this test's concern. Run with -DQMLLINT=... -DIMPORT_DIR=... -DQML_DIR=...
file(GLOB_RECURSE files "${QML_DIR}/*.qml")
list(FILTER files EXCLUDE REGEX "/compat/")
execute_process(COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${files} OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX MATCHALL "[^\n]*not found on type \"Launcher::[^\n]*" missing "${output}")
if(missing)
    list(JOIN missing "\n" lines)
    message(FATAL_ERROR "names the launcher's types do not have:\n${lines}")
endif()
