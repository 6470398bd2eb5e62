// Checks that the cross-built libraries work in a Windows program: a keyed
// SQLCipher database written and read back, a ZIP entry through libzip, a
// DEFLATE round trip through libdeflate, AES-256-GCM and MD5 through OpenSSL,
// and libcurl's Schannel back end, with transfers over loopback when the
// libraries script serves them. Run with no arguments it runs those
// checks; --write-db FILE KEY TEXT and --read-db FILE KEY move a keyed
// database to and from another platform's sqlcipher.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <zip.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Returns a path with no file at it: a leftover of an earlier run is removed first, so a database
// or archive starts from nothing. Each test gets a folder of its own name; outside a test there is
// no test info and "main" is used. The folder is not removed afterwards.
std::filesystem::path scratch(const std::string& name) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() /
             ("kestrova-smoke-" + std::string(info ? info->name() : "main"));
  std::filesystem::create_directories(dir);
  auto path = dir / name;
  std::filesystem::remove(path);
  return path;
}

// Owns one keyed connection for the length of a scope. The constructor reports nothing: a wrong
// key shows only when a statement first reads the file, so callers look at the result of exec or
// one.
struct Db {
  sqlite3* handle = nullptr;
  Db(const std::string& file, const std::string& key) {
    // A failed open can still leave a handle that holds the error message, and it needs closing
    // too, which the destructor does.
    if (sqlite3_open(file.c_str(), &handle) != SQLITE_OK) return;
    // The key has to be set before the first statement touches the file's pages.
    sqlite3_key(handle, key.data(), static_cast<int>(key.size()));
  }
  ~Db() { sqlite3_close(handle); }
  int exec(const std::string& sql) {
    return sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
  }
  // The first column of the first row, or "" with *rc set to the error.
  std::string one(const std::string& sql, int* rc = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int result = sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr);
    std::string value;
    if (result == SQLITE_OK) {
      // A query without rows ends with SQLITE_DONE, which is passed on in rc and is not SQLITE_OK.
      // A row whose column is NULL gives "" with SQLITE_OK.
      result = sqlite3_step(stmt);
      if (result == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        // Copied now, since the text belongs to the statement and is gone once that is finalized.
        value = text ? reinterpret_cast<const char*>(text) : "";
        result = SQLITE_OK;
      }
    }
    // Without this sqlite3_close would refuse with SQLITE_BUSY and leave the connection open. A
    // null statement, after a failed prepare, is accepted.
    sqlite3_finalize(stmt);
    if (rc) *rc = result;
    return value;
  }
};

// Each block closes its connection before the next one opens the file, so every key is tried on
// what is on disk and not on an open connection's state.
TEST(SqlCipher, KeyedDatabaseReopensOnlyWithItsKey) {
  auto file = scratch("settings.db").string();
  {
    Db db(file, "secret");
    ASSERT_FALSE(db.one("PRAGMA cipher_version").empty()) << "no codec in the library";
    EXPECT_EQ(db.one("PRAGMA cipher_provider"), "openssl");
    ASSERT_EQ(db.exec("CREATE TABLE settings(name TEXT, value TEXT);"
                      "INSERT INTO settings VALUES('check', 'ok');"),
              SQLITE_OK);
  }
  {
    Db db(file, "secret");
    EXPECT_EQ(db.one("SELECT value FROM settings WHERE name = 'check'"), "ok");
    // Re-encrypts the existing database under the new key; 5 is the length of "other".
    ASSERT_EQ(sqlite3_rekey(db.handle, "other", 5), SQLITE_OK);
  }
  {
    Db db(file, "secret");
    int rc = 0;
    // Opening and keying succeed even with the old key; reading the schema makes the library
    // decrypt the first page and notice.
    db.one("SELECT count(*) FROM sqlite_master", &rc);
    EXPECT_EQ(rc, SQLITE_NOTADB);
  }
  Db db(file, "other");
  EXPECT_EQ(db.one("SELECT value FROM settings WHERE name = 'check'"), "ok");
  // Not plain SQLite: the header is encrypted too.
  std::array<char, 16> head{};
  std::FILE* raw = std::fopen(file.c_str(), "rb");
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(std::fread(head.data(), 1, head.size(), raw), head.size());
  std::fclose(raw);
  // Compares the 15 visible characters; the sixteenth byte of a plain header is a zero.
  EXPECT_NE(std::memcmp(head.data(), "SQLite format 3", 15), 0);
}

