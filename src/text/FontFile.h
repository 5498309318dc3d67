#pragma once
// Opening a font file: either by a path the caller chose, or by a path a template names,
// resolved inside a font root so that the template cannot reach any other file.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/SharedFonts.h"

namespace Tarquell {

// Why a path under a font root was refused. Nothing else is told: a template must not be able
// to learn from the messages what exists outside its fonts.
enum class FontRootRefusal { leavesRoot, notAvailable };

struct FontRootError : std::runtime_error {
  FontRootError(FontRootRefusal why, const std::string& what) : std::runtime_error(what), refusal(why) {}
  FontRootRefusal refusal;
};

// An open regular file, closed when it goes out of scope. No device, FIFO or other special
// file is ever opened for reading.
class FontFile {
 public:
  // `path` as the system resolves it (the caller's own choice, not restricted).
  static FontFile open(const std::filesystem::path& path);
  // `relative` inside the folder `root`: an absolute path, a ".." or a link that would leave
  // the folder throws FontRootError(leavesRoot); every other failure (missing, unreadable,
  // folder, FIFO, device) throws FontRootError(notAvailable).
  static FontFile openBeneath(const std::filesystem::path& root, const std::string& relative);

  ~FontFile();
  FontFile(FontFile&& other) noexcept;
  FontFile& operator=(FontFile&&) = delete;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  const FontFileIdentity& identity() const { return identity_; }
  const std::filesystem::path& path() const { return path_; }
  // Exactly the size fstat gave (less if the file was cut short meanwhile); throws for a file
  // larger than any font.
  std::vector<unsigned char> readAll() const;

 private:
  FontFile(int fd, std::filesystem::path path);
  int fd_ = -1;
  std::filesystem::path path_;
  FontFileIdentity identity_;
};

// Opens `relative` beneath the folder open as `rootFd` with O_PATH, never leaving it: the
// kernel's RESOLVE_BENEATH where it exists, else walkBeneath. Returns the O_PATH descriptor.
int openPathBeneath(int rootFd, const std::string& relative);
// The same, one component at a time with O_NOFOLLOW, following links by hand: for kernels
// without openat2.
int walkBeneath(int rootFd, const std::string& relative);

}  // namespace Tarquell
