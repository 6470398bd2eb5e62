# The libraries and folders of the setup stand on each other in one order:
#   platform < base < logs < install < db < net < app, tools
# A folder includes only its own headers and those of the folders below it,
# and a library links only the libraries below it. app/ and tools/ stand
# side by side at the top and never include each other. tests/, bench/ and
# fuzz/ may use everything.

set(KESTROVA_LAYERS platform base logs install db net app tools)
set(KESTROVA_LAYER_RANK_platform 0)
set(KESTROVA_LAYER_RANK_base 1)
set(KESTROVA_LAYER_RANK_logs 2)
set(KESTROVA_LAYER_RANK_install 3)
set(KESTROVA_LAYER_RANK_db 4)
set(KESTROVA_LAYER_RANK_net 5)
set(KESTROVA_LAYER_RANK_app 6)
set(KESTROVA_LAYER_RANK_tools 6)

# The folder a product library kv_<folder>... belongs to; empty for others.
function(kestrova_layer_of_library library out)
  set(layer "")
  foreach(candidate ${KESTROVA_LAYERS})
    if(library MATCHES "^kv_${candidate}(_.*)?$")
      set(layer ${candidate})
    endif()
  endforeach()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# Stops the configuration when a product library links one at or above its
# own floor.
function(kestrova_check_library_layers)
  set(problems "")
  foreach(layer ${KESTROVA_LAYERS})
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${layer} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "LIBRARY$")
        continue()
      endif()
      get_target_property(links ${target} LINK_LIBRARIES)
      if(NOT links)
        continue()
      endif()
      foreach(link ${links})
        kestrova_layer_of_library("${link}" linked)
        if("${linked}" STREQUAL "" OR "${linked}" STREQUAL "${layer}")
          continue()
        endif()
        if(NOT KESTROVA_LAYER_RANK_${linked} LESS KESTROVA_LAYER_RANK_${layer})
          string(APPEND problems "\n  ${target} (${layer}/) links ${link} (${linked}/)")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "A library links one that is not below it:${problems}")
  endif()
endfunction()
