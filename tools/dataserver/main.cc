// dataserver: the demo data server. It answers the six paths under
// /Mody/PRO/ that the setup posts to, from a deterministic synthetic data
// set and a folder of component files, and can inject faults for tests.
#include <httplib.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/md5.h"
#include "platform/text_encoding.h"
#include "tools/dataserver/components.h"
#include "tools/dataserver/demo_data.h"
#include "tools/dataserver/faults.h"
#include "tools/dataserver/zip_bomb.h"

namespace kestrova::tools {
namespace {

constexpr char kPrefix[] = "/Mody/PRO/";
constexpr char kCookieName[] = "KVSESJA";

const char kHelp[] = R"(usage: dataserver [OPTIONS]

The demo data server of Kestrova PRO's setup. It answers HTTP POSTs of
multipart forms (text parts may be quoted-printable, Windows-1250) on:

  /Mody/PRO/LstInwUTF.php         group list: digest line (MD5 of the UTF-8
                                  text), header line, one row of 15 fields
                                  per group, "<END>"
  /Mody/PRO/LstFilesUTF.php       program file list (Beta=0): rows
                                  Nazwa;MD;ZIP;Wersja; digest over Windows-1250
  /Mody/PRO/get_zip.php           a component archive (FILE = its name up to
                                  the first ".")
  /Mody/PRO/LstIdxZIP.php         instrument index of GRP (30 fields a row),
                                  delivered as a ZIP whose first entry is the text
  /Mody/PRO/get_dat.php           date list of KAT (FL=0): start date, a header
                                  line, "<number>.txt;<last date>;" lines ended
                                  CR LF; digest over Windows-1250
  /Mody/PRO/get_zip_dane_pro.php  complete quote archive of DIR: a ZIP of
                                  "<group>/<number>.txt" entries with 6-byte
                                  records (22-byte in Akcje, Indexy_GPW, NC)

Text rows end with LF CR and every field with ";". Every reply sets the
cookie KVSESJA unless the request brought one back; the log records which.

Options:
  --bind ADDRESS      address to listen on (default 127.0.0.1)
  --port N            port (default 8470; 0 picks a free one)
  --groups N          number of investment groups (default 6, first ones:
                      Akcje, Fundusze_Inwestycyjne, Indexy_GPW, NC,
                      Złoto_i_Surowce, Obligacje_Skarbowe, ...)
  --instruments N     instruments per group (default 5; every fourth is
                      linked through G7 to the group's first)
  --days N            weekdays of quotes ending 2024-06-28 (default 60)
  --seed N            seed of the synthetic quotes (default 1)
  --rate KB           send every reply at most KB kilobytes a second, as a
                      real link would (default: as fast as it goes)
  --group-name NAME   the name of the next group instead of the demo one
                      (repeatable: the first gives group 1's name, ...)
  --new-day GROUP:K   instrument K (from 1) of GROUP has one quote more, on
                      the weekday after the last quote date (repeatable)
  --remove GROUP:K    instrument K (from 1) of GROUP is no longer listed
                      (repeatable)
  --archive-behind GROUP:K  the quote archive lacks the last day of
                      instrument K (from 1) of GROUP that the date list and
                      the index announce (a server contradicting itself;
                      repeatable)
  --components DIR    folder of program files published as component archives
  --component FILE    one more program file to publish, repeatable (for
                      example build/bin/Kestro.exe); each archive entry
                      carries the file's Unix mode
  --work DIR          where the component archives are packed (default: a
                      temporary folder removed at exit)
  --log FILE          append one line per request (default: standard output)
  --tls-cert FILE     serve HTTPS with this certificate (PEM) ...
  --tls-key FILE      ... and its private key (PEM); both or neither
  --redirect-to BASE  the redirect faults lead to BASE + the path (for example
                      http://127.0.0.1:8471) instead of this server over HTTP
  --fault FAULT       inject a fault, repeatable: PATH=KIND[:ARG][*COUNT]
                      PATH is a file name such as LstInwUTF.php, or "*";
                      COUNT requests get it (default 1). KIND is one of
                      digest, digest-short, noend, crlf, msg, empty, drop,
                      delay:MS, stall:MS, trickle:MS, drip:MS, status:CODE,
                      redirect[:CODE], garbage, huge:MB, huge-chunked:MB,
                      bomb:MB (an index archive unpacking to MB MiB)
  --help              this text

On start it prints "dataserver: listening on http://ADDRESS:PORT" (https://
with --tls-cert) and serves until SIGINT or SIGTERM.

Log lines are tab-separated KEY=VALUE pairs ("%", tab, CR and LF in values
written as %25, %09, %0D, %0A): request, method, path, fault, cookie,
header.NAME, then for every form field in the order sent part.NAME (its
content type), raw.NAME (as sent) and field.NAME (decoded, UTF-8).
)";

struct Options {
  std::string bind = "127.0.0.1";
  int port = 8470;
  DemoOptions data;
  std::string components;
  std::vector<std::string> componentFiles;
  std::string work;
  std::string log;
  std::vector<Fault> faults;
  long rateKBps = 0;    // every reply body at most this many kB a second; 0: as fast as it goes
  std::string tlsCert;  // with tlsKey: serve HTTPS
  std::string tlsKey;
  std::string redirectBase;  // where the redirect faults lead; empty: this server
};

// One form field in two shapes: raw holds the bytes as they came in the part, value the decoded
// UTF-8 text that the answers are chosen by. Both are logged, so a test can check the client's
// encoding as well as its meaning.
struct FormField {
  std::string name;
  std::string contentType;
  std::string raw;
  std::string value;
};

// The percent sign is escaped along with the separators, or a literal "%09" in a value could not
// be told from an escaped tab. A value of "5%" followed by a tab comes out as "5%25%09".
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '\t':
        out += "%09";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Gives -1 for anything but a hex digit, which the decoder below uses to tell an escape from a
// stray "=".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The multipart parser of cpp-httplib hands the parts over as sent, so the
// quoted-printable text parts are decoded here (soft line breaks removed).
std::string DecodeQuotedPrintable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    // A soft line break, "=" before CR LF, vanishes from the text. Each branch checks that the
    // characters it looks at exist, so an "=" at the very end falls through to the last one.
    if (i + 2 < text.size() + 0 && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;
    } else if (i + 1 < text.size() && text[i + 1] == '\n') {
      i += 1;
    } else if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      // Two hex digits make one byte: "=B3" gives 11 * 16 + 3 = 179. The result is still in the
      // part's own character set, so DecodeField converts it afterwards.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      // An "=" that starts no valid escape is kept as it is, and the characters after it are read
      // as ordinary text.
      out += '=';
    }
  }
  return out;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which bytes above 127 would be where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string DecodeField(const std::string& contentType, const std::string& raw) {
  // Quoted-printable must be undone first, since it yields the Windows-1250 bytes that the
  // conversion then reads. Text whose content type does not name that character set passes on
  // unconverted.
  std::string value = DecodeQuotedPrintable(raw);
  if (Lower(contentType).find("windows-1250") != std::string::npos) {
    value = platform::Cp1250ToUtf8(value);
  }
  return value;
}

class DataServer {
 public:
  // Keeps references to both arguments, so they must live as long as this object. The faults are
  // copied into a plan of its own, where their counts run down. A log that cannot be opened
  // raises, which Run turns into exit status 1.
  DataServer(const Options& options, const Components& components)
      : options_(options), data_(options.data), components_(components) {
    for (const auto& f : options.faults) faults_.Add(f);
    if (!options.log.empty()) {
      logFile_.open(options.log, std::ios::app | std::ios::binary);
      if (!logFile_) throw std::runtime_error("cannot open the log " + options.log);
    }
  }

