# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where: the programs, and beside them on Linux
# what a desktop, a package manager and a user look for (desktop file, icons,
# AppStream metainfo, man pages, the documents); on Windows the licence and a
# readme next to the programs, as the zip carries them.
include(GNUInstallDirs)

# There is no web site and no mail address yet, so the metainfo, the
# copyright file and the package name no home page, screenshot address or
# contact. The AppStream id is no address; it waits for a domain to be built
# from. A .deb must name its maintainer with a mail address: whoever
# publishes the package names themselves (tools/package passes DEBFULLNAME
# and DEBEMAIL, as Debian's own tools take them). Without them the package
# names the srsdiag developers with an address under example.org (RFC 2606),
# which plainly reaches nobody, rather than one that looks real.
set(SRSDIAG_APP_ID "org.example.srsdiag")
set(SRSDIAG_MAINTAINER "srsdiag developers <srsdiag@example.org>"
    CACHE STRING "The .deb's maintainer: Name <mail>")

# Packages want 755 folders whatever the umask of whoever builds them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_data ${PROJECT_SOURCE_DIR}/data)
set(_out ${PROJECT_BINARY_DIR}/data)

# The releases, newest first, from the changelog: each entry's version and the
# day of its sign-off line, for the metainfo and the man pages.
file(STRINGS ${_data}/changelog _changelog REGEX "^srsdiag \\(|^ -- ")
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(SRSDIAG_METAINFO_RELEASES "")
set(SRSDIAG_RELEASE_DATE "")
set(_newest "")
foreach(_line IN LISTS _changelog)
    if(_line MATCHES "^srsdiag \\(([^)]+)\\)")
        set(_version ${CMAKE_MATCH_1})
        if(_newest STREQUAL "")
            set(_newest ${_version})
        endif()
    elseif(_line MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
        list(FIND _months ${CMAKE_MATCH_2} _month)
        math(EXPR _month "${_month} + 1")
        math(EXPR _day "${CMAKE_MATCH_1}")
        set(_date ${CMAKE_MATCH_3}-)
        if(_month LESS 10)
            string(APPEND _date 0)
        endif()
        string(APPEND _date ${_month}-)
        if(_day LESS 10)
            string(APPEND _date 0)
        endif()
        string(APPEND _date ${_day})
        if(SRSDIAG_RELEASE_DATE STREQUAL "")
            set(SRSDIAG_RELEASE_DATE ${_date})
        endif()
        string(APPEND SRSDIAG_METAINFO_RELEASES
               "    <release version=\"${_version}\" date=\"${_date}\"/>\n")
    endif()
endforeach()
if(NOT _newest STREQUAL PROJECT_VERSION)
    message(WARNING "data/changelog's newest entry is ${_newest}, the project is "
                    "${PROJECT_VERSION}: add an entry before making packages")
endif()

foreach(_program srsdiag srsdiag-cli srsdiag-sim)
    if(TARGET ${_program})
        list(APPEND _programs ${_program})
    endif()
endforeach()

# The browser page, one file that needs nothing else, where the build was
# given it: tools/package makes it with emscripten in a build of its own.
set(SRSDIAG_PAGE_FILE "" CACHE FILEPATH "The browser page (srsdiag.html) the packages carry")
if(SRSDIAG_PAGE_FILE AND NOT EXISTS ${SRSDIAG_PAGE_FILE})
    message(FATAL_ERROR "SRSDIAG_PAGE_FILE: no ${SRSDIAG_PAGE_FILE}")
endif()

if(WIN32)
    # One folder, as unpacked from the zip; Notepad and the console read CRLF.
    install(TARGETS ${_programs} RUNTIME DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/src/vcable/srsdiag-demo-firmware.bin DESTINATION .)
    if(SRSDIAG_PAGE_FILE)
        install(FILES ${SRSDIAG_PAGE_FILE} DESTINATION . RENAME srsdiag.html)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${_out}/LICENSE @ONLY NEWLINE_STYLE CRLF)
    configure_file(${_data}/README-Windows.txt.in ${_out}/README-Windows.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${_out}/LICENSE ${_out}/README-Windows.txt DESTINATION .)
    return()
endif()

