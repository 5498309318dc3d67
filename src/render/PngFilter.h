#pragma once
// PNG row filtering with stb_image_write's choice rule, so that files match its output.
#include <cstddef>
#include <cstdint>

namespace Tarquell {

// Filters `height` rows of `width` RGBA pixels (`stride` bytes apart) into out, which holds
// height * (width * 4 + 1) bytes: per row the filter byte, then the filtered bytes. Each row
// takes the first of None, Sub, Up, Average, Paeth with the least sum of |byte as int8|; the
// first row filters against a row of zeros, as stb's substitutes do.
void filterPngRows(const std::uint8_t* pixels, std::size_t stride, std::size_t width, std::size_t height,
                   std::uint8_t* out);

// The same filtering for rows stored one after another in `buffer`, which has room for the
// filtered bytes: row y's filter byte and bytes end up at y * (width * 4 + 1).
void filterPngRowsInPlace(std::uint8_t* buffer, std::size_t width, std::size_t height);

}  // namespace Tarquell
