#pragma once
// The document being written: definitions, body, the clip stack and the glyph paths
// already defined.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "scene/CommandList.h"
#include "scene/WorkBudget.h"
#include "text/StbTextEngine.h"

namespace Tarquell {

// Written where an id's document prefix goes; replaced once the document is complete. No
// control character reaches the document otherwise (text is escaped or replaced).
inline constexpr char kSvgIdMark[] = "\x01";

// Whole-pixel box [x0, x1) x [y0, y1), as the rasteriser's clips.
struct SvgPixelBox {
  std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool valid() const { return x0 < x1 && y0 < y1; }
};

struct SvgDocument {
  std::uint32_t width = 0, height = 0;
  std::string defs;
  std::string body;
  int nextClipId = 0;
  WorkBudget* budget = nullptr;  // charged per command, point, marker and glyph written

  struct Clip {
    SvgPixelBox box;  // intersected with the enclosing clips; invalid hides everything
    bool group = false;
  };
  std::vector<Clip> clips;

  // Glyph path ids by (font, glyph), and outlines by what a text command asks for.
  std::map<std::pair<const void*, int>, int> glyphIds;
  using GlyphKey = std::tuple<std::string, std::uint16_t, FontStyle, std::uint32_t, float>;
  struct PlacedGlyph {
    int id = -1;  // -1: nothing to draw
    float scale = 0.0f;
    GlyphBox box;
  };
  std::map<GlyphKey, PlacedGlyph> glyphs;

  std::optional<SvgPixelBox> currentClip() const {
    if (clips.empty()) return std::nullopt;
    return clips.back().box;
  }
  bool hidden() const { return !clips.empty() && !clips.back().box.valid(); }
  // The rasteriser's pixel bounds of a rectangle, cut to the canvas.
  SvgPixelBox pixelBounds(const RectF& r) const;
  // Opens <g clip-path> for a box (emits its <clipPath> definition).
  void openClipGroup(const SvgPixelBox& box);
};

void writeSvgText(SvgDocument& doc, const TextElement& text, const StbTextEngine& engine);
// An embedded PNG or one rectangle per run of equal cells, whichever is shorter.
void writeSvgImage(SvgDocument& doc, const ImageCommand& image);

}  // namespace Tarquell
