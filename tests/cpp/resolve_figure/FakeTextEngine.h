#pragma once
// A text engine with metrics that are easy to check by hand: each byte is 0.6 x size wide,
// each line 1.2 x size high. The family "Negative" measures every text with negative size.
#include <algorithm>
#include <string_view>

#include "text/ITextEngine.h"

namespace Tarquell::testing {

class FakeTextEngine final : public ITextEngine {
 public:
  void registerFont(std::string_view, const std::filesystem::path&, std::uint16_t, FontStyle) override {}
  bool hasFont(std::string_view, std::uint16_t, FontStyle) const override { return true; }

  TextMetrics measureText(std::string_view family, std::uint16_t weight, FontStyle style, float size,
                          std::string_view text) const override {
    const TextLayout layout = layoutText(family, weight, style, size, text, TextWrap{});
    TextMetrics m;
    m.width = layout.width;
    m.height = layout.height;
    return m;
  }

  TextLayout layoutText(std::string_view family, std::uint16_t, FontStyle, float size, std::string_view text,
                        const TextWrap&) const override {
    std::size_t lines = 1, longest = 0, current = 0;
    for (const char c : text) {
      if (c == '\n') {
        ++lines;
        current = 0;
      } else {
        longest = std::max(longest, ++current);
      }
    }
    TextLayout layout;
    layout.width = 0.6f * size * static_cast<float>(longest);
    layout.height = 1.2f * size * static_cast<float>(lines);
    if (family == "Negative") {
      layout.width = -layout.width - 1.0f;
      layout.height = -layout.height - 1.0f;
    }
    return layout;
  }

  TextLayout layoutTextToWidth(std::string_view family, std::uint16_t weight, FontStyle style, float size,
                               std::string_view text, float) const override {
    return layoutText(family, weight, style, size, text, TextWrap{});
  }
};

// Width and height of a text in the fake's metrics.
inline float fakeWidth(std::string_view text, float size) { return 0.6f * size * static_cast<float>(text.size()); }
inline float fakeHeight(float size) { return 1.2f * size; }

}  // namespace Tarquell::testing
