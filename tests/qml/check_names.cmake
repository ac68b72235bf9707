# Fails on a name the interface compares with that does not exist, wherever it stands (left or
# right of a comparison, a switch's case, an argument): a misspelt name reads as undefined at run
# time, matches nothing and fails nowhere. The names are
# - the enum values of the module's C++ types (RepairWait.NotWaiting), as the build's type
#   description of the module lists them;
# - the names of States.js (States.Launch.idle), the one place that holds the words in which the
#   application's objects publish states, pages, concepts, message kinds and check states.
# A word of States.js written out as a string in a comparison or a case is refused too: only the
# name can be checked. (An argument written out is not: a word may also be a key of a map, as
# "warn" of a setting's row.) A shell missing a property of the contract its base type
# requires, and a property read from one of the module's types that the type lacks, as qmllint
# finds them, fail as well; qmllint's other warnings are not this check's concern.
# Run with -DQMLLINT=... -DIMPORT_DIR=... -DSTATES_JS=... and either -DQML_DIR=... (every .qml
# and .js file below it) or -DQML_FILES=... (a list).

cmake_minimum_required(VERSION 3.25)

if(DEFINED QML_FILES)
    set(files ${QML_FILES})
else()
    file(GLOB_RECURSE files "${QML_DIR}/*.qml" "${QML_DIR}/*.js")
    list(FILTER files EXCLUDE REGEX "/compat/")
endif()
get_filename_component(states_js "${STATES_JS}" ABSOLUTE)
list(REMOVE_ITEM files "${states_js}")

set(identifier "[A-Za-z_][A-Za-z0-9_]*")
set(problems)

# The enums of the module's C++ types: the type's name, then each enum's name and values.
file(READ "${IMPORT_DIR}/Launcher/launcher_ui.qmltypes" description)
string(REPLACE ";" "," description "${description}")
string(REPLACE "\n    Component {" ";" components "${description}")
set(cpp_types)
foreach(component IN LISTS components)
    if(NOT component MATCHES "exports: \\[\"Launcher/(${identifier}) ")
        continue()
    endif()
    set(type ${CMAKE_MATCH_1})
    list(APPEND cpp_types ${type})
    set(names_${type})
    string(REGEX MATCHALL "Enum {[^}]*}" enums "${component}")
    foreach(enum IN LISTS enums)
        string(REGEX MATCH "name: \"(${identifier})\"" _ "${enum}")
        set(enum_name ${CMAKE_MATCH_1})
        string(REGEX MATCH "values: \\[[^]]*\\]" values "${enum}")
        string(REGEX MATCHALL "\"${identifier}\"" values "${values}")
        string(REPLACE "\"" "" values "${values}")
        list(APPEND names_${type} ${enum_name} ${values})
        set(members_${type}_${enum_name} ${values})
    endforeach()
endforeach()
if(NOT cpp_types)
    message(FATAL_ERROR "no type of the module \"Launcher\" found in ${IMPORT_DIR}")
endif()

# The groups of States.js, each an object of names: `var Group = Object.freeze({ name: "word" })`.
file(READ "${states_js}" states)
string(REGEX MATCHALL "var ${identifier} = Object\\.freeze\\({[^}]*}\\)" groups "${states}")
set(names_States)
set(state_words)
foreach(group IN LISTS groups)
    string(REGEX MATCH "var (${identifier})" _ "${group}")
    set(group_name ${CMAKE_MATCH_1})
    list(APPEND names_States ${group_name})
    string(REGEX MATCHALL "\n[ \t]*${identifier}:" keys "${group}")
    string(REGEX REPLACE "[\n \t:]" "" keys "${keys}")
    set(members_States_${group_name} ${keys})
    string(REGEX MATCHALL ": \"[^\"]*\"" words "${group}")
    string(REGEX REPLACE "[:\" ]" "" words "${words}")
    list(APPEND state_words ${words})
endforeach()
if(NOT names_States)
    message(FATAL_ERROR "no group of names found in ${states_js}")
endif()

# The owners of names: States.js and the module's C++ types.
set(owners States ${cpp_types})

# Where a name stands in a file: "file:line".
function(place file text token out)
    string(FIND "${text}" "${token}" at)
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" lines "${before}")
    list(LENGTH lines line)
    math(EXPR line "${line} + 1")
    set(${out} "${file}:${line}" PARENT_SCOPE)
endfunction()

