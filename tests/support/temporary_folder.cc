#include "support/temporary_folder.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>

namespace kestrova::testing_support {
namespace fs = std::filesystem;
namespace {

// Six characters of a random name (as mkdtemp's).
std::string RandomSuffix(std::mt19937_64& random) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[pick(random)];
  return suffix;
}

}  // namespace

// A new folder only: create_directory answers false where the name is taken,
// so two test programs never share one. Only its owner may enter it.
TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  std::mt19937_64 random(std::random_device{}());
  for (int attempt = 0; !ec && attempt < 100; ++attempt) {
    const fs::path candidate = base / (prefix + RandomSuffix(random));
    if (!fs::create_directory(candidate, ec) || ec) {
      ec.clear();
      continue;
    }
    fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, ec);
    path_ = fs::canonical(candidate, ec);
    if (ec) path_ = candidate;
    return;
  }
  std::fprintf(stderr, "TemporaryFolder: no new folder in %s: %s\n",
               reinterpret_cast<const char*>(base.u8string().c_str()), ec.message().c_str());
  std::abort();
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  // Read-only folders a test made must not stop the cleanup.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      // Done before the iterator advances, because advancing opens this folder and needs the
      // rights.
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ec);
}

}  // namespace kestrova::testing_support
