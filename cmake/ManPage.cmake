# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a program's man page from its own --help and --version (help2man), so the page says
# what the program says. Run as a script:
#   cmake -DPROGRAM=<file> -DNAME=<summary> -DOUTPUT=<page.1> [-DCOMMANDS=a;b] [-DEXTRA=<h2m>]
#         -P ManPage.cmake
# COMMANDS: sub-commands whose own --help goes into a COMMANDS section. EXTRA: help2man's
# include file with further sections. The page is written gzipped as OUTPUT.gz.

foreach(var PROGRAM NAME OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ManPage.cmake needs -D${var}=...")
    endif()
endforeach()
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

get_filename_component(program_name "${PROGRAM}" NAME)
set(include_file "${OUTPUT}.h2m")
set(include_text "")
if(DEFINED EXTRA)
    file(READ "${EXTRA}" include_text)
endif()
if(COMMANDS)
    string(APPEND include_text "\n[COMMANDS]\n")
    foreach(command IN LISTS COMMANDS)
        execute_process(COMMAND "${PROGRAM}" ${command} --help
                        OUTPUT_VARIABLE help RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${program_name} ${command} --help failed: ${status}")
        endif()
        # Qt's usage line names the program by the path it was started from.
        string(REPLACE "${PROGRAM}" "${program_name}" help "${help}")
        # Roff: backslashes escaped, no line may start with a control character.
        string(REPLACE "\\" "\\e" help "${help}")
        string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
        string(STRIP "${help}" help)
        string(APPEND include_text ".SS \"${program_name} ${command}\"\n.nf\n${help}\n.fi\n")
    endforeach()
endif()
file(WRITE "${include_file}" "${include_text}")

execute_process(
    COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --section=1 --name=${NAME}
            --include=${include_file} --output=${OUTPUT} "${PROGRAM}"
    RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man ${program_name}: ${errors}")
endif()
execute_process(COMMAND "${GZIP}" -9 -n -f "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${OUTPUT} failed")
endif()
