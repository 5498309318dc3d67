#include "text/FontFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>

#include "template/MessageText.h"
#include "text/FontBufferCheck.h"

namespace Tarquell {

namespace {

// openat2 as the kernel defines it; spelled out so that older system headers build too.
struct OpenHow {
  std::uint64_t flags;
  std::uint64_t mode;
  std::uint64_t resolve;
};
constexpr std::uint64_t kResolveNoMagicLinks = 0x02;
constexpr std::uint64_t kResolveBeneath = 0x08;
#ifdef SYS_openat2
constexpr long kOpenat2 = SYS_openat2;
#else
constexpr long kOpenat2 = 437;  // the same number on every architecture
#endif
// Links followed in one path, as the kernel allows.
constexpr int kMaxLinks = 40;

std::string shownPath(const std::filesystem::path& path) { return shortenedForMessage(path.native()); }

[[noreturn]] void cannotOpen(const std::filesystem::path& path) {
  throw std::runtime_error("StbTextEngine::registerFont: unable to open font file '" + shownPath(path) + "'");
}

[[noreturn]] void refuse(FontRootRefusal why) {
  throw FontRootError(why, why == FontRootRefusal::leavesRoot ? "font path leaves the font root"
                                                               : "font file not available");
}

int retryOpen(auto&& call) {
  int fd;
  do fd = call();
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes a descriptor at scope end unless released.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int release() { return std::exchange(fd, -1); }
};

// Whether the words of `relative` climb above its start: decided on the text alone, so that an
// escape reads the same whatever the file system holds.
bool climbsOut(std::string_view relative) {
  long depth = 0;
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string_view word = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view{} : relative.substr(slash + 1);
    if (word == "..") {
      if (--depth < 0) return true;
    } else if (!word.empty() && word != ".") {
      ++depth;
    }
  }
  return false;
}

void splitInto(std::deque<std::string>& words, std::string_view text, bool atFront) {
  std::deque<std::string> found;
  while (!text.empty()) {
    const std::size_t slash = text.find('/');
    const std::string_view word = text.substr(0, slash);
    text = slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
    if (!word.empty() && word != ".") found.emplace_back(word);
  }
  if (atFront) {
    words.insert(words.begin(), found.begin(), found.end());
  } else {
    words.insert(words.end(), found.begin(), found.end());
  }
}

FontFileIdentity identityOf(const std::filesystem::path& path, const struct stat& st) {
  FontFileIdentity identity;
  identity.path = path.native();
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::uint64_t>(st.st_size);
  identity.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return identity;
}

}  // namespace

