#include "platform/replace_file.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kestrova::platform {
namespace fs = std::filesystem;
namespace {

// Temporary files are named TARGET_NAME + ".tmp-" + process id + "-L" + a
// number. Their writer holds an exclusive lock (flock) on the file from
// just after its creation until the file has taken TARGET's place or is
// removed, so a later writer tells a live writer's file from a dead one's by
// the lock alone, whatever process now has the id the name carries.
//
// Earlier versions of the product's programs (the updater, the support
// tools) name theirs TARGET_NAME + ".tmp-" + process id + "-" + a number and
// take no lock: such a file is removed only when no process has its id any
// more, as those versions themselves do. The "L" keeps the two forms apart,
// so that a lock-free file of an earlier version's live writer is never
// taken for a dead new one; an earlier version reads no id from the new form
// and leaves those files alone.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr char kLockedMark = 'L';

std::atomic<unsigned> g_replacementCounter{0};

std::error_code LastError() { return std::error_code(errno, std::system_category()); }

struct TemporaryName {
  pid_t writer = 0;     // 0: not a temporary file of the target
  bool locked = false;  // the form whose writers hold the lock
};

// What NAME tells as a temporary file of TARGET_NAME.
TemporaryName ParseTemporaryName(std::string_view name, std::string_view targetName) {
  if (name.size() <= targetName.size() + kTemporaryMark.size()) return {};
  if (name.substr(0, targetName.size()) != targetName) return {};
  std::string_view rest = name.substr(targetName.size());
  if (rest.substr(0, kTemporaryMark.size()) != kTemporaryMark) return {};
  rest.remove_prefix(kTemporaryMark.size());
  size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return {};
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return {};
  std::string_view number = rest.substr(dash + 1);
  const bool locked = number.front() == kLockedMark;
  if (locked) number.remove_prefix(1);
  if (number.empty()) return {};
  for (char c : number) {
    if (c < '0' || c > '9') return {};
  }
  return {pid, locked};
}

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Takes the lock of a writer's temporary file, opened as FD. False when the
// file lost its name before the lock was taken (a remover found it in that
// moment and removed it): the writer then takes another name.
bool LockAsWriter(int fd, std::error_code& error) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error = LastError();
      return false;
    }
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = LastError();
    return false;
  }
  if (st.st_nlink == 0) {
    error = std::make_error_code(std::errc::file_exists);
    return false;
  }
  return true;
}

// Removes PATH, a temporary file of the locked form, when no writer holds
// it. The name is removed only while the lock is held here and still names
// the file locked, so a writer that takes the lock afterwards finds its file
// without a name and starts over; it never loses a committed replacement.
void RemoveUnheld(const fs::path& path, pid_t writer) {
  struct stat named;
  if (::lstat(path.c_str(), &named) != 0) return;
  if (S_ISLNK(named.st_mode)) {
    // No writer makes a link; one planted at a writer's name goes when no
    // process has that id (a writer of that id could not make the name).
    if (writer != ::getpid() && !ProcessRuns(writer)) ::unlink(path.c_str());
    return;
  }
  if (!S_ISREG(named.st_mode)) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
      ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
      named.st_ino == held.st_ino) {
    ::unlink(path.c_str());
  }
  ::close(fd);
}

// A replaced file at least this long keeps a second name across the rename
// and loses it in a child process afterwards (see SetAsideRemover); for a
// smaller one that costs more than freeing it in the rename.
constexpr off_t kLargeReplacedFile = 8 << 20;

