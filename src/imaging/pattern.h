#pragma once
// Samples: a picture, or the masked part of one, reduced to fixed 100 x 100 byte planes that the
// photo library stores and the sample search slides over each other.

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace tess {

class ByteReader;
class ByteWriter;

constexpr int kPatternSide = 100;                             // samples are at most 100 x 100 pixels
constexpr int kPatternPlaneBytes = kPatternSide * kPatternSide;

// One sample, 50,028 bytes, stored as is in the photo library file. Each plane is column-major:
// the byte of pixel (x, y) is Plane[x][y], at offset x * 100 + y. Plane bytes that the building
// operations do not write (outside the sampled picture, and L outside the mask) are never read.
struct TPattern {
    std::uint8_t R[kPatternSide][kPatternSide] = {};
    std::uint8_t G[kPatternSide][kPatternSide] = {};
    std::uint8_t B[kPatternSide][kPatternSide] = {};
    std::uint8_t L[kPatternSide][kPatternSide] = {};    // integer luma
    std::uint8_t Mask[kPatternSide][kPatternSide] = {}; // 1 where the pixel belongs to the sample
    std::int32_t MinY = 0; // bounding box of the mask, inclusive
    std::int32_t MinX = 0;
    std::int32_t MaxY = 0;
    std::int32_t MaxX = 0;
    std::int32_t Width = 0;  // size of the picture sampled
    std::int32_t Height = 0;
    std::int32_t Count = 0;  // pixels with Mask = 1
};
static_assert(sizeof(TPattern) == 50028, "TPattern is the 50,028-byte sample record");
static_assert(offsetof(TPattern, G) == 10000 && offsetof(TPattern, B) == 20000);
static_assert(offsetof(TPattern, L) == 30000 && offsetof(TPattern, Mask) == 40000);
static_assert(offsetof(TPattern, MinY) == 50000 && offsetof(TPattern, MinX) == 50004);
static_assert(offsetof(TPattern, MaxY) == 50008 && offsetof(TPattern, MaxX) == 50012);
static_assert(offsetof(TPattern, Width) == 50016 && offsetof(TPattern, Height) == 50020);
static_assert(offsetof(TPattern, Count) == 50024);

// Sample of the pixels whose mask pixel has red > 10. Width and Height are the picture's; the box
// starts inverted (MinX = MinY = 99, MaxX = MaxY = 0) and stays so for an empty mask.
// Throws Error when the picture or the mask is larger than 100 x 100.
TPattern PatternFromMasked(const QImage& picture, const QImage& mask);

// Sample of the whole picture; the box is the picture. Throws Error when it is larger than 100 x 100.
TPattern PatternFromPicture(const QImage& picture);

// target := a Width x Height bitmap, opaque sample colour where Mask is set and 0x00000000
// elsewhere. Throws Error when Width or Height lies outside 0..100.
void PatternToBitmap(const TPattern& pattern, QImage& target);

// Every bitmap pixel whose mask pixel has red 0 becomes 0x00000000; positions outside the mask
// count as red 0.
void ClearOutsideMask(QImage& bitmap, const QImage& mask);

// The record as its 50,028 file bytes, and back (reading throws through the reader when short).
void WritePattern(ByteWriter& out, const TPattern& pattern);
TPattern ReadPattern(ByteReader& in);

} // namespace tess
