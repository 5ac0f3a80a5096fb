# SPDX-License-Identifier: GPL-3.0-or-later
# The browser page from a native build: the same sources configured again
# with Debian's emscripten in a build folder of their own (web/ inside this
# one), since one CMake build has one compiler. The target srsdiag-web
# leaves web/src/web/srsdiag.html and the folder for a web host,
# web/src/web/hosted; the tests drive them in Chromium.
#
# On by default in the plain native build of the tests where emscripten is
# installed (tools/setup --for check installs it). ./run builds no tests
# and so does without it; the sanitizer, fuzzing and Windows builds leave
# the page to the plain one.
set(_web_default OFF)
if(SRSDIAG_TESTS AND NOT SRSDIAG_SANITIZE AND NOT SRSDIAG_FUZZ AND NOT CMAKE_CROSSCOMPILING)
    srsdiag_test_tools(_web_default "the page and its tests" emcmake)
endif()
find_program(SRSDIAG_EMCMAKE emcmake)
option(SRSDIAG_WEB "Build the browser page with emscripten" ${_web_default})
if(NOT SRSDIAG_WEB)
    return()
endif()
if(NOT SRSDIAG_EMCMAKE)
    message(FATAL_ERROR "SRSDIAG_WEB needs emscripten (emcmake); tools/setup --for check installs it")
endif()

include(ExternalProject)
set(SRSDIAG_WEB_DIR ${PROJECT_BINARY_DIR}/web)
set(SRSDIAG_WEB_PAGE ${SRSDIAG_WEB_DIR}/src/web/srsdiag.html)
set(SRSDIAG_WEB_HOSTED ${SRSDIAG_WEB_DIR}/src/web/hosted)
# Debian's emscripten finds its JavaScript modules (acorn) only there.
set(_web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
# The page compiles through the same compiler cache as the rest, if any; the
# launcher is a list, kept whole across the configure command.
string(REPLACE ";" "|" _web_launcher "${CMAKE_CXX_COMPILER_LAUNCHER}")
ExternalProject_Add(srsdiag-web
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${SRSDIAG_WEB_DIR}
    LIST_SEPARATOR |
    CONFIGURE_COMMAND ${_web_env} ${SRSDIAG_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
                      -G Ninja -DCMAKE_BUILD_TYPE=Release -DSRSDIAG_WERROR=${SRSDIAG_WERROR}
                      -DCMAKE_CXX_COMPILER_LAUNCHER=${_web_launcher}
    BUILD_COMMAND ${_web_env} ${CMAKE_COMMAND} --build <BINARY_DIR> --target srsdiag-page srsdiag-hosted
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${SRSDIAG_WEB_PAGE} ${SRSDIAG_WEB_HOSTED}/index.html
    USES_TERMINAL_BUILD ON)
