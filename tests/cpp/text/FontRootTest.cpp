/*
 * Checks that a font path named by a template opens only when it resolves to a regular file inside
 * the font root. FontRootFolder builds a fresh tree for each test: files, symlinks that either
 * stay inside or escape, a fifo, a symlink loop and, where the system allows, a device node. Each
 * RootCase is resolved twice, once by FontFile::openBeneath and once by the hand walk walkBeneath,
 * and both must give the expected Outcome. The last two tests go through registerFonts and check
 * that every refusal surfaces as one of two fixed messages naming the template entry.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "FontTables.h"
#include "TempDir.h"
#include "text/FontFile.h"
#include "text/RegisterFonts.h"
#include "text/StbTextEngine.h"

namespace Tarquell {
namespace {

namespace fs = std::filesystem;

// The three results a lookup can have. leaves stands for FontRootRefusal::leavesRoot, or -EXDEV
// from the walk; every other refusal collapses into unavailable.
enum class Outcome { opens, leaves, unavailable };

// A font root with every kind of entry a template could name, and a font outside it.
class FontRootFolder {
 public:
  // Each symlink is resolved relative to its own directory. chain.ttf goes to sub/up.ttf and then
  // to ../sans.ttf, which lands back inside the root, while escape-deep.ttf climbs one level above
  // the root. outside.ttf sits beside the root, not in it.
  FontRootFolder() {
    fs::create_directories(root() / "sub");
    fs::create_directories(root() / "folder");
    fs::copy_file(testfont::kDejaVuSans, root() / "sans.ttf");
    fs::copy_file(testfont::kDejaVuSans, root() / "sub" / "inner.ttf");
    fs::copy_file(testfont::kDejaVuSans, dir_.file("outside.ttf"));
    testfont::writeBytes(root() / "notes.txt", {'h', 'i'});
    fs::create_symlink("sans.ttf", root() / "link-in.ttf");
    fs::create_symlink("../sans.ttf", root() / "sub" / "up.ttf");
    fs::create_symlink("sub/up.ttf", root() / "chain.ttf");
    fs::create_symlink(testfont::kDejaVuSans, root() / "absolute-link.ttf");
    fs::create_symlink("../outside.ttf", root() / "escape.ttf");
    fs::create_symlink("sub/../../outside.ttf", root() / "escape-deep.ttf");
    fs::create_symlink("/dev/zero", root() / "zero-link");
    fs::create_symlink("loop", root() / "loop");
    fs::create_symlink("missing.ttf", root() / "dangling.ttf");
    ::mkfifo((root() / "fifo").c_str(), 0600);
    // A device node inside the root, where the system lets us make one (as root).
    hasDevice_ = ::mknod((root() / "zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
  }
  // The root is a subdirectory of the temporary directory, which leaves room next to it for
  // outside.ttf as the escape target.
  fs::path root() const { return dir_.path() / "fonts"; }
  bool hasDevice() const { return hasDevice_; }

 private:
  testfont::TempDir dir_;
  bool hasDevice_ = false;
};

struct RootCase {
  const char* path;
  Outcome outcome;
};

const std::vector<RootCase> kRootCases = {
    {"sans.ttf", Outcome::opens},
    {"./sub/inner.ttf", Outcome::opens},
    {"sub//../sans.ttf", Outcome::opens},
    {"link-in.ttf", Outcome::opens},
    {"chain.ttf", Outcome::opens},
    {"/etc/passwd", Outcome::leaves},
    {"../outside.ttf", Outcome::leaves},
    {"sub/../../outside.ttf", Outcome::leaves},
    {"/dev/zero", Outcome::leaves},
    {"absolute-link.ttf", Outcome::leaves},
    {"escape.ttf", Outcome::leaves},
    {"escape-deep.ttf", Outcome::leaves},
    {"zero-link", Outcome::leaves},
    {"missing.ttf", Outcome::unavailable},
    {"dangling.ttf", Outcome::unavailable},
    {"loop", Outcome::unavailable},
    {"fifo", Outcome::unavailable},
    {"folder", Outcome::unavailable},
    {".", Outcome::unavailable},
    {"", Outcome::unavailable},
    {"sans.ttf/x", Outcome::unavailable},
    {"zero", Outcome::unavailable},  // a device, where one could be made
};

// Non-alphanumeric characters become '_' and the index keeps names unique, so "." at index 18
// becomes "__18". Only the empty path, whose name would otherwise be empty, gets "empty" with no
// index.
std::string caseName(const testing::TestParamInfo<RootCase>& info) {
  std::string name;
  for (const char c : std::string(info.param.path)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name.empty() ? "empty" : name + "_" + std::to_string(info.index);
}

class FontRootPaths : public testing::TestWithParam<RootCase> {};

// A refusal arrives as FontRootError, and only leavesRoot counts as leaving. A successful open
// must also report a non-zero size.
Outcome openedBeneath(const fs::path& root, const std::string& path) {
  try {
    const Tarquell::FontFile file = Tarquell::FontFile::openBeneath(root, path);
    EXPECT_GT(file.identity().size, 0u);
    return Outcome::opens;
  } catch (const FontRootError& e) {
    return e.refusal == FontRootRefusal::leavesRoot ? Outcome::leaves : Outcome::unavailable;
  }
}

// The walk by hand, for kernels without openat2: the same outcome as the kernel's resolution.
Outcome walked(const fs::path& root, const std::string& path) {
  if (!path.empty() && path.front() == '/') return Outcome::leaves;  // decided before any walk
  const int rootFd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // walkBeneath returns either a descriptor or a negative errno. -EXDEV marks a step out of the
  // root, and any other error counts as unavailable.
  const int fd = walkBeneath(rootFd, path);
  ::close(rootFd);
  if (fd == -EXDEV) return Outcome::leaves;
  if (fd < 0) return Outcome::unavailable;
  // The walk only resolves the path, so the regular-file check happens here. A fifo, a directory
  // or a device still ends as unavailable.
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? Outcome::opens : Outcome::unavailable;
}

TEST_P(FontRootPaths, OpensOnlyRegularFilesInsideTheRoot) {
  const FontRootFolder folder;
  const RootCase& c = GetParam();
  // The device case runs only where mknod succeeded in the constructor; elsewhere no 'zero' entry
  // exists.
  if (std::string(c.path) == "zero" && !folder.hasDevice()) GTEST_SKIP() << "no device node can be made here";
  // Both resolutions must match the table, so the fallback walk is held to the same answers as
  // openBeneath.
  EXPECT_EQ(openedBeneath(folder.root(), c.path), c.outcome);
  EXPECT_EQ(walked(folder.root(), c.path), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontRootPaths, testing::ValuesIn(kRootCases), caseName);

// Builds a template with two entries. fonts[1] carries the path under test, and fonts[0] is a copy
// of it renamed First with path sans.ttf, so fonts[0] always registers and every refusal names
// fonts[1]. PushBack moves entry into the array, which is why the copy is taken from fonts[1] and
// not from entry.
rapidjson::Document fontsEntry(const std::string& path) {
  rapidjson::Document doc;
  rapidjson::Value fonts(rapidjson::kArrayType), entry(rapidjson::kObjectType);
  entry.AddMember("family", "Body", doc.GetAllocator());
  entry.AddMember("style", "normal", doc.GetAllocator());
  entry.AddMember("weight", 400, doc.GetAllocator());
  entry.AddMember("path", rapidjson::Value(path.c_str(), static_cast<rapidjson::SizeType>(path.size()), doc.GetAllocator()),
                  doc.GetAllocator());
  doc.SetObject();
  fonts.PushBack(rapidjson::Value(rapidjson::kObjectType), doc.GetAllocator());
  fonts.PushBack(entry, doc.GetAllocator());
  fonts[0].CopyFrom(fonts[1], doc.GetAllocator());
  fonts[0]["family"].SetString("First", doc.GetAllocator());
  fonts[0]["path"].SetString("sans.ttf", doc.GetAllocator());
  doc.AddMember("fonts", fonts, doc.GetAllocator());
  return doc;
}

// Through the template: two messages only, naming the entry and nothing of the file system.
TEST(FontRoot, RegisterFontsRefusesWithTheEntryPathOnly) {
  const FontRootFolder folder;
  const std::string leaves = "registerFonts: font path leaves the font root at 'fonts[1].path'";
  const std::string unavailable = "registerFonts: font file not available at 'fonts[1].path'";
  // notes.txt is a regular file that is not a font, and one path holds an embedded NUL byte. Both
  // still give the unavailable message, never an engine error.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/etc/passwd", leaves},  {"../outside.ttf", leaves}, {"escape.ttf", leaves},
      {"/dev/zero", leaves},    {"missing.ttf", unavailable}, {"fifo", unavailable},
      {"notes.txt", unavailable}, {"folder", unavailable},  {std::string("sans\0.ttf", 9), unavailable},
  };
  for (const auto& [path, message] : cases) {
    StbTextEngine engine;
    try {
      registerFonts(engine, fontsEntry(path), folder.root());
      ADD_FAILURE() << path << ": no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message) << path;
    }
    EXPECT_TRUE(engine.hasFont("First", 400, FontStyle::normal)) << "entries before the refused one stay";
  }
  StbTextEngine engine;
  // sub/up.ttf climbs with .. through a symlink but ends at sans.ttf inside the root, so it
  // registers.
  registerFonts(engine, fontsEntry("sub/up.ttf"), folder.root());
  EXPECT_TRUE(engine.hasFont("Body", 400, FontStyle::normal));
}

TEST(FontRoot, AMissingRootIsUnavailable) {
  const FontRootFolder folder;
  StbTextEngine engine;
  try {
    // With the root itself missing, even the good first entry is unavailable, so the message names
    // fonts[0].
    registerFonts(engine, fontsEntry("sans.ttf"), folder.root() / "nowhere");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "registerFonts: font file not available at 'fonts[0].path'");
  }
}

}  // namespace
}  // namespace Tarquell
