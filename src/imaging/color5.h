#pragma once
// TColor5: the packed 5-byte colour stored in tile and cell records. Its byte order is part of the
// tile-library and cell-plan file formats, so the struct has no padding.

#include <cstdint>

namespace tess {

struct TColor5 {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 0;
    std::uint8_t L = 0; // luma

    friend bool operator==(const TColor5&, const TColor5&) = default;
};
static_assert(sizeof(TColor5) == 5 && alignof(TColor5) == 1);

} // namespace tess
