/*
 * Checks a reply against the MD5 in its first line and cuts out the part that callers keep.
 * SprawdzMD5 splits the reply at its first carriage return, hashes what follows and, on a
 * mismatch, hashes it again two characters shorter. KeptReply is a separate step that checks no
 * digest itself.
 */
#include "net/reply_digest.h"

#include <string>

#include "logs/worker_log.h"
#include "platform/md5.h"
#include "platform/text_encoding.h"

namespace kestrova::net {
namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t extra = 0;
    if (c < 0x80)
      extra = 0;
    else if ((c >> 5) == 6)
      extra = 1;
    else if ((c >> 4) == 14)
      extra = 2;
    else if ((c >> 3) == 30)
      extra = 3;
    else
      return false;
    // A sequence cut off by the end fails here, which keeps the loop below inside the bytes: with
    // 2 bytes left and extra 2, i + 2 reaches the size.
    if (i + extra >= bytes.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Log lines are UTF-8; a reply checked in Windows-1250 is shown as such.
std::string Printable(std::string_view bytes) {
  return IsUtf8(bytes) ? std::string(bytes) : platform::Cp1250ToUtf8(bytes);
}

}  // namespace

bool SprawdzMD5(std::string_view reply, int tag, logs::WorkerLog* log) {
  if (reply.empty()) return false;
  size_t cr = reply.find('\r');
  if (cr == std::string_view::npos) return false;
  // The digest line without its line feed and carriage return.
  std::string expected = UpperAscii(reply.substr(0, cr >= 1 ? cr - 1 : 0));
  std::string_view rest = reply.substr(cr + 1);
  if (log) log->Detail("CRC Length=" + std::to_string(rest.size()) + " Nr: " + std::to_string(tag));
  if (expected == platform::Md5HexUpper(rest)) return true;
  // The second try leaves out the last two characters: a rest of 10 bytes is hashed as 8, one of 0
  // or 1 byte as empty text.
  std::string_view shorter = rest.substr(0, rest.size() >= 2 ? rest.size() - 2 : 0);
  std::string local = platform::Md5HexUpper(shorter);
  if (expected == local) return true;
  if (log) {
    log->Detail("CRC ERROR !! Length=" + std::to_string(shorter.size()) +
                " Nr: " + std::to_string(tag));
    log->Detail("MD5 Err : \r" + Printable(shorter) + "\rZdalna :" + expected +
                "#\rLokalna :" + local);
  }
  return false;
}

// The result points into the caller's buffer and is valid only as long as that is.
std::string_view KeptReply(std::string_view reply) {
  size_t end = reply.find("<END>");
  return end == std::string_view::npos ? std::string_view() : reply.substr(0, end);
}

}  // namespace kestrova::net