TEST(Libzip, EntryWrittenReadsBack) {
  auto file = scratch("payload.zip").string();
  const std::string text(10000, 'k');
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << error;
  // The last argument 0 means libzip neither frees nor copies the buffer, so text must live until
  // zip_close, which does the compressing and writing.
  zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
  ASSERT_GE(zip_file_add(archive, "folder/entry.txt", source, ZIP_FL_ENC_UTF_8), 0);
  ASSERT_EQ(zip_close(archive), 0);

  archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr) << error;
  zip_stat_t stat;
  ASSERT_EQ(zip_stat(archive, "folder/entry.txt", 0, &stat), 0);
  EXPECT_EQ(stat.size, text.size());
  // Ten thousand equal letters must shrink, which shows that the entry was deflated and not just
  // stored.
  EXPECT_LT(stat.comp_size, stat.size);
  zip_file_t* entry = zip_fopen(archive, "folder/entry.txt", 0);
  ASSERT_NE(entry, nullptr);
  std::string back(text.size(), '\0');
  EXPECT_EQ(zip_fread(entry, back.data(), back.size()), static_cast<zip_int64_t>(text.size()));
  zip_fclose(entry);
  zip_close(archive);
  EXPECT_EQ(back, text);
}

TEST(Libdeflate, CompressedDataInflates) {
  std::string text;
  // Repeats after 37 lines, so it packs well: 542 lines of 9 bytes and 1458 of 10 make 19458
  // bytes, and the packed size must stay below 4864.
  for (int i = 0; i < 2000; ++i) text += "wiersz " + std::to_string(i % 37) + "\n";
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(6), libdeflate_free_compressor);
  // The bound is the worst case for this input length; the compressor returns 0 when the output
  // does not fit.
  std::vector<char> packed(libdeflate_deflate_compress_bound(compressor.get(), text.size()));
  size_t size = libdeflate_deflate_compress(compressor.get(), text.data(), text.size(),
                                            packed.data(), packed.size());
  ASSERT_GT(size, 0u);
  EXPECT_LT(size, text.size() / 4);
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  std::string back(text.size(), '\0');
  size_t got = 0;
  // With a place for the actual size, output shorter than the buffer also counts as success, so
  // the comparison below uses got.
  ASSERT_EQ(libdeflate_deflate_decompress(decompressor.get(), packed.data(), size, back.data(),
                                          back.size(), &got),
            LIBDEFLATE_SUCCESS);
  EXPECT_EQ(back.substr(0, got), text);
  // A damaged stream is refused, not inflated into garbage.
  packed[0] = static_cast<char>(0xff);
  EXPECT_NE(libdeflate_deflate_decompress(decompressor.get(), packed.data(), size, back.data(),
                                          back.size(), &got),
            LIBDEFLATE_SUCCESS);
}

TEST(OpenSsl, Md5AndAesGcm) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ASSERT_EQ(EVP_Digest("abc", 3, digest, &length, EVP_md5(), nullptr), 1);
  char hex[33] = {};
  // Each call writes two digits and a zero that the next call overwrites; the last, at offset 30,
  // puts its zero in hex[32].
  for (unsigned i = 0; i < length && i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");

  const unsigned char key[32] = {1, 2, 3};
  const unsigned char iv[12] = {4, 5, 6};
  const std::string plain = "zażółć gęślą jaźń";
  // GCM adds no padding, so the sealed text is as long as the plain text and the final call adds
  // no bytes.
  std::vector<unsigned char> sealed(plain.size());
  unsigned char tag[16];
  int n = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, iv), 1);
  ASSERT_EQ(EVP_EncryptUpdate(ctx, sealed.data(), &n,
                              reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())),
            1);
  ASSERT_EQ(EVP_EncryptFinal_ex(ctx, sealed.data() + n, &n), 1);
  // The tag exists only after the final call, and must be read before open starts the context
  // anew.
  ASSERT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag), 1);

  // Decrypts with the stored tag, its last byte replaced by the argument, so one routine serves
  // both the accepted and the refused case. It reuses ctx, which must not be freed before the last
  // call.
  auto open = [&](unsigned char last_tag_byte) {
    std::vector<unsigned char> out(sealed.size());
    unsigned char check[16];
    std::memcpy(check, tag, 16);
    check[15] = last_tag_byte;
    int m = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, iv);
    EVP_DecryptUpdate(ctx, out.data(), &m, sealed.data(), static_cast<int>(sealed.size()));
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, check);
    // The update has already put plain text into out; only this call checks the tag, so out is
    // given back only when it succeeds.
    bool ok = EVP_DecryptFinal_ex(ctx, out.data() + m, &m) == 1;
    return ok ? std::string(out.begin(), out.end()) : std::string("<refused>");
  };
  EXPECT_EQ(open(tag[15]), plain);
  EXPECT_EQ(open(static_cast<unsigned char>(tag[15] ^ 1)), "<refused>");
  EVP_CIPHER_CTX_free(ctx);
}

