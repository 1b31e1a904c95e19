# Builds one include probe and checks that it builds (EXPECT=BUILDS), or that it fails because
# HEADER cannot be found (EXPECT=FAILS).
#   cmake -DBUILD_DIR=… -DPROBE=… -DCONFIG=… -DHEADER=… -DEXPECT=BUILDS|FAILS -P IncludeProbe.cmake
set(command ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PROBE})
if(CONFIG)
    list(APPEND command --config ${CONFIG})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)

if(EXPECT STREQUAL "BUILDS")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${PROBE}: including ${HEADER} should build, but:\n${output}")
    endif()
    return()
endif()

if(result EQUAL 0)
    message(FATAL_ERROR "${PROBE}: including ${HEADER} should not build, but it does")
endif()
# What gcc, clang and MSVC say of a header that is not on the include path.
string(REGEX MATCH "${HEADER}[^\n]*(No such file or directory|file not found)|Cannot open include file: '${HEADER}'"
       missing "${output}")
if(NOT missing)
    message(FATAL_ERROR "${PROBE}: the build fails, but not for want of ${HEADER}:\n${output}")
endif()
message(STATUS "${PROBE}: ${missing}")
