# SPDX-License-Identifier: GPL-3.0-or-later
# The flags of the builds that are shipped (Release, and RelWithDebInfo, which the tests use the
# same way):
# - Release is what Debian's packages are built with: dpkg-buildflags' -O2 -g (the debug
#   information goes into the package's -dbgsym, the shipped programs are stripped), and on
#   Linux its hardening (fortified functions, strong stack protector, read-only relocations
#   bound at start);
# - no folder of the build machine in any binary: the sources and the build folder are mapped
#   to fixed names, so that the same commit built anywhere gives the same bytes.
set(veltrix_shipped $<CONFIG:Release,RelWithDebInfo>)

if(NOT MSVC)
    add_compile_options("$<${veltrix_shipped}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                        "$<${veltrix_shipped}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
    # CMake's own default (-O3, no debug information) only: flags someone chose stay.
    if(CMAKE_CXX_FLAGS_RELEASE STREQUAL "-O3 -DNDEBUG")
        set(CMAKE_CXX_FLAGS_RELEASE "-g -O2 -DNDEBUG" CACHE STRING
            "Flags used by the CXX compiler during RELEASE builds." FORCE)
    endif()
endif()

if(UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING AND NOT VELTRIX_SANITIZE)
    # Debian's choice where dpkg-buildflags is there, with every hardening feature; its own
    # -g, -O and -ffile-prefix-map (of the folder it runs in) are left to the lines above.
    find_program(VELTRIX_DPKG_BUILDFLAGS dpkg-buildflags)
    set(veltrix_hardening_compile -Wdate-time -D_FORTIFY_SOURCE=2 -fstack-protector-strong
        -Wformat -Werror=format-security)
    set(veltrix_hardening_link -Wl,-z,relro -Wl,-z,now)
    if(VELTRIX_DPKG_BUILDFLAGS)
        set(veltrix_hardening_compile "")
        foreach(what CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                        DEB_CXXFLAGS_MAINT_STRIP=-O2 ${VELTRIX_DPKG_BUILDFLAGS} --get ${what}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
            if(NOT status EQUAL 0)
                message(FATAL_ERROR "dpkg-buildflags --get ${what} failed")
            endif()
            separate_arguments(flags UNIX_COMMAND "${flags}")
            list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
            if(what STREQUAL "LDFLAGS")
                set(veltrix_hardening_link ${flags})
            else()
                list(APPEND veltrix_hardening_compile ${flags})
            endif()
        endforeach()
    endif()
    foreach(flag IN LISTS veltrix_hardening_compile)
        add_compile_options("$<${veltrix_shipped}:${flag}>")
    endforeach()
    foreach(flag IN LISTS veltrix_hardening_link)
        add_link_options("$<${veltrix_shipped}:${flag}>")
    endforeach()
    # Code no program calls is left out of it: the whole of a program's code is resident once it
    # runs (the kernel maps the pages around each one it faults in), so what is left out is
    # memory the editor does not take.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        add_compile_options("$<${veltrix_shipped}:-ffunction-sections>"
                            "$<${veltrix_shipped}:-fdata-sections>")
        add_link_options("$<${veltrix_shipped}:-Wl,--gc-sections>")
    endif()
endif()

# The window's own code built for size in the shipped Linux builds: it runs once per click or
# paint, far from any figure's cost, and all of it is resident once the editor runs.
function(veltrix_for_size target)
    if(NOT MSVC AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_compile_options(${target} PRIVATE "$<${veltrix_shipped}:-Os>")
    endif()
endfunction()