int walkBeneath(int rootFd, const std::string& relative) {
  std::deque<std::string> words;
  splitInto(words, relative, false);
  std::vector<int> folders;  // opened below the root, innermost last
  const auto closeAll = [&] {
    for (int fd : folders) ::close(fd);
    folders.clear();
  };
  const auto fail = [&](int error) {
    closeAll();
    return -error;
  };
  int links = 0;
  while (!words.empty()) {
    const std::string word = std::move(words.front());
    words.pop_front();
    const int here = folders.empty() ? rootFd : folders.back();
    if (word == "..") {
      if (folders.empty()) return fail(EXDEV);
      ::close(folders.back());
      folders.pop_back();
      continue;
    }
    const int fd = retryOpen([&] { return ::openat(here, word.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    if (S_ISLNK(st.st_mode)) {
      std::string target(4096, '\0');
      const ssize_t n = ::readlinkat(fd, "", target.data(), target.size());
      ::close(fd);
      if (n < 0) return fail(errno);
      if (++links > kMaxLinks || static_cast<std::size_t>(n) >= target.size()) return fail(ELOOP);
      target.resize(static_cast<std::size_t>(n));
      if (target.empty()) return fail(ENOENT);
      if (target.front() == '/') return fail(EXDEV);
      splitInto(words, target, true);
    } else if (S_ISDIR(st.st_mode)) {
      folders.push_back(fd);
    } else if (!words.empty()) {
      ::close(fd);
      return fail(ENOTDIR);
    } else {
      closeAll();
      return fd;
    }
  }
  // The path names a folder (or the root itself): never a font.
  return fail(EISDIR);
}

int openPathBeneath(int rootFd, const std::string& relative) {
  const OpenHow how{O_PATH | O_CLOEXEC, 0, kResolveBeneath | kResolveNoMagicLinks};
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = retryOpen([&] {
      return static_cast<int>(::syscall(kOpenat2, rootFd, relative.c_str(), &how, sizeof how));
    });
    if (fd >= 0) return fd;
    if (errno == ENOSYS) return walkBeneath(rootFd, relative);
    // The kernel gives up on a path whose folders were renamed meanwhile; try again.
    if (errno != EAGAIN) return -errno;
  }
  return -EAGAIN;
}

FontFile::FontFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

FontFile::FontFile(FontFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), identity_(std::move(other.identity_)) {}

FontFile::~FontFile() {
  if (fd_ >= 0) ::close(fd_);
}

FontFile FontFile::open(const std::filesystem::path& path) {
  // A NUL inside the name would make the system open a different, shorter name.
  if (path.native().find('\0') != std::filesystem::path::string_type::npos) cannotOpen(path);
  // Non-blocking, so that a FIFO without a writer cannot hold the call; only regular files
  // are read, so a FIFO or a device (/dev/zero, /dev/urandom) is refused at once.
  Descriptor fd(retryOpen([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
  if (fd.fd < 0) cannotOpen(path);
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0 || S_ISDIR(st.st_mode)) cannotOpen(path);
  if (!S_ISREG(st.st_mode)) {
    throw std::runtime_error("StbTextEngine::registerFont: font file is not a regular file '" + shownPath(path) + "'");
  }
  FontFile file(fd.release(), path);
  file.identity_ = identityOf(path, st);
  return file;
}

FontFile FontFile::openBeneath(const std::filesystem::path& root, const std::string& relative) {
  if (!relative.empty() && relative.front() == '/') refuse(FontRootRefusal::leavesRoot);
  if (climbsOut(relative)) refuse(FontRootRefusal::leavesRoot);
  if (relative.empty() || relative.find('\0') != std::string::npos) refuse(FontRootRefusal::notAvailable);

  const Descriptor rootFd(retryOpen([&] { return ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
  if (rootFd.fd < 0) refuse(FontRootRefusal::notAvailable);
  const int found = openPathBeneath(rootFd.fd, relative);
  if (found == -EXDEV) refuse(FontRootRefusal::leavesRoot);
  if (found < 0) refuse(FontRootRefusal::notAvailable);
  const Descriptor located(found);

  // The type is checked on the O_PATH descriptor, which reads nothing and opens no device.
  struct stat st {};
  if (::fstat(located.fd, &st) != 0 || !S_ISREG(st.st_mode)) refuse(FontRootRefusal::notAvailable);
  // Reopened through the descriptor itself, so it is the very file just checked.
  const std::string self = "/proc/self/fd/" + std::to_string(located.fd);
  Descriptor readable(retryOpen([&] { return ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
  struct stat again {};
  if (readable.fd < 0 || ::fstat(readable.fd, &again) != 0 || !S_ISREG(again.st_mode) ||
      again.st_ino != st.st_ino || again.st_dev != st.st_dev) {
    refuse(FontRootRefusal::notAvailable);
  }
  const std::filesystem::path inside = root / relative;
  FontFile file(readable.release(), inside);
  file.identity_ = identityOf(inside, again);
  return file;
}

std::vector<unsigned char> FontFile::readAll() const {
  if (identity_.size > kMaxFontFileBytes) {
    throw std::runtime_error("StbTextEngine::registerFont: failed to initialize TTF '" + shownPath(path_) + "'");
  }
  std::vector<unsigned char> data(static_cast<std::size_t>(identity_.size));
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::read(fd_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) cannotOpen(path_);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  data.resize(done);
  return data;
}

}  // namespace Tarquell