  void Install(httplib::Server& server) {
    // The handler form with a ContentReader leaves the body unread until ReadForm asks for it. The
    // pattern admits one path segment without a slash, and the lambda holds this object's address,
    // so the object must outlive the server's listening.
    server.Post(R"(/Mody/PRO/([^/]+))",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { Handle(req, res, reader); });
  }

 private:
  // Reads the form, in the order the client sent its fields.
  static std::vector<FormField> ReadForm(const httplib::Request& req,
                                         const httplib::ContentReader& reader) {
    std::vector<FormField> fields;
    if (req.is_multipart_form_data()) {
      reader(
          [&](const httplib::MultipartFormData& part) {
            fields.push_back({part.name, part.content_type, "", ""});
            return true;
          },
          [&](const char* data, size_t size) {
            // A part may arrive in several chunks, which belong to the field opened last. Decoding
            // waits until the whole body is read, because a chunk may end in the middle of an
            // escape such as "=B3".
            fields.back().raw.append(data, size);
            return true;
          });
    } else {
      std::string body;
      reader([&](const char* data, size_t size) {
        body.append(data, size);
        return true;
      });
      httplib::Params params;
      // This branch takes URL-encoded forms. The query parser has already decoded the values, so
      // raw and value are the same here and the loop below leaves them alone.
      httplib::detail::parse_query_text(body, params);
      for (const auto& [name, value] : params) fields.push_back({name, "", value, value});
    }
    for (auto& f : fields) {
      if (f.value.empty()) f.value = DecodeField(f.contentType, f.raw);
    }
    return fields;
  }

