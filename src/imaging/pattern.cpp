/*
 * Builds samples from pictures and masks, turns them back into bitmaps and stores them in a fixed
 * binary layout. Both builders reject pictures larger than kPatternSide on a side, read ARGB32
 * scan lines and fill colour planes indexed [x][y], together with a mask plane, a bounding box and
 * a count. WritePattern and ReadPattern move the planes, then seven 32-bit fields, in one order,
 * so the two must change together; PatternToBitmap checks the claimed size before using the
 * planes.
 */
#include "imaging/pattern.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "imaging/bitmap_ops.h"
#include "imaging/color.h"

#include <cstring>

namespace tess {

namespace {

void CheckSampleSize(const QImage& img, const char* what)
{
    // A larger picture would index past the fixed planes; smaller ones, empty ones included, pass.
    if (img.width() > kPatternSide || img.height() > kPatternSide)
        throw Error(QStringLiteral("%1 of %2 x %3 pixels is larger than a %4 x %4 sample")
                        .arg(QLatin1String(what))
                        .arg(img.width())
                        .arg(img.height())
                        .arg(kPatternSide));
}

AlphaColor Pixel(const QImage& img, int x, int y)
{
    // There is no bounds check here, so callers keep x and y inside the image.
    return reinterpret_cast<const AlphaColor*>(img.constScanLine(y))[x];
}

void StoreColour(TPattern& p, int x, int y, AlphaColor c)
{
    // Alpha is dropped; L is SplitColor's integer luma.
    const TColor5 s = SplitColor(c);
    p.R[x][y] = s.R;
    p.G[x][y] = s.G;
    p.B[x][y] = s.B;
    p.L[x][y] = s.L;
}

void ClearColourAndMask(TPattern& p)
{
    // R, G, B and Mask are zeroed, so colour outside the picture or mask reads as 0 in those
    // planes.
    std::memset(p.R, 0, sizeof p.R);
    std::memset(p.G, 0, sizeof p.G);
    std::memset(p.B, 0, sizeof p.B);
    std::memset(p.Mask, 0, sizeof p.Mask);
}

} // namespace

TPattern PatternFromMasked(const QImage& picture, const QImage& mask)
{
    CheckSampleSize(picture, "sample picture");
    CheckSampleSize(mask, "sample mask");
    const QImage pic = ToArgb32(picture);
    const QImage msk = ToArgb32(mask);

    TPattern p;
    p.Width = pic.width();
    p.Height = pic.height();
    // The box starts inverted so that the first masked pixel sets all four bounds; with no masked
    // pixel it stays inverted and Count stays 0.
    p.MinX = p.MinY = kPatternSide - 1;
    p.MaxX = p.MaxY = 0;
    p.Count = 0;
    ClearColourAndMask(p);
    for (int x = 0; x < msk.width(); ++x) {
        for (int y = 0; y < msk.height(); ++y) {
            // A mask pixel counts when its red channel exceeds 10: red 11 is inside, red 10 is
            // not.
            if (((Pixel(msk, x, y) >> 16) & 0xFF) > 10) {
                p.Mask[x][y] = 1;
                p.MinX = std::min(p.MinX, x);
                p.MaxX = std::max(p.MaxX, x);
                p.MinY = std::min(p.MinY, y);
                p.MaxY = std::max(p.MaxY, y);
                ++p.Count;
            }
        }
    }
    // Colour is stored only where the mask is set, so picture and mask may differ in size;
    // unmasked pixels keep zero colour.
    for (int x = 0; x < pic.width(); ++x)
        for (int y = 0; y < pic.height(); ++y)
            if (p.Mask[x][y] == 1)
                StoreColour(p, x, y, Pixel(pic, x, y));
    return p;
}

TPattern PatternFromPicture(const QImage& picture)
{
    CheckSampleSize(picture, "sample picture");
    const QImage pic = ToArgb32(picture);

    TPattern p;
    p.Width = pic.width();
    p.Height = pic.height();
    p.MinX = 0;
    p.MinY = 0;
    // An empty picture gives MaxX = MaxY = -1 and Count 0.
    p.MaxX = pic.width() - 1;
    p.MaxY = pic.height() - 1;
    p.Count = pic.width() * pic.height();
    ClearColourAndMask(p);
    for (int x = 0; x < pic.width(); ++x) {
        for (int y = 0; y < pic.height(); ++y) {
            StoreColour(p, x, y, Pixel(pic, x, y));
            p.Mask[x][y] = 1;
        }
    }
    return p;
}

void PatternToBitmap(const TPattern& pattern, QImage& target)
{
    // A sample read from a file could claim any size; the planes hold 100 x 100.
    if (pattern.Width < 0 || pattern.Width > kPatternSide || pattern.Height < 0 || pattern.Height > kPatternSide)
        throw Error(QStringLiteral("sample claims %1 x %2 pixels; at most %3 x %3 fit")
                        .arg(pattern.Width)
                        .arg(pattern.Height)
                        .arg(kPatternSide));
    // A zero side gives a null target rather than a zero-sized image.
    if (pattern.Width == 0 || pattern.Height == 0) {
        target = QImage();
        return;
    }
    QImage out(pattern.Width, pattern.Height, QImage::Format_ARGB32);
    for (int y = 0; y < pattern.Height; ++y) {
        auto* row = reinterpret_cast<AlphaColor*>(out.scanLine(y));
        // Masked pixels come out opaque, and the rest become 0x00000000.
        for (int x = 0; x < pattern.Width; ++x)
            row[x] = pattern.Mask[x][y] != 0 ? MakeColor(pattern.R[x][y], pattern.G[x][y], pattern.B[x][y], 255) : 0u;
    }
    target = out;
}

void ClearOutsideMask(QImage& bitmap, const QImage& mask)
{
    if (!bitmap.isNull() && bitmap.format() != QImage::Format_ARGB32)
        bitmap.convertTo(QImage::Format_ARGB32);
    const QImage msk = ToArgb32(mask);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* row = reinterpret_cast<AlphaColor*>(bitmap.scanLine(y));
        // Rows past the mask get no mask row, so the whole row is cleared.
        const AlphaColor* mrow = y < msk.height() ? reinterpret_cast<const AlphaColor*>(msk.constScanLine(y)) : nullptr;
        for (int x = 0; x < bitmap.width(); ++x) {
            // Unlike the threshold of 10 in PatternFromMasked, any nonzero red keeps the pixel
            // here.
            const bool keep = mrow != nullptr && x < msk.width() && ((mrow[x] >> 16) & 0xFF) != 0;
            if (!keep)
                row[x] = 0u;
        }
    }
}

