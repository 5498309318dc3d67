// writeOutputFile on the file-system shapes a path can take.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ExpectThrow.h"
#include "render/OutputFile.h"

namespace fs = std::filesystem;

namespace Tarquell {
namespace {

// These are nine bytes, which is why the descriptor tests expect pread to return 9 after a write.
const std::vector<std::uint8_t> kBytes = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's'};

// Each test runs in its own directory under the system temp path, named with a random suffix and
// removed whole in TearDown.
class OutputFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarquell_out_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // The inode number tells a write that replaced the file (new inode) from one that wrote into it
  // (same inode).
  static ino_t inode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
  }
  // Names in the directory: a write leaves no temporary behind.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir_)) result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
  }
  // The label 'test' is the prefix of the error message checked in the link test.
  void put(const fs::path& path) { writeOutputFile(path, kBytes, "test"); }

  fs::path dir_;
};

TEST_F(OutputFile, NamesUpToTheSystemLimitWork) {
  // 255 bytes is the longest file name common Linux file systems allow. Each length is written
  // once over an existing file and once as a new name, so three lengths leave exactly six entries
  // and no temporary.
  for (std::size_t length : {234u, 250u, 255u}) {
    const fs::path path = dir_ / std::string(length, 'n');
    write(path, "old");
    put(path);
    EXPECT_EQ(read(path), "new bytes") << length;
    put(dir_ / std::string(length, 'm'));
  }
  EXPECT_EQ(names().size(), 6u);
}

TEST_F(OutputFile, OrdinaryFilesAreReplacedByANewInodeKeepingPermissions) {
  const fs::path path = dir_ / "out.png";
  // The old content is longer than kBytes, so reading back exactly 'new bytes' also shows that no
  // old tail remains.
  write(path, "old, longer content");
  ::chmod(path.c_str(), 0640);
  const ino_t before = inode(path);
  put(path);
  EXPECT_EQ(read(path), "new bytes");
  EXPECT_NE(inode(path), before);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
  EXPECT_EQ(names(), std::vector<std::string>{"out.png"});
}

// Replacing the file with a new inode would leave other.png holding the old content; matching
// inodes afterwards show both names still share one file.
TEST_F(OutputFile, FilesWithOtherHardLinksAreWrittenInPlace) {
  const fs::path path = dir_ / "out.png", other = dir_ / "other.png";
  write(path, "old, longer content");
  fs::create_hard_link(path, other);
  put(path);
  EXPECT_EQ(read(other), "new bytes");  // still one file: the link was not split off
  EXPECT_EQ(inode(path), inode(other));
}

TEST_F(OutputFile, LinkLoopsAndLongChainsFailWithTheSystemReason) {
  const fs::path loop = dir_ / "loop.png";
  fs::create_symlink("loop.png", loop);
  // 41 links ending nowhere: one more than the system follows.
  for (int i = 0; i < 41; ++i) fs::create_symlink("chain" + std::to_string(i + 1), dir_ / ("chain" + std::to_string(i)));
  for (const fs::path& path : {loop, dir_ / "chain0"}) {
    const std::vector<std::string> before = names();
    expectRuntimeError([&] { put(path); },
                       "test: failed to write '" + path.string() + "': Too many levels of symbolic links");
    // An unchanged listing shows the failed write left no temporary, and the next check shows the
    // link itself was not replaced.
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path)));
  }
}

TEST_F(OutputFile, DescriptorLinksWriteIntoTheOpenFile) {
  // A memfd's link reads "/memfd:... (deleted)", which is no path to create.
  const int memfd = ::memfd_create("tarquell", 0);
  ASSERT_GE(memfd, 0);
  ASSERT_EQ(::write(memfd, "previous, longer content", 24), 24);
  // The write goes through the /proc descriptor link into the memfd, whose old, longer content
  // must be gone after the 9 new bytes.
  put("/proc/self/fd/" + std::to_string(memfd));
  char buffer[64] = {};
  const ssize_t n = ::pread(memfd, buffer, sizeof buffer, 0);
  ::close(memfd);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "new bytes");
  EXPECT_FALSE(fs::exists("/memfd:tarquell (deleted)"));

  // An unlinked file is a regular file whose link text names nothing that exists.
  const fs::path gone = dir_ / "gone.png";
  write(gone, "x");
  const int fd = ::open(gone.c_str(), O_RDWR);
  fs::remove(gone);
  put("/proc/self/fd/" + std::to_string(fd));
  // Reading 9 bytes through the still-open descriptor shows the new content landed in the unlinked
  // file, and nothing was recreated in the directory.
  EXPECT_EQ(::pread(fd, buffer, sizeof buffer, 0), 9);
  ::close(fd);
  EXPECT_EQ(names(), std::vector<std::string>{});

  // A named file reached through its descriptor stays the same file: its descriptor keeps it.
  const fs::path named = dir_ / "named.png", link = dir_ / "stdout";
  write(named, "previous, longer content");
  const ino_t before = inode(named);
  const int open = ::open(named.c_str(), O_RDWR);
  fs::create_symlink("/proc/self/fd/" + std::to_string(open), link);  // as /dev/stdout is
  // Writing through the link into the descriptor's file keeps named.png's inode, which is checked
  // below along with its new content.
  put(link);
  EXPECT_EQ(::pread(open, buffer, sizeof buffer, 0), 9);
  ::close(open);
  EXPECT_EQ(inode(named), before);
  EXPECT_EQ(read(named), "new bytes");
}

}  // namespace
}  // namespace Tarquell
