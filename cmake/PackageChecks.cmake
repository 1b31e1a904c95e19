# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): a package without its
# man pages, or without a maintainer, is refused, with what to do.
if(NOT CPACK_VELTRIX_MAN_PAGES)
    message(FATAL_ERROR
        "The package needs the man pages, which help2man writes, and this build folder was "
        "configured without it. Install it, configure the build folder again and package again:\n"
        "  sudo apt-get install help2man\n"
        "  cmake -S ${CPACK_VELTRIX_SOURCE_DIR} -B ${CPACK_VELTRIX_BUILD_DIR}\n"
        "  cd ${CPACK_VELTRIX_BUILD_DIR} && cpack -G DEB\n")
endif()

# Debian's packages name who answers for them, with an address: VELTRIX_MAINTAINER, else the
# DEBFULLNAME and DEBEMAIL that Debian's own tools take.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_VELTRIX_MAINTAINER}")
if(CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<> ]+@[^<> ]+>$")
    message(FATAL_ERROR
        "The package needs a maintainer, \"Name <address>\", which it names as who answers for "
        "it (now: \"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\"). Yours, either for this build folder:\n"
        "  cmake -S ${CPACK_VELTRIX_SOURCE_DIR} -B ${CPACK_VELTRIX_BUILD_DIR} "
        "-DVELTRIX_MAINTAINER=\"Your Name <you@your.address>\"\n"
        "or as Debian's tools take it:\n"
        "  export DEBFULLNAME=\"Your Name\" DEBEMAIL=you@your.address\n"
        "then package again:\n"
        "  cd ${CPACK_VELTRIX_BUILD_DIR} && cpack -G DEB\n")
endif()
set(CPACK_PACKAGE_CONTACT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")

# Every file in the package dated by the sources, not by the build (CPack reads
# SOURCE_DATE_EPOCH).
include(${CPACK_VELTRIX_SOURCE_DIR}/cmake/SourceDate.cmake)
veltrix_source_date_epoch("${CPACK_VELTRIX_SOURCE_DIR}" "${CPACK_VELTRIX_RELEASE_DATE}")
