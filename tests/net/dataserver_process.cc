/*
 * Starts the data server as a child process, learns its port from the first line it prints, and
 * later reads its request log back as decoded pairs. The constructor returns only once that line
 * has arrived, so a caller can connect at once. The log lies in the object's own temporary folder,
 * and Log reads it afresh at each call. The destructor stops the child and waits for it before the
 * folder goes.
 */
#include "dataserver_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace kestrova::net::testing {
namespace {

// Turns each %XX into the byte it names, so "a%09b" gives a, a tab and b. A percent sign with
// fewer than two characters after it is copied as it stands; two characters that start no hex
// number make std::stoi throw.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// An absent key and an empty value both give ""; Has tells them apart.
std::string LoggedRequest::Get(const std::string& key) const {
  for (const auto& [k, v] : items) {
    if (k == key) return v;
  }
  return "";
}

bool LoggedRequest::Has(const std::string& key) const {
  for (const auto& item : items) {
    if (item.first == key) return true;
  }
  return false;
}

// "field.DIR" gives "DIR", 6 being the length of the prefix. A field sent twice is listed twice.
std::vector<std::string> LoggedRequest::FieldNames() const {
  std::vector<std::string> names;
  for (const auto& [k, v] : items) {
    if (k.rfind("field.", 0) == 0) names.push_back(k.substr(6));
  }
  return names;
}

DataServerProcess::DataServerProcess(const std::vector<std::string>& args) {
  std::string binary = std::string(KESTROVA_BIN_DIR) + "/dataserver";
  std::vector<std::string> all = {binary, "--port", "0", "--log",
                                  (Dir() / "requests.log").string()};
  all.insert(all.end(), args.begin(), args.end());
  int out[2];
  if (pipe(out) != 0) std::abort();
  pid_ = fork();
  if (pid_ == 0) {
    // The child's standard output becomes the pipe, which is how the parent gets to read the port.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // _exit leaves out the exit handlers and buffered output that the child inherited from the
    // test program.
    _exit(127);
  }
  // With the parent's copy of the write end closed, a child that dies early ends the read loop
  // below; otherwise the loop would wait forever.
  close(out[1]);
  // The first line names the port: "dataserver: listening on http://127.0.0.1:PORT".
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  // The last colon is the one before the port; those after "dataserver" and "http" come earlier.
  size_t colon = line.rfind(':');
  if (line.find("listening") == std::string::npos || colon == std::string::npos) {
    std::fprintf(stderr, "dataserver did not start: %s\n", line.c_str());
    std::abort();
  }
  port_ = std::stoi(line.substr(colon + 1));
}

DataServerProcess::~DataServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting reaps the child, and it also means the server has ended before dir_ is destroyed.
    waitpid(pid_, &status, 0);
  }
}

std::vector<LoggedRequest> DataServerProcess::Log() const {
  std::vector<LoggedRequest> requests;
  std::istringstream in(ReadHostFile(Dir() / "requests.log"));
  std::string line;
  while (std::getline(in, line)) {
    LoggedRequest request;
    std::istringstream items(line);
    std::string item;
    while (std::getline(items, item, '\t')) {
      size_t eq = item.find('=');
      if (eq == std::string::npos) continue;
      // The line is split at tabs and at the first equals sign before anything is decoded, so an
      // escaped tab or equals sign stays inside its key or value.
      request.items.emplace_back(Unescape(item.substr(0, eq)), Unescape(item.substr(eq + 1)));
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reports.
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  int port = ntohs(address.sin_port);
  close(fd);
  return port;
}

}  // namespace kestrova::net::testing
