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
#include <stb_truetype.h>
#undef STB_TRUETYPE_IMPLEMENTATION  // later includes want the declarations only
#pragma GCC diagnostic pop

#include "text/FontEntry.h"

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

}  // namespace

bool initFontInfo(stbtt_fontinfo& info, unsigned char* data, const CheckedFont& font) {
  if (font.cffOffset != 0) return initCffFont(info, data, font);
  return stbtt_InitFont(&info, data, static_cast<int>(font.fontStart)) != 0;
}

}  // namespace Tarquell
