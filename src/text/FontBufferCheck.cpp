#include "text/FontBufferCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Tarquell {

namespace {

// The parser does not look deeper than this into nested composite glyphs before the
// stack is at risk; real fonts nest two or three levels.
constexpr unsigned kMaxComponentDepth = 32;
// Upper bound of outline points one glyph may expand to, composites included.
constexpr std::uint64_t kMaxGlyphPoints = std::uint64_t(1) << 22;
// Upper bound of the work the parser does to expand one glyph, in outline points handled. It
// expands a component anew at each reference and copies the points gathered so far once more
// for every component, so a composite of n references costs about n^2 / 2 times the
// component's points: 1000 references to a 3000-point glyph are 1.5e9 copies.
constexpr std::uint64_t kMaxGlyphWork = std::uint64_t(1) << 24;

// [off, off + len) lies inside [0, end).
constexpr bool fits(std::uint64_t off, std::uint64_t len, std::uint64_t end) {
  return off <= end && len <= end - off;
}

// Big-endian reads that give 0 outside the buffer, so a gap in the checks below can
// never turn into an out-of-bounds read of its own.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
  std::uint64_t size() const { return data_.size(); }
  std::uint8_t u8(std::uint64_t off) const { return off < data_.size() ? data_[off] : 0; }
  std::uint16_t u16(std::uint64_t off) const { return std::uint16_t(u8(off) << 8 | u8(off + 1)); }
  std::int16_t s16(std::uint64_t off) const { return static_cast<std::int16_t>(u16(off)); }
  std::uint32_t u32(std::uint64_t off) const { return std::uint32_t(u16(off)) << 16 | u16(off + 2); }
  bool tagIs(std::uint64_t off, const char* tag) const {
    return fits(off, 4, size()) && std::memcmp(data_.data() + off, tag, 4) == 0;
  }

 private:
  std::span<const std::uint8_t> data_;
};

struct Table {
  std::uint64_t off = 0;  // 0 means absent, as the parser treats it
  std::uint64_t len = 0;
  bool present() const { return off != 0; }
  std::uint64_t end() const { return off + len; }
};

bool isSingleFontTag(const Bytes& b) {
  static const char kOne[4] = {'1', 0, 0, 0};
  static const char kOpenType[4] = {0, 1, 0, 0};
  return b.tagIs(0, kOne) || b.tagIs(0, "typ1") || b.tagIs(0, "OTTO") || b.tagIs(0, kOpenType) ||
         b.tagIs(0, "true");
}

// The character map the parser picks (the last Unicode record) and every read its
// lookup can make for any code point.
bool checkCmap(const Bytes& b, const Table& cmap) {
  const std::uint64_t end = cmap.end();
  if (!fits(cmap.off, 4, end)) return false;
  const std::uint16_t numRecords = b.u16(cmap.off + 2);
  if (!fits(cmap.off + 4, 8ull * numRecords, end)) return false;
  std::uint64_t map = 0;
  for (std::uint32_t i = 0; i < numRecords; ++i) {
    const std::uint64_t rec = cmap.off + 4 + 8ull * i;
    const std::uint16_t platform = b.u16(rec);
    const std::uint16_t encoding = b.u16(rec + 2);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) map = cmap.off + b.u32(rec + 4);
  }
  if (map == 0 || !fits(map, 2, end)) return false;

  switch (b.u16(map)) {
    case 0: {
      if (!fits(map, 4, end)) return false;
      const std::uint16_t bytes = b.u16(map + 2);
      return bytes <= 6 || fits(map, bytes, end);
    }
    case 6:
      return fits(map, 10, end) && fits(map + 10, 2ull * b.u16(map + 8), end);
    case 4: {
      if (!fits(map, 14, end)) return false;
      const std::uint64_t segCount = b.u16(map + 6) >> 1;
      const std::uint64_t searchRange = b.u16(map + 8) >> 1;
      const std::uint16_t entrySelector = b.u16(map + 10);
      const std::uint64_t rangeShift = b.u16(map + 12) >> 1;
      if (entrySelector > 16) return false;
      // The binary search can end on any segment index up to this one.
      std::uint64_t maxItem = rangeShift;
      for (unsigned k = 1; k <= entrySelector; ++k) maxItem += searchRange >> k;
      const std::uint64_t endCodes = map + 14;
      const std::uint64_t startCodes = map + 16 + 2 * segCount;
      const std::uint64_t rangeOffsets = map + 16 + 6 * segCount;
      if (!fits(endCodes + 2 * rangeShift, 2, end)) return false;
      if (!fits(rangeOffsets + 2 * maxItem, 2, end)) return false;
      for (std::uint64_t item = 0; item <= maxItem; ++item) {
        const std::uint16_t start = b.u16(startCodes + 2 * item);
        const std::uint16_t last = b.u16(endCodes + 2 * item);
        const std::uint16_t rangeOffset = b.u16(rangeOffsets + 2 * item);
        if (rangeOffset != 0 && start <= last &&
            !fits(rangeOffsets + 2 * item + rangeOffset + 2ull * (last - start), 2, end))
          return false;
      }
      return true;
    }
    case 12:
    case 13:
      return fits(map, 16, end) && fits(map + 16, 12ull * b.u32(map + 12), end);
    default:
      return true;  // the parser maps every code point to glyph 0
  }
}

