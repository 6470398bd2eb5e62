// A data server reply on any bytes, as the downloader takes it in: the text
// before "<END>", its digest check, the split into rows of fields (as sent
// and through Windows-1250), and every field read as a date. The same bytes
// framed with their own digest line must pass the check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/dates.h"
#include "net/reply_digest.h"
#include "net/reply_rows.h"
#include "platform/md5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace net = kestrova::net;
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  std::string_view kept = net::KeptReply(reply);
  net::SprawdzMD5(kept, 0);

  std::string framed = kestrova::platform::Md5HexUpper(reply) + "\n\r" + std::string(reply);
  if (!net::SprawdzMD5(framed, 1)) std::abort();

  for (bool toAnsi : {false, true}) {
    net::ReplyRows rows;
    net::SplitReplyRows(reply, rows, toAnsi);
    for (const auto& row : rows) {
      for (const std::string& field : row) {
        try {
          kestrova::base::TekstNaDate(field);
        } catch (const kestrova::base::InvalidDateError&) {
          // A day its month lacks: the caller's own failure, not a crash.
        }
      }
    }
  }
  return 0;
}
