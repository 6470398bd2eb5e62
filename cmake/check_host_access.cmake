# Run as: cmake -DSOURCE_DIR=<tree> -P cmake/check_host_access.cmake
# Fails when a file of a folder above platform/ reaches the host by itself:
# the standard library's file system or file streams, or the system's own
# headers and calls. Every file, folder and path operation, every process
# and signal goes through platform/, which alone knows the host (see
# LayerCheck.cmake for the folders).
#
# tools/dataserver is left out: it is the stand-in for the vendor's data
# server, run beside the machine on the host by the tests and the demo; it
# is no part of the product and never runs on the machine.
include(${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake)

set(exempt "${SOURCE_DIR}/tools/dataserver/")
set(forbidden
  # The file system and file streams of the standard library (the console
  # streams and the formatting of <cstdio> stay allowed; its file calls do not).
  "std::filesystem"
  "#[ \t]*include[ \t]*<(filesystem|fstream|csignal)>"
  "std::[io]?fstream"
  # The system's headers.
  "#[ \t]*include[ \t]*<(unistd|fcntl|dirent|signal|spawn|pwd|grp|poll|dlfcn|termios|sys/[a-z_]+)\\.h>"
  # The system's calls, also when reached through another header.
  "::(unlink|open|openat|close|read|write|pread|pwrite|lseek|rename|stat|lstat|fstat|mkdir|rmdir|chmod|chown|readlink|symlink|fsync|fdatasync|kill|fork|execv|execvp|waitpid|sigaction|getpid)[ \t]*\\("
  "(^|[^A-Za-z0-9_:.>])(fopen|freopen|popen|tmpfile|opendir|getenv|setenv|sigaction|signal|system)[ \t]*\\("
  "std::(fopen|freopen|popen|tmpfile|rename|getenv|setenv|signal|system)[ \t]*\\(")

set(problems "")
foreach(layer ${KESTROVA_LAYERS})
  if(layer STREQUAL "platform")
    continue()
  endif()
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cc)
  foreach(source ${sources})
    string(FIND "${source}" "${exempt}" at)
    if(at EQUAL 0)
      continue()
    endif()
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    foreach(pattern ${forbidden})
      file(STRINGS ${source} hits REGEX "${pattern}")
      foreach(line ${hits})
        # A comment may name what the code does not do.
        if(line MATCHES "^[ \t]*//")
          continue()
        endif()
        string(STRIP "${line}" line)
        string(APPEND problems "\n  ${shown}: ${line}")
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "A file above platform/ reaches the host without it:${problems}")
endif()
message(STATUS "Every host access above platform/ goes through it")
