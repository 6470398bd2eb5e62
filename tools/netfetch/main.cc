// netfetch: posts a form to the data server the way the downloader does and
// reports what came back. Binary replies go through PobierzDoStrumienia
// (optionally saved to a file); with --text the reply goes through
// WyslijFormularz and its digest line is checked with SprawdzMD5.
// Used by bench/download_stream.sh and scripts/run-demo.sh.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "net/curl_library.h"
#include "net/reply_digest.h"
#include "net/requests.h"
#include "platform/file_system.h"

namespace {

int Usage() {
  std::cerr << "usage: netfetch [--text [--zipped]] [-o FILE] HOST[:PORT] PATH [NAME=VALUE]...\n"
               "  posts the fields (and \"c\" = \"c\") as the downloader does.\n"
               "  binary (default): prints the number of bytes received, or saves\n"
               "  them to FILE with -o; exit status 1, with the reason, when nothing\n"
               "  arrived.\n"
               "  --text: prints the reply text before \"<END>\"; exit status 1 when\n"
               "  its digest line does not match (--zipped: the reply is a ZIP whose\n"
               "  first entry is the text).\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The library's own start-up, made before the request and kept after it.
  const kestrova::net::CurlLibrary curl;
  bool text = false;
  bool zipped = false;
  std::string output;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--text") == 0)
      text = true;
    else if (std::strcmp(argv[i], "--zipped") == 0)
      zipped = true;
    else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      output = argv[++i];
    else
      return Usage();
  }
  if (argc - i < 2) return Usage();
  const std::string host = argv[i];
  const std::string path = argv[i + 1];
  kestrova::net::MultipartForm form;
  for (int k = i + 2; k < argc; ++k) {
    std::string field = argv[k];
    size_t eq = field.find('=');
    if (eq == std::string::npos) {
      std::cerr << "netfetch: a field is NAME=VALUE: " << field << "\n";
      return 2;
    }
    form.Add(field.substr(0, eq), field.substr(eq + 1));
  }
  form.Add("c", "c");
  kestrova::net::DownloaderRequests connection;

  if (text) {
    std::string reply;
    kestrova::net::WyslijFormularz(host, path, form, zipped, reply, connection);
    std::string_view kept = kestrova::net::KeptReply(reply);
    std::cout << kept;
    if (!kept.empty() && kept.back() != '\n' && kept.back() != '\r') std::cout << "\n";
    if (!kestrova::net::SprawdzMD5(kept, 0)) {
      std::cerr << "netfetch: the reply's digest line does not match"
                << (reply.rfind("ERR : ", 0) == 0 ? " (" + reply + ")" : std::string()) << "\n";
      return 1;
    }
    return 0;
  }

  std::string stream;
  std::string failure;
  bool ok = kestrova::net::PobierzDoStrumienia(host, path, form, stream, connection, &failure);
  if (!ok) std::cerr << "netfetch: the request failed: " << failure << "\n";
  if (!output.empty()) {
    std::error_code error;
    if (!kestrova::platform::WriteWholeFile(output, stream, error)) {
      std::cerr << "netfetch: cannot write " << output << "\n";
      return 1;
    }
  } else {
    std::cout << stream.size() << "\n";
  }
  return ok ? 0 : 1;
}
