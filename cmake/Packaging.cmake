# SPDX-License-Identifier: GPL-3.0-or-later
# What makes the editor an installed program on Linux: the desktop entry, AppStream metainfo,
# the MIME type of profiles, the icon theme's icons, man pages and bash completion, all under
# GNUInstallDirs; the Debian package (cpack -G DEB); the self-contained bundle (target bundle).
# On Windows: the zip and the installer (target release).

# Where the project lives, for whoever makes a release: each is named where it fits (the
# metainfo, the Debian package, README.txt and the Windows installer) and left out where empty.
# Nothing is made up: a release built without them points to the source that comes with it.
set(VELTRIX_HOMEPAGE "" CACHE STRING "The project's home page (https://...), or empty")
set(VELTRIX_BUG_TRACKER "" CACHE STRING "Where bugs are reported (https://...), or empty")
set(VELTRIX_MAINTAINER "" CACHE STRING
    "Who answers for the Debian package: \"Name <address>\"; empty: the developers, by name")
# Build folders configured before these were options hold an address that leads nowhere.
foreach(url VELTRIX_HOMEPAGE VELTRIX_SCREENSHOT_URL)
    if(${url} MATCHES "^https://veltrix\\.example/")
        message(STATUS "${url}: ${${url}} leads nowhere; left out")
        set(${url} "" CACHE STRING "" FORCE)
    endif()
endforeach()
foreach(url VELTRIX_HOMEPAGE VELTRIX_BUG_TRACKER)
    if(NOT ${url} STREQUAL "" AND NOT ${url} MATCHES "^https?://[^ ]+$")
        message(FATAL_ERROR "${url} must be a web address (https://...), not \"${${url}}\"")
    endif()
endforeach()

# The day this version is released, for the metainfo and the changelog; the date of files in
# the packages when the sources have no commit to date them (SourceDate.cmake).
set(VELTRIX_RELEASE_DATE 2026-12-20)

