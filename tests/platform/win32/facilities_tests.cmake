# The tests of the Win32 facilities, run as Windows programs under Wine: each
# source is one GoogleTest program linked with kv_platform. The helper
# programs are built beside them (the tests start them from their own
# folder): stop_control_service.exe (a service that stops on its stop flag)
# and test_child.exe (sleeps, makes files, shows the product's hidden
# window). Windows tests skip without a display (run them under Xvfb).
set(kestrova_platform_win32_tests
  platform/win32/processes_win32_test.cc
  platform/win32/program_runner_win32_test.cc
  platform/win32/registry_win32_test.cc
  platform/win32/services_win32_test.cc
  platform/win32/shell_links_win32_test.cc
  platform/win32/special_folders_win32_test.cc
  platform/win32/user_and_clock_win32_test.cc
  platform/win32/windows_win32_test.cc
  platform/win32/yes_no_box_win32_test.cc)
set(kestrova_platform_win32_test_helpers
  stop_control_service:platform/win32/stop_control_service.cc
  test_child:platform/win32/test_child.cc)
