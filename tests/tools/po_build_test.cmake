# SPDX-License-Identifier: GPL-3.0-or-later
# A PO file that msgfmt refuses fails the build, with msgfmt's own message;
# a good one builds. Each case is a folder with one de.po, built by the
# build's own step (po_build/).
#   cmake -DSOURCE=<the tree> -DWORK=<a scratch folder> -P po_build_test.cmake
set(_header [=[msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: de\n"
]=])
set(_plural_header [=["Plural-Forms: nplurals=2; plural=(n != 1);\n"
]=])
# name | the PO file's text | what msgfmt says, or "" for a good file
set(_good "${_header}${_plural_header}\nmsgid \"%d error\"\nmsgid_plural \"%d errors\"\nmsgstr[0] \"%d Fehler\"\nmsgstr[1] \"%d Fehler\"\n")
set(_broken "${_header}\nmsgid \"Read\"\nmsgstr \"Lesen\n")
set(_format "${_header}\n#, c-format\nmsgid \"%d errors\"\nmsgstr \"%s Fehler\"\n")
set(_no_plural_rule "${_header}\nmsgid \"%d error\"\nmsgid_plural \"%d errors\"\nmsgstr[0] \"%d Fehler\"\nmsgstr[1] \"%d Fehler\"\n")
set(_foreign "${_header}\nmsgid \"Read\"\nmsgstr \"Lesen\"\n\nmsgid \"Read\"\nmsgstr \"Einlesen\"\n")

set(_failed FALSE)
foreach(_case good broken format no_plural_rule foreign)
    set(_dir ${WORK}/${_case})
    file(REMOVE_RECURSE ${_dir})
    file(WRITE ${_dir}/po/de.po "${_${_case}}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/tools/po_build -B ${_dir}/build
                            -DSRSDIAG_SOURCE=${SOURCE} -DPO_DIR=${_dir}/po
                    RESULT_VARIABLE _configured OUTPUT_QUIET ERROR_VARIABLE _err)
    if(NOT _configured EQUAL 0)
        message(SEND_ERROR "${_case}: the test project did not configure: ${_err}")
        continue()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${_dir}/build
                    RESULT_VARIABLE _built OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
    if(_case STREQUAL "good")
        if(NOT _built EQUAL 0 OR NOT EXISTS ${_dir}/build/mo/de.mo)
            message(SEND_ERROR "good: the catalogue was not built:\n${_out}")
        endif()
    else()
        # msgfmt names the file and the line of the fault, then how many
        # faults it found.
        if(_built EQUAL 0)
            message(SEND_ERROR "${_case}: the build passed:\n${_out}")
        elseif(NOT _out MATCHES "po/de\\.po:[0-9]+:" OR NOT _out MATCHES "msgfmt: found [0-9]+ fatal error")
            message(SEND_ERROR "${_case}: the build failed without msgfmt's message:\n${_out}")
        endif()
    endif()
    file(REMOVE_RECURSE ${_dir})
endforeach()
