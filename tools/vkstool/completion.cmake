# Writes a shell's completion script as the built tool makes it from its
# command table.
#   -DTOOL=the built tool  -DSHELL_NAME=bash or zsh  -DOUTPUT=the script to write
execute_process(COMMAND ${TOOL} completion ${SHELL_NAME}
  OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${TOOL} completion ${SHELL_NAME} failed (${status})")
endif()
