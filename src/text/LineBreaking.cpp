/*
 * Breaks a sequence of decoded code points into lines, measuring each one as its advance plus its
 * kerning against the code point before it, in pixels. LineBuilder holds the state of the line
 * being filled (where it starts, its running width and its last code point) and writes into a
 * BrokenLines that it clears when it is built. splitLines passes every code point through it,
 * breaking at line feeds and, when asked, before a code point that overflows. wrapWords cuts the
 * text into words at white space, places each word whole and splits a word between characters only
 * when it alone is wider than the limit. Both close the last line, so even empty text yields one
 * line end.
 */
#include "text/LineBreaking.h"

#include "text/FontEntry.h"

namespace Tarquell {

namespace {

constexpr std::uint32_t kLineFeed = 0x0A;
constexpr std::uint32_t kSpace = 0x20;

// White space between words; the line feed is a line break instead.
constexpr bool isWordSpace(std::uint32_t c) { return c == 0x09 || c == 0x0B || c == 0x0C || c == 0x0D || c == kSpace; }

// The line being filled is the tail of `out.codepoints` from `lineStart`.
class LineBuilder {
 public:
  LineBuilder(const FontEntry& font, float scale, BrokenLines& out) : font_(font), scale_(scale), out_(out) {
    out_.codepoints.clear();
    out_.lineEnds.clear();
  }

  // The line is empty when nothing has been pushed since lineStart_, even though earlier lines
  // fill the vector.
  bool lineEmpty() const { return out_.codepoints.size() == lineStart_; }
  float width() const { return sum_; }
  std::uint32_t last() const { return previous_; }

  // Resetting previous_ to 0 means the next line's first code point gets no kerning against the
  // last code point of this line.
  void endLine() {
    out_.lineEnds.push_back(out_.codepoints.size());
    lineStart_ = out_.codepoints.size();
    sum_ = 0.0f;
    previous_ = 0;
  }

  // Trailing word spaces are dropped from the codepoints before the end is recorded, so a line
  // never ends in white space.
  void endLineTrimmed() {
    while (!lineEmpty() && isWordSpace(out_.codepoints.back())) out_.codepoints.pop_back();
    endLine();
  }

  void append(std::uint32_t c, float advance) {
    out_.codepoints.push_back(c);
    sum_ += advance;
    previous_ = c;
  }

  // Appends with the running width already known (the candidate measured before).
  void appendMeasured(std::span<const std::uint32_t> run, float width) {
    out_.codepoints.insert(out_.codepoints.end(), run.begin(), run.end());
    sum_ = width;
    previous_ = run.back();
  }

  // Line splitting: line feeds end lines; with `wrap`, a code point that would make a
  // non-empty line wider than `maxWidth` starts the next one.
  void split(std::span<const std::uint32_t> text, bool wrap, float maxWidth) {
    for (const std::uint32_t c : text) {
      if (c == kLineFeed) {
        endLine();
        continue;
      }
      float advance = advanceAfter(font_, scale_, previous_, c);
      // A code point that lands exactly on maxWidth stays on the line. Because the line must be
      // non-empty, a glyph wider than maxWidth still gets a line of its own. After the break its
      // advance is measured again without kerning, since it now starts a line.
      if (wrap && !lineEmpty() && maxWidth < sum_ + advance) {
        endLine();
        advance = advanceAfter(font_, scale_, 0, c);
      }
      append(c, advance);
    }
  }

  float measure(std::span<const std::uint32_t> run, float sum, std::uint32_t previous) const {
    for (const std::uint32_t c : run) {
      sum += advanceAfter(font_, scale_, previous, c);
      previous = c;
    }
    return sum;
  }

  const FontEntry& font() const { return font_; }
  float scale() const { return scale_; }

 private:
  const FontEntry& font_;
  float scale_;
  BrokenLines& out_;
  std::size_t lineStart_ = 0;
  float sum_ = 0.0f;
  std::uint32_t previous_ = 0;
};

}  // namespace

// For example, an advance of 1000 units with a kern of -50 at scale 0.01 gives 10 - 0.5 = 9.5 px.
float advanceAfter(const FontEntry& font, float scale, std::uint32_t previous, std::uint32_t c) {
  float advance = static_cast<float>(codepointAdvance(font, c)) * scale;
  if (previous != 0) advance += static_cast<float>(codepointKern(font, previous, c)) * scale;
  return advance;
}

void splitLines(const FontEntry& font, float scale, std::span<const std::uint32_t> text, bool wrap, float maxWidth,
                BrokenLines& out) {
  LineBuilder line(font, scale, out);
  line.split(text, wrap, maxWidth);
  // The closing endLine records the last line even when it is empty, so empty text gives lineEnds
  // {0}.
  line.endLine();
}

void wrapWords(const FontEntry& font, float scale, std::span<const std::uint32_t> text, float maxWidth,
               BrokenLines& out) {
  LineBuilder line(font, scale, out);
  // A run of word spaces becomes one pending space. It is set only when the line already holds
  // something, so spaces at the start of a line vanish.
  bool spacePending = false;
  static constexpr std::uint32_t kSpaceRun[1] = {kSpace};

  const auto flushWord = [&](std::span<const std::uint32_t> word) {
    if (word.empty()) return;
    if (!line.lineEmpty()) {
      float candidate = line.width();
      std::uint32_t previous = line.last();
      if (spacePending) {
        candidate += advanceAfter(line.font(), line.scale(), previous, kSpace);
        previous = kSpace;
      }
      // The candidate width includes the space's kerning against the line and the word's kerning
      // against the space, just as appending them one by one would.
      candidate = line.measure(word, candidate, previous);
      // When the word does not fit, the line is closed without its trailing spaces and control
      // falls through, so the word starts the next line.
      if (candidate > maxWidth) {
        line.endLineTrimmed();
      } else {
        // The candidate is the line's new width: same additions in the same order.
        if (spacePending) line.appendMeasured(kSpaceRun, line.width());
        line.appendMeasured(word, candidate);
        spacePending = false;
        return;
      }
    }
    // Measured from zero with no previous code point, the same way a new line starts.
    const float wordWidth = line.measure(word, 0.0f, 0);
    if (wordWidth > maxWidth)
      line.split(word, true, maxWidth);  // the last piece stays open as the current line
    else
      line.appendMeasured(word, wordWidth);
    spacePending = false;
  };

  std::size_t wordBegin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t c = text[i];
    if (isWordSpace(c)) {
      flushWord(text.subspan(wordBegin, i - wordBegin));
      // A space right after a line break or at the very start leaves spacePending false.
      spacePending = !line.lineEmpty();
      wordBegin = i + 1;
    } else if (c == kLineFeed) {
      flushWord(text.subspan(wordBegin, i - wordBegin));
      // A line feed closes the line even when it is empty, so two line feeds in a row produce an
      // empty line.
      line.endLineTrimmed();
      spacePending = false;
      wordBegin = i + 1;
    }
  }
  flushWord(text.subspan(wordBegin));
  // The last word is flushed first, then its line is closed with trailing spaces removed.
  line.endLineTrimmed();
}

}  // namespace Tarquell