# The Windows release (target release): the portable zip, the installer, the sources and their
# checksums in release/, made by tools/windows/make-release.sh with Debian's makensis.
if(WIN32)
    set(veltrix_release_inputs
        ${PROJECT_SOURCE_DIR}/tools/windows/make-release.sh
        ${PROJECT_SOURCE_DIR}/tools/windows/notices.py
        ${PROJECT_SOURCE_DIR}/resources/windows/installer.nsi
        ${PROJECT_SOURCE_DIR}/resources/windows/uninstaller.nsi
        ${PROJECT_SOURCE_DIR}/resources/windows/common.nsh
        ${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in
        ${PROJECT_SOURCE_DIR}/resources/pictures/MAINICON.ico
        ${PROJECT_SOURCE_DIR}/docs/profile-json.md
        ${PROJECT_SOURCE_DIR}/LICENSE)
    add_custom_target(release
        COMMAND ${PROJECT_SOURCE_DIR}/tools/windows/make-release.sh ${PROJECT_BINARY_DIR}
                ${PROJECT_VERSION} ${QT6_INSTALL_PREFIX} ${Qt6_VERSION}
                "${VELTRIX_HOMEPAGE}" "${VELTRIX_BUG_TRACKER}"
        DEPENDS veltrix veltrix-cli ${veltrix_release_inputs}
        COMMENT "Windows release in ${PROJECT_BINARY_DIR}/release"
        VERBATIM USES_TERMINAL)
endif()

if(NOT UNIX OR APPLE OR CMAKE_CROSSCOMPILING)
    return()
endif()

set(VELTRIX_SCREENSHOT_URL "" CACHE STRING
    "Where the PNGs of docs/screenshots are published (https://.../screenshots), or empty")
# The metainfo's addresses, only those that were given.
set(VELTRIX_METAINFO_URLS "")
if(VELTRIX_HOMEPAGE)
    string(APPEND VELTRIX_METAINFO_URLS "  <url type=\"homepage\">${VELTRIX_HOMEPAGE}</url>\n")
endif()
if(VELTRIX_BUG_TRACKER)
    string(APPEND VELTRIX_METAINFO_URLS "  <url type=\"bugtracker\">${VELTRIX_BUG_TRACKER}</url>\n")
endif()
set(VELTRIX_METAINFO_SCREENSHOTS "")
if(VELTRIX_SCREENSHOT_URL)
    foreach(shot "awards;default;A pilot's medals, rank, items and insignia"
                 "codes;;The passcodes the pilot has entered")
        list(GET shot 0 file)
        list(GET shot 1 type)
        list(GET shot 2 caption)
        if(type)
            set(type " type=\"${type}\"")
        endif()
        string(APPEND VELTRIX_METAINFO_SCREENSHOTS
               "    <screenshot${type}>\n      <caption>${caption}</caption>\n"
               "      <image type=\"source\" width=\"800\" height=\"600\">"
               "${VELTRIX_SCREENSHOT_URL}/${file}.png</image>\n    </screenshot>\n")
    endforeach()
    set(VELTRIX_METAINFO_SCREENSHOTS "  <screenshots>\n${VELTRIX_METAINFO_SCREENSHOTS}  </screenshots>\n")
endif()
set(VELTRIX_COPYRIGHT_HOMEPAGE "")
if(VELTRIX_HOMEPAGE)
    set(VELTRIX_COPYRIGHT_HOMEPAGE ": ${VELTRIX_HOMEPAGE}")
endif()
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
# The changes, as Debian keeps them for a package made outside Debian (a native one):
# resources/desktop/changelog, gzipped without a name or a date of its own.
# The release date at noon UTC, as a changelog writes dates (RFC 5322).
execute_process(COMMAND date -u -d "${VELTRIX_RELEASE_DATE} 12:00" -R
                OUTPUT_VARIABLE veltrix_changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE)
install(CODE "set(veltrix_changelog_in [[${veltrix_desktop_dir}/changelog.in]])
    set(veltrix_maintainer [[${VELTRIX_MAINTAINER}]])
    set(veltrix_changelog_version [[${PROJECT_VERSION}]])
    set(veltrix_changelog_date [[${veltrix_changelog_date}]])
    set(veltrix_doc_dir [[${CMAKE_INSTALL_DATADIR}/doc/veltrix]])")
install(CODE [[
    # The entry names who made the package; a build without one (the bundle, an install from
    # source) has no Debian changelog.
    if(veltrix_maintainer STREQUAL "" AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
        set(veltrix_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
    endif()
    if(NOT veltrix_maintainer STREQUAL "")
        if(NOT IS_ABSOLUTE "${veltrix_doc_dir}")
            set(veltrix_doc_dir "${CMAKE_INSTALL_PREFIX}/${veltrix_doc_dir}")
        endif()
        set(PROJECT_VERSION "${veltrix_changelog_version}")
        set(VELTRIX_CHANGELOG_MAINTAINER "${veltrix_maintainer}")
        set(VELTRIX_CHANGELOG_DATE "${veltrix_changelog_date}")
        set(text "$ENV{DESTDIR}${veltrix_doc_dir}/changelog")
        configure_file("${veltrix_changelog_in}" "${text}" @ONLY)
        execute_process(COMMAND gzip -9 -n -f "${text}" RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "gzip ${text} failed")
        endif()
        message(STATUS "Installing: ${text}.gz")
        # In install_manifest.txt too, which the README's uninstall goes by.
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${text}.gz")
    endif()
]])
install(FILES ${veltrix_generated}/copyright ${PROJECT_SOURCE_DIR}/docs/profile-json.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltrix)
# What lintian is told about the package (the bundle leaves it out).
install(FILES ${veltrix_desktop_dir}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME veltrix)

# Man pages from the programs' own --help, made at build time so they follow the help text.
find_program(VELTRIX_HELP2MAN help2man)
if(VELTRIX_HELP2MAN)
    set(veltrix_man_pages "")
    foreach(program veltrix veltrix-cli)
        set(page ${veltrix_generated}/${program}.1)
        set(commands "")
        if(program STREQUAL "veltrix-cli")
            set(name "command-line companion of the Halvorn pilot profile editor")
            set(commands "locate;show;set;restore;diff;demo")
        else()
            set(name "pilot profile editor for Halvorn")
        endif()
        add_custom_command(
            OUTPUT ${page}.gz
            COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> "-DNAME=${name}"
                    -DOUTPUT=${page} "-DCOMMANDS=${commands}"
                    # The help names the build folder's documents; the installed page, the
                    # installed ones (below).
                    -DSOURCE_DOCS=${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/doc/veltrix
                    -DEXTRA=${PROJECT_SOURCE_DIR}/resources/man/${program}.h2m
                    -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DRELEASE_DATE=${VELTRIX_RELEASE_DATE}
                    -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
            DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
                    ${PROJECT_SOURCE_DIR}/resources/man/${program}.h2m
                    ${PROJECT_SOURCE_DIR}/docs/profile-json.md
            COMMENT "Man page of ${program}"
            VERBATIM)
        list(APPEND veltrix_man_pages ${page}.gz)
        list(APPEND veltrix_man_templates ${page}.in)
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${veltrix_man_pages})
    # Each page names the documents where this install puts them: /usr/share/doc/veltrix for the
    # package, ~/.local/share/doc/veltrix for a home install. VELTRIX_MAN_DOCS, when set, is
    # the folder's name instead (the bundle's pages name it within the bundle).
    find_program(VELTRIX_GZIP gzip REQUIRED)
    install(CODE "set(veltrix_man_templates [[${veltrix_man_templates}]])
                  set(veltrix_man_dir [[${CMAKE_INSTALL_MANDIR}/man1]])
                  set(veltrix_doc_dir [[${CMAKE_INSTALL_DATADIR}/doc/veltrix]])
                  set(veltrix_gzip [[${VELTRIX_GZIP}]])")
    install(CODE [[
        foreach(dir veltrix_man_dir veltrix_doc_dir)
            if(NOT IS_ABSOLUTE "${${dir}}")
                set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
            endif()
        endforeach()
        set(docs "${veltrix_doc_dir}")
        if(NOT "$ENV{VELTRIX_MAN_DOCS}" STREQUAL "")
            set(docs "$ENV{VELTRIX_MAN_DOCS}")
        endif()
        string(REPLACE "\\" "\\e" docs "${docs}") # as roff has it
        file(MAKE_DIRECTORY "$ENV{DESTDIR}${veltrix_man_dir}")
        foreach(template IN LISTS veltrix_man_templates)
            get_filename_component(name "${template}" NAME_WLE)
            set(page "$ENV{DESTDIR}${veltrix_man_dir}/${name}.gz")
            message(STATUS "Installing: ${page}")
            file(READ "${template}" text)
            string(REPLACE "@VELTRIX_DOCS@" "${docs}" text "${text}")
            file(WRITE "${page}.part" "${text}")
            execute_process(COMMAND "${veltrix_gzip}" -9 -n -c "${page}.part"
                            OUTPUT_FILE "${page}" RESULT_VARIABLE status)
            file(REMOVE "${page}.part")
            if(NOT status EQUAL 0)
                message(FATAL_ERROR "gzip ${page} failed")
            endif()
            list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${page}")
        endforeach()
    ]])
else()
    # The normal build (and run.sh) goes on without them; the packages are refused (cpack
    # through PackageChecks.cmake, the target bundle below).
    message(STATUS "help2man not found: no man pages; the .deb and the bundle need them "
                   "(sudo apt-get install help2man, then configure again)")
endif()

# An install where the desktop looks (cmake --install build --prefix ~/.local, or as root into
# /usr/local) refreshes the MIME and desktop-entry caches there, without which file managers
# know profiles only as SPSS files. A staged install (DESTDIR, cpack, the bundle) is left
# without caches: the package's triggers or the system make them.
install(CODE "set(veltrix_data_dir [[${CMAKE_INSTALL_DATADIR}]])")
install(CODE [[
    if(NOT IS_ABSOLUTE "${veltrix_data_dir}")
        set(veltrix_data_dir "${CMAKE_INSTALL_PREFIX}/${veltrix_data_dir}")
    endif()
    set(veltrix_desktop_dirs "$ENV{XDG_DATA_HOME}")
    if(veltrix_desktop_dirs STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "")
        set(veltrix_desktop_dirs "$ENV{HOME}/.local/share")
    endif()
    if("$ENV{XDG_DATA_DIRS}" STREQUAL "")
        list(APPEND veltrix_desktop_dirs /usr/local/share /usr/share)
    else()
        string(REPLACE ":" ";" veltrix_system_dirs "$ENV{XDG_DATA_DIRS}")
        list(APPEND veltrix_desktop_dirs ${veltrix_system_dirs})
    endif()
    file(REAL_PATH "${veltrix_data_dir}" veltrix_data_dir)
    set(veltrix_seen_by_desktop OFF)
    foreach(dir IN LISTS veltrix_desktop_dirs)
        if(IS_DIRECTORY "${dir}")
            file(REAL_PATH "${dir}" dir)
            if(dir STREQUAL veltrix_data_dir)
                set(veltrix_seen_by_desktop ON)
            endif()
        endif()
    endforeach()
    if("$ENV{DESTDIR}" STREQUAL "" AND veltrix_seen_by_desktop)
        foreach(tool_and_dir "update-mime-database;mime" "update-desktop-database;applications")
            list(GET tool_and_dir 0 tool)
            list(GET tool_and_dir 1 dir)
            find_program(veltrix_tool_${tool} ${tool})
            if(veltrix_tool_${tool})
                message(STATUS "Updating: ${veltrix_data_dir}/${dir} (${tool})")
                execute_process(COMMAND "${veltrix_tool_${tool}}" "${veltrix_data_dir}/${dir}"
                                RESULT_VARIABLE status)
                if(NOT status EQUAL 0)
                    message(WARNING "${tool} ${veltrix_data_dir}/${dir} failed (${status})")
                endif()
            else()
                message(STATUS "${tool} not found: run it on ${veltrix_data_dir}/${dir} once "
                               "it is installed")
            endif()
        endforeach()
    endif()
]])

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME veltrix)
set(CPACK_PACKAGE_VENDOR "The Veltrix developers")
# The maintainer: VELTRIX_MAINTAINER, else DEBFULLNAME and DEBEMAIL as Debian's tools take
# them, when cpack runs (PackageChecks.cmake refuses a package without one).
set(CPACK_VELTRIX_MAINTAINER "${VELTRIX_MAINTAINER}")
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
# Stripped by cpack's Debian generator, which keeps the debug information in the -dbgsym
# package (below); the compilers' notes go first (PackageStrip.cmake).
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStrip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# An editor of files, not a game.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(VELTRIX_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELTRIX_HOMEPAGE})
endif()
# The debug information of the stripped programs, in veltrix-dbgsym_<version>_<arch>.ddeb.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the libraries' packages, from the binaries
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2") # the window's "Arial"
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n") # Qt's texts translated
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
# Checked when cpack starts, before it builds or installs anything.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageChecks.cmake)
if(VELTRIX_HELP2MAN)
    set(CPACK_VELTRIX_MAN_PAGES ON)
else()
    set(CPACK_VELTRIX_MAN_PAGES OFF)
endif()
set(CPACK_VELTRIX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VELTRIX_RELEASE_DATE ${VELTRIX_RELEASE_DATE})
set(CPACK_VELTRIX_BUILD_DIR ${PROJECT_BINARY_DIR})
include(CPack)

# The self-contained bundle for systems without Qt or apt (a Steam Deck):
# build/veltrix-<version>-<arch>.tar.gz, made by tools/make-bundle.sh.
set(veltrix_bundle ${PROJECT_BINARY_DIR}/veltrix-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}.tar.gz)
if(VELTRIX_HELP2MAN)
    add_custom_target(bundle
        COMMAND ${PROJECT_SOURCE_DIR}/tools/make-bundle.sh ${PROJECT_BINARY_DIR}
                ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS} ${veltrix_bundle}
                ${VELTRIX_RELEASE_DATE} ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}
        DEPENDS veltrix veltrix-cli ${PROJECT_SOURCE_DIR}/tools/make-bundle.sh
                ${PROJECT_SOURCE_DIR}/tools/bundle/install-menu-entry
                ${PROJECT_SOURCE_DIR}/tools/bundle/remove-menu-entry
        COMMENT "Bundle ${veltrix_bundle}"
        VERBATIM USES_TERMINAL)
    add_dependencies(bundle man_pages)
else()
    # Refused at once, before the programs are built, as cpack does.
    add_custom_target(bundle
        COMMAND ${CMAKE_COMMAND} -E echo
                "The bundle needs the man pages, which help2man writes, and this build folder was configured without it. Install it, configure the build folder again and build the bundle again:"
        COMMAND ${CMAKE_COMMAND} -E echo "  sudo apt-get install help2man"
        COMMAND ${CMAKE_COMMAND} -E echo "  cmake -S ${PROJECT_SOURCE_DIR} -B ${PROJECT_BINARY_DIR}"
        COMMAND ${CMAKE_COMMAND} -E echo "  cmake --build ${PROJECT_BINARY_DIR} --target bundle"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()

if(VELTRIX_TESTS)
    # Needs dpkg-dev, desktop-file-utils, appstream, shared-mime-info, xdg-utils,
    # libglib2.0-bin, man-db, bash-completion, fontconfig, lintian, and for the dialog Xvfb,
    # openbox and xdotool (tools/setup.sh, for the tests).
    add_test(NAME package
             COMMAND ${PROJECT_SOURCE_DIR}/tests/package/check-package.sh ${PROJECT_BINARY_DIR}
                     ${VELTRIX_APP_ID} ${veltrix_bundle})
    # Both cpack from the build folder, and with it write its install_manifest.txt.
    set_tests_properties(package PROPERTIES LABELS package TIMEOUT 300 RESOURCE_LOCK build_folder)
    # A second Release build of what is shipped, from a copy of the sources: the same .deb and
    # bundle. Skipped (77) where the build folder is not a Release build.
    add_test(NAME package_reproducible
             COMMAND ${PROJECT_SOURCE_DIR}/tests/package/reproducible.sh ${PROJECT_SOURCE_DIR}
                     ${PROJECT_BINARY_DIR} ${veltrix_bundle}
                     ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS} ${VELTRIX_RELEASE_DATE}
                     ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS})
    set_tests_properties(package_reproducible PROPERTIES LABELS package TIMEOUT 1800
                         SKIP_RETURN_CODE 77 RESOURCE_LOCK build_folder)
endif()
