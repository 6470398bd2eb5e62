# Run as: cmake -DSOURCE_DIR=<tree> -P cmake/check_process_state.cmake
# Fails when a file of a folder above platform/ keeps state of its own for
# the whole process: a function-local static that is not a constant, a
# variable at namespace scope that is not a constant, a thread_local or a
# once_flag. A run's state travels in the run's record; what a library
# needs once per process (the SQLite engine, libcurl) is made by each
# program's main() and kept there; what the host holds once per process
# (the facilities, a signal's flag) is platform/'s.
#
# The code is read line by line, as clang-format leaves it: namespaces do
# not indent, so a declaration at the start of a line is at namespace
# scope. Constants (const, constexpr) are allowed; so are declarations
# whose name is followed by a parenthesis (a function, or an object made
# with parentheses, which this check does not tell apart).
cmake_policy(SET CMP0007 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake)

set(name "[A-Za-z_][A-Za-z0-9_]*")
set(type "${name}(::${name})*(<[^()]*>)?")
# A declaration that defines a variable: the name, then an initialiser or
# the end of the statement (never a parenthesis first).
set(variable "${type}[ \t*&]+${name}(\\[[A-Za-z0-9_ ]*\\])?[ \t]*(=[^=]|[{]|[;])")
# A function-local (or class) static that is not a constant.
set(pattern_local "^[ \t]+static[ \t]+(inline[ \t]+)?${variable}")
# A namespace-scope variable, static or not, that is not a constant.
set(pattern_namespace "^(static[ \t]+|inline[ \t]+)?${variable}")
set(pattern_once "(^|[^A-Za-z0-9_])(thread_local|std::once_flag)([^A-Za-z0-9_]|$)")
# What starts a line without being a variable, or is one that never changes.
set(allowed "^[ \t]*((static|inline)[ \t]+)*(const|constexpr|consteval|using|namespace|typedef|return|struct|class|enum|union|template|friend|extern|case|goto|delete|throw|else|do)([^A-Za-z0-9_]|$)")

set(problems "")
set(count 0)
foreach(layer ${KESTROVA_LAYERS})
  if(layer STREQUAL "platform")
    continue()
  endif()
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cc)
  foreach(source ${sources})
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    set(lines "")
    foreach(kind local namespace once)
      file(STRINGS ${source} hits ENCODING UTF-8 REGEX "${pattern_${kind}}")
      list(APPEND lines ${hits})
    endforeach()
    list(REMOVE_DUPLICATES lines)
    foreach(line ${lines})
      # The lines come as a list, cut where a line holds a semicolon: the
      # empty piece after a statement's end is no line of its own.
      if(line STREQUAL "" OR line MATCHES "^[ \t]*//" OR line MATCHES "${allowed}")
        continue()
      endif()
      string(STRIP "${line}" line)
      string(APPEND problems "\n  ${shown}: ${line}")
      math(EXPR count "${count} + 1")
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR
    "${count} variable(s) above platform/ live as long as the process:${problems}")
endif()
message(STATUS "No code above platform/ keeps state for the whole process")
