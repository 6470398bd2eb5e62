# The Win32 facilities behind platform::Facilities (registry, services,
# special folders, shell links, processes, windows, program runner, the
# person, the clock) and the service program's side of the stop control.
# Included by sources.cmake; the programs link ole32, uuid, advapi32, shell32
# and user32 through kv_platform.
list(APPEND platform_win32_facility_sources
  win32/registry.cc
  win32/service_stop.cc
  win32/services.cc)
set(platform_win32_system_libraries ole32 uuid advapi32 shell32 user32 shlwapi)
