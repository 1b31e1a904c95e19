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
