// An existing regular file is replaced through a rename of a complete new file beside it, so a
// failed or interrupted write never leaves it half written. Whatever cannot be replaced that way
// (pipes, devices, descriptors reached through /proc, files with other links or another owner,
// files in a directory we may not write) is written into, as opening the path would; a regular
// file so written gets its new size reserved before its first byte changes.
#include "render/OutputFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "template/MessageText.h"

namespace Tarquell {

namespace {

constexpr int kMaxLinkHops = 40;  // the kernel's own limit
constexpr long kProcFilesystem = 0x9fa0;  // PROC_SUPER_MAGIC

// /proc/<pid>/fd/N and the like lead to an open file, whatever their text says.
bool isDescriptorLink(const std::filesystem::path& link) {
  struct statfs fs {};
  const std::filesystem::path dir = link.parent_path().empty() ? "." : link.parent_path();
  return ::statfs(dir.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kProcFilesystem;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Temporary names are short, so any valid target name still leaves room for one.
std::string randomLeaf() {
  static thread_local std::mt19937_64 random(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<std::uint64_t>(::getpid()) << 32);
  char leaf[32];
  std::snprintf(leaf, sizeof leaf, ".tq-%016llx.tmp", static_cast<unsigned long long>(random()));
  return leaf;
}

// The name a dangling link would create: its text, followed as the kernel does on create.
// Only used when the link leads nowhere, so nothing that exists is mistaken for its text.
std::filesystem::path danglingTarget(std::filesystem::path path, int& error) {
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
    const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
    if (ec) {
      error = ec.value();
      return {};
    }
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  error = ELOOP;
  return {};
}

// The named file a link leads to, when following its text reaches the very file the kernel
// opens. Empty when the chain passes through /proc (/dev/stdout, /proc/self/fd/N): those mean
// the open file itself, which a rename would detach from its descriptor.
std::filesystem::path linkedRegularFile(const std::filesystem::path& path, const struct stat& opened) {
  std::filesystem::path candidate = path;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0) return {};
    if (!S_ISLNK(st.st_mode)) {
      const bool same = S_ISREG(st.st_mode) && st.st_dev == opened.st_dev && st.st_ino == opened.st_ino;
      return same ? candidate : std::filesystem::path{};
    }
    if (isDescriptorLink(candidate)) return {};
    std::error_code ec;
    const std::filesystem::path link = std::filesystem::read_symlink(candidate, ec);
    if (ec) return {};
    candidate = link.is_absolute() ? link : candidate.parent_path() / link;
  }
  return {};
}

// Whether a regular file can take `size` bytes before any of its bytes change: within the
// process's file size limit, and with the space reserved (fallocate, or ftruncate where the
// filesystem cannot reserve). Either call fails without touching the file's contents.
bool reserveSize(int fd, std::uint64_t size) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (size <= static_cast<std::uint64_t>(st.st_size)) return true;
  int result;
  do result = ::fallocate(fd, 0, 0, static_cast<off_t>(size));
  while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

// Writes into whatever the path opens to. A regular file gets its final size reserved first
// and is cut to the new length afterwards rather than truncated first, so a reader never sees
// an empty file in between, and a file that cannot hold the new bytes keeps its old ones.
bool writeInPlace(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, bool regular) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return false;
  if (regular && !reserveSize(fd.get(), bytes.size())) return false;
  if (!writeAll(fd.get(), bytes)) return false;
  if (regular && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) return false;
  return fd.close();
}

enum class ReplaceResult { done, directoryNotWritable, failed };

// A complete copy of `bytes` renamed over `target`. The file is unnamed while it is written
// (O_TMPFILE), so a process killed mid-write leaves nothing behind; it gets a name just before
// the rename. Filesystems without O_TMPFILE get an exclusively created named file.
ReplaceResult replaceAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                                const struct stat* existing) {
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  const auto directoryError = [](int error) {
    return error == EACCES || error == EPERM || error == EROFS ? ReplaceResult::directoryNotWritable
                                                                : ReplaceResult::failed;
  };
  const auto finish = [&](int fd) {
    if (existing) ::fchmod(fd, existing->st_mode & 07777);  // keep the permissions of the file replaced
    return writeAll(fd, bytes);
  };

  std::filesystem::path named;
  Descriptor unnamed(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (unnamed.get() >= 0) {
    if (!finish(unnamed.get())) return ReplaceResult::failed;
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed.get());
    for (int attempt = 0; attempt < 16 && named.empty(); ++attempt) {
      const std::filesystem::path name = dir / randomLeaf();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named = name;
      } else if (errno != EEXIST) {
        break;  // e.g. no /proc: write a named file instead
      }
    }
    if (!named.empty() && !unnamed.close()) {
      ::unlink(named.c_str());
      return ReplaceResult::failed;
    }
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    return directoryError(errno);
  }

  if (named.empty()) {
    for (int attempt = 0; attempt < 16 && named.empty(); ++attempt) {
      const std::filesystem::path name = dir / randomLeaf();
      Descriptor fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd.get() < 0) {
        if (errno == EEXIST) continue;
        return directoryError(errno);
      }
      const bool written = finish(fd.get());
      if (!fd.close() || !written) {
        ::unlink(name.c_str());
        return ReplaceResult::failed;
      }
      named = name;
    }
    if (named.empty()) return ReplaceResult::failed;
  }
  if (::rename(named.c_str(), target.c_str()) != 0) {
    ::unlink(named.c_str());
    return ReplaceResult::failed;
  }
  return ReplaceResult::done;
}

}  // namespace

void writeOutputFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string_view who) {
  const auto fail = [&](int error = 0) -> void {
    std::string message = std::string(who) + ": failed to write " + quotedForMessage(path.native());
    if (error != 0) message += std::string(": ") + std::strerror(error);
    throw std::runtime_error(message);
  };

  struct stat linkStat {};
  const bool isLink = ::lstat(path.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ELOOP) fail(ELOOP);  // a loop or too long a chain is never replaced by a file
    if (errno != ENOENT) fail();
    int error = 0;
    const std::filesystem::path target = isLink ? danglingTarget(path, error) : path;
    if (error != 0) fail(error == ELOOP ? ELOOP : 0);
    if (replaceAtomically(target, bytes, nullptr) != ReplaceResult::done) fail();
    return;
  }

  if (!S_ISREG(st.st_mode)) {
    if (!writeInPlace(path, bytes, false)) fail();
    return;
  }
  // A file that could not be opened for writing is not replaced either.
  if (::access(path.c_str(), W_OK) != 0) fail();

  const std::filesystem::path target = isLink ? linkedRegularFile(path, st) : path;
  // A new inode would split other hard links off or change the owner: write those in place.
  const bool replaceable = !target.empty() && st.st_nlink <= 1 && st.st_uid == ::geteuid();
  if (replaceable) {
    const ReplaceResult result = replaceAtomically(target, bytes, &st);
    if (result == ReplaceResult::done) return;
    if (result == ReplaceResult::failed) fail();
  }
  if (!writeInPlace(path, bytes, true)) fail();
}

}  // namespace Tarquell