foreach(file IN LISTS files)
    file(READ "${file}" text)
    string(REPLACE ";" "," text "${text}")
    # Lines that are comments only: they may name what no code reads.
    string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "\\1" code "${text}")

    # Owner.Name or Owner.Name.Member: the name must be the owner's, and where the name holds
    # members of its own (an enum, a group of States.js), the member must be one of them.
    foreach(owner IN LISTS owners)
        string(REGEX MATCHALL "(^|[^A-Za-z0-9_.$])${owner}\\.${identifier}(\\.${identifier})?" uses "${code}")
        foreach(use IN LISTS uses)
            string(REGEX REPLACE "^[^A-Za-z]" "" use "${use}")
            string(REPLACE "." ";" parts "${use}")
            list(GET parts 1 name)
            list(LENGTH parts count)
            set(known FALSE)
            if(name IN_LIST names_${owner})
                set(known TRUE)
                if(count EQUAL 3 AND DEFINED members_${owner}_${name})
                    list(GET parts 2 member)
                    if(NOT member IN_LIST members_${owner}_${name})
                        set(known FALSE)
                    endif()
                endif()
            endif()
            if(NOT known)
                place("${file}" "${text}" "${use}" where)
                list(APPEND problems "${where}: ${use}: ${owner} has no such name")
            endif()
        endforeach()
    endforeach()

    # A word of States.js written out where a name belongs, in parentheses or on the next line
    # as well.
    set(quoted "[\"'][^\"'\n]*[\"']")
    string(REGEX MATCHALL "(===|!==|==|!=)[ \t\n(]*${quoted}" after "${code}")
    string(REGEX MATCHALL "${quoted}[ \t\n)]*(===|!==|==|!=)" before "${code}")
    string(REGEX MATCHALL "case[ \t\n(]+${quoted}" cases "${code}")
    foreach(literal IN LISTS after before cases)
        string(REGEX MATCH "${quoted}" word "${literal}")
        string(REGEX REPLACE "^.(.*).$" "\\1" bare "${word}")
        if(NOT bare STREQUAL "" AND bare IN_LIST state_words)
            place("${file}" "${text}" "${literal}" where)
            list(APPEND problems "${where}: ${word} written out: use its name in States.js")
        endif()
    endforeach()
endforeach()

# What qmllint finds: a name the module's types lack (C++ types report as "Launcher::Type").
execute_process(COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${files} OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(REGEX MATCHALL "[^\n]*not found on type \"Launcher::[^\n]*" missing "${output}")
list(APPEND problems ${missing})

# A shell (a file named after its concept and "Shell") is built on Shell: the window and its
# focus keeper take the shell by that type, and a shell on another type fails only when loaded.
foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    if(NOT name MATCHES "^[A-Z][A-Za-z0-9_]*Shell\\.qml$")
        continue()
    endif()
    file(READ "${file}" text)
    if(NOT text MATCHES "(^|\n)(${identifier}) {" OR NOT CMAKE_MATCH_2 STREQUAL "Shell")
        list(APPEND problems "${file}: a shell not built on Shell")
    endif()
endforeach()

# A file built on one of the module's types (a shell on Shell) must set what that type requires.
# qmllint asks that only where the file's type is used, and a shell is only ever loaded from its
# file: each such file is used once, bare, in a probe of its own.
file(STRINGS "${IMPORT_DIR}/Launcher/qmldir" module_types REGEX "^[A-Z][A-Za-z0-9_]* [0-9.]+ .*\\.qml$")
list(TRANSFORM module_types REPLACE " .*" "")
set(probes)
foreach(file IN LISTS files)
    get_filename_component(type "${file}" NAME_WE)
    if(NOT file MATCHES "\\.qml$" OR NOT type MATCHES "^[A-Z]")
        continue()
    endif()
    file(READ "${file}" text)
    if(NOT text MATCHES "(^|\n)(${identifier}) {" OR NOT CMAKE_MATCH_2 IN_LIST module_types)
        continue()
    endif()
    set(base ${CMAKE_MATCH_2})
    get_filename_component(folder "${file}" DIRECTORY)
    string(MD5 key "${file}")
    set(probe "${CMAKE_CURRENT_BINARY_DIR}/names_probe_${key}.qml")
    # A row of a list is used as a view's delegate, where the view gives what a row requires
    # (its index and its entry).
    if(base STREQUAL "ListRow")
        set(use "ListView {\n        delegate: Probed.${type} {}\n    }")
    else()
        set(use "Probed.${type} {}")
    endif()
    file(WRITE "${probe}" "import QtQuick\nimport \"${folder}\" as Probed\nItem {\n    ${use}\n}\n")
    execute_process(COMMAND ${QMLLINT} -I ${IMPORT_DIR} ${probe} OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(REMOVE "${probe}")
    string(REGEX MATCHALL "is missing required property ${identifier} from ${base}" unset "${output}")
    foreach(line IN LISTS unset)
        list(APPEND problems "${file}: ${type} ${line}")
    endforeach()
endforeach()

if(problems)
    # As they stand, one to a line: a wrapped line would split a name.
    list(JOIN problems "\n" lines)
    message(NOTICE "${lines}")
    list(LENGTH problems count)
    message(FATAL_ERROR "${count} names that do not exist (above)")
endif()