// Range of every coordinate the parser gives a glyph's outline, control points included.
struct CoordBox {
  std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  void include(const CoordBox& o) {
    minX = std::min(minX, o.minX);
    maxX = std::max(maxX, o.maxX);
    minY = std::min(minY, o.minY);
    maxY = std::max(maxY, o.maxY);
  }
};

// One reference of a composite glyph, with the transform the parser builds for it.
struct Component {
  std::uint16_t glyph = 0;
  float mtx[6] = {1, 0, 0, 1, 0, 0};
};

struct GlyphGraph {
  std::vector<std::uint64_t> points;       // outline points of a simple glyph (bound)
  std::vector<std::uint64_t> work;         // expansion work, composites included
  std::vector<CoordBox> box;
  std::vector<std::uint32_t> childBegin;   // composite components, flat
  std::vector<Component> children;
  std::vector<std::uint8_t> state;         // 0 new, 1 on the path, 2 done
  std::vector<std::uint8_t> height;
};

// The parser accumulates deltas in 32 bits and keeps each point as a 16-bit value.
CoordBox pointRange(const Bytes& b, std::uint64_t p, const std::vector<std::uint8_t>& flags) {
  CoordBox box;  // lines carry (0, 0) as their control point
  const auto axis = [&](std::uint8_t shortBit, std::uint8_t sameBit, std::int32_t& lo, std::int32_t& hi) {
    std::int32_t v = 0;
    for (std::uint8_t f : flags) {
      if (f & shortBit) {
        const std::int32_t d = b.u8(p++);
        v += (f & sameBit) ? d : -d;
      } else if (!(f & sameBit)) {
        v += b.s16(p);
        p += 2;
      }
      const auto stored = static_cast<std::int16_t>(v);
      lo = std::min<std::int32_t>(lo, stored);
      hi = std::max<std::int32_t>(hi, stored);
    }
  };
  axis(2, 16, box.minX, box.maxX);
  axis(4, 32, box.minY, box.maxY);
  return box;
}

// The component's outline as the parser transforms it, or nullopt when a transformed coordinate
// leaves the 16 bits the parser stores it in. Computed in float exactly as the parser does it;
// each output is monotonic in x and in y, so the corners of the box bound all of them.
std::optional<CoordBox> transformBox(const CoordBox& in, const float (&mtx)[6]) {
  const float m = static_cast<float>(std::sqrt(mtx[0] * mtx[0] + mtx[1] * mtx[1]));
  const float n = static_cast<float>(std::sqrt(mtx[2] * mtx[2] + mtx[3] * mtx[3]));
  std::optional<CoordBox> out;
  for (const std::int32_t x : {in.minX, in.maxX}) {
    for (const std::int32_t y : {in.minY, in.maxY}) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float tx = m * (mtx[0] * fx + mtx[2] * fy + mtx[4]);
      const float ty = n * (mtx[1] * fx + mtx[3] * fy + mtx[5]);
      // Truncation towards zero must land inside the 16-bit range.
      if (!(tx > -32769.0f && tx < 32768.0f && ty > -32769.0f && ty < 32768.0f)) return std::nullopt;
      const auto ix = static_cast<std::int32_t>(tx), iy = static_cast<std::int32_t>(ty);
      const CoordBox corner{ix, ix, iy, iy};
      if (out)
        out->include(corner);
      else
        out = corner;
    }
  }
  return out;
}

