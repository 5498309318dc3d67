#pragma once
// The TrueType text engine: font registry, layout and glyph rasterisation.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/ITextEngine.h"

namespace Tarquell {

struct FontKey {
  std::string family;  // ASCII letters lower-cased
  std::uint16_t weight = 400;
  FontStyle style = FontStyle::normal;
  bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
  std::size_t operator()(const FontKey& k) const noexcept;
};

struct FontEntry;  // font bytes, parser state and hhea metrics

class StbTextEngine final : public ITextEngine {
 public:
  StbTextEngine();
  // Registers `defaultFontPath` as family "Default", 400, normal unless it is empty.
  explicit StbTextEngine(const std::filesystem::path& defaultFontPath);
  ~StbTextEngine() override;
  StbTextEngine(const StbTextEngine&) = delete;
  StbTextEngine& operator=(const StbTextEngine&) = delete;

  void registerFont(std::string_view family, const std::filesystem::path& path, std::uint16_t weight,
                    FontStyle style) override;
  void registerFontFile(std::string_view family, const FontFile& file, std::uint16_t weight,
                        FontStyle style) override;
  bool hasFont(std::string_view family, std::uint16_t weight, FontStyle style) const override;
  TextMetrics measureText(std::string_view family, std::uint16_t weight, FontStyle style, float fontSizePx,
                          std::string_view text) const override;
  TextLayout layoutText(std::string_view family, std::uint16_t weight, FontStyle style, float fontSizePx,
                        std::string_view text, const TextWrap& wrap) const override;
  TextLayout layoutTextToWidth(std::string_view family, std::uint16_t weight, FontStyle style, float fontSizePx,
                               std::string_view text, float maxWidthPx) const override;
  bool anyFontHasGlyph(std::uint32_t codepoint) const override;

  GlyphBitmap rasterizeGlyph(std::string_view family, std::uint16_t weight, FontStyle style, std::uint32_t codepoint,
                             float fontSizePx) const;
  // The width, height and offsets rasterizeGlyph would give, with its errors, without
  // rasterising: lets a caller skip glyphs that fall outside what it draws.
  GlyphBox glyphBitmapBox(std::string_view family, std::uint16_t weight, FontStyle style, std::uint32_t codepoint,
                          float fontSizePx) const;
  // The outline rasterizeGlyph fills, with the same box and errors, for vector output.
  GlyphOutline glyphOutline(std::string_view family, std::uint16_t weight, FontStyle style, std::uint32_t codepoint,
                            float fontSizePx) const;

 private:
  const FontEntry& resolveFont(std::string_view family, std::uint16_t weight, FontStyle style) const;
  // Steps 1-4 of the fallback chain for `lowerFamily`, then the same for "default" when asked.
  const FontEntry* findFont(std::string_view lowerFamily, std::uint16_t weight, FontStyle style,
                            bool withDefault) const;
  // Entries naming the same file share one loaded font (see SharedFonts).
  std::unordered_map<FontKey, std::shared_ptr<const FontEntry>, FontKeyHash> registry_;
};

}  // namespace Tarquell
