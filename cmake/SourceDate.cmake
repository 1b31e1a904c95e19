# SPDX-License-Identifier: GPL-3.0-or-later
# The date that everything made from a commit carries (archives, man pages), so that two builds
# of it give the same bytes, whenever they run: SOURCE_DATE_EPOCH when it is set (as
# reproducible-builds.org has it), else the time of the sources' last commit, else the release
# date. Included by CMake scripts, also in script mode (cmake -P):
#   veltrix_source_date_epoch(<source dir> <release date YYYY-MM-DD>)
# sets SOURCE_DATE_EPOCH in the environment of the running CMake and of what it starts.
function(veltrix_source_date_epoch source_dir release_date)
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
        return()
    endif()
    set(epoch "")
    find_program(VELTRIX_GIT git)
    if(VELTRIX_GIT AND EXISTS "${source_dir}/.git")
        execute_process(COMMAND "${VELTRIX_GIT}" -C "${source_dir}" log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status EQUAL 0)
            set(epoch "")
        endif()
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
        execute_process(COMMAND date -u -d "${release_date} 12:00" +%s
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endfunction()
