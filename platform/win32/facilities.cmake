# The Win32 facilities behind platform::Facilities: the registry (32-bit
# view), the service control manager and the service program's stop control,
# the special folders, shell links, processes, windows, the program runner,
# the person. Included by sources.cmake; paths are relative to platform/.
# The Windows libraries they call are in platform_win32_system_libraries,
# for kv_platform to link.
list(APPEND platform_win32_facility_sources
  win32/processes.cc
  win32/program_runner.cc
  win32/registry.cc
  win32/service_stop.cc
  win32/services.cc
  win32/shell_links.cc
  win32/special_folders.cc
  win32/user_interaction.cc
  win32/windows.cc)
set(platform_win32_system_libraries ole32 uuid advapi32 shell32 user32)