  static std::string FieldValue(const std::vector<FormField>& fields, const std::string& name) {
    // The first field of a name wins. A missing field gives the same empty string as an empty one,
    // so callers cannot tell the two apart.
    for (const auto& f : fields) {
      if (f.name == name) return f.value;
    }
    return "";
  }

  // Digest line + text + "<END>", the digest over TEXT's bytes in the
  // encoding its caller checks, with the framing faults applied.
  static std::string Frame(const std::string& text, bool digestOverAnsi,
                           const std::optional<Fault>& fault) {
    // The kind without a fault is only a placeholder; each test below also checks that there is a
    // fault.
    FaultKind kind = fault ? fault->kind : FaultKind::Garbage;
    std::string digested = digestOverAnsi ? platform::Utf8ToCp1250(text) : text;
    // Leaves the last two bytes, normally the final LF CR, out of the digest only; the text itself
    // is sent whole. For "ab" LF CR the digest covers just "ab".
    if (fault && kind == FaultKind::ShortDigest && digested.size() >= 2) {
      digested.resize(digested.size() - 2);
    }
    std::string digest = platform::Md5HexUpper(digested);
    // The digest of another text keeps the right form and length, so a client fails at the
    // comparison and not while reading the line.
    if (fault && kind == FaultKind::WrongDigest) digest = platform::Md5HexUpper("inna treść");
    // The text goes out as it was passed in, UTF-8, even when the digest was taken over its
    // Windows-1250 form. The digest covers neither its own line nor the "<END>" mark.
    std::string reply = digest + "\n\r" + text;
    if (!(fault && kind == FaultKind::NoEnd)) reply += "<END>";
    return reply;
  }

  // Runs before Frame, so the digest is made over the changed rows and still matches them: a
  // client sees the wrong row ends or the message, not a digest error. Other kinds leave the rows
  // as they are.
  static std::string RowsWithFaults(std::string rows, const std::optional<Fault>& fault) {
    if (!fault) return rows;
    if (fault->kind == FaultKind::Message) {
      return "MSG;Serwer danych w trakcie aktualizacji – spróbuj później;";
    }
    if (fault->kind == FaultKind::CrLfRows) {
      // Both row ends are two bytes long, so they are swapped in place and the length stays the
      // same. The search goes on behind the swapped pair.
      for (size_t at = rows.find("\n\r"); at != std::string::npos; at = rows.find("\n\r", at + 2)) {
        rows[at] = '\r';
        rows[at + 1] = '\n';
      }
    }
    return rows;
  }

  // What Answer hands to Send. The body is shared by pointer, so a kept archive can be sent to
  // several clients at once without being copied; when file is set, the body is ignored.
  struct Reply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::shared_ptr<std::string> body = std::make_shared<std::string>();
    std::filesystem::path file;  // served from disk instead of BODY
  };

