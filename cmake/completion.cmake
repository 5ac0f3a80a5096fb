# SPDX-License-Identifier: GPL-3.0-or-later
# Writes what `srsdiag-cli completion SHELL` prints to OUT, for the build's
# install rules: the shells' completion comes from the program's own table.
execute_process(COMMAND ${CLI} --lang en completion ${SHELL_NAME}
                OUTPUT_FILE ${OUT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "${CLI} completion ${SHELL_NAME} failed: ${result}")
endif()