bool checkSimpleGlyph(const Bytes& b, std::uint64_t base, std::uint64_t len, std::uint64_t contours,
                      std::vector<std::uint8_t>& flags, std::uint64_t& points, CoordBox& box) {
  if (!fits(10, 2 * contours + 2, len)) return false;
  std::int64_t previous = -1;
  for (std::uint64_t k = 0; k < contours; ++k) {
    const std::int64_t endPoint = b.u16(base + 10 + 2 * k);
    if (endPoint <= previous) return false;
    previous = endPoint;
  }
  const std::uint64_t n = std::uint64_t(previous) + 1;
  std::uint64_t p = 10 + 2 * contours + 2 + b.u16(base + 10 + 2 * contours);
  if (p > len) return false;

  flags.resize(n);
  std::uint8_t flag = 0;
  std::uint8_t repeat = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (repeat == 0) {
      if (p + 1 > len) return false;
      flag = b.u8(base + p++);
      if (flag & 8) {
        if (p + 1 > len) return false;
        repeat = b.u8(base + p++);
      }
    } else {
      --repeat;
    }
    flags[i] = flag;
  }
  std::uint64_t coordBytes = 0;
  for (std::uint8_t f : flags) {
    coordBytes += (f & 2) ? 1 : ((f & 16) ? 0 : 2);
    coordBytes += (f & 4) ? 1 : ((f & 32) ? 0 : 2);
  }
  if (!fits(p, coordBytes, len)) return false;

  // A contour that starts off the curve makes the parser look at the point after it.
  std::uint64_t start = 0;
  for (std::uint64_t k = 0; k < contours; ++k) {
    if (!(flags[start] & 1) && start + 1 >= n) return false;
    start = std::uint64_t(b.u16(base + 10 + 2 * k)) + 1;
  }
  points = n + 2 * contours;
  box = pointRange(b, base + p, flags);
  return true;
}

