/*
 * Holds the wrapped engine and the budget by reference, so both must outlive the wrapper. Font
 * registration, font lookup and glyph queries pass straight through uncharged, since they carry no
 * text to lay out.
 */
#pragma once
// A text engine that charges every text it lays out or measures to a work budget, one unit
// per character, before passing the call on.
#include "scene/WorkBudget.h"
#include "text/ITextEngine.h"

namespace Tarquell {

class CountedTextEngine final : public ITextEngine {
 public:
  CountedTextEngine(ITextEngine& engine, WorkBudget& budget) : engine_(engine), budget_(budget) {}

  void registerFont(std::string_view family, const std::filesystem::path& path, std::uint16_t weight,
                    FontStyle style) override {
    engine_.registerFont(family, path, weight, style);
  }
  void registerFontFile(std::string_view family, const FontFile& file, std::uint16_t weight,
                        FontStyle style) override {
    engine_.registerFontFile(family, file, weight, style);
  }
  bool hasFont(std::string_view family, std::uint16_t weight, FontStyle style) const override {
    return engine_.hasFont(family, weight, style);
  }
  TextMetrics measureText(std::string_view family, std::uint16_t weight, FontStyle style, float fontSizePx,
                          std::string_view text) const override {
    // The charge comes before the inner call, so whatever the budget does when it runs out happens
    // before any layout work starts.
    charge(text);
    return engine_.measureText(family, weight, style, fontSizePx, text);
  }
  TextLayout layoutText(std::string_view family, std::uint16_t weight, FontStyle style, float fontSizePx,
                        std::string_view text, const TextWrap& wrap) const override {
    charge(text);
    return engine_.layoutText(family, weight, style, fontSizePx, text, wrap);
  }
  TextLayout layoutTextToWidth(std::string_view family, std::uint16_t weight, FontStyle style, float fontSizePx,
                               std::string_view text, float maxWidthPx) const override {
    charge(text);
    return engine_.layoutTextToWidth(family, weight, style, fontSizePx, text, maxWidthPx);
  }
  bool anyFontHasGlyph(std::uint32_t codepoint) const override { return engine_.anyFontHasGlyph(codepoint); }

 private:
  // Characters, not bytes: UTF-8 continuation bytes start no glyph.
  void charge(std::string_view text) const {
    std::uint64_t characters = 0;
    // Counts every byte whose top two bits are not 10. Example: "héllo" is 6 bytes, with é as C3
    // A9; A9 is a continuation byte, so 5 units are charged. Malformed input is counted by the
    // same rule, one unit per non-continuation byte.
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    budget_.charge(characters);
  }
  ITextEngine& engine_;
  WorkBudget& budget_;
};

}  // namespace Tarquell