  Reply Answer(const std::string& file, const std::vector<FormField>& fields,
               const std::optional<Fault>& fault) {
    Reply reply;
    auto text = [&](const std::string& t) { *reply.body = t; };
    if (file == "LstInwUTF.php") {
      text(Frame(data_.GroupListHeader() + RowsWithFaults(data_.GroupListRows(), fault), false,
                 fault));
    } else if (file == "LstFilesUTF.php") {
      text(Frame(RowsWithFaults(components_.FileListRows(), fault), true, fault));
    } else if (file == "get_dat.php") {
      const DemoGroup* group = data_.FindGroup(FieldValue(fields, "KAT"));
      text(Frame(group ? RowsWithFaults(data_.DateList(*group), fault) : "", true, fault));
    } else if (file == "LstIdxZIP.php") {
      std::string grp = FieldValue(fields, "GRP");
      const DemoGroup* group = data_.FindGroup(grp);
      reply.contentType = "application/zip";
      if (fault && fault->kind == FaultKind::Garbage) {
        text("To nie jest archiwum ZIP.");
      } else if (fault && fault->kind == FaultKind::Bomb) {
        reply.body = std::make_shared<std::string>(
            ZipBomb((group ? group->name : std::string("brak")) + ".txt",
                    static_cast<uint32_t>(fault->argument)));
      } else if (group && !fault) {
        reply.body = IndexArchiveOf(*group);
      } else {
        std::string index =
            Frame(group ? RowsWithFaults(data_.IndexRows(*group), fault) : "", false, fault);
        text(BuildZip({{(group ? group->name : std::string("brak")) + ".txt", index}}));
      }
    } else if (file == "get_zip.php") {
      const Component* c = components_.ByStem(FieldValue(fields, "FILE"));
      reply.contentType = "application/zip";
      if (!c) {
        reply.status = 404;
        text("Nie ma takiego pliku.");
      } else {
        reply.file = c->archivePath;
      }
    } else if (file == "get_zip_dane_pro.php") {
      const DemoGroup* group = data_.FindGroup(FieldValue(fields, "DIR"));
      reply.contentType = "application/zip";
      if (!group) {
        reply.status = 404;
        text("Nie ma takiej grupy.");
      } else if (fault && fault->kind == FaultKind::Garbage) {
        text("To nie jest archiwum ZIP.");
      } else {
        reply.body = QuoteArchiveOf(*group);
      }
    } else {
      reply.status = 404;
      text("Nie ma takiej strony.");
    }
    return reply;
  }

  // Sends REPLY, with the transport faults: the body in pieces with pauses,
  // or cut off in the middle.
  static void Send(Reply reply, const std::optional<Fault>& fault, httplib::Response& res,
                   long rateKBps) {
    res.status = reply.status;
    size_t size = reply.file.empty() ? reply.body->size()
                                     : static_cast<size_t>(std::filesystem::file_size(reply.file));
    auto in = std::make_shared<std::ifstream>();
    if (!reply.file.empty()) in->open(reply.file, std::ios::binary);
    FaultKind kind = fault ? fault->kind : FaultKind::Garbage;
    int pause = fault ? fault->argument : 0;
    size_t pieces = !fault                       ? 1
                    : kind == FaultKind::Trickle ? 10
                    : kind == FaultKind::Stall   ? 2
                    : kind == FaultKind::Drip    ? std::max<size_t>(size, 1)
                                                 : 1;
    bool drop = fault && kind == FaultKind::Drop;
    // A link of RATE_KBPS: pieces of 64 kB, each sent no earlier than the
    // rate allows since the body began.
    auto began = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
    res.set_content_provider(
        size, reply.contentType,
        [reply, in, size, pieces, pause, drop, rateKBps, began](size_t offset, size_t length,
                                                                httplib::DataSink& sink) {
          size_t cut = drop ? size / 2 : size;
          size_t piece = pieces > 1 ? (size + pieces - 1) / pieces : length;
          if (piece == 0) piece = 1;
          size_t n = std::min({length, piece, rateKBps > 0 ? size_t{1} << 16 : size_t{1} << 20});
          if (rateKBps > 0) {
            if (!began->has_value()) *began = std::chrono::steady_clock::now();
            std::this_thread::sleep_until(
                **began + std::chrono::microseconds(static_cast<long long>(
                              offset * 1000000.0 / (static_cast<double>(rateKBps) * 1024))));
          }
          if (drop && offset + n > cut) n = cut > offset ? cut - offset : 0;
          if (n == 0) return false;  // the connection goes down mid-body
          if (reply.file.empty()) {
            sink.write(reply.body->data() + offset, n);
          } else {
            std::vector<char> buffer(n);
            in->seekg(static_cast<std::streamoff>(offset));
            in->read(buffer.data(), static_cast<std::streamsize>(n));
            if (static_cast<size_t>(in->gcount()) != n) return false;
            sink.write(buffer.data(), n);
          }
          if (pieces > 1 && offset + n < size) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
          }
          return true;
        });
  }