TEST(Curl, SchannelHttpOnly) {
  ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  ASSERT_NE(info->ssl_version, nullptr);
  EXPECT_NE(std::string(info->ssl_version).find("Schannel"), std::string::npos)
      << info->ssl_version;
  EXPECT_TRUE(info->features & CURL_VERSION_SSL);
  std::vector<std::string> protocols;
  for (auto p = info->protocols; *p; ++p) protocols.emplace_back(*p);
  // The whole list is compared, so a library built with any further protocol fails here.
  EXPECT_EQ(protocols, (std::vector<std::string>{"http", "https"}));
  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  // Setting the URL connects to nothing; this only asks whether the handle takes an https address.
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_URL, "https://localhost/"), CURLE_OK);
  curl_easy_cleanup(easy);
  curl_global_cleanup();
}

// What a transfer brought back: curl's result, the HTTP status and the body.
struct Fetched {
  // Starts as a failure, so a fetch that gets no handle cannot pass for a success.
  CURLcode result = CURLE_FAILED_INIT;
  long status = 0;
  std::string body;
};

// curl may deliver one body in several pieces, hence the append. Returning any count other than
// the bytes given would make it abort the transfer.
size_t keep(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// An HTTP error status still gives CURLE_OK, so callers check status separately; it stays 0 when
// no response came.
Fetched fetch(const std::string& url, const char* ca_file) {
  Fetched got;
  CURL* easy = curl_easy_init();
  if (!easy) return got;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keep);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &got.body);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, 20L);
  // Keeps a proxy named in the environment from taking the loopback requests.
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  // With a CA file, the server's certificate is checked against that file instead of the system's
  // store.
  if (ca_file) curl_easy_setopt(easy, CURLOPT_CAINFO, ca_file);
  got.result = curl_easy_perform(easy);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &got.status);
  curl_easy_cleanup(easy);
  return got;
}

// The libraries script serves a file on loopback over HTTP and HTTPS (a
// certificate for "localhost") and names the URLs and CA files here.
TEST(Curl, LoopbackTransfersCheckTheCaFile) {
  const char* http = std::getenv("KESTROVA_SMOKE_HTTP");
  const char* https = std::getenv("KESTROVA_SMOKE_HTTPS");
  const char* ca = std::getenv("KESTROVA_SMOKE_CA");
  const char* other_ca = std::getenv("KESTROVA_SMOKE_OTHER_CA");
  if (!http || !https || !ca || !other_ca) GTEST_SKIP() << "no loopback server named";
  curl_global_init(CURL_GLOBAL_DEFAULT);
  Fetched plain = fetch(http, nullptr);
  EXPECT_EQ(plain.result, CURLE_OK) << curl_easy_strerror(plain.result);
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body, "kestrova-smoke\n");
  Fetched trusted = fetch(https, ca);
  EXPECT_EQ(trusted.result, CURLE_OK) << curl_easy_strerror(trusted.result);
  EXPECT_EQ(trusted.body, "kestrova-smoke\n");
  // The same server with a CA that did not sign its certificate: the handshake fails before a
  // request is sent, so the body must be empty.
  Fetched refused = fetch(https, other_ca);
  EXPECT_EQ(refused.result, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(refused.result);
  EXPECT_EQ(refused.body, "");
  curl_global_cleanup();
}

// Replaces whatever file stands there, and returns the program's exit code. The early returns
// still close the database through Db's destructor.
int write_db(const char* file, const std::string& key, const char* text) {
  std::filesystem::remove(file);
  Db db(file, key);
  sqlite3_stmt* stmt = nullptr;
  if (db.exec("CREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT)") != SQLITE_OK ||
      sqlite3_prepare_v2(db.handle, "INSERT INTO settings VALUES('check', ?)", -1, &stmt,
                         nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "write-db: %s\n", sqlite3_errmsg(db.handle));
    return 1;
  }
  // Bound instead of pasted into the SQL, so quotes in the text are stored as they are. Parameters
  // count from 1.
  sqlite3_bind_text(stmt, 1, text, -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    std::fprintf(stderr, "write-db: %s\n", sqlite3_errmsg(db.handle));
    return 1;
  }
  return 0;
}

// A wrong key, a missing table and a missing row all end in exit code 1: the last leaves
// SQLITE_DONE in rc, which is not SQLITE_OK either.
int read_db(const char* file, const std::string& key) {
  Db db(file, key);
  int rc = 0;
  std::string value = db.one("SELECT value FROM settings WHERE name = 'check'", &rc);
  if (rc != SQLITE_OK) {
    std::fprintf(stderr, "read-db: %s\n", sqlite3_errmsg(db.handle));
    return 1;
  }
  std::printf("%s\n", value.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program's name too, so FILE KEY TEXT after the option makes 5. With another
  // number of arguments the option is not recognised and the tests run.
  if (argc == 5 && std::strcmp(argv[1], "--write-db") == 0)
    return write_db(argv[2], argv[3], argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "--read-db") == 0) return read_db(argv[2], argv[3]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
