// Text layout of the TrueType engine: lines, glyph positions and overall metrics.
#include <algorithm>
#include <cmath>
#include <limits>

#include "text/FontEntry.h"
#include "text/FontSizeCheck.h"
#include "text/LineBreaking.h"
#include "text/StbTextEngine.h"
#include "text/Utf8Decode.h"

namespace Tarquell {

TextLayout StbTextEngine::layoutText(std::string_view family, std::uint16_t weight, FontStyle style,
                                     float fontSizePx, std::string_view text, const TextWrap& wrap) const {
  checkFontSize(fontSizePx, "StbTextEngine::layoutText");
  const FontEntry& font = resolveFont(family, weight, style);
  // Converts font units to pixels; a 2048-unit em drawn at 16 px gives 0.0078125 px per unit.
  const float scale = fontSizePx / static_cast<float>(font.unitsPerEm);

  TextLayout layout;
  layout.ascent = static_cast<float>(font.ascent) * scale;
  layout.descent = static_cast<float>(font.descent) * scale;
  layout.lineGap = static_cast<float>(font.lineGap) * scale;
  // The line pitch is ascent minus descent plus gap; with ascent 1800, descent -400, gap 100 and
  // scale 0.01 it is (1800 + 400 + 100) * 0.01 = 23 px.
  const float lineHeight = static_cast<float>(font.ascent - font.descent + font.lineGap) * scale;

  std::vector<std::uint32_t> codepoints;
  decodeUtf8(text, codepoints);

  // Wrapping needs a finite width above zero; a NaN, infinite, zero or negative width lays text
  // out unwrapped whatever the mode.
  const bool wrapping =
      wrap.mode != TextWrapMode::none && std::isfinite(wrap.maxWidthPx) && wrap.maxWidthPx > 0.0f;
  BrokenLines broken;
  // Only word mode goes to wrapWords; character mode and unwrapped text both go to splitLines,
  // which is told through `wrapping` whether a width applies.
  if (wrapping && wrap.mode == TextWrapMode::word)
    wrapWords(font, scale, codepoints, wrap.maxWidthPx, broken);
  else
    splitLines(font, scale, codepoints, wrapping, wrap.maxWidthPx, broken);
  // Empty text still yields one line ending at 0, so it gets one zero-width line and a height of
  // one lineHeight.
  if (broken.lineEnds.empty()) broken.lineEnds.push_back(0);

  layout.glyphs.reserve(broken.codepoints.size());
  layout.lines.reserve(broken.lineEnds.size());
  std::size_t begin = 0;
  for (std::size_t i = 0; i < broken.lineEnds.size(); ++i) {
    TextLine line;
    line.firstGlyph = layout.glyphs.size();
    // Baselines step down by lineHeight from the ascent: the third line (i = 2) sits at ascent + 2
    // * lineHeight.
    line.baselineY = layout.ascent + static_cast<float>(i) * lineHeight;
    float pen = 0.0f;
    std::uint32_t previous = 0;
    const std::size_t end = broken.lineEnds[i];
    for (std::size_t k = begin; k < end; ++k) {
      const std::uint32_t c = broken.codepoints[k];
      float x = pen;
      // `previous` restarts at 0 on each line, so the first glyph of a line is never kerned
      // against the last glyph of the line before.
      if (previous != 0) x += static_cast<float>(codepointKern(font, previous, c)) * scale;
      layout.glyphs.push_back(PositionedGlyph{c, x, line.baselineY});
      pen = x + static_cast<float>(codepointAdvance(font, c)) * scale;
      previous = c;
    }
    line.glyphCount = end - begin;
    // The width is the pen after the last glyph's advance; the layout width is the widest line.
    line.width = pen;
    layout.width = std::max(layout.width, pen);
    layout.lines.push_back(line);
    begin = end;
  }
  // Every line counts a full lineHeight, so the height includes the gap below the last line.
  layout.height = static_cast<float>(layout.lines.size()) * lineHeight;
  return layout;
}

TextMetrics StbTextEngine::measureText(std::string_view family, std::uint16_t weight, FontStyle style,
                                       float fontSizePx, std::string_view text) const {
  // Measuring is layout with an infinite width and no wrapping; only the overall metrics are kept.
  const TextLayout layout = layoutText(family, weight, style, fontSizePx, text,
                                       TextWrap{std::numeric_limits<float>::infinity(), TextWrapMode::none});
  return TextMetrics{layout.width, layout.height, layout.ascent, layout.descent, layout.lineGap};
}

TextLayout StbTextEngine::layoutTextToWidth(std::string_view family, std::uint16_t weight, FontStyle style,
                                            float fontSizePx, std::string_view text, float maxWidthPx) const {
  TextWrap wrap{maxWidthPx, TextWrapMode::none};
  // Character wrapping is chosen only for a finite width above zero; any other width leaves the
  // mode at none.
  if (std::isfinite(maxWidthPx) && maxWidthPx > 0.0f) wrap.mode = TextWrapMode::character;
  return layoutText(family, weight, style, fontSizePx, text, wrap);
}

}  // namespace Tarquell
