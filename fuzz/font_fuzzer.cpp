// libFuzzer target over font files: registration (file checks, table checks, parser set-up),
// text layout with kerning at two sizes, glyph boxes and glyph rasterisation.
//
// Input: the bytes of one font file. They are written to a file in a directory of this process,
// since fonts are registered by path. Every documented failure is a std::exception; anything
// else (crash, sanitizer report, hang, runaway memory) is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "text/StbTextEngine.h"

namespace {

using namespace Tarquell;

// Glyphs larger than this are legitimate but only cost time; their sizes are bounded elsewhere.
constexpr long long kMaxGlyphPixels = 1 << 20;

std::filesystem::path& fontDirectory() {
  static std::filesystem::path dir;
  return dir;
}

const std::filesystem::path& fontPath() {
  static const std::filesystem::path path = [] {
    // In memory where the system has it: the file is written again for every input.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string dir = (base / "tarquell-font-fuzz-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    fontDirectory() = dir;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(fontDirectory(), ignored);
    });
    return std::filesystem::path(dir) / "font.ttf";
  }();
  return path;
}

bool writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

// Latin with kerning pairs and ligature candidates, accents, symbols, CJK and an emoji: every
// kind of character map lookup.
constexpr std::string_view kText = "AVAWAy To fi 0123 \xC3\xA9\xC3\xB1 \xE2\x82\xAC\xE2\x88\x91 \xE6\xBC\xA2 \xF0\x9F\x98\x80";
constexpr std::uint32_t kCodepoints[] = {'A', 'g', 'W', '0', '@', 0xE9, 0x20AC, 0x2211, 0x6F22, 0x1F600, 0xFFFD};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!writeFile(fontPath(), data, size)) std::abort();
  StbTextEngine engine;
  try {
    engine.registerFont("Fuzz", fontPath(), 400, FontStyle::normal);
  } catch (const std::exception&) {
    return 0;
  }
  for (const float sizePx : {11.0f, 64.0f}) {
    try {
      const TextLayout layout = engine.layoutText("Fuzz", 400, FontStyle::normal, sizePx, kText,
                                                  TextWrap{120.0f, TextWrapMode::word});
      (void)layout;
    } catch (const std::exception&) {
    }
  }
  // One size: the outline work does not depend on it, and the rasteriser sees scaled points.
  for (const std::uint32_t c : kCodepoints) {
    try {
      const GlyphBox box = engine.glyphBitmapBox("Fuzz", 400, FontStyle::normal, c, 24.0f);
      if (static_cast<long long>(box.width) * box.height > kMaxGlyphPixels) continue;
      const GlyphBitmap bitmap = engine.rasterizeGlyph("Fuzz", 400, FontStyle::normal, c, 24.0f);
      (void)bitmap;
    } catch (const std::exception&) {
    }
  }
  return 0;
}
