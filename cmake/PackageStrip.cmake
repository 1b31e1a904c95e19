# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack after it has installed the package's files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): the programs lose the compilers' notes (.comment, .note), as
# Debian's dh_strip has it. CPack itself then moves the debug information into the -dbgsym
# package and strips the rest.
find_program(VELTRIX_OBJCOPY objcopy REQUIRED)
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND ${VELTRIX_OBJCOPY} --remove-section=.comment --remove-section=.note
                            "${program}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "objcopy ${program} failed")
    endif()
endforeach()
