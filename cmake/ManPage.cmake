# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a program's man page from its own --help and --version (help2man), so the page says
# what the program says. Run as a script:
#   cmake -DPROGRAM=<file> -DNAME=<summary> -DOUTPUT=<page.1> -DSOURCE_DIR=<sources>
#         -DRELEASE_DATE=<YYYY-MM-DD> [-DCOMMANDS=a;b] [-DEXTRA=<h2m>] [-DSOURCE_DOCS=<dir>]
#         -P ManPage.cmake
# COMMANDS: sub-commands whose own --help goes into a COMMANDS section. EXTRA: help2man's
# include file with further sections. SOURCE_DOCS: the folder of documents that the help names,
# as it lies in the build folder. SOURCE_DIR, RELEASE_DATE: where the page's date comes from
# (SourceDate.cmake). The page is written gzipped as OUTPUT.gz, naming that folder, and as
# OUTPUT.in with @VELTRIX_DOCS@ in its place, for the install to name the folder where it put
# the documents (ManPageInstall.cmake).

foreach(var PROGRAM NAME OUTPUT SOURCE_DIR RELEASE_DATE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ManPage.cmake needs -D${var}=...")
    endif()
endforeach()
find_program(HELP2MAN help2man REQUIRED)
# The page's date is the sources' (help2man takes SOURCE_DATE_EPOCH), not the day it was made.
include(${CMAKE_CURRENT_LIST_DIR}/SourceDate.cmake)
veltrix_source_date_epoch("${SOURCE_DIR}" "${RELEASE_DATE}")
find_program(GZIP gzip REQUIRED)

# Roff: backslashes escaped, no line may start with a control character.
function(veltrix_roff_text var text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(program_name "${PROGRAM}" NAME)
set(include_file "${OUTPUT}.h2m")
set(include_text "")
if(DEFINED EXTRA)
    file(READ "${EXTRA}" include_text)
endif()

# The help's "Exit status:" table (rows "  N  text", text going on in lines indented further)
# becomes the page's EXIT STATUS section, so both say the same; help2man is given the help
# without it, through a stand-in of the same name that prints it.
set(help2man_program "${PROGRAM}")
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program_name} --help failed: ${status}")
endif()
if(help MATCHES "(^|\n)(Exit status:\n(  [0-9][^\n]*\n|     [^\n]*\n)+)")
    set(table "${CMAKE_MATCH_2}")
    string(REPLACE "${table}" "" help "${help}")
    string(REGEX REPLACE "^Exit status:\n" "" table "${table}")
    veltrix_roff_text(table "${table}")
    string(REGEX REPLACE "\n +" " " table "${table}") # a row's text on one line
    string(REGEX REPLACE "(^| )([0-9]+)  " "\\1\n.TP\n.B \\2\n" table " ${table}")
    string(APPEND include_text "\n[EXIT STATUS]${table}\n")
    get_filename_component(stand_in "${OUTPUT}.program/${program_name}" ABSOLUTE)
    file(WRITE "${OUTPUT}.program/help.txt" "${help}")
    file(WRITE "${stand_in}"
         "#!/bin/sh\n[ \"$1\" = --help ] && exec cat '${OUTPUT}.program/help.txt'\n"
         "exec '${PROGRAM}' \"$@\"\n")
    file(CHMOD "${stand_in}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(help2man_program "${stand_in}")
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
        if(DEFINED SOURCE_DOCS)
            string(REPLACE "${SOURCE_DOCS}/" "@VELTRIX_DOCS@/" help "${help}")
        endif()
        veltrix_roff_text(help "${help}")
        string(STRIP "${help}" help)
        string(APPEND include_text ".SS \"${program_name} ${command}\"\n.nf\n${help}\n.fi\n")
    endforeach()
endif()
file(WRITE "${include_file}" "${include_text}")

execute_process(
    COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --section=1 --name=${NAME}
            --include=${include_file} --output=${OUTPUT} "${help2man_program}"
    RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "help2man ${program_name}: ${errors}")
endif()
file(READ "${OUTPUT}" page)
# help2man sets every tagged paragraph's text beside a tag narrower than the indent ("locate",
# "--help") and below a wider one: below, for all of them alike.
if(page MATCHES "\n\\.SH DESCRIPTION\n(.*)$")
    set(after "${CMAKE_MATCH_1}")
    string(FIND "${after}" "\n.SH " end)
    string(SUBSTRING "${after}" 0 ${end} description)
    string(REGEX REPLACE "(\n\\.TP\n[^\n]*\n)" "\\1.br\n" spaced "\n${description}")
    string(SUBSTRING "${spaced}" 1 -1 spaced)
    string(REPLACE "${description}" "${spaced}" page "${page}")
endif()
file(WRITE "${OUTPUT}.in" "${page}")
if(DEFINED SOURCE_DOCS)
    veltrix_roff_text(docs "${SOURCE_DOCS}")
    string(REPLACE "@VELTRIX_DOCS@" "${docs}" page "${page}")
endif()
file(WRITE "${OUTPUT}" "${page}")
execute_process(COMMAND "${GZIP}" -9 -n -f "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${OUTPUT} failed")
endif()