  void Handle(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& reader) {
    std::vector<FormField> fields = ReadForm(req, reader);
    std::string file = req.path.substr(sizeof(kPrefix) - 1);
    std::optional<Fault> fault = faults_.Take(file);
    long number = ++requests_;

    // The session cookie: set on a request that does not bring it back.
    std::string cookieState = "absent";
    std::string cookieHeader = req.get_header_value("Cookie");
    std::string prefix = std::string(kCookieName) + "=";
    if (size_t at = cookieHeader.find(prefix); at != std::string::npos) {
      std::string value = cookieHeader.substr(at + prefix.size());
      value = value.substr(0, value.find(';'));
      std::lock_guard lock(mutex_);
      cookieState = issued_.count(value) ? "returned" : "foreign";
    }
    std::string setCookie;
    if (cookieState != "returned") {
      std::lock_guard lock(mutex_);
      setCookie =
          "s" + std::to_string(options_.data.seed) + "x" + std::to_string(issued_.size() + 1);
      issued_.insert(setCookie);
      res.set_header("Set-Cookie", std::string(kCookieName) + "=" + setCookie + "; Path=/");
    }

    std::string line = "request=" + std::to_string(number) + "\tmethod=" + req.method +
                       "\tpath=" + Escape(req.path) +
                       "\tfault=" + (fault ? Escape(fault->text) : std::string("none")) +
                       "\tcookie=" + cookieState +
                       (setCookie.empty() ? "" : "\tset-cookie=" + setCookie);
    for (const auto& [name, value] : req.headers) {
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
          name == "LOCAL_PORT") {
        continue;
      }
      line += "\theader." + name + "=" + Escape(value);
    }
    for (const auto& f : fields) {
      line += "\tpart." + Escape(f.name) + "=" + Escape(f.contentType) + "\traw." + Escape(f.name) +
              "=" + Escape(f.raw) + "\tfield." + Escape(f.name) + "=" + Escape(f.value);
    }
    WriteLog(line);

