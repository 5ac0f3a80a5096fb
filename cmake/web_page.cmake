# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the browser page together as one file: the layout, the chip table,
# the page's script and the Worker's script (the core, its wasm inlined) go
# into the HTML shell.
# The program's icon goes in too, as SVG text.
#   cmake -DSHELL=page.html -DLAYOUT=layout.json -DCHIPS=chips.json -DPAGE=page.js
#         -DCORE=srsdiag-core.js -DICON=srsdiag.svg -DOUT=srsdiag.html -P web_page.cmake
file(READ ${SHELL} html)
file(READ ${LAYOUT} layout)
file(READ ${CHIPS} chips)
file(READ ${PAGE} page)
file(READ ${CORE} core)
file(READ ${ICON} icon)
# Script text ends at the first "</script": none may hold one.
foreach(_part layout chips page core icon)
    string(FIND "${${_part}}" "</script" _at)
    if(NOT _at EQUAL -1)
        message(FATAL_ERROR "${_part}'s script holds </script at ${_at}: it cannot be inlined")
    endif()
endforeach()
# The scripts go in by position, not by replacement: a script may hold
# anything, the placeholders' names included.
foreach(_part core page layout chips icon)
    string(TOUPPER ${_part} _name)
    set(_mark "@SRSDIAG_${_name}@")
    string(FIND "${html}" "${_mark}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "${SHELL} has no ${_mark}")
    endif()
    string(SUBSTRING "${html}" 0 ${_at} _head)
    string(LENGTH "${_mark}" _skip)
    math(EXPR _at "${_at} + ${_skip}")
    string(SUBSTRING "${html}" ${_at} -1 _tail)
    set(html "${_head}${${_part}}${_tail}")
endforeach()
file(WRITE ${OUT} "${html}")