// The planes come first, then MinY, MinX, MaxY, MaxX, Width, Height and Count; ReadPattern reads
// them in exactly this order.
void WritePattern(ByteWriter& out, const TPattern& p)
{
    out.bytes(p.R, sizeof p.R);
    out.bytes(p.G, sizeof p.G);
    out.bytes(p.B, sizeof p.B);
    out.bytes(p.L, sizeof p.L);
    out.bytes(p.Mask, sizeof p.Mask);
    out.i32(p.MinY);
    out.i32(p.MinX);
    out.i32(p.MaxY);
    out.i32(p.MaxX);
    out.i32(p.Width);
    out.i32(p.Height);
    out.i32(p.Count);
}

TPattern ReadPattern(ByteReader& in)
{
    TPattern p;
    in.bytes(p.R, sizeof p.R);
    in.bytes(p.G, sizeof p.G);
    in.bytes(p.B, sizeof p.B);
    in.bytes(p.L, sizeof p.L);
    in.bytes(p.Mask, sizeof p.Mask);
    // The values are taken as read, with no range check; PatternToBitmap rejects sizes outside
    // 0..kPatternSide before drawing.
    p.MinY = in.i32();
    p.MinX = in.i32();
    p.MaxY = in.i32();
    p.MaxX = in.i32();
    p.Width = in.i32();
    p.Height = in.i32();
    p.Count = in.i32();
    return p;
}

} // namespace tess