    if (fault && fault->kind == FaultKind::Delay) {
      std::this_thread::sleep_for(std::chrono::milliseconds(fault->argument));
    }
    if (fault && fault->kind == FaultKind::Status) {
      res.status = fault->argument;
      res.set_content("Błąd serwera danych (próba).", "text/plain; charset=utf-8");
      return;
    }
    if (fault && fault->kind == FaultKind::Redirect) {
      res.status = fault->argument;
      res.set_header("Location",
                     (options_.redirectBase.empty() ? "http://" + req.get_header_value("Host")
                                                    : options_.redirectBase) +
                         req.path);
      res.set_content("Przeniesiono.", "text/plain; charset=utf-8");
      return;
    }
    if (fault && fault->kind == FaultKind::EmptyBody) {
      res.status = 200;
      res.set_content("", "text/plain");
      return;
    }
    if (fault && (fault->kind == FaultKind::Huge || fault->kind == FaultKind::HugeChunked)) {
      SendHuge(res, int64_t{fault->argument} << 20, fault->kind == FaultKind::HugeChunked);
      return;
    }
    Send(Answer(file, fields, fault), fault, res, options_.rateKBps);
  }

  // A text reply of SIZE bytes made as it is sent, never held: a digest
  // line, then rows without end.
  static void SendHuge(httplib::Response& res, int64_t size, bool chunked) {
    static const std::string head = platform::Md5HexUpper("duzo") + "\n\r";
    static const std::string row = "100001;Akcje;100001;Bardzo długa lista;\n\r";
    auto fill = [](size_t offset, size_t length, std::string& out) {
      out.resize(length);
      for (size_t i = 0; i < length; ++i) {
        const size_t at = offset + i;
        out[i] = at < head.size() ? head[at] : row[(at - head.size()) % row.size()];
      }
    };
    res.status = 200;
    const size_t total = static_cast<size_t>(size);
    if (chunked) {
      auto sent = std::make_shared<size_t>(0);
      res.set_chunked_content_provider(
          "text/plain; charset=utf-8", [total, sent, fill](size_t, httplib::DataSink& sink) {
            if (*sent >= total) {
              sink.done();
              return true;
            }
            std::string piece;
            fill(*sent, std::min<size_t>(total - *sent, 1 << 16), piece);
            *sent += piece.size();
            return sink.write(piece.data(), piece.size());
          });
      return;
    }
    res.set_content_provider(total, "text/plain; charset=utf-8",
                             [fill](size_t offset, size_t length, httplib::DataSink& sink) {
                               std::string piece;
                               fill(offset, std::min<size_t>(length, 1 << 16), piece);
                               return sink.write(piece.data(), piece.size());
                             });
  }

  void WriteLog(const std::string& line) {
    // Keeps lines from different threads whole. Callers must not hold the mutex already, as it is
    // not recursive.
    std::lock_guard lock(mutex_);
    std::ostream& out = logFile_.is_open() ? static_cast<std::ostream&>(logFile_) : std::cout;
    out << line << "\n";
    // Flushed after each line so that a test can read the log while the server is still running.
    out.flush();
  }

  const Options& options_;
  /// The group's quote archive, compressed on its first request and kept:
  /// the demo data never change while the server runs, so serving it again
  /// costs no more than handing out the kept bytes.
  std::shared_ptr<std::string> QuoteArchiveOf(const DemoGroup& group) {
    // Held while the archive is built, so a second request for the same group waits and then
    // shares the result instead of building it again.
    std::lock_guard lock(archivesMutex_);
    // The lookup puts in a null pointer for a new name, which marks an archive not built yet. The
    // reference writes the result straight into the map.
    std::shared_ptr<std::string>& kept = archives_[group.name];
    if (!kept) kept = std::make_shared<std::string>(data_.QuoteArchive(group));
    return kept;
  }

  // A group's index archive without faults, built once like its quote
  // archive (the demo data do not change while the server runs).
  std::shared_ptr<std::string> IndexArchiveOf(const DemoGroup& group) {
    // Uses the same mutex as the quote archives but a map of its own, since both are keyed by the
    // group name.
    std::lock_guard lock(archivesMutex_);
    std::shared_ptr<std::string>& kept = indexArchives_[group.name];
    if (!kept) {
      kept = std::make_shared<std::string>(
          BuildZip({{group.name + ".txt", Frame(data_.IndexRows(group), false, std::nullopt)}}));
    }
    return kept;
  }

  DemoData data_;
  const Components& components_;
  std::mutex archivesMutex_;
  std::map<std::string, std::shared_ptr<std::string>> archives_;
  std::map<std::string, std::shared_ptr<std::string>> indexArchives_;
  FaultPlan faults_;
  std::atomic<long> requests_{0};
  // Guards issued_ and the log output. Archives have a separate mutex, so compressing one does not
  // hold up the cookies and log lines of other requests.
  std::mutex mutex_;
  std::set<std::string> issued_;
  std::ofstream logFile_;
};

