# A Windows program's icon, version information and manifest, compiled into its .exe.
#   veltrix_windows_resources(<target> <file name> <description>)
function(veltrix_windows_resources target file description)
    if(NOT WIN32)
        return()
    endif()
    set(VELTRIX_RC_FILE ${file})
    get_filename_component(VELTRIX_RC_NAME ${file} NAME_WE)
    set(VELTRIX_RC_DESCRIPTION ${description})
    set(VELTRIX_RC_ICON ${PROJECT_SOURCE_DIR}/resources/pictures/MAINICON.ico)
    set(VELTRIX_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${VELTRIX_RC_NAME}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.manifest.in
                   ${VELTRIX_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${VELTRIX_RC_NAME}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${VELTRIX_RC_NAME}.rc)
    # The link map beside the program: which members of which static libraries went into it,
    # from which the release's notices are made (tools/windows/notices.sh).
    target_link_options(${target} PRIVATE "LINKER:-Map=$<TARGET_FILE:${target}>.map")
    # windres reads the manifest and icon itself: a change must rebuild the resources.
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${VELTRIX_RC_NAME}.rc APPEND PROPERTY
                 OBJECT_DEPENDS ${VELTRIX_RC_MANIFEST} ${VELTRIX_RC_ICON})
endfunction()
