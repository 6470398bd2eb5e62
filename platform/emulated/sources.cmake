# The emulated machine: the Windows facilities over a machine root on disk
# (drives, the two registry hives, the service table, the window table), on
# Linux's own files, processes and X display.
set(platform_host_sources
  emulated/display.cc
  emulated/environment.cc
  emulated/file_attributes.cc
  emulated/file_mapping.cc
  emulated/file_use.cc
  emulated/file_system.cc
  emulated/hive_registry.cc
  emulated/host_clock.cc
  emulated/host_file.cc
  emulated/host_processes.cc
  emulated/host_program_runner.cc
  emulated/host_spawn.cc
  emulated/instance_lock.cc
  emulated/machine.cc
  emulated/machine_protection.cc
  emulated/machine_services.cc
  emulated/machine_setup.cc
  emulated/machine_windows.cc
  emulated/program_arguments.cc
  emulated/program_runner.cc
  emulated/replace_file.cc
  emulated/time_zone.cc
  emulated/service_stop.cc
  emulated/shell_links.cc
  emulated/special_folders.cc
  emulated/terminal.cc
  emulated/user_interaction.cc
  emulated/user_locale.cc
  emulated/windows.cc
  emulated/x11_windows.cc)
if(NOT X11_FOUND)
  list(FILTER platform_host_sources EXCLUDE REGEX "x11_.*\\.cc$")
endif()
