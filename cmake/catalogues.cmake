# SPDX-License-Identifier: GPL-3.0-or-later
# The translations: each PO_DIR/LANG.po compiled by msgfmt, which checks it
# (--check: formats, plural forms, the header) and fails the build with its
# message. The look-up halves the sorted table, so the catalogue goes
# without gettext's hash table. Sets LANGUAGES_VAR and MO_FILES_VAR in the
# caller.
function(srsdiag_compile_catalogues PO_DIR MO_DIR LANGUAGES_VAR MO_FILES_VAR)
    find_program(SRSDIAG_MSGFMT msgfmt)
    if(NOT SRSDIAG_MSGFMT)
        message(FATAL_ERROR "msgfmt not found: install gettext (tools/setup does)")
    endif()
    file(GLOB _po_files CONFIGURE_DEPENDS ${PO_DIR}/*.po)
    set(_languages "")
    set(_mo_files "")
    foreach(_po IN LISTS _po_files)
        get_filename_component(_lang ${_po} NAME_WE)
        set(_mo ${MO_DIR}/${_lang}.mo)
        add_custom_command(OUTPUT ${_mo}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${MO_DIR}
            COMMAND ${SRSDIAG_MSGFMT} --check --no-hash -o ${_mo} ${_po}
            DEPENDS ${_po}
            COMMENT "Checking and compiling po/${_lang}.po"
            VERBATIM)
        list(APPEND _languages ${_lang})
        list(APPEND _mo_files ${_mo})
    endforeach()
    set(${LANGUAGES_VAR} ${_languages} PARENT_SCOPE)
    set(${MO_FILES_VAR} ${_mo_files} PARENT_SCOPE)
endfunction()

# A file of another format in every language of PO_DIR: msgfmt MODE (--desktop
# or --xml) adds every catalogue's translations to TEMPLATE at once, from a
# copy of the catalogues beside the LINGUAS list it reads, and writes OUTPUT.
# Sets OUTPUT's rule.
function(srsdiag_translate_file MODE PO_DIR TEMPLATE OUTPUT)
    find_program(SRSDIAG_MSGFMT msgfmt REQUIRED)
    file(GLOB _po_files CONFIGURE_DEPENDS ${PO_DIR}/*.po)
    get_filename_component(_name ${OUTPUT} NAME)
    get_filename_component(_dir ${OUTPUT} DIRECTORY)
    set(_catalogues ${_dir}/${_name}.po)
    set(_languages "")
    foreach(_po IN LISTS _po_files)
        get_filename_component(_lang ${_po} NAME_WE)
        string(APPEND _languages "${_lang}\n")
    endforeach()
    file(WRITE ${_catalogues}/LINGUAS "${_languages}")
    add_custom_command(OUTPUT ${OUTPUT}
                       COMMAND ${CMAKE_COMMAND} -E copy ${_po_files} ${_catalogues}
                       COMMAND ${SRSDIAG_MSGFMT} ${MODE} --template=${TEMPLATE} -d ${_catalogues}
                               -o ${OUTPUT}
                       DEPENDS ${TEMPLATE} ${_po_files}
                       COMMENT "Translating ${_name}"
                       VERBATIM)
endfunction()
