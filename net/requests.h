// The four request routines to the data server, two for each thread: the
// text requests NET_PobierzForm (wizard) and WyslijFormularz (downloader),
// the binary requests PobierzDoPliku (wizard, to a file) and
// PobierzDoStrumienia (downloader, to memory). Each posts FORM to
// "http://" + HOST + PATH with one new client and releases it before it
// returns; none of them raises for a failed request.
#pragma once

#include <string>

#include "logs/install_log.h"
#include "net/multipart_form.h"
#include "net/reply_bounds.h"
#include "net/request_settings.h"

namespace kestrova::net {

/// Text request of the wizard. REPLY reads "0" until the request has ended,
/// then the reply text (UTF-8; with ZIPPED the first entry of the archive
/// that arrived), or "ERR : " + the failure's message. Writes the
/// "SystemTime: " line to the install log LOG first and keeps the window
/// painted through the event pump while it waits. A reply (with ZIPPED the
/// archive, and its entry unpacked) of more than MAX_REPLY bytes fails.
void NET_PobierzForm(const std::string& host, const std::string& path, const MultipartForm& form,
                     bool zipped, std::string& reply, const ConnectionSettings& connection,
                     logs::InstallLog* log, int64_t maxReply = kTextReplyBound);

/// Text request of the downloader; as NET_PobierzForm without the install
/// log line and the event pump. A failure also writes the failure line
/// "EXCEPT Line 1012: " + message.
/// FAILURE, when given, receives the message (empty when none).
void WyslijFormularz(const std::string& host, const std::string& path, const MultipartForm& form,
                     bool zipped, std::string& reply, const DownloaderRequests& requests,
                     int64_t maxReply = kTextReplyBound, std::string* failure = nullptr);

/// Binary request of the wizard: the body goes to FILE_NAME (a Windows path,
/// created anew; std::runtime_error when it cannot be created). "1" when the
/// reply arrived and is not empty, else "0". The proxy of the connection is
/// used only when PROXY is set too. PROGRESS receives the transfer. The file
/// stays, even empty or incomplete.
std::string PobierzDoPliku(const std::string& host, const std::string& path,
                           const MultipartForm& form, const std::string& fileName, bool proxy,
                           const ConnectionSettings& connection,
                           const TransferProgress& progress = {});

/// Binary request of the downloader: the body is appended to STREAM. True
/// when the reply arrived and the stream is not empty. A failure also writes
/// the failure line "EXCEPT Line 1160: " + message. FAILURE, when given,
/// receives why the result is false: the failure's message, or
/// kEmptyReply when the request worked but nothing arrived.
bool PobierzDoStrumienia(const std::string& host, const std::string& path,
                         const MultipartForm& form, std::string& stream,
                         const DownloaderRequests& requests, std::string* failure = nullptr);

/// The reason of a binary request whose reply arrived empty.
inline constexpr const char* kEmptyReply = "the reply is empty";

}  // namespace kestrova::net