bool ParseNumber(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // An empty text is rejected explicitly, because strtol would read it as 0 and leave nothing
  // behind to complain about. A number too large for long is clamped by strtol and then fails the
  // range check as long as the limits are narrower than long.
  if (*text == '\0' || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

// Reads the command line into OPTIONS. An exit status when the program ends
// here (the help, or 2 for a wrong option); nullopt to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << "dataserver: " << arg << " needs a value (see --help)\n";
      return 2;
    }
    const char* value = argv[++i];
    long n = 0;
    auto number = [&](long low, long high) {
      if (!ParseNumber(value, low, high, &n)) {
        std::cerr << "dataserver: " << arg << " takes a number from " << low << " to " << high
                  << "\n";
        return false;
      }
      return true;
    };
    if (arg == "--bind")
      options.bind = value;
    else if (arg == "--port") {
      if (!number(0, 65535)) return 2;
      options.port = static_cast<int>(n);
    } else if (arg == "--groups") {
      if (!number(0, 256)) return 2;
      options.data.groups = static_cast<int>(n);
    } else if (arg == "--instruments") {
      if (!number(0, 4096)) return 2;
      options.data.instrumentsPerGroup = static_cast<int>(n);
    } else if (arg == "--days") {
      if (!number(0, 14000)) return 2;
      options.data.days = static_cast<int>(n);
    } else if (arg == "--seed") {
      if (!number(0, 2147483647)) return 2;
      options.data.seed = static_cast<uint64_t>(n);
    } else if (arg == "--new-day" || arg == "--remove" || arg == "--archive-behind") {
      const std::string text = value;
      const std::size_t colon = text.rfind(':');
      long k = 0;
      if (colon == std::string::npos || colon == 0 ||
          !ParseNumber(text.c_str() + colon + 1, 1, 4096, &k)) {
        std::cerr << "dataserver: " << arg << " takes GROUP:K (K from 1)\n";
        return 2;
      }
      (arg == "--new-day"  ? options.data.newDay
       : arg == "--remove" ? options.data.removed
                           : options.data.archiveBehind)
          .emplace_back(text.substr(0, colon), static_cast<int>(k));
    } else if (arg == "--group-name") {
      options.data.names.push_back(value);
    } else if (arg == "--rate") {
      if (!number(0, 10000000)) return 2;
      options.rateKBps = n;
    } else if (arg == "--components")
      options.components = value;
    else if (arg == "--component")
      options.componentFiles.push_back(value);
    else if (arg == "--work")
      options.work = value;
    else if (arg == "--log")
      options.log = value;
    else if (arg == "--tls-cert")
      options.tlsCert = value;
    else if (arg == "--tls-key")
      options.tlsKey = value;
    else if (arg == "--redirect-to")
      options.redirectBase = value;
    else if (arg == "--fault") {
      std::string error;
      auto fault = ParseFault(value, &error);
      if (!fault) {
        std::cerr << "dataserver: " << error << "\n";
        return 2;
      }
      options.faults.push_back(*fault);
    } else {
      std::cerr << "dataserver: unknown option " << arg << " (see --help)\n";
      return 2;
    }
  }
  return std::nullopt;
}

// SIGINT and SIGTERM are blocked here and taken by a thread that stops the
// server; the set of the two.
sigset_t BlockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must be called before any thread is started: new threads inherit the mask, and one with the
  // signals unblocked could take a stop signal with its default action, ending the process without
  // clean-up.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection that the client has closed then fails with an error instead of killing
  // the process.
  signal(SIGPIPE, SIG_IGN);
  return stopSignals;
}

// The published component archives and the folder they are made in: the
// one asked for, or a temporary one removed when the server ends.
class ComponentFolder {
 public:
  ~ComponentFolder() {
    if (own_) {
      // The error_code form reports a failure without raising, since an exception leaving a
      // destructor would end the program.
      std::error_code ec;
      std::filesystem::remove_all(workDir_, ec);
    }
  }
  /// Publishes the files of OPTIONS.components and OPTIONS.componentFiles;
  /// raises when it cannot.
  void Prepare(const Options& options) {
    // Without files to publish no folder is made and the component list stays empty.
    if (options.components.empty() && options.componentFiles.empty()) return;
    workDir_ = options.work;
    if (workDir_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "dataserver-XXXXXX").string();
      // mkdtemp replaces the X characters in the buffer with the name it made, so the string must
      // be writable and holds the real path afterwards.
      if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a work folder");
      workDir_ = pattern;
      // Set only once the folder exists. A folder given with --work keeps this false and is left
      // in place at the end.
      own_ = true;
    }
    std::vector<std::filesystem::path> files;
    if (!options.components.empty()) files = Components::FilesOf(options.components);
    files.insert(files.end(), options.componentFiles.begin(), options.componentFiles.end());
    components_ = Components(files, workDir_);
  }
  const Components& Published() const { return components_; }

 private:
  std::filesystem::path workDir_;
  bool own_ = false;
  Components components_;
};