// Removes the second names that replaced large files were kept under across
// their rename (see ReplacementFile::Commit), on a thread of its own: the
// kernel frees such a file's blocks when its last name goes, and that is no
// part of putting the new file in place. Names still queued when the
// program ends are removed before it exits; a removal under way then goes
// on in its child process after the end (see RemoveInAChild). A program
// that dies first leaves the names as temporary names of a writer that no
// longer runs, which the next replacement of the same file removes.
class SetAsideRemover {
 public:
  // The remover lives as long as the process: a removal under way at the
  // program's end keeps its thread, which must still find it.
  static SetAsideRemover& Instance() {
    static SetAsideRemover* const remover = new SetAsideRemover;
    static const AtProgramEnd end{*remover};
    return *remover;
  }
  void Remove(fs::path name) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(name));
    // A process forked from one whose remover ran has no such thread: it
    // starts its own (the parent's stays the parent's).
    if (worker_ == nullptr || workerProcess_ != ::getpid()) {
      removing_ = false;
      workerProcess_ = ::getpid();
      worker_ = new std::thread([this] { Run(); });
    }
    changed_.notify_all();
  }
  void WaitUntilDone() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !removing_; });
  }

 private:
  struct AtProgramEnd {
    SetAsideRemover& remover;
    ~AtProgramEnd() { remover.Finish(); }
  };

  SetAsideRemover() = default;
  // The queued names are removed; a removal under way is left to its child.
  void Finish() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return queue_.empty(); });
    const bool childAtWork = removing_;
    lock.unlock();
    if (worker_ == nullptr || workerProcess_ != ::getpid()) return;
    if (childAtWork) {
      worker_->detach();
    } else {
      worker_->join();
    }
  }
  void Run() {
    // A child of this thread inherits no signal it could act on.
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, nullptr);
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, nothing left
      fs::path name = std::move(queue_.front());
      queue_.pop_front();
      removing_ = true;
      lock.unlock();
      RemoveInAChild(name);
      lock.lock();
      removing_ = false;
      changed_.notify_all();
    }
  }
  // Removes NAME in a child process of its own, which this thread waits
  // for: the host's rm, started with vfork (the child borrows this thread's
  // memory until it runs rm) with every descriptor of the program closed, so
  // it holds no caller's pipe, and under rm's own image, so that no look
  // for the machine's running programs takes it for this one. When the
  // program ends meanwhile, rm goes on and frees the old file after the
  // program's end instead of holding that end up. Without rm the child
  // removes the name itself; without a child, this thread does.
  static void RemoveInAChild(const fs::path& name) {
    // The child reads the name from this thread's stack, which stays
    // mapped also when the program ends before the child does.
    char path[PATH_MAX];
    if (name.native().size() >= sizeof path) {
      ::unlink(name.c_str());
      return;
    }
    std::memcpy(path, name.c_str(), name.native().size() + 1);
    char program[] = "/bin/rm";
    char force[] = "-f";
    char last[] = "--";
    char* const arguments[] = {program, force, last, path, nullptr};
    char* const noEnvironment[] = {nullptr};
    const pid_t child = ::vfork();
    if (child == 0) {
      ::close_range(0, ~0U, 0);
      const int nothing = ::open("/dev/null", O_RDWR);  // 0: stdin
      if (nothing == 0) {
        ::dup2(0, 1);
        ::dup2(0, 2);
      }
      ::execve(program, arguments, noEnvironment);
      ::unlink(path);
      ::_exit(0);
    }
    if (child < 0) {
      ::unlink(path);
      return;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<fs::path> queue_;
  bool removing_ = false;
  bool stopping_ = false;
  std::thread* worker_ = nullptr;  // lives as long as the process
  pid_t workerProcess_ = 0;        // the process it runs in
};

// Gives the large regular file TARGET a second name beside it, a temporary
// name of this process, so that the rename over TARGET does not free it.
// Empty when TARGET is small, not a plain file, or the name cannot be made
// (the rename then frees the old file itself).
fs::path SetAside(const fs::path& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kLargeReplacedFile)
    return {};
  for (int attempt = 0; attempt < 10; ++attempt) {
    fs::path aside = target;
    aside += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
             std::to_string(++g_replacementCounter);
    if (::link(target.c_str(), aside.c_str()) == 0) return aside;
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

void WaitForSetAsideRemovals() { SetAsideRemover::Instance().WaitUntilDone(); }

bool IsReplacementName(std::string_view name, std::string_view targetName) {
  return ParseTemporaryName(name, targetName).writer != 0;
}

void RemoveStaleReplacements(const fs::path& target) {
  std::error_code ec;
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string targetName = target.filename().string();
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    std::string name = entry.path().filename().string();
    const TemporaryName temporary = ParseTemporaryName(name, targetName);
    if (temporary.writer == 0) continue;
    if (temporary.locked) {
      RemoveUnheld(entry.path(), temporary.writer);
      continue;
    }
    // An earlier version's file: its writer is gone when its id is.
    if (temporary.writer == ::getpid() || ProcessRuns(temporary.writer)) continue;
    // Only plain files and links are ours to remove: never follow a link.
    if (entry.is_symlink(ec) || entry.is_regular_file(ec)) ::unlink(entry.path().c_str());
  }
}

ReplacementFile::ReplacementFile() = default;
ReplacementFile::~ReplacementFile() { Discard(); }

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      file_(std::move(other.file_)) {}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, {});
    file_ = std::move(other.file_);
  }
  return *this;
}

