#include "text/StbTextEngine.h"

#include <fstream>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "spec/TextNormalize.h"
#include "text/FontBufferCheck.h"
#include "text/FontEntry.h"

namespace Tarquell {

namespace {

constexpr std::uint16_t kRegularWeight = 400;

std::string pathText(const std::filesystem::path& path) { return path.string(); }

std::runtime_error cannotInitialize(const std::filesystem::path& path) {
  return std::runtime_error("StbTextEngine::registerFont: failed to initialize TTF '" + pathText(path) + "'");
}

// Reads the whole file and closes it before returning.
std::vector<unsigned char> readFontFile(const std::filesystem::path& path) {
  const auto cannotOpen = [&] {
    return std::runtime_error("StbTextEngine::registerFont: unable to open font file '" + pathText(path) + "'");
  };
  // A NUL inside the name would make the system open a different, shorter name.
  if (path.native().find('\0') != std::filesystem::path::string_type::npos) throw cannotOpen();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw cannotOpen();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw cannotOpen();
  std::vector<unsigned char> data;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxFontFileBytes) throw cannotInitialize(path);  // no font is that large
  if (!ec) data.reserve(static_cast<std::size_t>(size));
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    data.insert(data.end(), chunk, chunk + in.gcount());
    if (data.size() > kMaxFontFileBytes) break;  // the check below rejects it
  }
  if (in.bad()) throw cannotOpen();
  return data;
}

std::unique_ptr<FontEntry> loadFont(const std::filesystem::path& path) {
  auto entry = std::make_unique<FontEntry>();
  entry->fontData = readFontFile(path);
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

std::size_t FontKeyHash::operator()(const FontKey& k) const noexcept {
  const std::size_t h = std::hash<std::string>{}(k.family);
  const std::size_t rest = (std::size_t(k.weight) << 8) | static_cast<std::size_t>(k.style);
  return h ^ (rest + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

StbTextEngine::StbTextEngine() = default;

StbTextEngine::StbTextEngine(const std::filesystem::path& defaultFontPath) {
  if (!defaultFontPath.empty()) registerFont("Default", defaultFontPath, kRegularWeight, FontStyle::normal);
}

StbTextEngine::~StbTextEngine() = default;

void StbTextEngine::registerFont(std::string_view family, const std::filesystem::path& path, std::uint16_t weight,
                                 FontStyle style) {
  if (family.empty()) throw std::invalid_argument("StbTextEngine::registerFont: family name cannot be empty");
  std::unique_ptr<FontEntry> entry = loadFont(path);
  // Built completely before the registry is touched, so a failure changes nothing.
  registry_[FontKey{lowerAscii(family), weight, style}] = std::move(entry);
}

const FontEntry* StbTextEngine::findFont(std::string_view lowerFamily, std::uint16_t weight, FontStyle style,
                                         bool withDefault) const {
  FontKey key{std::string(lowerFamily), weight, style};
  const auto lookup = [&](std::uint16_t w, FontStyle s) -> const FontEntry* {
    key.weight = w;
    key.style = s;
    const auto it = registry_.find(key);
    return it == registry_.end() ? nullptr : it->second.get();
  };
  const auto chain = [&]() -> const FontEntry* {
    if (const FontEntry* f = lookup(weight, style)) return f;
    if (const FontEntry* f = lookup(weight, FontStyle::normal)) return f;
    if (const FontEntry* f = lookup(kRegularWeight, style)) return f;
    return lookup(kRegularWeight, FontStyle::normal);
  };
  if (const FontEntry* f = chain()) return f;
  if (!withDefault) return nullptr;
  key.family = "default";
  return chain();
}

const FontEntry& StbTextEngine::resolveFont(std::string_view family, std::uint16_t weight, FontStyle style) const {
  if (const FontEntry* f = findFont(lowerAscii(family), weight, style, true)) return *f;
  throw std::runtime_error("StbTextEngine: no registered font for family '" + std::string(family) + "', weight " +
                           std::to_string(weight) + ", style '" + fontStyleName(style) +
                           "', and no registered 'Default' fallback");
}

bool StbTextEngine::anyFontHasGlyph(std::uint32_t codepoint) const {
  for (const auto& entry : registry_) {
    if (glyphIndexOf(*entry.second, codepoint) != 0) return true;
  }
  return false;
}

bool StbTextEngine::hasFont(std::string_view family, std::uint16_t weight, FontStyle style) const {
  return findFont(lowerAscii(family), weight, style, false) != nullptr;
}

}  // namespace Tarquell
