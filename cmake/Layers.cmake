# Which layer may include which. Sources name headers from the top of the tree
# ("platform/Registry.h"), but no target gets the top of the tree as an include path: each layer
# has an include root of its own in the build folder, layers/<folder>/, whose only entry is a
# link named <folder> to the layer's folder. A target sees the roots of what it links and
# nothing else, so an include from a layer it does not link fails to build.
#
#   veltrix_layer_includes(<target> PUBLIC|PRIVATE <folder>)
#
# PUBLIC for a library whose headers others include, PRIVATE for a program's own headers.
function(veltrix_layer_includes target scope folder)
    set(root ${PROJECT_BINARY_DIR}/layers/${folder})
    set(link ${root}/${folder})
    set(source ${PROJECT_SOURCE_DIR}/${folder})
    if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} current)
    endif()
    if(NOT current STREQUAL source)
        file(REMOVE ${link})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${source} ${link} SYMBOLIC RESULT failed)
        if(failed AND CMAKE_HOST_WIN32)
            # Symbolic links need a privilege on Windows; a junction does not.
            file(TO_NATIVE_PATH ${link} native_link)
            file(TO_NATIVE_PATH ${source} native_source)
            execute_process(COMMAND cmd /c mklink /J ${native_link} ${native_source}
                            RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
        endif()
        if(failed)
            message(WARNING "Cannot link ${link} to ${source}: ${target} sees the whole tree, "
                            "and this build does not check which layer includes which.")
            set(root ${PROJECT_SOURCE_DIR})
        endif()
    endif()
    target_include_directories(${target} ${scope} ${root})
endfunction()
