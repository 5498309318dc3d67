#pragma once
// Glyph bitmaps rasterised during one render, shared by all its text commands.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "spec/Enums.h"
#include "text/StbTextEngine.h"
#include "text/TextTypes.h"

namespace Tarquell {

struct GlyphCacheKey {
  const StbTextEngine* engine = nullptr;
  std::string fontFamily;  // exactly as in the command
  std::uint16_t fontWeight = 400;
  FontStyle fontStyle = FontStyle::normal;
  std::uint32_t codepoint = 0;
  float fontSize = 0.0f;
};

class GlyphCache {
 public:
  // The cached bitmap, or null when this glyph has not been rasterised yet.
  const GlyphBitmap* find(const StbTextEngine& engine, std::string_view family, std::uint16_t weight,
                          FontStyle style, std::uint32_t codepoint, float fontSize) const {
    const auto it = map_.find(KeyView{&engine, family, weight, style, codepoint, sizeBits(fontSize)});
    return it == map_.end() ? nullptr : &it->second;
  }

  // Rasterises the glyph with the engine and keeps it, unless the cache already holds its
  // budget of coverage bytes: a further bitmap is then only lent until the next call, so
  // that fonts with huge glyph boxes cannot pile up memory. Errors of rasterizeGlyph pass
  // through and leave nothing cached.
  const GlyphBitmap& rasterize(const StbTextEngine& engine, std::string_view family, std::uint16_t weight,
                               FontStyle style, std::uint32_t codepoint, float fontSize) {
    GlyphBitmap bitmap = engine.rasterizeGlyph(family, weight, style, codepoint, fontSize);
    if (bitmap.coverage.size() > kBudgetBytes - std::min(bytes_, kBudgetBytes)) {
      lent_ = std::move(bitmap);
      return lent_;
    }
    bytes_ += bitmap.coverage.size();
    GlyphCacheKey key{&engine, std::string(family), weight, style, codepoint, fontSize};
    return map_.emplace(std::move(key), std::move(bitmap)).first->second;
  }

  // The cached bitmap, rasterised by the engine on first use.
  const GlyphBitmap& get(const StbTextEngine& engine, std::string_view family, std::uint16_t weight, FontStyle style,
                         std::uint32_t codepoint, float fontSize) {
    if (const GlyphBitmap* cached = find(engine, family, weight, style, codepoint, fontSize)) return *cached;
    return rasterize(engine, family, weight, style, codepoint, fontSize);
  }

  std::size_t size() const { return map_.size(); }

 private:
  // Far above the glyphs of any page of text, below what would strain the process.
  static constexpr std::size_t kBudgetBytes = std::size_t{256} << 20;

  // Sizes compare by their bits, so every size (NaN included) is one well-defined entry.
  static std::uint32_t sizeBits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  }

  struct KeyView {
    const StbTextEngine* engine;
    std::string_view family;
    std::uint16_t weight;
    FontStyle style;
    std::uint32_t codepoint;
    std::uint32_t size;
  };
  static KeyView viewOf(const GlyphCacheKey& k) {
    return {k.engine, k.fontFamily, k.fontWeight, k.fontStyle, k.codepoint, sizeBits(k.fontSize)};
  }

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const KeyView& k) const noexcept {
      std::size_t h = std::hash<std::string_view>{}(k.family);
      const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
      mix(std::hash<const void*>{}(k.engine));
      mix(k.weight);
      mix(static_cast<std::size_t>(k.style));
      mix(k.codepoint);
      mix(k.size);
      return h;
    }
    std::size_t operator()(const GlyphCacheKey& k) const noexcept { return (*this)(viewOf(k)); }
  };
  struct Equal {
    using is_transparent = void;
    static bool same(const KeyView& a, const KeyView& b) {
      return a.engine == b.engine && a.family == b.family && a.weight == b.weight && a.style == b.style &&
             a.codepoint == b.codepoint && a.size == b.size;
    }
    bool operator()(const KeyView& a, const KeyView& b) const { return same(a, b); }
    bool operator()(const GlyphCacheKey& a, const KeyView& b) const { return same(viewOf(a), b); }
    bool operator()(const KeyView& a, const GlyphCacheKey& b) const { return same(a, viewOf(b)); }
    bool operator()(const GlyphCacheKey& a, const GlyphCacheKey& b) const { return same(viewOf(a), viewOf(b)); }
  };

  std::unordered_map<GlyphCacheKey, GlyphBitmap, Hash, Equal> map_;
  std::size_t bytes_ = 0;
  GlyphBitmap lent_;
};

}  // namespace Tarquell
