// SprawdzMD5: the check of a data server reply's digest line. The first line
// of a reply is 32 hexadecimal digits, a line feed and a carriage return;
// the digits are the MD5 of the rest of the reply, or of the rest less its
// last two characters, over the bytes in the encoding the caller chose.
#pragma once

#include <string_view>

namespace kestrova::logs {
class WorkerLog;
}

namespace kestrova::net {

/// True when the digest line of REPLY (bytes) matches, on either try; digits
/// of either letter case pass. TAG names the caller in the downloader's
/// detailed lines, which go to LOG when it is given (DetailedLog decides).
bool SprawdzMD5(std::string_view reply, int tag, logs::WorkerLog* log = nullptr);

/// The text of a reply that callers keep: everything before the first
/// "<END>", or nothing when the reply has none.
std::string_view KeptReply(std::string_view reply);

}  // namespace kestrova::net
