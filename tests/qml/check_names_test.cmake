# The names check itself: each fixture of names/ that says what it holds (`// refused: <text>`
# lines) must be refused, with each of those texts in the complaint; a fixture that says nothing
# must pass. Run with the names check's own -DQMLLINT, -DIMPORT_DIR and -DSTATES_JS, and
# -DCHECK=<check_names.cmake> -DFIXTURES=<folder>.

cmake_minimum_required(VERSION 3.25)

file(GLOB fixtures "${FIXTURES}/*.qml" "${FIXTURES}/*.js")
if(NOT fixtures)
    message(FATAL_ERROR "no fixture in ${FIXTURES}")
endif()
set(failures)
foreach(fixture IN LISTS fixtures)
    get_filename_component(name "${fixture}" NAME)
    file(STRINGS "${fixture}" expected REGEX "^// refused: ")
    list(TRANSFORM expected REPLACE "^// refused: " "")
    execute_process(COMMAND ${CMAKE_COMMAND} -DQMLLINT=${QMLLINT} -DIMPORT_DIR=${IMPORT_DIR}
                            -DSTATES_JS=${STATES_JS} -DQML_FILES=${fixture} -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT expected)
        if(NOT result EQUAL 0)
            list(APPEND failures "${name}: refused, though every name in it exists:\n${output}")
        endif()
        continue()
    endif()
    if(result EQUAL 0)
        list(APPEND failures "${name}: passed the check")
        continue()
    endif()
    foreach(text IN LISTS expected)
        string(FIND "${output}" "${text}" at)
        if(at LESS 0)
            list(APPEND failures "${name}: refused without naming \"${text}\":\n${output}")
        endif()
    endforeach()
endforeach()
if(failures)
    list(JOIN failures "\n" lines)
    message(NOTICE "${lines}")
    message(FATAL_ERROR "the names check judged a fixture wrongly (above)")
endif()
list(LENGTH fixtures count)
message(STATUS "${count} fixtures judged as they say")
