/*
 * Keeps a process-wide map from file identity to weak pointers of loaded fonts, together with a
 * most-recently-used list of strong pointers, all under one mutex. Both find and add move the font
 * to the front of that list, so a font stays alive while some engine holds it or while it is among
 * the few most recent.
 */
#include "text/SharedFonts.h"

#include <algorithm>

#include "text/FontEntry.h"

namespace Tarquell {

std::shared_ptr<const FontEntry> SharedFonts::find(const FontFileIdentity& file) {
  const std::lock_guard lock(mutex_);
  const auto it = loaded_.find(file);
  // A dead weak pointer yields null, so the caller loads the file again.
  std::shared_ptr<const FontEntry> font = it == loaded_.end() ? nullptr : it->second.lock();
  if (font) keep(font);
  return font;
}

void SharedFonts::add(const FontFileIdentity& file, const std::shared_ptr<const FontEntry>& font) {
  const std::lock_guard lock(mutex_);
  // Entries whose fonts are gone are pruned on each add, so the map holds only live fonts plus the
  // one just added.
  std::erase_if(loaded_, [](const auto& item) { return item.second.expired(); });
  loaded_[file] = font;
  keep(font);
}

void SharedFonts::keep(const std::shared_ptr<const FontEntry>& font) {
  std::erase(kept_, font);
  kept_.push_front(font);
  std::uint64_t bytes = 0;
  std::size_t count = 0;
  // A font larger than the whole budget is never kept.
  while (count < kept_.size() && count < kKeptFonts && bytes + kept_[count]->fontData.size() <= kKeptBytes)
    bytes += kept_[count++]->fontData.size();
  kept_.resize(count);
}

SharedFonts& sharedFonts() {
  static SharedFonts fonts;
  return fonts;
}

}  // namespace Tarquell