// Reads the components the way the parser does (which skips no point-matching arguments).
bool readComponents(const Bytes& b, std::uint64_t base, std::uint64_t len, std::vector<Component>& out) {
  std::uint64_t p = 10;
  std::uint16_t flags = 0;
  const auto f2dot14 = [&](std::uint64_t at) { return b.s16(base + at) / 16384.0f; };
  do {
    if (!fits(p, 4, len)) return false;
    flags = b.u16(base + p);
    Component c;
    c.glyph = b.u16(base + p + 2);
    p += 4;
    if (flags & 2) {
      const bool words = flags & 1;
      if (!fits(p, words ? 4 : 2, len)) return false;
      c.mtx[4] = words ? b.s16(base + p) : static_cast<std::int8_t>(b.u8(base + p));
      c.mtx[5] = words ? b.s16(base + p + 2) : static_cast<std::int8_t>(b.u8(base + p + 1));
      p += words ? 4 : 2;
    }
    const std::uint64_t scaleBytes = (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
    if (!fits(p, scaleBytes, len)) return false;
    if (flags & 8) {
      c.mtx[0] = c.mtx[3] = f2dot14(p);
    } else if (flags & 0x40) {
      c.mtx[0] = f2dot14(p);
      c.mtx[3] = f2dot14(p + 2);
    } else if (flags & 0x80) {
      for (int k = 0; k < 4; ++k) c.mtx[k] = f2dot14(p + 2 * std::uint64_t(k));
    }
    p += scaleBytes;
    out.push_back(c);
  } while (flags & 0x20);
  return true;
}

// Composite glyphs are expanded recursively by the parser: no cycles, bounded depth and size,
// and every transformed coordinate inside the parser's 16 bits.
bool visitComposite(GlyphGraph& g, std::uint32_t glyph, unsigned depth) {
  if (g.state[glyph] == 2) return depth + g.height[glyph] <= kMaxComponentDepth;
  if (g.state[glyph] == 1 || depth > kMaxComponentDepth) return false;
  g.state[glyph] = 1;
  std::uint64_t points = g.points[glyph];
  std::uint64_t work = g.work[glyph];
  unsigned height = 0;
  std::optional<CoordBox> box;
  for (std::uint32_t c = g.childBegin[glyph]; c < g.childBegin[glyph + 1]; ++c) {
    const std::uint16_t child = g.children[c].glyph;
    if (child >= g.state.size()) continue;  // the parser draws nothing for it
    if (!visitComposite(g, child, depth + 1)) return false;
    if (g.points[child] != 0) {
      const std::optional<CoordBox> placed = transformBox(g.box[child], g.children[c].mtx);
      if (!placed) return false;
      if (box)
        box->include(*placed);
      else
        box = placed;
    }
    points += g.points[child];
    if (g.points[child] != 0) work += g.work[child] + points;
    height = std::max(height, 1u + g.height[child]);
    if (points > kMaxGlyphPoints || work > kMaxGlyphWork) return false;
  }
  g.points[glyph] = points;
  g.work[glyph] = work;
  if (box) g.box[glyph] = *box;
  g.height[glyph] = static_cast<std::uint8_t>(height);
  g.state[glyph] = 2;
  return true;
}

bool checkGlyphs(const Bytes& b, const Table& loca, const Table& glyf, std::uint16_t locFormat,
                 std::uint32_t numGlyphs) {
  if (locFormat >= 2) return true;  // the parser then treats every glyph as empty
  const std::uint64_t entry = locFormat == 0 ? 2 : 4;
  if (!fits(loca.off, (std::uint64_t(numGlyphs) + 1) * entry, loca.end())) return false;
  const auto offsetOf = [&](std::uint32_t i) -> std::uint64_t {
    return locFormat == 0 ? 2ull * b.u16(loca.off + 2ull * i) : b.u32(loca.off + 4ull * i);
  };

  GlyphGraph g;
  g.points.assign(numGlyphs, 0);
  g.work.assign(numGlyphs, 0);
  g.box.assign(numGlyphs, CoordBox{});
  g.childBegin.assign(std::size_t(numGlyphs) + 1, 0);
  g.state.assign(numGlyphs, 0);
  g.height.assign(numGlyphs, 0);
  std::vector<std::uint8_t> flags;
  for (std::uint32_t i = 0; i < numGlyphs; ++i) {
    g.childBegin[i] = static_cast<std::uint32_t>(g.children.size());
    const std::uint64_t g1 = offsetOf(i);
    const std::uint64_t g2 = offsetOf(i + 1);
    if (g1 > g2 || g2 > glyf.len) return false;
    if (g1 == g2) continue;
    const std::uint64_t len = g2 - g1;
    const std::uint64_t base = glyf.off + g1;
    if (len < 10) return false;
    const std::int16_t contours = b.s16(base);
    if (contours > 0 && !checkSimpleGlyph(b, base, len, std::uint64_t(contours), flags, g.points[i], g.box[i]))
      return false;
    g.work[i] = g.points[i];
    if (contours < 0 && !readComponents(b, base, len, g.children)) return false;
  }
  g.childBegin[numGlyphs] = static_cast<std::uint32_t>(g.children.size());
  for (std::uint32_t i = 0; i < numGlyphs; ++i)
    if (g.childBegin[i] != g.childBegin[i + 1] && !visitComposite(g, i, 0)) return false;
  return true;
}

bool checkKern(const Bytes& b, const Table& kern) {
  const std::uint64_t end = kern.end();
  if (!fits(kern.off, 4, end)) return false;
  if (b.u16(kern.off + 2) < 1) return true;
  if (!fits(kern.off, 10, end)) return false;
  if (b.u16(kern.off + 8) != 1) return true;
  if (!fits(kern.off, 12, end)) return false;
  return fits(kern.off, 18 + 6ull * b.u16(kern.off + 10), end);
}

// Largest index a coverage table can give, -1 when it gives none.
bool checkCoverage(const Bytes& b, std::uint64_t cov, std::uint64_t end, std::int64_t& maxIndex) {
  maxIndex = -1;
  if (!fits(cov, 2, end)) return false;
  const std::uint16_t format = b.u16(cov);
  if (format != 1 && format != 2) return true;
  if (!fits(cov, 4, end)) return false;
  const std::uint16_t count = b.u16(cov + 2);
  if (format == 1) {
    if (!fits(cov + 4, 2ull * count, end)) return false;
    maxIndex = std::int64_t(count) - 1;
    return true;
  }
  if (!fits(cov + 4, 6ull * count, end)) return false;
  for (std::uint32_t r = 0; r < count; ++r) {
    const std::uint64_t rec = cov + 4 + 6ull * r;
    const std::uint16_t first = b.u16(rec);
    const std::uint16_t last = b.u16(rec + 2);
    if (last >= first) maxIndex = std::max<std::int64_t>(maxIndex, std::int64_t(b.u16(rec + 4)) + (last - first));
  }
  return true;
}

bool checkClassDef(const Bytes& b, std::uint64_t def, std::uint64_t end) {
  if (!fits(def, 2, end)) return false;
  switch (b.u16(def)) {
    case 1:
      return fits(def, 6, end) && fits(def + 6, 2ull * b.u16(def + 4), end);
    case 2:
      return fits(def, 4, end) && fits(def + 4, 6ull * b.u16(def + 2), end);
    default:
      return true;
  }
}

// Pair adjustment lookups, walked the way the parser's kerning walks them.
bool checkGpos(const Bytes& b, const Table& gpos) {
  const std::uint64_t end = gpos.end();
  if (!fits(gpos.off, 4, end)) return false;
  if (b.u16(gpos.off) != 1 || b.u16(gpos.off + 2) != 0) return true;
  if (!fits(gpos.off, 10, end)) return false;
  const std::uint64_t list = gpos.off + b.u16(gpos.off + 8);
  if (!fits(list, 2, end)) return false;
  const std::uint16_t lookupCount = b.u16(list);
  if (!fits(list + 2, 2ull * lookupCount, end)) return false;
  for (std::uint32_t i = 0; i < lookupCount; ++i) {
    const std::uint64_t lookup = list + b.u16(list + 2 + 2ull * i);
    if (!fits(lookup, 6, end)) return false;
    if (b.u16(lookup) != 2) continue;
    const std::uint16_t subCount = b.u16(lookup + 4);
    if (!fits(lookup + 6, 2ull * subCount, end)) return false;
    for (std::uint32_t s = 0; s < subCount; ++s) {
      const std::uint64_t sub = lookup + b.u16(lookup + 6 + 2ull * s);
      if (!fits(sub, 4, end)) return false;
      std::int64_t maxCoverage = -1;
      if (!checkCoverage(b, sub + b.u16(sub + 2), end, maxCoverage)) return false;
      if (maxCoverage < 0) continue;
      const std::uint16_t format = b.u16(sub);
      if (format != 1 && format != 2) continue;
      if (!fits(sub, 8, end)) return false;
      if (b.u16(sub + 4) != 4 || b.u16(sub + 6) != 0) continue;
      if (format == 1) {
        if (!fits(sub, 10, end)) return false;
        const std::uint16_t pairSetCount = b.u16(sub + 8);
        const std::uint64_t sets = sub + 10;
        if (!fits(sets, 2ull * (std::uint64_t(maxCoverage) + 1), end)) return false;
        for (std::int64_t c = 0; c <= maxCoverage; ++c) {
          const std::uint64_t set = sub + b.u16(sets + 2ull * std::uint64_t(c));
          if (!fits(set, 2, end)) return false;
          if (c < pairSetCount && !fits(set + 2, 4ull * b.u16(set), end)) return false;
        }
      } else {
        if (!fits(sub, 16, end)) return false;
        if (!checkClassDef(b, sub + b.u16(sub + 8), end) || !checkClassDef(b, sub + b.u16(sub + 10), end))
          return false;
        const std::uint64_t records = 2ull * b.u16(sub + 12) * b.u16(sub + 14);
        if (!fits(sub + 16, records, end)) return false;
      }
    }
  }
  return true;
}

}  // namespace

