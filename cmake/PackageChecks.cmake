# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): a package without its
# man pages is refused, with what to install.
if(NOT CPACK_VELTRIX_MAN_PAGES)
    message(FATAL_ERROR
        "The package needs the man pages, which help2man writes, and this build folder was "
        "configured without it. Install it, configure the build folder again and package again:\n"
        "  sudo apt-get install help2man\n"
        "  cmake -S ${CPACK_VELTRIX_SOURCE_DIR} -B ${CPACK_VELTRIX_BUILD_DIR}\n"
        "  cd ${CPACK_VELTRIX_BUILD_DIR} && cpack -G DEB\n")
endif()
