// netfetch: posts a form to the data server with the downloader's binary
// request, PobierzDoStrumienia, receiving the reply into memory, and prints
// how many bytes arrived. Used by bench/download_stream.sh.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "net/requests.h"

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--help") == 0) {
    std::cerr << "usage: netfetch HOST[:PORT] PATH [NAME=VALUE]...\n"
                 "  posts the fields (and \"c\" = \"c\") as the downloader does and\n"
                 "  prints the number of bytes received; exit status 1 on failure\n";
    return 2;
  }
  kestrova::net::MultipartForm form;
  for (int i = 3; i < argc; ++i) {
    std::string field = argv[i];
    size_t eq = field.find('=');
    if (eq == std::string::npos) {
      std::cerr << "netfetch: a field is NAME=VALUE: " << field << "\n";
      return 2;
    }
    form.Add(field.substr(0, eq), field.substr(eq + 1));
  }
  form.Add("c", "c");
  kestrova::net::DownloaderConnection connection;
  connection.cookieManager = nullptr;
  std::string stream;
  bool ok = kestrova::net::PobierzDoStrumienia(argv[1], argv[2], form, stream, connection);
  std::cout << stream.size() << "\n";
  return ok ? 0 : 1;
}
