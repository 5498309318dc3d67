/*
 * Reads the "fonts" array of a template root and registers each entry with a text engine, checking
 * family, style, path and weight and naming the entry by its index, as in "fonts[2].weight", in
 * every message. Without a font root the path goes straight to registerFont. With one, the file is
 * opened beneath the root and any failure to read it is reduced to one of two messages. Entries
 * are registered in array order, and the first bad entry throws with the earlier ones already
 * registered.
 */
#include "text/RegisterFonts.h"

#include <filesystem>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace Tarquell {

namespace {

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error("registerFonts: " + message); }

// A missing key and a key of the wrong type give different messages; the value is returned for
// textOf.
const rapidjson::Value& requiredString(const rapidjson::Value& entry, const std::string& where, const char* key) {
  const auto it = entry.FindMember(key);
  if (it == entry.MemberEnd()) fail("'" + where + "." + key + "' is required");
  if (!it->value.IsString()) fail("'" + where + "." + key + "' must be a string");
  return it->value;
}

std::string_view textOf(const rapidjson::Value& v) { return {v.GetString(), v.GetStringLength()}; }

std::uint16_t requiredWeight(const rapidjson::Value& entry, const std::string& where) {
  const auto it = entry.FindMember("weight");
  if (it == entry.MemberEnd()) fail("'" + where + ".weight' is required");
  // JSON integers from 0 to 2^32 - 1; a number written with a fraction part is not one.
  if (!it->value.IsUint()) fail("'" + where + ".weight' must be a non-negative integer");
  const unsigned weight = it->value.GetUint();
  // For example, 70000 passes IsUint but is above 65535 and fails here.
  if (weight > std::numeric_limits<std::uint16_t>::max()) fail("'" + where + ".weight' is out of uint16 range");
  return static_cast<std::uint16_t>(weight);
}

// The entry's file opened inside the root and registered; any failure to read it as a font
// reads the same, so that a template cannot tell a missing file from a device or a non-font.
void registerBeneath(ITextEngine& engine, const std::filesystem::path& fontRoot, const std::string& where,
                     std::string_view family, std::string_view path, std::uint16_t weight, FontStyle style) {
  const std::string at = " at '" + where + ".path'";
  try {
    engine.registerFontFile(family, FontFile::openBeneath(fontRoot, std::string(path)), weight, style);
  } catch (const FontRootError& error) {
    fail((error.refusal == FontRootRefusal::leavesRoot ? "font path leaves the font root" : "font file not available") +
         at);
  } catch (const std::bad_alloc&) {
    // Running out of memory passes through unchanged instead of being reported as a missing file.
    throw;
  } catch (const std::invalid_argument&) {
    // Rethrown unchanged, so an empty family name keeps the engine's own message.
    throw;  // the family name, not the file
  } catch (const std::exception&) {
    // Any other exception, including a font that fails its checks or cannot be loaded, reads the
    // same as a missing file.
    fail("font file not available" + at);
  }
}

}  // namespace

void registerFonts(ITextEngine& engine, const rapidjson::Value& root,
                   const std::optional<std::filesystem::path>& fontRoot) {
  if (!root.IsObject()) fail("template root must be a JSON object");
  const auto fonts = root.FindMember("fonts");
  // A root without "fonts" registers nothing and is not an error.
  if (fonts == root.MemberEnd()) return;
  if (!fonts->value.IsArray()) fail("'fonts' must be an array");

  rapidjson::SizeType index = 0;
  for (const rapidjson::Value& entry : fonts->value.GetArray()) {
    const std::string where = "fonts[" + std::to_string(index++) + "]";
    if (!entry.IsObject()) fail("'" + where + "' must be an object");
    const rapidjson::Value& family = requiredString(entry, where, "family");
    const rapidjson::Value& style = requiredString(entry, where, "style");
    const rapidjson::Value& path = requiredString(entry, where, "path");
    const std::uint16_t weight = requiredWeight(entry, where);
    // The style text is parsed only after all four members have been checked.
    const FontStyle fontStyle = parseFontStyle(textOf(style));
    if (fontRoot) {
      registerBeneath(engine, *fontRoot, where, textOf(family), textOf(path), weight, fontStyle);
    } else {
      engine.registerFont(textOf(family), std::filesystem::path(std::string(textOf(path))), weight, fontStyle);
    }
  }
}

}  // namespace Tarquell