install(TARGETS ${_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The demo's scenario for srsdiag-sim --scenario: the file itself, as
# install(FILES) would copy a symbolic link such as sim/demo.scenario as a link.
set(SRSDIAG_DEMO_SCENARIO ${CMAKE_INSTALL_FULL_DATADIR}/srsdiag/demo.scenario)
# A firmware file for the demo cable, to try the update without hardware.
set(SRSDIAG_DEMO_FIRMWARE ${CMAKE_INSTALL_FULL_DATADIR}/srsdiag/srsdiag-demo-firmware.bin)
install(FILES ${PROJECT_SOURCE_DIR}/src/vcable/srsdiag-demo-firmware.bin
        DESTINATION ${CMAKE_INSTALL_DATADIR}/srsdiag)
if(TARGET srsdiag-sim)
    install(FILES ${PROJECT_SOURCE_DIR}/src/vcable/demo.scenario
            DESTINATION ${CMAKE_INSTALL_DATADIR}/srsdiag)
endif()
if(SRSDIAG_PAGE_FILE)
    install(FILES ${SRSDIAG_PAGE_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/srsdiag RENAME srsdiag.html)
endif()

# The window's entry in the desktop's menus, its icon and its software-centre
# entry; none of them without the window. The entry and the metainfo carry
# the texts of po/*.po in every language there, made anew from them.
set(_translated "")
if(TARGET srsdiag)
    include(${PROJECT_SOURCE_DIR}/cmake/catalogues.cmake)
    srsdiag_translate_file(--desktop ${PROJECT_SOURCE_DIR}/po ${_data}/srsdiag.desktop.in
                           ${_out}/srsdiag.desktop)
    install(FILES ${_out}/srsdiag.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(_size 16 32 48 128 256)
        install(FILES ${PROJECT_SOURCE_DIR}/res/icons/srsdiag-${_size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
                RENAME srsdiag.png)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/res/icons/srsdiag.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    configure_file(${_data}/srsdiag.metainfo.xml.in ${_out}/srsdiag.metainfo.xml.in @ONLY)
    srsdiag_translate_file(--xml ${PROJECT_SOURCE_DIR}/po ${_out}/srsdiag.metainfo.xml.in
                           ${_out}/${SRSDIAG_APP_ID}.metainfo.xml)
    install(FILES ${_out}/${SRSDIAG_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    set(_translated ${_out}/srsdiag.desktop ${_out}/${SRSDIAG_APP_ID}.metainfo.xml)
endif()

# Man pages and the changelog go compressed, as Debian keeps them; gzip -n
# leaves the name and time out, so the same text gives the same bytes.
find_program(SRSDIAG_GZIP gzip REQUIRED)
set(_gzipped "")
function(srsdiag_gzip source name how)
    configure_file(${source} ${_out}/${name} ${how})
    add_custom_command(OUTPUT ${_out}/${name}.gz
                       COMMAND ${SRSDIAG_GZIP} -9nkf ${name}
                       DEPENDS ${_out}/${name}
                       WORKING_DIRECTORY ${_out}
                       VERBATIM)
    set(_gzipped ${_gzipped} ${_out}/${name}.gz PARENT_SCOPE)
endfunction()

foreach(_program IN LISTS _programs)
    srsdiag_gzip(${PROJECT_SOURCE_DIR}/man/${_program}.1.in ${_program}.1 @ONLY)
    install(FILES ${_out}/${_program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
srsdiag_gzip(${_data}/changelog changelog COPYONLY)

# srsdiag-cli's completion where bash, zsh and fish look for a package's,
# written by the program of this build from the table that parses its
# arguments.
set(_completions "")
if(TARGET srsdiag-cli)
    foreach(_shell bash zsh fish)
        set(_file ${_out}/completion/${_shell})
        add_custom_command(OUTPUT ${_file}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/completion
                           COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:srsdiag-cli>
                                   -DSHELL_NAME=${_shell} -DOUT=${_file}
                                   -P ${PROJECT_SOURCE_DIR}/cmake/completion.cmake
                           DEPENDS srsdiag-cli ${PROJECT_SOURCE_DIR}/cmake/completion.cmake
                           VERBATIM)
        list(APPEND _completions ${_file})
    endforeach()
    install(FILES ${_out}/completion/bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME srsdiag-cli)
    install(FILES ${_out}/completion/zsh
            DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions RENAME _srsdiag-cli)
    install(FILES ${_out}/completion/fish
            DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d RENAME srsdiag-cli.fish)
endif()
add_custom_target(srsdiag_install_files ALL DEPENDS ${_gzipped} ${_translated} ${_completions})

configure_file(${_data}/copyright.in ${_out}/copyright @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${_out}/copyright ${_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
