# Fails when a source includes a header through "../", which reaches any layer whatever the
# target links.
#   cmake -DSOURCE_DIR=… -P NoParentIncludes.cmake
set(found "")
foreach(folder app bench cli fuzz library platform probe profile resources tests toolkit tools window)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
        foreach(line IN LISTS lines)
            file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
            string(APPEND found "\n  ${name}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Include a header by its layer (\"layer/Header.h\"), not through \"../\":${found}")
endif()
