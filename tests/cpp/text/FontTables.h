/*
 * Parses the sfnt table directory of a font file into a map from tag to record, then reads values
 * straight from the raw bytes at OpenType offsets. The head, hhea, maxp and hmtx tables give the
 * metrics, cmap maps characters to glyphs, and loca with glyf gives a glyph's outline box. Every
 * read goes through u16, whose bytes.at throws std::out_of_range on a truncated file, and at()
 * throws for a missing table.
 */
#pragma once
// A small big-endian reader of font tables, written apart from the engine so that the
// tests derive expected metrics from the files themselves.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tarquell::testfont {

inline const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::filesystem::path kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline const std::filesystem::path kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
// CFF outlines; from the Debian package fonts-inconsolata.
inline const std::filesystem::path kInconsolataOtf = "/usr/share/fonts/truetype/inconsolata/Inconsolata.otf";

// Reads the whole file. A file that cannot be opened throws, and an empty file gives an empty
// vector.
inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One table directory entry. recordPos lets a test locate the record itself within the bytes.
struct TableRecord {
  std::size_t recordPos = 0;  // position of the directory record
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

class FontFile {
 public:
  // numTables sits at byte 4 of the header, and the 16-byte records start at byte 12. Each record
  // holds the tag, a checksum, the offset at +8 and the length at +12.
  explicit FontFile(const std::filesystem::path& path) : bytes(readBytes(path)) {
    const std::uint16_t count = u16(4);
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::size_t rec = 12 + 16u * i;
      tables[std::string(reinterpret_cast<const char*>(&bytes[rec]), 4)] = {rec, u32(rec + 8), u32(rec + 12)};
    }
  }

  // Big-endian reads. s16 reinterprets the same bits, so 0xFFFF reads as -1.
  std::uint16_t u16(std::size_t off) const { return std::uint16_t(bytes.at(off) << 8 | bytes.at(off + 1)); }
  std::int16_t s16(std::size_t off) const { return static_cast<std::int16_t>(u16(off)); }
  std::uint32_t u32(std::size_t off) const { return std::uint32_t(u16(off)) << 16 | u16(off + 2); }
  std::uint32_t at(const std::string& tag) const { return tables.at(tag).offset; }

  int unitsPerEm() const { return u16(at("head") + 18); }
  int ascent() const { return s16(at("hhea") + 4); }
  int descent() const { return s16(at("hhea") + 6); }
  int lineGap() const { return s16(at("hhea") + 8); }
  int numGlyphs() const { return u16(at("maxp") + 4); }

  // Glyphs past numberOfHMetrics share the last advance. With 3 long metrics, glyph 7 reads entry
  // 2 at hmtx + 8.
  int advance(int glyph) const {
    const int longMetrics = u16(at("hhea") + 34);
    return s16(at("hmtx") + 4u * static_cast<unsigned>(glyph < longMetrics ? glyph : longMetrics - 1));
  }
  int advanceOf(std::uint32_t codepoint) const { return advance(glyphOf(codepoint)); }

  // Through the Windows Unicode map: format 12 when the font has one, else format 4.
  int glyphOf(std::uint32_t codepoint) const {
    // Only platform 3 records are scanned. Encoding 10 must point at a format 12 subtable and
    // encoding 1 at format 4, and a later match replaces an earlier one.
    const std::uint32_t cmap = at("cmap");
    std::uint32_t fmt4 = 0, fmt12 = 0;
    for (std::uint16_t i = 0; i < u16(cmap + 2); ++i) {
      const std::uint32_t rec = cmap + 4 + 8u * i;
      if (u16(rec) != 3) continue;
      const std::uint32_t sub = cmap + u32(rec + 4);
      if (u16(rec + 2) == 10 && u16(sub) == 12) fmt12 = sub;
      if (u16(rec + 2) == 1 && u16(sub) == 4) fmt4 = sub;
    }
    // Format 12 groups are 12 bytes each from offset 16: start code, end code, first glyph. For a
    // group 0x20 to 0x7E starting at glyph 3, 'A' (0x41) maps to 3 + 0x21 = 36. A code point in no
    // group gets glyph 0.
    if (fmt12 != 0) {
      for (std::uint32_t g = 0; g < u32(fmt12 + 12); ++g) {
        const std::uint32_t rec = fmt12 + 16 + 12 * g;
        if (codepoint >= u32(rec) && codepoint <= u32(rec + 4)) return int(u32(rec + 8) + codepoint - u32(rec));
      }
      return 0;
    }
    // Format 4 covers only the BMP. Its four parallel arrays each hold segs entries, and the start
    // codes follow the end codes after a 2-byte pad, hence 16 instead of 14.
    if (fmt4 == 0 || codepoint > 0xFFFF) return 0;
    const std::uint32_t segs = u16(fmt4 + 6) / 2;
    for (std::uint32_t s = 0; s < segs; ++s) {
      const std::uint32_t endPos = fmt4 + 14 + 2 * s;
      const std::uint32_t startPos = fmt4 + 16 + 2 * segs + 2 * s;
      const std::uint32_t deltaPos = fmt4 + 16 + 4 * segs + 2 * s;
      const std::uint32_t rangePos = fmt4 + 16 + 6 * segs + 2 * s;
      if (codepoint > u16(endPos) || codepoint < u16(startPos)) continue;
      // A zero range offset adds the delta modulo 65536. Otherwise the offset counts bytes from
      // its own array slot, and a 0 found there stays 0 without the delta.
      if (u16(rangePos) == 0) return (codepoint + u16(deltaPos)) & 0xFFFF;
      const std::uint16_t g = u16(rangePos + u16(rangePos) + 2 * (codepoint - u16(startPos)));
      return g == 0 ? 0 : (g + u16(deltaPos)) & 0xFFFF;
    }
    return 0;
  }

  // Position of a glyph's data in 'glyf' and its length (TrueType outlines only).
  std::pair<std::uint32_t, std::uint32_t> glyphData(int glyph) const {
    // head + 50 selects the loca format: 1 means 32-bit offsets, otherwise 16-bit values stored
    // halved, hence the doubling. The length is the gap to the next glyph's offset, so a glyph
    // with no outline has length 0.
    const bool longOffsets = u16(at("head") + 50) == 1;
    const std::uint32_t loca = at("loca");
    const auto offsetOf = [&](int g) {
      return longOffsets ? u32(loca + 4u * unsigned(g)) : 2u * u16(loca + 2u * unsigned(g));
    };
    return {at("glyf") + offsetOf(glyph), offsetOf(glyph + 1) - offsetOf(glyph)};
  }

  struct Box {
    int x0, y0, x1, y1;
  };
  // The glyph header holds the contour count, then xMin, yMin, xMax and yMax. A glyph with no data
  // gets an all-zero box.
  Box glyphBox(int glyph) const {
    const auto [pos, len] = glyphData(glyph);
    if (len == 0) return {0, 0, 0, 0};
    return {s16(pos + 2), s16(pos + 4), s16(pos + 6), s16(pos + 8)};
  }

  std::vector<std::uint8_t> bytes;
  std::map<std::string, TableRecord> tables;
};

}  // namespace Tarquell::testfont