std::optional<CheckedFont> checkFontBuffer(std::span<const std::uint8_t> data) {
  const Bytes b(data);
  const std::uint64_t size = b.size();
  if (size < 12 || size > kMaxFontFileBytes) return std::nullopt;

  std::uint64_t fontStart = 0;
  if (!isSingleFontTag(b)) {
    if (!b.tagIs(0, "ttcf") || size < 16) return std::nullopt;
    const std::uint32_t version = b.u32(4);
    if (version != 0x00010000 && version != 0x00020000) return std::nullopt;
    if (static_cast<std::int32_t>(b.u32(8)) < 1) return std::nullopt;
    fontStart = b.u32(12);
  }
  if (!fits(fontStart, 12, size)) return std::nullopt;
  const std::uint16_t numTables = b.u16(fontStart + 4);
  const std::uint64_t directory = fontStart + 12;
  if (!fits(directory, 16ull * numTables, size)) return std::nullopt;

  // Every table must lie inside the file, read by the parser or not: a file cut short
  // anywhere is damaged.
  for (std::uint32_t i = 0; i < numTables; ++i) {
    const std::uint64_t rec = directory + 16ull * i;
    if (!fits(b.u32(rec + 8), b.u32(rec + 12), size)) return std::nullopt;
  }
  // The parser uses the first record of each tag.
  const auto find = [&](const char* tag) {
    for (std::uint32_t i = 0; i < numTables; ++i) {
      const std::uint64_t rec = directory + 16ull * i;
      if (b.tagIs(rec, tag)) return Table{b.u32(rec + 8), b.u32(rec + 12)};
    }
    return Table{};
  };
  const Table cmap = find("cmap"), loca = find("loca"), head = find("head"), glyf = find("glyf"),
              hhea = find("hhea"), hmtx = find("hmtx"), kern = find("kern"), gpos = find("GPOS"),
              cff = find("CFF "), maxp = find("maxp");
  if (!cmap.present() || !head.present() || !hhea.present() || !hmtx.present()) return std::nullopt;
  const bool glyfOutlines = glyf.present();
  if (glyfOutlines ? !loca.present() : !cff.present()) return std::nullopt;
  if (head.len < 54 || hhea.len < 36 || (maxp.present() && maxp.len < 6)) return std::nullopt;

  CheckedFont font;
  font.fontStart = static_cast<std::uint32_t>(fontStart);
  font.unitsPerEm = b.u16(head.off + 18);
  if (font.unitsPerEm == 0) return std::nullopt;
  const std::uint16_t longMetrics = b.u16(hhea.off + 34);
  if (longMetrics == 0 || 4ull * longMetrics > hmtx.len) return std::nullopt;
  const std::uint32_t numGlyphs = maxp.present() ? b.u16(maxp.off + 4) : 0xFFFFu;

  if (!checkCmap(b, cmap)) return std::nullopt;
  if (glyfOutlines && !checkGlyphs(b, loca, glyf, b.u16(head.off + 50), numGlyphs)) return std::nullopt;
  if (kern.present() && !checkKern(b, kern)) return std::nullopt;
  if (gpos.present() && !checkGpos(b, gpos)) return std::nullopt;
  if (!glyfOutlines) {
    font.cffOffset = static_cast<std::uint32_t>(cff.off);
    font.cffLength = static_cast<std::uint32_t>(cff.len);
  }
  return font;
}

}  // namespace Tarquell
