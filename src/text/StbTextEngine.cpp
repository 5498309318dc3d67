/*
 * Font registration and lookup for the TrueType engine. Registering a font reuses one already
 * loaded from the same file identity through the process store, or else loads and checks it and
 * adds it there, then maps the lower-cased family, the weight and the style to it. Lookup walks a
 * fallback chain over weight and style, first for the requested family and then for "default".
 * resolveFont, which layout and rasterisation use, throws when neither chain finds a font.
 */
#include "text/StbTextEngine.h"

#include <cerrno>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "spec/TextNormalize.h"
#include "template/MessageText.h"
#include "text/FontBufferCheck.h"
#include "text/FontEntry.h"
#include "text/SharedFonts.h"

namespace Tarquell {

namespace {

constexpr std::uint16_t kRegularWeight = 400;

std::string pathText(const std::filesystem::path& path) { return shortenedForMessage(path.native()); }

std::runtime_error cannotInitialize(const std::filesystem::path& path) {
  return std::runtime_error("StbTextEngine::registerFont: failed to initialize TTF '" + pathText(path) + "'");
}

// Reads the whole file and checks the buffer before the parser sees it, then stores the vertical
// metrics, whether the font has kerning, and the glyph index and advance of code points 0 to 255.
std::shared_ptr<const FontEntry> loadFont(const FontFile& file, const std::filesystem::path& path) {
  auto entry = std::make_shared<FontEntry>();
  entry->fontData = file.readAll();
  if (entry->fontData.empty())
    throw std::runtime_error("StbTextEngine::registerFont: font file is empty '" + pathText(path) + "'");

  const auto checked = checkFontBuffer(std::span<const std::uint8_t>(entry->fontData));
  if (!checked || !initFontInfo(entry->fontInfo, entry->fontData.data(), *checked))
    throw cannotInitialize(path);

  stbtt_GetFontVMetrics(&entry->fontInfo, &entry->ascent, &entry->descent, &entry->lineGap);
  entry->unitsPerEm = checked->unitsPerEm;
  entry->hasKerning = entry->fontInfo.kern != 0 || entry->fontInfo.gpos != 0;
  for (std::uint32_t c = 0; c < 256; ++c) {
    const int glyph = lookupGlyph(entry->fontInfo, c);
    entry->latinGlyph[c] = static_cast<std::uint16_t>(glyph);
    entry->latinAdvance[c] = static_cast<std::int16_t>(glyphAdvance(*entry, glyph));
  }
  return entry;
}

}  // namespace

// The family's hash is mixed with weight and style packed into one number; for example weight 700
// gives 700 << 8 = 179200, with the style in the low 8 bits.
std::size_t FontKeyHash::operator()(const FontKey& k) const noexcept {
  const std::size_t h = std::hash<std::string>{}(k.family);
  const std::size_t rest = (std::size_t(k.weight) << 8) | static_cast<std::size_t>(k.style);
  return h ^ (rest + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

StbTextEngine::StbTextEngine() = default;

StbTextEngine::StbTextEngine(const std::filesystem::path& defaultFontPath) {
  // An empty path leaves the engine without a "Default" font, so unknown families then fail in
  // resolveFont.
  if (!defaultFontPath.empty()) registerFont("Default", defaultFontPath, kRegularWeight, FontStyle::normal);
}

StbTextEngine::~StbTextEngine() = default;

void StbTextEngine::registerFont(std::string_view family, const std::filesystem::path& path, std::uint16_t weight,
                                 FontStyle style) {
  // The same check is in registerFontFile, because callers can reach either one directly.
  if (family.empty()) throw std::invalid_argument("StbTextEngine::registerFont: family name cannot be empty");
  registerFontFile(family, FontFile::open(path), weight, style);
}

void StbTextEngine::registerFontFile(std::string_view family, const FontFile& file, std::uint16_t weight,
                                     FontStyle style) {
  if (family.empty()) throw std::invalid_argument("StbTextEngine::registerFont: family name cannot be empty");
  const std::filesystem::path& path = file.path();
  // The same unchanged file is loaded once, however many entries or engines name it and
  // however often the template's fonts are registered again.
  std::shared_ptr<const FontEntry> entry = sharedFonts().find(file.identity());
  if (!entry) {
    entry = loadFont(file, path);
    sharedFonts().add(file.identity(), entry);
  }
  // Built completely before the registry is touched, so a failure changes nothing.
  registry_[FontKey{lowerAscii(family), weight, style}] = std::move(entry);
}

const FontEntry* StbTextEngine::findFont(std::string_view lowerFamily, std::uint16_t weight, FontStyle style,
                                         bool withDefault) const {
  // The key is built once and changed in place by each lookup step.
  FontKey key{std::string(lowerFamily), weight, style};
  const auto lookup = [&](std::uint16_t w, FontStyle s) -> const FontEntry* {
    key.weight = w;
    key.style = s;
    const auto it = registry_.find(key);
    return it == registry_.end() ? nullptr : it->second.get();
  };
  // For example, a request for 700 italic tries (700, italic), (700, normal), (400, italic) and
  // (400, normal), in that order.
  const auto chain = [&]() -> const FontEntry* {
    if (const FontEntry* f = lookup(weight, style)) return f;
    if (const FontEntry* f = lookup(weight, FontStyle::normal)) return f;
    if (const FontEntry* f = lookup(kRegularWeight, style)) return f;
    return lookup(kRegularWeight, FontStyle::normal);
  };
  if (const FontEntry* f = chain()) return f;
  if (!withDefault) return nullptr;
  // Lower-case because keys are stored lower-cased, so the constructor's "Default" is found here.
  key.family = "default";
  return chain();
}

const FontEntry& StbTextEngine::resolveFont(std::string_view family, std::uint16_t weight, FontStyle style) const {
  if (const FontEntry* f = findFont(lowerAscii(family), weight, style, true)) return *f;
  throw std::runtime_error("StbTextEngine: no registered font for family " + quotedForMessage(family) + ", weight " +
                           std::to_string(weight) + ", style '" + fontStyleName(style) +
                           "', and no registered 'Default' fallback");
}

// Glyph index 0 is the missing glyph in TrueType, so a non-zero index means the font has a glyph
// for this code point; every registered entry is searched.
bool StbTextEngine::anyFontHasGlyph(std::uint32_t codepoint) const {
  for (const auto& entry : registry_) {
    if (glyphIndexOf(*entry.second, codepoint) != 0) return true;
  }
  return false;
}

bool StbTextEngine::hasFont(std::string_view family, std::uint16_t weight, FontStyle style) const {
  // Without the default chain, so only fonts of the family itself count.
  return findFont(lowerAscii(family), weight, style, false) != nullptr;
}

}  // namespace Tarquell
