# SPDX-License-Identifier: GPL-3.0-or-later
# Tools that only some tests need: Node.js and Chromium for the page, Xvfb
# and openbox for the window under a window manager. A build without one
# leaves those tests out with one status line that names what is missing,
# so that a plain cmake, build and ctest pass; ./check sets
# SRSDIAG_REQUIRE_ALL_TESTS, and there a missing tool stops the configure.
#
#   srsdiag_test_tools(<var> <tests> <need>...)
#
# sets <var> to TRUE when every need is here. A need is a program, looked
# up on the PATH into the cache variable SRSDIAG_<NAME> (node: SRSDIAG_NODE,
# xvfb-run: SRSDIAG_XVFB_RUN), or an absolute path that must exist.
function(srsdiag_test_tools var tests)
    set(_missing "")
    foreach(_need IN LISTS ARGN)
        if(IS_ABSOLUTE "${_need}")
            if(NOT EXISTS "${_need}")
                file(RELATIVE_PATH _shown ${PROJECT_SOURCE_DIR} "${_need}")
                list(APPEND _missing "${_shown}")
            endif()
        else()
            string(MAKE_C_IDENTIFIER "SRSDIAG_${_need}" _cache)
            string(TOUPPER "${_cache}" _cache)
            find_program(${_cache} ${_need})
            if(NOT ${_cache})
                list(APPEND _missing "${_need}")
            endif()
        endif()
    endforeach()
    if(_missing STREQUAL "")
        set(${var} TRUE PARENT_SCOPE)
        return()
    endif()
    list(JOIN _missing ", " _missing)
    if(SRSDIAG_REQUIRE_ALL_TESTS)
        message(FATAL_ERROR
                "${tests} need ${_missing}: tools/setup --for check installs what the tests need")
    endif()
    message(STATUS
            "Leaving out ${tests}: no ${_missing} (tools/setup --for check installs what the tests need)")
    set(${var} FALSE PARENT_SCOPE)
endfunction()
