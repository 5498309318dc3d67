/*
 * Tests SharedFonts, which hands out a font already loaded by one engine to another, keyed by the
 * font file's identity. A lookup succeeds only for a matching path and modification time. The
 * cache keeps the most recently used fonts within both a count bound (kKeptFonts) and a byte bound
 * (kKeptBytes), and a find counts as a use. A font bigger than the byte bound is not kept alive by
 * the cache, so it can be found only while a caller still owns it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "text/FontEntry.h"
#include "text/SharedFonts.h"

namespace Tarquell {
namespace {

// Size is fixed at 100, so identities built here differ only by path and modification time.
FontFileIdentity fileNamed(const std::string& name, std::int64_t modified = 1) {
  FontFileIdentity file;
  file.path = name;
  file.size = 100;
  file.modifiedSeconds = modified;
  return file;
}

// The byte bound is exercised through the length of fontData, so these fonts weigh exactly the
// requested number of bytes.
std::shared_ptr<const FontEntry> fontOf(std::uint64_t bytes) {
  auto font = std::make_shared<FontEntry>();
  font->fontData.resize(bytes);
  return font;
}

TEST(SharedFonts, AnEngineFindsTheFontAnotherLoaded) {
  SharedFonts fonts;
  const auto loaded = fontOf(10);
  fonts.add(fileNamed("a.ttf"), loaded);
  EXPECT_EQ(fonts.find(fileNamed("a.ttf")), loaded);
  EXPECT_EQ(fonts.find(fileNamed("b.ttf")), nullptr);
  EXPECT_EQ(fonts.find(fileNamed("a.ttf", 2)), nullptr);  // the file changed since
}

TEST(SharedFonts, KeepsTheMostRecentlyUsedFontsWithinBothBounds) {
  SharedFonts fonts;
  const auto name = [](std::size_t i) { return fileNamed(std::string(1, char('a' + i))); };
  // Fills the cache exactly to the count bound with single-letter names 'a', 'b' and so on, each
  // 1000 bytes, so nothing is dropped yet.
  for (std::size_t i = 0; i < SharedFonts::kKeptFonts; ++i) fonts.add(name(i), fontOf(1000));
  // Using the first again makes the second the least recently used, dropped for one more.
  ASSERT_NE(fonts.find(name(0)), nullptr);
  // This is one font over the count bound, so exactly one eviction must happen: the least recently
  // used, name(1).
  fonts.add(fileNamed("g2"), fontOf(1000));
  EXPECT_NE(fonts.find(name(0)), nullptr);
  EXPECT_EQ(fonts.find(name(1)), nullptr);
  EXPECT_NE(fonts.find(name(2)), nullptr);
  EXPECT_NE(fonts.find(fileNamed("g2")), nullptr);

  // The two halves sum to exactly kKeptBytes, so together with the 1000-byte fonts still kept the
  // total exceeds the bound and older fonts must go.
  const std::uint64_t half = SharedFonts::kKeptBytes / 2;
  fonts.add(fileNamed("big1"), fontOf(half));
  fonts.add(fileNamed("big2"), fontOf(half));
  EXPECT_NE(fonts.find(fileNamed("big2")), nullptr);
  EXPECT_NE(fonts.find(fileNamed("big1")), nullptr);
  EXPECT_EQ(fonts.find(fileNamed("g2")), nullptr);  // over the byte bound
}

TEST(SharedFonts, AFontLargerThanTheBoundLivesOnlyWhileUsed) {
  SharedFonts fonts;
  auto huge = fontOf(SharedFonts::kKeptBytes + 1);
  fonts.add(fileNamed("huge"), huge);
  EXPECT_EQ(fonts.find(fileNamed("huge")), huge);
  // The weak pointer observes the font without owning it. After the only outside owner is
  // released, expiry proves the cache held no strong reference.
  const std::weak_ptr<const FontEntry> watch = huge;
  huge.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(fonts.find(fileNamed("huge")), nullptr);
}

}  // namespace
}  // namespace Tarquell
