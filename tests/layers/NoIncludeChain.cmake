# Fails when one of FROM's files reaches FORBIDDEN through the project's own includes, directly
# or through other headers (those written "layer/Header.h"; Qt's and the system's are not
# followed). For two files of one folder, which an include probe cannot tell apart.
#   cmake -DSOURCE_DIR=… -DFROM=window/FormMain.h,window/FormMain.cpp -DFORBIDDEN=… -P NoIncludeChain.cmake
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
string(REPLACE "," ";" queue "${FROM}")
set(seen "")
while(queue)
    list(POP_FRONT queue file)
    if(file IN_LIST seen OR NOT EXISTS ${SOURCE_DIR}/${file})
        continue()
    endif()
    list(APPEND seen ${file})
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" header "${line}")
        if(header STREQUAL FORBIDDEN)
            message(FATAL_ERROR "${file} includes ${FORBIDDEN}, which ${FROM} must not reach")
        endif()
        list(APPEND queue ${header})
    endforeach()
endwhile()
message(STATUS "${FROM}: ${FORBIDDEN} is not reached (${seen})")
