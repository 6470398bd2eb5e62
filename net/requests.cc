/*
 * Posts forms to the data server and hands the reply back as text, as a file or as bytes in
 * memory. The text requests go through TextRequest, which gathers the body in memory and unpacks
 * it when it is zipped; the binary ones give PostForm a sink that writes to the file or appends to
 * the caller's string. A failed request comes back as a value: "ERR : " text, "0" or false. The
 * wizard's two routines turn on event pumping, the downloader's two write failures to the worker's
 * log.
 */
#include "net/requests.h"

#include <stdexcept>

#include "logs/install_log.h"
#include "logs/worker_log.h"
#include "net/http_post.h"
#include "net/memory_zip.h"
#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/user_locale.h"

namespace kestrova::net {
namespace {

// DataServerHost is host[:port] (plain HTTP, as the data server speaks it)
// or a whole address with its scheme; "https://" makes every request go
// over TLS with the server's certificate checked.
std::string Url(const std::string& host, const std::string& path) {
  // A search from position 0 backwards can match only at the start, so this tests the prefix
  // without scanning the host.
  std::string base = host;
  if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) base = "http://" + base;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Paths bring their own leading slash, which is why the base has just lost its trailing ones.
  return base + path;
}

// The settings every request starts from: the connection.
RequestSettings BaseSettings(const ConnectionSettings& connection) {
  RequestSettings settings;
  settings.connection = connection;
  return settings;
}

// Receives the body whole into memory, with room made at once for an
// announced length so a large body is not copied while it grows.
BodySink MemorySink(std::string& buffer) {
  // The sink holds a reference, so the buffer must outlive the PostForm call that uses it.
  return BodySink{[&buffer](const char* data, size_t size) {
                    buffer.append(data, size);
                    return true;
                  },
                  [&buffer](int64_t total) {
                    // A total of 0 means that no length was announced. The current size is added
                    // because the buffer may already hold bytes.
                    if (total > 0) {
                      buffer.reserve(buffer.size() + static_cast<size_t>(total));
                    }
                  }};
}

// Steps 3 to 7 of a text request: the reply text, or "ERR : " + message.
std::string TextRequest(const std::string& url, const MultipartForm& form, bool zipped,
                        const RequestSettings& settings, std::string* failure) {
  std::string body;
  PostResult posted = PostForm(url, form, settings, MemorySink(body));
  if (!posted.ok) {
    *failure = posted.error;
    return "ERR : " + posted.error;
  }
  if (!zipped) return body;
  try {
    // The same bound is applied a second time, now to the unpacked entry: a small archive can hold
    // an entry far larger than itself.
    return FirstEntry(body, settings.maxBody);
  } catch (const ZipError& e) {
    *failure = e.what();
    return "ERR : " + *failure;
  }
}

}  // namespace

void NET_PobierzForm(const std::string& host, const std::string& path, const MultipartForm& form,
                     bool zipped, std::string& reply, const ConnectionSettings& connection,
                     logs::InstallLog* log, int64_t maxReply) {
  const auto& locale = platform::TheUserLocale();
  std::tm now = platform::LocalNow();
  logs::DopiszLog(log,
                  "SystemTime: " + locale.FormatShortDate(now) + " " + locale.FormatLongTime(now));
  // Set before the wait, because code run by the event pump can look at the reply while the
  // request is still under way.
  reply = "0";
  RequestSettings settings = BaseSettings(connection);
  settings.pumpEvents = true;
  settings.maxBody = maxReply;
  std::string failure;
  std::string text = TextRequest(Url(host, path), form, zipped, settings, &failure);
  reply = std::move(text);
}

void WyslijFormularz(const std::string& host, const std::string& path, const MultipartForm& form,
                     bool zipped, std::string& reply, const DownloaderRequests& requests,
                     int64_t maxReply, std::string* failureOut) {
  reply = "0";
  RequestSettings settings = BaseSettings(requests.connection);
  settings.maxBody = maxReply;
  std::string failure;
  std::string text = TextRequest(Url(host, path), form, zipped, settings, &failure);
  // An archive that arrived but cannot be unpacked is logged here too, since TextRequest fills the
  // failure text on both paths.
  if (!failure.empty() && requests.log) requests.log->Failure("EXCEPT Line 1012: " + failure);
  if (failureOut != nullptr) *failureOut = failure;
  reply = std::move(text);
}

std::string PobierzDoPliku(const std::string& host, const std::string& path,
                           const MultipartForm& form, const std::string& fileName, bool proxy,
                           const ConnectionSettings& connection, const TransferProgress& progress) {
  std::error_code fileError;
  // The file is created before anything is sent, so an earlier file of this name loses its content
  // even when the request then fails.
  platform::HostFile file = platform::HostFile::CreateTruncate(
      platform::HostPath(fileName), platform::HostFile::kDefaultMode, fileError);
  if (!file.IsOpen()) throw std::runtime_error("Cannot create file \"" + fileName + "\"");
  RequestSettings settings = BaseSettings(connection);
  // Both flags must be set: the argument can switch the connection's proxy off for this request,
  // but not on.
  settings.connection.useProxy = connection.useProxy && proxy;
  settings.pumpEvents = true;
  settings.progress = progress;
  int64_t written = 0;
  // Every byte reaches the file or the transfer stops: a full disk must not
  // pass for a whole archive.
  BodySink sink{[&](const char* data, size_t size) {
                  if (!file.WriteAll(data, size, fileError)) return false;
                  written += static_cast<int64_t>(size);
                  return true;
                },
                nullptr};
  PostResult posted = PostForm(Url(host, path), form, settings, sink);
  // Closed before the result is decided, because a write error may show up only at the close.
  const bool closed = file.Close(fileError);
  // A request that worked but brought no bytes leaves written at 0 and so gives "0".
  return posted.ok && closed && written > 0 ? "1" : "0";
}

bool PobierzDoStrumienia(const std::string& host, const std::string& path,
                         const MultipartForm& form, std::string& stream,
                         const DownloaderRequests& requests, std::string* failure) {
  // The body bound stays at 0 here, meaning none.
  RequestSettings settings = BaseSettings(requests.connection);
  settings.progress = requests.progress;
  PostResult posted = PostForm(Url(host, path), form, settings, MemorySink(stream));
  if (!posted.ok && requests.log) requests.log->Failure("EXCEPT Line 1160: " + posted.error);
  if (failure) {
    if (!posted.ok)
      *failure = posted.error;
    else if (stream.empty())
      *failure = kEmptyReply;
    else
      failure->clear();
  }
  // This looks at the whole stream, including what it held before the call, so an empty reply is
  // noticed only when the caller passes an empty stream.
  return posted.ok && !stream.empty();
}

}  // namespace kestrova::net