bool ReplacementFile::Begin(const fs::path& target, unsigned mode, std::error_code& error,
                            bool keepMode) {
  Discard();
  target_ = target;
  RemoveStaleReplacements(target);
  // A file that is replaced keeps its own bits exactly; a new one takes
  // MODE less the creation mask, as every file a program creates.
  struct stat existing;
  const bool keeping = keepMode && ::stat(target.c_str(), &existing) == 0;
  if (keeping) mode = existing.st_mode & 07777;

  // A name left by an earlier process with the same id is never reused:
  // the exclusive creation fails and the next number is tried; so is the
  // next one when a remover took the new file before its lock was held.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate = target;
    candidate += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + kLockedMark +
                 std::to_string(++g_replacementCounter);
    file_ = HostFile::CreateExclusiveReadWrite(candidate, mode, error);
    if (file_.IsOpen() && !LockAsWriter(file_.Descriptor(), error)) {
      const bool taken = error == std::errc::file_exists;
      if (!taken) ::unlink(candidate.c_str());
      std::error_code ignored;
      file_.Close(ignored);
      if (taken) continue;
      return false;
    }
    if (file_.IsOpen()) {
      temporary_ = candidate;
      // The creation mask must not narrow the bits of the file it replaces.
      if (keeping && !file_.SetMode(mode, error)) {
        Discard();
        return false;
      }
      return true;
    }
    if (error != std::errc::file_exists) return false;
  }
  return false;
}

bool ReplacementFile::Commit(std::error_code& error) {
  if (temporary_.empty()) {
    error = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  if (file_.IsOpen() && !file_.DataSync(error)) {
    Discard();
    return false;
  }
  // A large old file keeps a second name across the rename and is freed
  // when that name goes, after the new file is in place, off this path.
  fs::path aside = SetAside(target_);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = LastError();
    if (!aside.empty()) ::unlink(aside.c_str());
    Discard();
    return false;
  }
  temporary_.clear();
  // The file is closed, and its lock let go, only now that it holds its
  // place: until the rename its temporary name must stay a live writer's.
  // Its content is on disk already, so closing it can lose nothing.
  if (file_.IsOpen()) {
    std::error_code ignored;
    file_.Close(ignored);
  }
  // Make the rename itself durable.
  SyncDirectory(target_.parent_path());
  if (!aside.empty()) SetAsideRemover::Instance().Remove(std::move(aside));
  error.clear();
  return true;
}

void ReplacementFile::Discard() {
  // The name goes while the file is still open and locked, so no other
  // writer's remover ever sees it unheld.
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  if (file_.IsOpen()) {
    std::error_code ignored;
    file_.Close(ignored);
  }
}

bool ReplaceFileWith(const fs::path& target, std::string_view bytes, std::error_code& error,
                     unsigned mode) {
  ReplacementFile replacement;
  if (!replacement.Begin(target, mode, error)) return false;
  if (!replacement.File().WriteAll(bytes.data(), bytes.size(), error)) return false;
  return replacement.Commit(error);
}

}  // namespace kestrova::platform
