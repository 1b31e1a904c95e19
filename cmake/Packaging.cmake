# SPDX-License-Identifier: GPL-3.0-or-later
# What makes the editor an installed program on Linux: the desktop entry, AppStream metainfo,
# the MIME type of profiles, the icon theme's icons, man pages and bash completion, all under
# GNUInstallDirs; the Debian package (cpack -G DEB); the self-contained bundle (target bundle).
# On Windows: the zip and the installer (target release).

set(VELTRIX_HOMEPAGE "https://veltrix.example/" CACHE STRING
    "The project's home page, named by the metainfo, the Debian package and the Windows release")

# The Windows release (target release): the portable zip, the installer and their checksums in
# release/, made by tools/windows/make-release.sh with Debian's makensis.
if(WIN32)
    set(veltrix_release_inputs
        ${PROJECT_SOURCE_DIR}/tools/windows/make-release.sh
        ${PROJECT_SOURCE_DIR}/resources/windows/installer.nsi
        ${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in
        ${PROJECT_SOURCE_DIR}/resources/pictures/MAINICON.ico
        ${PROJECT_SOURCE_DIR}/LICENSE)
    add_custom_target(release
        COMMAND ${PROJECT_SOURCE_DIR}/tools/windows/make-release.sh ${PROJECT_BINARY_DIR}
                ${PROJECT_VERSION} ${VELTRIX_HOMEPAGE}
        DEPENDS veltrix veltrix-cli ${veltrix_release_inputs}
        COMMENT "Windows release in ${PROJECT_BINARY_DIR}/release"
        VERBATIM USES_TERMINAL)
endif()

if(NOT UNIX OR APPLE OR CMAKE_CROSSCOMPILING)
    return()
endif()

set(VELTRIX_RELEASE_DATE 2026-12-20)
set(VELTRIX_SCREENSHOT_URL "${VELTRIX_HOMEPAGE}screenshots" CACHE STRING
    "Where the PNGs of docs/screenshots are published, for the metainfo")
set(veltrix_desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
set(veltrix_generated ${PROJECT_BINARY_DIR}/packaging)

configure_file(${veltrix_desktop_dir}/${VELTRIX_APP_ID}.desktop.in
               ${veltrix_generated}/${VELTRIX_APP_ID}.desktop @ONLY)
install(FILES ${veltrix_generated}/${VELTRIX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${veltrix_desktop_dir}/${VELTRIX_APP_ID}.metainfo.xml.in
               ${veltrix_generated}/${VELTRIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${veltrix_generated}/${VELTRIX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# GLib lets a name with wildcards ("Player_??.sav") win over an extension ("*.sav", SPSS data
# files) only when no extension matches, which is never: so the names the game writes are
# listed one by one as well, and a literal name always wins.
set(VELTRIX_PROFILE_NAMES "")
foreach(n RANGE 0 99)
    string(LENGTH "${n}" digits)
    if(digits EQUAL 1)
        set(n "0${n}")
    endif()
    foreach(ext sav prv)
        string(APPEND VELTRIX_PROFILE_NAMES
               "    <glob pattern=\"Player_${n}.${ext}\" case-sensitive=\"false\"/>\n")
    endforeach()
endforeach()
configure_file(${veltrix_desktop_dir}/${VELTRIX_APP_ID}.xml.in
               ${veltrix_generated}/${VELTRIX_APP_ID}.xml @ONLY)
install(FILES ${veltrix_generated}/${VELTRIX_APP_ID}.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/veltrix-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VELTRIX_APP_ID}.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/resources/shell/veltrix-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME veltrix-cli)

configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/copyright.in
               ${veltrix_generated}/copyright @ONLY)
# Debian wants it under the package's name; the documents the help names lie beside it
# (veltrix-cli finds them there from its own folder).
install(FILES ${veltrix_generated}/copyright ${PROJECT_SOURCE_DIR}/docs/profile-json.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltrix)

# Man pages from the programs' own --help, made at build time so they follow the help text.
find_program(VELTRIX_HELP2MAN help2man)
if(VELTRIX_HELP2MAN)
    set(veltrix_man_pages "")
    foreach(program veltrix veltrix-cli)
        set(page ${veltrix_generated}/${program}.1)
        set(commands "")
        if(program STREQUAL "veltrix-cli")
            set(name "command-line companion of the Halvorn pilot profile editor")
            set(commands "locate;show;set;diff;demo")
        else()
            set(name "pilot profile editor for Halvorn")
        endif()
        add_custom_command(
            OUTPUT ${page}.gz
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> "-DNAME=${name}"
                    -DOUTPUT=${page} "-DCOMMANDS=${commands}"
                    # The help names the documents of the sources; the page, the Debian
                    # package's (cpack installs under /usr).
                    -DSOURCE_DOCS=${PROJECT_SOURCE_DIR}/docs
                    -DINSTALLED_DOCS=/usr/${CMAKE_INSTALL_DATADIR}/doc/veltrix
                    -DEXTRA=${PROJECT_SOURCE_DIR}/resources/man/${program}.h2m
                    -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
            DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
                    ${PROJECT_SOURCE_DIR}/resources/man/${program}.h2m
                    ${PROJECT_SOURCE_DIR}/docs/profile-json.md
            COMMENT "Man page of ${program}"
            VERBATIM)
        list(APPEND veltrix_man_pages ${page}.gz)
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${veltrix_man_pages})
    install(FILES ${veltrix_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
    message(STATUS "help2man not found: no man pages")
endif()

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME veltrix)
set(CPACK_PACKAGE_VENDOR "The Veltrix developers")
set(CPACK_PACKAGE_CONTACT "The Veltrix developers <veltrix@veltrix.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pilot profile editor for the game Halvorn")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Veltrix changes the pilot profiles of the flight-combat game Halvorn, played\n"
    "under Wine or Proton: rank, highest mission, medals, passcodes, bonus items and\n"
    "insignia. It finds the profiles through the registry of the game's prefix and\n"
    "keeps a backup at every save. veltrix-cli shows, compares and changes profiles\n"
    "from the command line.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELTRIX_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the libraries' packages, from the binaries
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2") # the window's "Arial"
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
include(CPack)

# The self-contained bundle for systems without Qt or apt (a Steam Deck):
# build/veltrix-<version>-<arch>.tar.gz, made by tools/make-bundle.sh.
set(veltrix_bundle ${PROJECT_BINARY_DIR}/veltrix-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}.tar.gz)
add_custom_target(bundle
    COMMAND ${PROJECT_SOURCE_DIR}/tools/make-bundle.sh ${PROJECT_BINARY_DIR}
            ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS} ${veltrix_bundle}
    DEPENDS veltrix veltrix-cli ${PROJECT_SOURCE_DIR}/tools/make-bundle.sh
    COMMENT "Bundle ${veltrix_bundle}"
    VERBATIM USES_TERMINAL)
if(VELTRIX_HELP2MAN)
    add_dependencies(bundle man_pages)
endif()

if(VELTRIX_TESTS)
    # Needs dpkg-dev, desktop-file-utils, appstream, shared-mime-info, xdg-utils,
    # libglib2.0-bin, man-db, bash-completion, fontconfig (tools/setup.sh, for the tests).
    add_test(NAME package
             COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check-package.sh ${PROJECT_BINARY_DIR}
                     ${VELTRIX_APP_ID} ${veltrix_bundle})
    set_tests_properties(package PROPERTIES LABELS package TIMEOUT 300)
endif()
