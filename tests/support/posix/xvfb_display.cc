/*
 * Starts an Xvfb server as a child process and learns its display through a pipe; the destructor
 * ends and reaps it.
 */
#include "support/xvfb_display.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrova::testing_support {

XvfbDisplay::XvfbDisplay() {
  if (access("/usr/bin/Xvfb", X_OK) != 0) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // The server picks a free display and writes its number to us.
    const std::string fd = std::to_string(fds[1]);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
          "1280x800x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held this write end, the read below would never see end of file if the server
  // died early.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // A server that writes 99 gives ":99".
  if (!number.empty()) display_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace kestrova::testing_support