// Binds the listening socket; the port it listens on, 0 when it cannot.
int Bind(httplib::Server& server, const Options& options) {
  if (options.port == 0) {
    // The library returns a negative number on failure, which is turned into the 0 that Run tests
    // for.
    int port = server.bind_to_any_port(options.bind);
    return port > 0 ? port : 0;
  }
  return server.bind_to_port(options.bind, options.port) ? options.port : 0;
}

// Serves until a stop signal comes.
void ServeUntilStopped(httplib::Server& server, sigset_t stopSignals) {
  std::atomic<bool> listenEnded{false};
  std::thread stopper([&server, &listenEnded, stopSignals] {
    int received = 0;
    // Relies on the signals having been blocked by BlockStopSignals. Stopping from an ordinary
    // thread also avoids calling the library inside a signal handler, where little is allowed.
    sigwait(&stopSignals, &received);
    // A stop before the server has started listening would be lost and
    // leave it serving for ever: a signal that comes right after start-up
    // waits until the server runs.
    while (!server.is_running() && !listenEnded) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.stop();
  });
  server.listen_after_bind();
  // Must be set before the waiter is woken: if the server never began to run, this flag is the
  // only thing that ends the waiter's loop.
  listenEnded = true;
  // listen_after_bind only returns after a stop; wake the waiter if the
  // server ended some other way.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // The thread uses the server and the flag by reference, so it has to finish before this function
  // returns.
  stopper.join();
}

int Run(int argc, char** argv) {
  Options options;
  if (std::optional<int> status = ParseOptions(argc, argv, options)) return *status;
  // Comes before the work folder is made: a stop signal during the preparation stays pending until
  // the waiter takes it, so the program still ends the normal way and removes its temporary
  // folder.
  const sigset_t stopSignals = BlockStopSignals();

  // The order of these declarations matters. Locals are destroyed in reverse, so the server goes
  // first, then the handler it calls, then the folder and the options that the handler refers to.
  ComponentFolder components;
  std::unique_ptr<DataServer> handler;
  try {
    components.Prepare(options);
    handler = std::make_unique<DataServer>(options, components.Published());
  } catch (const std::exception& e) {
    std::cerr << "dataserver: " << e.what() << "\n";
    return 1;
  }
  if (options.tlsCert.empty() != options.tlsKey.empty()) {
    std::cerr << "dataserver: --tls-cert and --tls-key go together\n";
    return 2;
  }
  const bool tls = !options.tlsCert.empty();
  std::unique_ptr<httplib::Server> server;
  if (tls) {
    auto secure =
        std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
    // The constructor does not raise for a bad certificate or key; this check finds it before the
    // port is bound.
    if (!secure->is_valid()) {
      std::cerr << "dataserver: cannot use the certificate " << options.tlsCert << " and key "
                << options.tlsKey << "\n";
      return 1;
    }
    server = std::move(secure);
  } else {
    server = std::make_unique<httplib::Server>();
  }
  handler->Install(*server);
  const int port = Bind(*server, options);
  if (port == 0) {
    std::cerr << "dataserver: cannot listen on " << options.bind << ":" << options.port << "\n";
    return 1;
  }
  // Printed after binding, so with --port 0 it names the port the system picked. std::endl flushes
  // the line at once for a script that waits for it.
  std::cout << "dataserver: listening on " << (tls ? "https://" : "http://") << options.bind << ":"
            << port << std::endl;
  ServeUntilStopped(*server, stopSignals);
  return 0;
}

}  // namespace
}  // namespace kestrova::tools

int main(int argc, char** argv) { return kestrova::tools::Run(argc, argv); }
