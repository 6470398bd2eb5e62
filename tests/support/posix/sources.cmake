# The test support's host pieces on Linux: the file size limit, the shell,
# the environment, child processes and /proc, the emulated machine's stored
# DOS attributes, the private X server.
set(test_support_host_sources
  support/posix/file_size_limit.cc
  support/posix/host_command.cc
  support/posix/host_programs.cc
  support/posix/stored_attributes.cc
  support/posix/test_environment.cc
  support/posix/xvfb_display.cc)
