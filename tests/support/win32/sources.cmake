# The test support's host pieces on Windows: the environment, cmd.exe, the
# processes below a scratch machine; no file size limit and no store of DOS
# attributes of the machine's own (asking ends the test program: a test that
# needs them is left out of the Windows run).
set(test_support_host_sources
  support/win32/file_size_limit.cc
  support/win32/host_command.cc
  support/win32/host_programs.cc
  support/win32/stored_attributes.cc
  support/win32/test_environment.cc)
