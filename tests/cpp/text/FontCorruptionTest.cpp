/*
 * Tests that StbTextEngine refuses font files with damaged tables and keeps working on randomly
 * damaged ones. Each test reads a bundled test font through testfont::FontFile, copies its bytes,
 * patches big-endian fields at offsets taken from its table records, writes the copy to a
 * temporary folder and registers it. A refused file must throw the single "failed to initialize
 * TTF" message and leave no font registered. An accepted file must lay out text and rasterise
 * glyphs without fault. Collection files are built by putting a 16-byte header in front of the
 * plain font.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "FontTables.h"
#include "TempDir.h"
#include "text/StbTextEngine.h"

namespace Tarquell {
namespace {

using testfont::FontFile;
using Bytes = std::vector<std::uint8_t>;

// Writes v big-endian: put16(b, 0, 0x1234) sets b[0] = 0x12 and b[1] = 0x34. at() throws
// std::out_of_range on an offset past the end.
void put16(Bytes& b, std::size_t off, std::uint32_t v) {
  b.at(off) = std::uint8_t(v >> 8);
  b.at(off + 1) = std::uint8_t(v);
}
// High half first, so put32(b, 0, 0x00010000) writes 00 01 00 00.
void put32(Bytes& b, std::size_t off, std::uint32_t v) {
  put16(b, off, v >> 16);
  put16(b, off + 2, v & 0xFFFF);
}

// A collection file holding `font` as its only font, placed after the collection header.
Bytes asCollection(const FontFile& font, std::uint32_t firstFontOffset) {
  // The header takes 16 bytes, so a firstFontOffset of 16 places the font directly after it.
  Bytes out = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  // Bytes 12 to 15 hold the offset of the single font.
  put32(out, 12, firstFontOffset);
  out.insert(out.end(), font.bytes.begin(), font.bytes.end());
  // Each table record's offset field sits 8 bytes into the record. The font now starts 16 bytes
  // later, so every table offset is raised by 16 to keep pointing at the same data.
  for (const auto& [tag, rec] : font.tables) put32(out, 16 + rec.recordPos + 8, rec.offset + 16);
  return out;
}

class FontCorruptionTest : public ::testing::Test {
 protected:
  // Every refused file, whatever its damage, must give this one message.
  std::string failMessage(const std::filesystem::path& path) const {
    return "StbTextEngine::registerFont: failed to initialize TTF '" + path.string() + "'";
  }
  testfont::TempDir dir;
};

TEST_F(FontCorruptionTest, DamagedTablesAreRejected) {
  const FontFile sans(testfont::kDejaVuSans);
  const auto rec = [&](const char* tag) { return sans.tables.at(tag); };
  const std::size_t glyfLen = rec("glyf").length;
  const auto glyphPos = [&](std::uint32_t c) { return sans.glyphData(sans.glyphOf(c)).first; };
  const std::size_t cmap = rec("cmap").offset;
  // Searches for the first composite glyph. It skips glyphs with no data, and glyphs whose leading
  // 16-bit contour count is zero or more, because in TrueType a negative count marks a composite.
  int firstComposite = 0;
  while (firstComposite < sans.numGlyphs() &&
         (sans.glyphData(firstComposite).second == 0 || sans.s16(sans.glyphData(firstComposite).first) >= 0))
    ++firstComposite;

  // Pairs a name, used for the file name and in failure output, with an edit applied to a fresh
  // copy of the font.
  struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
  };
  // In a table record the offset is at +8 and the length at +12. Within tables, unitsPerEm is at
  // head+18, the long-metric count at hhea+34, the glyph count at maxp+4, the lookup-list offset
  // at GPOS+8 and the pair count at kern+10. Shortening hhea to 34 bytes or maxp to 4 bytes ends
  // each table just before a field the parser reads.
  const std::vector<Damage> damages = {
      {"directory longer than the file", [&](Bytes& b) { put16(b, 4, 0x4000); }},
      {"table past the end", [&](Bytes& b) { put32(b, rec("GPOS").recordPos + 8, std::uint32_t(b.size() - 16)); }},
      {"unused table past the end", [&](Bytes& b) { put32(b, rec("name").recordPos + 12, 0x7FFFFFFF); }},
      {"short hhea", [&](Bytes& b) { put32(b, rec("hhea").recordPos + 12, 34); }},
      {"short head", [&](Bytes& b) { put32(b, rec("head").recordPos + 12, 50); }},
      {"short maxp", [&](Bytes& b) { put32(b, rec("maxp").recordPos + 12, 4); }},
      {"no cmap", [&](Bytes& b) { b.at(rec("cmap").recordPos) = 'X'; }},
      {"no loca for glyf", [&](Bytes& b) { b.at(rec("loca").recordPos) = 'X'; }},
      {"units per em 0", [&](Bytes& b) { put16(b, rec("head").offset + 18, 0); }},
      {"no long metrics", [&](Bytes& b) { put16(b, rec("hhea").offset + 34, 0); }},
      {"more long metrics than hmtx holds",
       [&](Bytes& b) { put16(b, rec("hhea").offset + 34, rec("hmtx").length / 4 + 1); }},
      {"more glyphs than loca holds", [&](Bytes& b) { put16(b, rec("maxp").offset + 4, 0xFFFF); }},
      {"glyph past the end of glyf", [&](Bytes& b) { put32(b, rec("loca").offset + 4 * 40, std::uint32_t(glyfLen + 4)); }},
      {"composite glyph containing itself",
       [&](Bytes& b) { put16(b, sans.glyphData(firstComposite).first + 12, std::uint32_t(firstComposite)); }},
      {"instructions longer than the glyph",
       [&](Bytes& b) {
         // The glyph's start in the unmodified font is also its position in the copy, because no
         // case moves bytes before patching.
         const std::size_t pos = glyphPos('H');
         // The 10-byte glyph header is followed by 2 bytes per contour end, so this is the
         // instruction-length field; with 2 contours it would be pos+14.
         put16(b, pos + 10 + 2 * std::size_t(sans.s16(pos)), 0xFFFF);
       }},
      {"contour ends out of order",
       [&](Bytes& b) {
         const std::size_t pos = glyphPos('o');  // two contours
         // The first contour's end becomes 0xFFF0, which lies past the end of the second contour.
         put16(b, pos + 10, 0xFFF0);
       }},
      {"cmap records past the table", [&](Bytes& b) { put16(b, cmap + 2, 0xFFFF); }},
      {"unicode map past the table", [&](Bytes& b) { put32(b, cmap + 4 + 8 * 4 + 4, 0x00FFFFFF); }},
      {"too many format 12 groups",
       [&](Bytes& b) { put32(b, cmap + sans.u32(cmap + 4 + 8 * 4 + 4) + 12, 0x10000000); }},
      {"GPOS lookup list past the table", [&](Bytes& b) { put16(b, rec("GPOS").offset + 8, 0xFFFF); }},
      {"kern pairs past the table", [&](Bytes& b) { put16(b, rec("kern").offset + 10, 0xFFFF); }},
      {"collection font past the end",
       [&](Bytes& b) { b = asCollection(sans, std::uint32_t(sans.bytes.size() + 100)); }},
      {"collection with an unknown version",
       [&](Bytes& b) {
         // Replaces the whole buffer with a well-formed collection before spoiling it.
         b = asCollection(sans, 16);
         // Overwrites bytes 4 to 7 of the collection header; the engine must refuse the result.
         put32(b, 4, 0x00030000);
       }},
  };
  // Preconditions of the offsets used above.
  ASSERT_EQ(sans.u16(cmap + 4 + 8 * 4), 3);
  // The fifth encoding record, at 4 + 8 * 4 bytes into cmap, must be platform 3, encoding 10. The
  // two cmap cases reach its map through the record's offset at +4, and the map's group count at
  // +12.
  ASSERT_EQ(sans.u16(cmap + 4 + 8 * 4 + 2), 10);
  ASSERT_EQ(sans.s16(glyphPos('o')), 2);
  // If no composite glyph exists, the self-reference case would patch a wrong offset, so the test
  // stops here.
  ASSERT_LT(firstComposite, sans.numGlyphs());

  for (const Damage& d : damages) {
    // Each damage starts from clean bytes, so edits never add up across cases.
    Bytes bytes = sans.bytes;
    d.apply(bytes);
    const auto path = dir.file(std::string(d.name) + ".ttf");
    testfont::writeBytes(path, bytes);
    StbTextEngine engine;
    try {
      engine.registerFont("F", path, 400, FontStyle::normal);
      // Reaching this line means the damaged file was accepted.
      ADD_FAILURE() << d.name << ": registered";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), failMessage(path)) << d.name;
    }
    // A refused file must leave nothing registered under the family.
    EXPECT_FALSE(engine.hasFont("F", 400, FontStyle::normal)) << d.name;
  }
}

// A collection whose font sits right after the header must match the plain file in width, height,
// every glyph position and glyph coverage. The constructor's path becomes the "Default" font.
TEST_F(FontCorruptionTest, FirstFontOfACollection) {
  const FontFile sans(testfont::kDejaVuSans);
  const auto path = dir.file("sans.ttc");
  testfont::writeBytes(path, asCollection(sans, 16));
  StbTextEngine collection(path);
  StbTextEngine plain(testfont::kDejaVuSans);
  const std::string text = "Collections: AVA\nWave";
  const TextLayout a = collection.layoutText("Default", 400, FontStyle::normal, 21.0f, text, TextWrap{});
  const TextLayout b = plain.layoutText("Default", 400, FontStyle::normal, 21.0f, text, TextWrap{});
  // Exact float equality: both engines must read identical metrics.
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) EXPECT_EQ(a.glyphs[i].x, b.glyphs[i].x) << i;
  EXPECT_EQ(collection.rasterizeGlyph("Default", 400, FontStyle::normal, 'g', 30.0f).coverage,
            plain.rasterizeGlyph("Default", 400, FontStyle::normal, 'g', 30.0f).coverage);
}

TEST_F(FontCorruptionTest, GlyphNumbersBeyondSixteenBitsAreMissingGlyphs) {
  const FontFile sans(testfont::kDejaVuSans);
  Bytes bytes = sans.bytes;
  const std::size_t cmap = sans.at("cmap");
  const std::size_t map = cmap + sans.u32(cmap + 4 + 8 * 4 + 4);  // (3, 10), format 12
  ASSERT_EQ(sans.u16(map), 12);
  bool patched = false;
  // Groups follow the map's 16-byte header at 12 bytes each (start, end, first glyph). The loop
  // patches only the first group that covers 'A', then stops.
  for (std::uint32_t g = 0; g < sans.u32(map + 12) && !patched; ++g) {
    const std::size_t rec = map + 16 + 12 * g;
    if (sans.u32(rec) <= 'A' && 'A' <= sans.u32(rec + 4)) {
      put32(bytes, rec + 8, 0x80000000u);  // 'A' and its neighbours map to negative glyph numbers
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  const auto path = dir.file("wide-glyphs.ttf");
  testfont::writeBytes(path, bytes);

  StbTextEngine engine(path);
  // Converts font units to pixels; with a unitsPerEm of 2048, one unit is 40/2048, about 0.0195.
  const float scale = 40.0f / static_cast<float>(sans.unitsPerEm());
  // Glyph numbers that do not fit in 16 bits must count as glyph 0, so 'A' measures as glyph 0's
  // advance.
  EXPECT_EQ(engine.measureText("Default", 400, FontStyle::normal, 40.0f, "A").width,
            static_cast<float>(sans.advance(0)) * scale);
  const GlyphBitmap a = engine.rasterizeGlyph("Default", 400, FontStyle::normal, 'A', 40.0f);
  // A code point at the top of the Unicode range stands for a character with no glyph; 'A' must
  // now rasterise identically.
  const GlyphBitmap missing = engine.rasterizeGlyph("Default", 400, FontStyle::normal, 0x10FFFD, 40.0f);
  EXPECT_EQ(a.width, missing.width);
  EXPECT_EQ(a.coverage, missing.coverage);
}

// Random damage in the tables the parser reads: every file either registers and then
// lays out and rasterises without fault, or is refused with the documented message.
TEST_F(FontCorruptionTest, RandomDamageNeverBreaksTheEngine) {
  // A font file, the tables the mutations may hit, and how many mutants to try.
  struct Source {
    std::filesystem::path path;
    std::vector<const char*> tables;
    int mutants;
  };
  std::vector<Source> sources = {
      {testfont::kDejaVuSans, {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf", "kern", "GPOS"}, 120}};
  // The CFF font is used only when its file is present.
  if (std::filesystem::exists(testfont::kInconsolataOtf))
    sources.push_back({testfont::kInconsolataOtf, {"cmap", "head", "hhea", "hmtx", "maxp", "CFF "}, 80});

  // A fixed seed makes every mutant the same on each run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  const std::string text = "Hag\xC3\xA5 AVA Wo\n  12.5%";
  for (const Source& source : sources) {
    const FontFile font(source.path);
    const auto path = dir.file("mutant" + source.path.extension().string());
    for (int m = 0; m < source.mutants; ++m) {
      Bytes bytes = font.bytes;
      // Each mutant damages one randomly chosen table.
      const auto& table = font.tables.at(source.tables[random() % source.tables.size()]);
      // Damage near the start of the table, where its offsets and counts sit.
      const std::uint32_t span = std::min<std::uint32_t>(table.length, m % 3 == 0 ? table.length : 512);
      // For a 2000-byte table, m = 3 lets changes land anywhere in it, while m = 4 or m = 5 keeps
      // them in the first 512 bytes; a table shorter than 512 bytes is always used whole. Between
      // 1 and 6 bytes get random values.
      const int changes = 1 + static_cast<int>(random() % 6);
      // random() % span is below the table length, so each write stays inside the chosen table.
      for (int k = 0; k < changes; ++k) bytes.at(table.offset + random() % span) = static_cast<std::uint8_t>(random());
      testfont::writeBytes(path, bytes);

      StbTextEngine engine;
      try {
        // A mutant is either refused with the exact message and skipped, or it must work through
        // layout and rasterising.
        engine.registerFont("Default", path, 400, FontStyle::normal);
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), failMessage(path));
        continue;
      }
      // A 60-pixel wrap width in word mode makes the layout take its wrapping path.
      const TextLayout l =
          engine.layoutText("Default", 400, FontStyle::normal, 17.0f, text, TextWrap{60.0f, TextWrapMode::word});
      EXPECT_FALSE(l.lines.empty());
      for (const std::uint32_t c : {std::uint32_t('H'), std::uint32_t('g'), std::uint32_t(0xE5), std::uint32_t('%'),
                                    std::uint32_t(0xFFFD)}) {
        try {
          const GlyphBitmap g = engine.rasterizeGlyph("Default", 400, FontStyle::normal, c, 24.0f);
          // Coverage must hold one entry per pixel, with negative sizes counting as zero.
          EXPECT_EQ(g.coverage.size(), static_cast<std::size_t>(std::max(0, g.width) * std::max(0, g.height)));
        } catch (const std::runtime_error& e) {  // a damaged outline box may be absurdly large
          EXPECT_EQ(std::string(e.what()), "StbTextEngine::rasterizeGlyph: glyph bitmap is too large");
        }
      }
    }
  }
}

}  // namespace
}  // namespace Tarquell
