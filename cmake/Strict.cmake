# SPDX-License-Identifier: GPL-3.0-or-later
# Strict options per target, never global: third-party code keeps its own settings.
function(veltrix_strict target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive-)
        if(VELTRIX_WERROR)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
        if(VELTRIX_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()

# Qt targets: every bytes-to-text conversion must name its encoding. moc runs on these targets
# only, never on the core, which builds where there is no Qt.
function(veltrix_strict_qt target)
    veltrix_strict(${target})
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII
                                                 QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# moc includes a header by its path from the generated file, through the build folder, which
# would put where the build folder lies (relative to the sources) into the program's debug
# information and so its build id. From the header's folder instead, which the build maps to a
# fixed name (BuildFlags.cmake): for targets whose headers with Q_OBJECT are all in their own
# folder.
function(veltrix_moc_from_sources target)
    set_property(TARGET ${target} APPEND PROPERTY AUTOMOC_MOC_OPTIONS -p ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()
