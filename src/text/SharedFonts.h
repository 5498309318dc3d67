#pragma once
// Fonts loaded in this process, shared by every text engine. A service that makes a new Plot
// for each figure gets the fonts it used last time without reading and checking the files
// again; the last few stay loaded after every engine that used them is gone.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace Tarquell {

struct FontEntry;

// A font file as it is on disk now: a file that was replaced or changed has another identity.
struct FontFileIdentity {
  std::filesystem::path::string_type path;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  auto operator<=>(const FontFileIdentity&) const = default;
};

class SharedFonts {
 public:
  // Fonts kept loaded with no engine using them: the most recently used, up to both bounds.
  static constexpr std::size_t kKeptFonts = 8;
  static constexpr std::uint64_t kKeptBytes = std::uint64_t(64) << 20;

  // The loaded font of that file, or null when none is loaded.
  std::shared_ptr<const FontEntry> find(const FontFileIdentity& file);
  // Records a font just loaded from `file`.
  void add(const FontFileIdentity& file, const std::shared_ptr<const FontEntry>& font);

 private:
  void keep(const std::shared_ptr<const FontEntry>& font);

  std::mutex mutex_;
  std::map<FontFileIdentity, std::weak_ptr<const FontEntry>> loaded_;
  std::deque<std::shared_ptr<const FontEntry>> kept_;  // most recently used first
};

// The process's store.
SharedFonts& sharedFonts();

}  // namespace Tarquell
