# SPDX-License-Identifier: GPL-3.0-or-later
# Every target's sources as the build compiles them, for the layers test
# (tests/tools/layers_test.cpp): a line a target, its name, the folder that
# defines it and its sources, separated by tabs. A relative source is
# relative to that folder.
function(srsdiag_write_target_sources out)
    set(_lines "")
    set(_dirs ${PROJECT_SOURCE_DIR})
    while(_dirs)
        list(POP_FRONT _dirs _dir)
        get_property(_subs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
        list(APPEND _dirs ${_subs})
        get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(_t IN LISTS _targets)
            get_target_property(_type ${_t} TYPE)
            if(_type MATCHES "LIBRARY|EXECUTABLE")
                string(APPEND _lines
                       "${_t}\t${_dir}\t$<JOIN:$<TARGET_PROPERTY:${_t},SOURCES>,\t>\n")
            endif()
        endforeach()
    endwhile()
    file(GENERATE OUTPUT ${out} CONTENT "${_lines}")
endfunction()
