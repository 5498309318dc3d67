#pragma once
// PNG row filtering: the Up filter the encoder uses, and stb_image_write's per-row choice rule,
// which the former libdeflate encoder used and the benchmark still compares against.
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

// Up-filters rows stored one after another in `buffer`, which has room for the filtered
// bytes: row y's filter byte and bytes end up at y * (width * 4 + 1). The first row is left
// unfiltered (None), every other row is its difference to the row above (Up): background,
// fills and rows equal to the one above become runs of zeros, found by the deflate's run check.
void upFilterPngRowsInPlace(std::uint8_t* buffer, std::size_t width, std::size_t height);

}  // namespace Tarquell
