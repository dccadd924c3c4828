/*
 * Marks edges by running a 3 x 3 Sobel operator over each colour channel of an ARGB32 source and
 * writing opaque black or transparent words into the target. EdgeMap walks the interior rows,
 * passes three neighbouring row pointers to Strength for each pixel and compares the summed
 * magnitude with the threshold.
 */
#include "imaging/edge_map.h"

#include "imaging/bitmap_ops.h"

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

// Rows above, at and below the pixel; x is the centre column.
std::int32_t Strength(const std::uint32_t* up, const std::uint32_t* mid, const std::uint32_t* down, int x)
{
    std::int32_t s = 0;
    // Shifts 16, 8 and 0 pick red, green and blue; alpha never enters. Each gradient is at most
    // 1020 per axis, so one channel adds at most 1442.
    for (int shift = 16; shift >= 0; shift -= 8) {
        auto p = [shift](const std::uint32_t* row, int col) { return std::int32_t((row[col] >> shift) & 0xFF); };
        const std::int32_t gx = p(up, x + 1) - p(up, x - 1) + 2 * (p(mid, x + 1) - p(mid, x - 1)) + p(down, x + 1) - p(down, x - 1);
        const std::int32_t gy = p(down, x - 1) - p(up, x - 1) + 2 * (p(down, x) - p(up, x)) + p(down, x + 1) - p(up, x + 1);
        s += std::int32_t(std::sqrt(double(gx) * gx + double(gy) * gy));
    }
    return s;
}

const std::uint32_t* Row(const QImage& img, int y) { return reinterpret_cast<const std::uint32_t*>(img.constScanLine(y)); }

} // namespace

void EdgeMap(const QImage& source, QImage& target, std::int32_t threshold)
{
    const QImage src = ToArgb32(source);
    if (!target.isNull() && target.format() != QImage::Format_ARGB32)
        target.convertTo(QImage::Format_ARGB32);
    // Only rows and columns that exist in both pictures: a smaller target is never written past.
    const int lastY = std::min(src.height() - 2, target.height() - 1);
    const int lastX = std::min(src.width() - 2, target.width() - 1);
    // A null source or target gives a negative last row, so nothing is written; border pixels keep
    // their previous values.
    for (int y = 1; y <= lastY; ++y) {
        const std::uint32_t* up = Row(src, y - 1);
        const std::uint32_t* mid = Row(src, y);
        const std::uint32_t* down = Row(src, y + 1);
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        for (int x = 1; x <= lastX; ++x)
            out[x] = Strength(up, mid, down, x) > threshold ? 0xFF000000u : 0x00000000u;
    }
}

} // namespace tess
