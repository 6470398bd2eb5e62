// Faults the demo data server injects for tests, per path, for a given
// number of requests: "--fault PATH=KIND[:ARG][*COUNT]".
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::tools {

enum class FaultKind {
  WrongDigest,  // "digest": the digest line does not match
  ShortDigest,  // "digest-short": digest of the body less its final LF CR
  NoEnd,        // "noend": no "<END>"
  CrLfRows,     // "crlf": rows ended CR LF instead of LF CR
  Message,      // "msg": a "MSG" reply instead of rows
  EmptyBody,    // "empty": 200 with no body
  Drop,         // "drop": the connection closes in the middle of the body
  Delay,        // "delay:MS": the answer starts after MS milliseconds
  Stall,        // "stall:MS": half the body, MS milliseconds of silence, the rest
  Trickle,      // "trickle:MS": the body in ten pieces MS milliseconds apart
  Drip,         // "drip:MS": the body one byte at a time, MS milliseconds apart
  Status,       // "status:CODE": an HTTP error status
  Redirect,     // "redirect[:CODE]": a redirect (302) to the same path
  Garbage,      // "garbage": a body that is no archive where one is expected
  Huge,         // "huge:MB": a text reply of MB megabytes, its length announced
  HugeChunked,  // "huge-chunked:MB": the same sent in chunks, no length announced
  Bomb,         // "bomb:MB": an index archive whose entry unpacks to MB MiB
};

struct Fault {
  std::string path;  // file name under /Mody/PRO/, or "*"
  FaultKind kind = FaultKind::WrongDigest;
  int argument = 0;
  int remaining = 1;
  std::string text;  // as given, for the log
};

/// Parses "PATH=KIND[:ARG][*COUNT]"; nullopt with ERROR set when malformed.
std::optional<Fault> ParseFault(const std::string& text, std::string* error);

class FaultPlan {
 public:
  void Add(Fault fault);
  /// The fault for the next request to FILE (one of its requests is used
  /// up), or nullopt.
  std::optional<Fault> Take(const std::string& file);

 private:
  std::mutex mutex_;
  std::vector<Fault> faults_;
};

}  // namespace kestrova::tools
