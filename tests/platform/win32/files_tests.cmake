# The tests of the Win32 file-level pieces of the platform (paths, files,
# the safe replacement, attributes, file mappings, the one-copy lock, the
# locale, resources), run as one GoogleTest program linked with kv_platform
# under Wine. The program carries the resource files_win32_test.rc.
set(kestrova_platform_win32_file_tests
  platform/win32/files_win32_test.cc)
set(kestrova_platform_win32_file_test_resources
  platform/win32/files_win32_test.rc)
