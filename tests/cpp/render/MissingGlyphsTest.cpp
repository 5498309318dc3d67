/*
 * Checks findMissingGlyphs against a StbTextEngine loaded with one DejaVu Sans file. It also
 * checks the engine's anyFontHasGlyph query on its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/MissingGlyphs.h"
#include "text/StbTextEngine.h"

namespace Tarquell {
namespace {

// The leading RectCommand puts a non-text command ahead of the texts, so the expected messages
// also show that it is passed over.
CommandList texts(const std::vector<std::string>& strings) {
  CommandList list;
  list.commands.push_back(RectCommand{});
  for (const std::string& s : strings) {
    TextElement element;
    element.text = s;
    list.commands.push_back(element);
  }
  return list;
}

TEST(MissingGlyphs, NamesEachTextOnceWithTheCharactersNoFontHas) {
  StbTextEngine engine("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  // U+E000 (private use) and U+4E2D (a Han character) are not in DejaVu Sans; ü, ✓ and the line break are fine.
  const std::string privateUse = "\xEE\x80\x80", han = "\xE4\xB8\xAD";
  // Expected results: the first text yields nothing. The two equal texts give one message, listing
  // U+E000 once although it occurs twice. The 101-character text is quoted as its first 80
  // characters plus '...'.
  const CommandList list =
      texts({"Z\xC3\xBCrich \xE2\x9C\x93\nok", "a" + privateUse + han + privateUse, "a" + privateUse + han + privateUse,
             std::string(100, 'x') + privateUse});
  EXPECT_EQ(findMissingGlyphs(list, engine),
            (std::vector<std::string>{
                "text 'a" + privateUse + han + privateUse + "' has characters missing from every registered font: '" +
                    privateUse + "' (U+E000), '" + han + "' (U+4E2D)",
                "text '" + std::string(80, 'x') + "...' has characters missing from every registered font: '" +
                    privateUse + "' (U+E000)"}));
}

TEST(MissingGlyphs, AnyRegisteredFontCoversACharacter) {
  StbTextEngine engine("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_TRUE(engine.anyFontHasGlyph(0x2713));
  EXPECT_FALSE(engine.anyFontHasGlyph(0xE000));
  // With no font loaded, no code point is found.
  StbTextEngine none;
  EXPECT_FALSE(none.anyFontHasGlyph('a'));
  EXPECT_EQ(findMissingGlyphs(texts({"a b"}), engine), std::vector<std::string>{});
}

}  // namespace
}  // namespace Tarquell
