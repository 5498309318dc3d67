// The one translation unit that compiles the TrueType parser, and the parser set-up
// that needs its internal helpers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wtype-limits"
// The parser's offset arithmetic on damaged fonts may overflow; CMakeLists.txt compiles this
// file alone, with -fwrapv, so that it wraps as the parser expects under every compiler.
#define STB_TRUETYPE_IMPLEMENTATION
// Fonts are checked before parsing; a damaged font must never abort the process.
#define STBTT_assert(x) ((void)0)
// Checked allocations: a failure throws std::bad_alloc instead of returning null.
#include "text/ParserAllocations.h"
#define STBTT_malloc(x, u) ((void)(u), ::Tarquell::parserAllocate(x))
#define STBTT_free(x, u) ((void)(u), ::Tarquell::parserFree(x))
#include <stb_truetype.h>
#undef STB_TRUETYPE_IMPLEMENTATION  // later includes want the declarations only
#pragma GCC diagnostic pop

#include "text/FontEntry.h"

#include <cmath>

namespace Tarquell {

namespace {

// The parser's own set-up reads CFF data through a buffer it sizes at 512 MiB, past the
// end of the table and of the file. This is the same set-up with the table's real size,
// so that every later CFF read is bounded by the table.
bool initCffFont(stbtt_fontinfo& info, unsigned char* data, const CheckedFont& font) {
  info = stbtt_fontinfo{};
  info.data = data;
  info.fontstart = static_cast<int>(font.fontStart);
  const auto fontStart = static_cast<stbtt_uint32>(font.fontStart);
  const stbtt_uint32 cmap = stbtt__find_table(data, fontStart, "cmap");
  info.loca = static_cast<int>(stbtt__find_table(data, fontStart, "loca"));
  info.head = static_cast<int>(stbtt__find_table(data, fontStart, "head"));
  info.glyf = static_cast<int>(stbtt__find_table(data, fontStart, "glyf"));
  info.hhea = static_cast<int>(stbtt__find_table(data, fontStart, "hhea"));
  info.hmtx = static_cast<int>(stbtt__find_table(data, fontStart, "hmtx"));
  info.kern = static_cast<int>(stbtt__find_table(data, fontStart, "kern"));
  info.gpos = static_cast<int>(stbtt__find_table(data, fontStart, "GPOS"));
  if (!cmap || !info.head || !info.hhea || !info.hmtx || info.glyf) return false;

  stbtt_uint32 charStringType = 2, charStrings = 0, fdArrayOffset = 0, fdSelectOffset = 0;
  info.fontdicts = stbtt__new_buf(nullptr, 0);
  info.fdselect = stbtt__new_buf(nullptr, 0);
  info.cff = stbtt__new_buf(data + font.cffOffset, font.cffLength);
  stbtt__buf b = info.cff;
  stbtt__buf_skip(&b, 2);
  stbtt__buf_seek(&b, stbtt__buf_get8(&b));  // header size
  stbtt__cff_get_index(&b);                  // name INDEX
  stbtt__buf topDictIndex = stbtt__cff_get_index(&b);
  stbtt__buf topDict = stbtt__cff_index_get(topDictIndex, 0);
  stbtt__cff_get_index(&b);  // string INDEX
  info.gsubrs = stbtt__cff_get_index(&b);
  stbtt__dict_get_ints(&topDict, 17, 1, &charStrings);
  stbtt__dict_get_ints(&topDict, 0x100 | 6, 1, &charStringType);
  stbtt__dict_get_ints(&topDict, 0x100 | 36, 1, &fdArrayOffset);
  stbtt__dict_get_ints(&topDict, 0x100 | 37, 1, &fdSelectOffset);
  info.subrs = stbtt__get_subrs(b, topDict);
  if (charStringType != 2 || charStrings == 0) return false;
  if (fdArrayOffset) {
    if (!fdSelectOffset) return false;
    stbtt__buf_seek(&b, static_cast<int>(fdArrayOffset));
    info.fontdicts = stbtt__cff_get_index(&b);
    info.fdselect = stbtt__buf_range(&b, static_cast<int>(fdSelectOffset), b.size - static_cast<int>(fdSelectOffset));
  }
  stbtt__buf_seek(&b, static_cast<int>(charStrings));
  info.charstrings = stbtt__cff_get_index(&b);

  const stbtt_uint32 maxp = stbtt__find_table(data, fontStart, "maxp");
  info.numGlyphs = maxp ? ttUSHORT(data + maxp + 4) : 0xffff;
  info.svg = -1;

  const stbtt_int32 records = ttUSHORT(data + cmap + 2);
  info.index_map = 0;
  for (stbtt_int32 i = 0; i < records; ++i) {
    const stbtt_uint32 record = cmap + 4 + 8 * static_cast<stbtt_uint32>(i);
    const int platform = ttUSHORT(data + record);
    const int encoding = ttUSHORT(data + record + 2);
    if (platform == STBTT_PLATFORM_ID_UNICODE ||
        (platform == STBTT_PLATFORM_ID_MICROSOFT &&
         (encoding == STBTT_MS_EID_UNICODE_BMP || encoding == STBTT_MS_EID_UNICODE_FULL)))
      info.index_map = static_cast<int>(cmap + ttULONG(data + record + 4));
  }
  if (info.index_map == 0) return false;
  info.indexToLocFormat = ttUSHORT(data + info.head + 50);
  return true;
}

// Operands the parser needs for a line or curve operator before it draws anything.
int leastOperands(int op) {
  switch (op) {
    case 0x05: return 2;  // rlineto
    case 0x06:
    case 0x07: return 1;  // hlineto, vlineto
    case 0x08: return 6;  // rrcurveto
    case 0x18:
    case 0x19: return 8;  // rcurveline, rlinecurve
    default: return 4;    // vv/hh/vh/hvcurveto
  }
}

}  // namespace

// Walks the glyph's charstring the way the parser's interpreter does (same stack, hint masks,
// subroutine selection and depth limit, same points where it gives up) and counts the steps
// and an upper bound of the vertices it would make. The parser runs a charstring up to three
// times per glyph and has no bound of its own: nested subroutines make billions of steps, and
// its int vertex count wraps around. It also converts its float pen position to int, so the
// distance the pen can travel (the sum of the operands it draws with) is bounded as well.
bool cffGlyphWithinBudget(const stbtt_fontinfo& fontInfo, int glyph) {
  const stbtt_fontinfo* info = &fontInfo;
  int inHeader = 1, maskBits = 0, depth = 0, sp = 0;
  bool haveSubrs = false;
  float s[48];
  stbtt__buf returnTo[10], subrs = info->subrs;
  std::uint64_t steps = 0, vertices = 0;
  double reach = 0.0;
  const auto travel = [&] {
    for (int i = 0; i < sp; ++i) reach += std::fabs(static_cast<double>(s[i]));
  };
  stbtt__buf b = stbtt__cff_index_get(info->charstrings, glyph);
  while (b.cursor < b.size) {
    if (++steps > kMaxCharstringSteps || vertices > kMaxCharstringVertices || reach > kMaxCharstringReach)
      return false;
    bool clearStack = true;
    const int b0 = stbtt__buf_get8(&b);
    switch (b0) {
      case 0x13:  // hintmask
      case 0x14:  // cntrmask
        if (inHeader) maskBits += sp / 2;
        inHeader = 0;
        stbtt__buf_skip(&b, (maskBits + 7) / 8);
        break;
      case 0x01:
      case 0x03:
      case 0x12:
      case 0x17:  // stem hints
        maskBits += sp / 2;
        break;
      case 0x15:  // rmoveto
      case 0x04:  // vmoveto
      case 0x16:  // hmoveto
        inHeader = 0;
        if (sp < (b0 == 0x15 ? 2 : 1)) return true;
        vertices += 2;  // the closing line of the previous contour and the move
        travel();
        break;
      case 0x05:
      case 0x06:
      case 0x07:
      case 0x08:
      case 0x18:
      case 0x19:
      case 0x1A:
      case 0x1B:
      case 0x1E:
      case 0x1F: {  // lines and curves: at most one vertex per operand
        if (sp < leastOperands(b0)) return true;
        vertices += static_cast<std::uint64_t>(sp);
        travel();
        break;
      }
      case 0x0A:  // callsubr
        if (!haveSubrs) {
          if (info->fdselect.size) subrs = stbtt__cid_get_glyph_subrs(info, glyph);
          haveSubrs = true;
        }
        [[fallthrough]];
      case 0x1D: {  // callgsubr
        if (sp < 1) return true;
        const int v = static_cast<int>(s[--sp]);
        if (depth >= 10) return true;
        returnTo[depth++] = b;
        b = stbtt__get_subr(b0 == 0x0A ? subrs : info->gsubrs, v);
        if (b.size == 0) return true;
        b.cursor = 0;
        clearStack = false;
        break;
      }
      case 0x0B:  // return
        if (depth <= 0) return true;
        b = returnTo[--depth];
        clearStack = false;
        break;
      case 0x0E:  // endchar
        return vertices + 1 <= kMaxCharstringVertices && reach <= kMaxCharstringReach;
      case 0x0C: {
        const int b1 = stbtt__buf_get8(&b);
        if (b1 < 0x22 || b1 > 0x25) return true;
        static const int kLeast[4] = {7, 13, 9, 11};
        if (sp < kLeast[b1 - 0x22]) return true;
        vertices += 2;
        travel();
        travel();  // the last point of a flex is worked out from the others
        break;
      }
      default: {
        if (b0 != 255 && b0 != 28 && b0 < 32) return true;
        float f;
        if (b0 == 255) {
          f = static_cast<float>(static_cast<stbtt_int32>(stbtt__buf_get32(&b))) / 0x10000;
        } else {
          stbtt__buf_skip(&b, -1);
          f = static_cast<float>(static_cast<stbtt_int16>(stbtt__cff_int(&b)));
        }
        if (sp >= 48) return true;
        s[sp++] = f;
        clearStack = false;
        break;
      }
    }
    if (clearStack) sp = 0;
  }
  return vertices <= kMaxCharstringVertices && reach <= kMaxCharstringReach;
}

bool initFontInfo(stbtt_fontinfo& info, unsigned char* data, const CheckedFont& font) {
  if (font.cffOffset != 0) return initCffFont(info, data, font);
  return stbtt_InitFont(&info, data, static_cast<int>(font.fontStart)) != 0;
}

}  // namespace Tarquell
