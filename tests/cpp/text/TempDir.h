/*
 * Owns a fresh directory for one test and deletes it with its contents when destroyed. The name
 * joins the process id with a per-process atomic counter, so concurrent test processes and several
 * instances in one process get distinct paths. Copying is disabled so only one owner removes the
 * directory.
 */
#pragma once
// A fresh directory under the system temp directory, removed with everything in it.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace Tarquell::testfont {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("tarquell_text_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Clears any leftover directory from an earlier run that happened to reuse this process id.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path file(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace Tarquell::testfont
