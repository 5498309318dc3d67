#pragma once
// The interface through which resolution measures text.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "spec/Enums.h"
#include "text/FontFile.h"
#include "text/TextTypes.h"

namespace Tarquell {

class ITextEngine {
 public:
  virtual ~ITextEngine() = default;
  virtual void registerFont(std::string_view family, const std::filesystem::path& path, std::uint16_t weight,
                            FontStyle style) = 0;
  // Registers a file already opened (inside a font root). An engine that keeps only names may
  // take the path; one that reads fonts must read this very file.
  virtual void registerFontFile(std::string_view family, const FontFile& file, std::uint16_t weight,
                                FontStyle style) {
    registerFont(family, file.path(), weight, style);
  }
  virtual bool hasFont(std::string_view family, std::uint16_t weight, FontStyle style) const = 0;
  virtual TextMetrics measureText(std::string_view family, std::uint16_t weight, FontStyle style, float fontSizePx,
                                  std::string_view text) const = 0;
  virtual TextLayout layoutText(std::string_view family, std::uint16_t weight, FontStyle style, float fontSizePx,
                                std::string_view text, const TextWrap& wrap) const = 0;
  virtual TextLayout layoutTextToWidth(std::string_view family, std::uint16_t weight, FontStyle style,
                                       float fontSizePx, std::string_view text, float maxWidthPx) const = 0;
  // Whether some registered font has a glyph for `codepoint`; an engine that cannot tell says so.
  virtual bool anyFontHasGlyph(std::uint32_t /*codepoint*/) const { return true; }
};

}  // namespace Tarquell
