# The Windows machine: the Win32 implementations of the platform's
# interfaces, on the system's own files, registry, services, processes and
# windows. The file-level pieces are listed here; the facilities behind
# platform::Facilities (registry, services, shell, processes, windows,
# programs, boxes) come from facilities.cmake beside this file.
set(platform_host_sources
  win32/display.cc
  win32/environment.cc
  win32/file_attributes.cc
  win32/file_mapping.cc
  win32/file_system.cc
  win32/file_use.cc
  win32/host_clock.cc
  win32/host_file.cc
  win32/instance_lock.cc
  win32/machine.cc
  win32/machine_protection.cc
  win32/program_arguments.cc
  win32/replace_file.cc
  win32/time_zone.cc
  win32/resources.cc
  win32/system_error.cc
  win32/terminal.cc
  win32/user_locale.cc
  win32/wide_text.cc)
# The system libraries they call into (beyond kernel32).
set(platform_host_libraries advapi32 crypt32 shell32 user32)
# The host-independent resource table gives way to the executable's own
# resources (FindResourceW).
list(REMOVE_ITEM platform_common_sources resources.cc)

set(platform_win32_facility_sources "")
set(platform_win32_system_libraries "")
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/facilities.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/facilities.cmake)
endif()
list(APPEND platform_host_sources ${platform_win32_facility_sources})
list(APPEND platform_host_libraries ${platform_win32_system_libraries})
list(REMOVE_DUPLICATES platform_host_libraries)

