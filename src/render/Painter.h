#pragma once
// Writes one colour into runs of pixels with the blend rule, taking shortcuts that give
// the same bytes: an opaque source is stored as is, and over an opaque destination each
// result channel depends only on that channel's old value, so a 3 x 256 table built from
// blendGeneral replaces the float arithmetic once a colour has been used often enough.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "render/Blend.h"

namespace Tarquell {

class Painter {
 public:
  Painter() { setColor(Rgba{}); }
  explicit Painter(Rgba c) { setColor(c); }

  void setColor(Rgba c) {
    src_ = makeBlendSource(c);
    const std::uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(&word_, bytes, 4);
    opaque_ = c.a == 255;
    tableReady_ = false;
    generalBlends_ = 0;
  }
  const Rgba& color() const { return src_.color; }
  bool opaque() const { return opaque_; }

  // Blends `n` consecutive pixels starting at `p`.
  void span(std::uint8_t* p, std::int64_t n) {
    if (opaque_) {
      for (std::int64_t i = 0; i < n; ++i) std::memcpy(p + 4 * i, &word_, 4);
      return;
    }
    if (!tableReady_) {
      if (generalBlends_ + static_cast<std::uint64_t>(n) < kTableThreshold) {
        generalBlends_ += static_cast<std::uint64_t>(n);
        for (std::int64_t i = 0; i < n; ++i) blendGeneral(p + 4 * i, src_);
        return;
      }
      buildTable();
    }
    for (std::int64_t i = 0; i < n; ++i) blendTabled(p + 4 * i);
  }

  void blend(std::uint8_t* p) { span(p, 1); }

  // Blends the same pixel `times` times. Repeating the rule with one colour reaches a
  // fixed point within 511 steps (alpha never decreases and, once it stops changing, each
  // channel moves monotonically), so huge counts stop early with the same result.
  void blendTimes(std::uint8_t* p, std::uint64_t times) {
    if (times == 0) return;
    if (opaque_) {
      std::memcpy(p, &word_, 4);
      return;
    }
    if (times > kConvergedAfter) times = kConvergedAfter;
    for (std::uint64_t i = 0; i < times; ++i) {
      std::uint32_t before;
      std::memcpy(&before, p, 4);
      blend(p);
      if (std::memcmp(&before, p, 4) == 0) break;
    }
  }

 private:
  // Below this many pixels the 768 blends that build the table cost more than they save.
  static constexpr std::uint64_t kTableThreshold = 768;
  static constexpr std::uint64_t kConvergedAfter = 1024;

  void buildTable() {
    for (int v = 0; v < 256; ++v) {
      std::uint8_t px[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                            static_cast<std::uint8_t>(v), 255};
      blendGeneral(px, src_);
      table_[0][v] = px[0];
      table_[1][v] = px[1];
      table_[2][v] = px[2];
      tableAlpha_ = px[3];
    }
    tableReady_ = true;
  }

  void blendTabled(std::uint8_t* q) {
    if (q[3] == 255) {
      q[0] = table_[0][q[0]];
      q[1] = table_[1][q[1]];
      q[2] = table_[2][q[2]];
      q[3] = tableAlpha_;
    } else {
      blendGeneral(q, src_);
    }
  }

  BlendSource src_;
  std::uint32_t word_ = 0;
  bool opaque_ = false;
  bool tableReady_ = false;
  std::uint64_t generalBlends_ = 0;
  std::uint8_t tableAlpha_ = 255;
  std::uint8_t table_[3][256];
};

// Painters kept by colour, so colours that alternate (marker palettes, histogram bars and
// their outlines) keep their tables instead of rebuilding them for every primitive.
class PainterCache {
 public:
  // The reference stays valid until the next call.
  Painter& get(Rgba c) {
    const std::uint32_t key = static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
                              static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
    if (slots_.empty()) slots_.resize(kSlots);
    const std::size_t slot = ((key * 2654435761u) >> 26) & (kSlots - 1);
    if (!used_[slot] || keys_[slot] != key) {
      used_[slot] = true;
      keys_[slot] = key;
      slots_[slot].setColor(c);
    }
    return slots_[slot];
  }

 private:
  static constexpr std::size_t kSlots = 64;
  std::vector<Painter> slots_;  // allocated on first use
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<bool, kSlots> used_{};
};

// The rule applied n times with one colour over an opaque destination, for any n: a
// destination that starts opaque stays opaque and each channel then moves monotonically,
// so the tables f^0, f^1, ... stop changing after at most 255 steps.
class RepeatedBlendTables {
 public:
  explicit RepeatedBlendTables(Rgba c) {
    const BlendSource src = makeBlendSource(c);
    std::array<std::uint8_t, 768> once{};
    for (int v = 0; v < 256; ++v) {
      std::uint8_t px[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                            255};
      blendGeneral(px, src);
      for (int ch = 0; ch < 3; ++ch) once[static_cast<std::size_t>(ch * 256 + v)] = px[ch];
      alpha_ = px[3];
    }
    std::array<std::uint8_t, 768> identity{};
    for (int i = 0; i < 768; ++i) identity[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i & 255);
    powers_.push_back(identity);
    while (powers_.size() <= 256) {
      const auto& last = powers_.back();
      std::array<std::uint8_t, 768> next{};
      for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 256; ++v)
          next[static_cast<std::size_t>(ch * 256 + v)] =
              once[static_cast<std::size_t>(ch * 256 + last[static_cast<std::size_t>(ch * 256 + v)])];
      if (next == last) break;
      powers_.push_back(next);
    }
  }

  // Applies the rule `times` (>= 1) times to an opaque pixel.
  void apply(std::uint8_t* p, std::uint64_t times) const {
    const auto& t = powers_[static_cast<std::size_t>(times < powers_.size() ? times : powers_.size() - 1)];
    p[0] = t[p[0]];
    p[1] = t[256u + p[1]];
    p[2] = t[512u + p[2]];
    p[3] = alpha_;
  }

 private:
  std::vector<std::array<std::uint8_t, 768>> powers_;
  std::uint8_t alpha_ = 255;
};

// Blends one colour into a pixel a counted number of times, as that many blends one after
// another would: opaque colours are stored, opaque pixels go through the repeated-blend
// tables, translucent ones repeat the rule until it settles. Runs of equal translucent
// pixels with equal counts (a cleared canvas) reuse the previous result.
class CountedBlend {
 public:
  explicit CountedBlend(Rgba c) : painter_(c) {
    if (!painter_.opaque()) repeated_.emplace(c);
  }

  void apply(std::uint8_t* p, std::uint64_t count) {
    if (count == 0) return;
    if (painter_.opaque()) {
      painter_.blend(p);
    } else if (p[3] == 255) {
      repeated_->apply(p, count);
    } else {
      std::uint32_t before;
      std::memcpy(&before, p, 4);
      if (haveLast_ && before == lastIn_ && count == lastCount_) {
        std::memcpy(p, &lastOut_, 4);
        return;
      }
      painter_.blendTimes(p, count);
      haveLast_ = true;
      lastIn_ = before;
      lastCount_ = count;
      std::memcpy(&lastOut_, p, 4);
    }
  }

 private:
  Painter painter_;
  std::optional<RepeatedBlendTables> repeated_;
  bool haveLast_ = false;
  std::uint32_t lastIn_ = 0, lastOut_ = 0;
  std::uint64_t lastCount_ = 0;
};

}  // namespace Tarquell
