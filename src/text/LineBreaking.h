#pragma once
// Breaking decoded text into lines: at line feeds, by characters or by words.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Tarquell {

struct FontEntry;

// The lines' code points back to back; line i ends at lineEnds[i].
struct BrokenLines {
  std::vector<std::uint32_t> codepoints;
  std::vector<std::size_t> lineEnds;
};

// Width of `c` placed after `previous` (0: start of a line, no kerning), in pixels.
float advanceAfter(const FontEntry& font, float scale, std::uint32_t previous, std::uint32_t c);

// Splits at line feeds and, when `wrap`, before a code point that would make a
// non-empty line wider than `maxWidth`.
void splitLines(const FontEntry& font, float scale, std::span<const std::uint32_t> text, bool wrap, float maxWidth,
                BrokenLines& out);

// Word wrapping at `maxWidth` (finite, > 0): words separated by single spaces, words
// wider than a line broken between characters.
void wrapWords(const FontEntry& font, float scale, std::span<const std::uint32_t> text, float maxWidth,
               BrokenLines& out);

}  // namespace Tarquell
