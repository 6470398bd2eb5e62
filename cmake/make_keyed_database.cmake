# Run as: cmake -DSHELL=<sqlcipher> -DSCRIPT=<file.sql> -DOUTPUT=<file.db> -P make_keyed_database.cmake
# Makes OUTPUT anew from the statements of SCRIPT in Debian's sqlcipher shell.
file(REMOVE "${OUTPUT}" "${OUTPUT}.part")
execute_process(COMMAND "${SHELL}" -batch -bail "${OUTPUT}.part" INPUT_FILE "${SCRIPT}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "sqlcipher could not make ${OUTPUT}: ${out}${err}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
