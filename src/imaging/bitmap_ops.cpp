/*
 * Whole-bitmap operations that treat every QImage as Format_ARGB32, so each scan line can be read
 * as an array of 32-bit ARGB words. In-place edits convert first through EnsureArgb32. Operations
 * that produce a new picture take a shared view through ToArgb32, build the result with NewBitmap
 * and assign it only at the end, which lets the target be the source. StretchBitmap and
 * ScaleToFill share DrawResampled, and AverageColor shrinks its input with ScaleToFill before
 * averaging.
 */
#include "imaging/bitmap_ops.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tess {

// A null image is returned as it is; one already in ARGB32 comes back sharing its pixels through
// Qt's implicit sharing.
QImage ToArgb32(const QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.format() == QImage::Format_ARGB32)
        return bitmap;
    return bitmap.convertToFormat(QImage::Format_ARGB32);
}

namespace {

void EnsureArgb32(QImage& bitmap)
{
    if (!bitmap.isNull() && bitmap.format() != QImage::Format_ARGB32)
        bitmap.convertTo(QImage::Format_ARGB32);
}

// A zero or negative side gives a null QImage rather than failing, and callers treat that as an
// empty result.
QImage NewBitmap(int width, int height, AlphaColor fill)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage out(width, height, QImage::Format_ARGB32);
    out.fill(fill);
    return out;
}

// Draws the rect `from` of source over the whole of target, replacing what was there, smoothly
// resampled: the pure resampling step shared by StretchBitmap and ScaleToFill.
void DrawResampled(QImage& target, const QImage& source, const QRectF& from)
{
    if (target.isNull() || source.isNull())
        return;
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(0, 0, target.width(), target.height()), source, from);
}

} // namespace

void OffsetRGB(QImage& bitmap, std::int32_t dR, std::int32_t dG, std::int32_t dB)
{
    EnsureArgb32(bitmap);
    // Per-channel tables turn each pixel into three lookups; with dR = 20, red 240 maps to 255 and
    // 10 maps to 30.
    std::uint8_t tr[256], tg[256], tb[256];
    for (int i = 0; i < 256; ++i) {
        tr[i] = ClampByte(i + dR);
        tg[i] = ClampByte(i + dG);
        tb[i] = ClampByte(i + dB);
    }
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* row = reinterpret_cast<AlphaColor*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const TColor5 c = SplitColor(row[x]);
            row[x] = MakeColor(tr[c.R], tg[c.G], tb[c.B], c.A);
        }
    }
}

TColor5 AverageColor(const QImage& bitmap, bool centreOnly)
{
    QImage small;
    // A null bitmap leaves small null too, which is why the summing below checks the bitmap first.
    ScaleToFill(bitmap, small, 8, 8);
    const int lo = centreOnly ? 1 : 0;
    const int hi = centreOnly ? 6 : 7;
    const double count = centreOnly ? 36.0 : 64.0;
    long long sr = 0, sg = 0, sb = 0;
    if (!bitmap.isNull()) {
        for (int y = lo; y <= hi; ++y) {
            const auto* row = reinterpret_cast<const AlphaColor*>(small.constScanLine(y));
            for (int x = lo; x <= hi; ++x) {
                sr += (row[x] >> 16) & 0xFF;
                sg += (row[x] >> 8) & 0xFF;
                sb += row[x] & 0xFF;
            }
        }
    }
    auto mean = [count](long long s) {
        // Example: a red sum of 1000 over 64 pixels is 15.625 and rounds to 16.
        return std::uint8_t(std::min<long long>(255, RoundHalfEven(double(s) / count)));
    };
    TColor5 out;
    out.R = mean(sr);
    out.G = mean(sg);
    out.B = mean(sb);
    out.A = 255;
    out.L = FloatLuma(out.R, out.G, out.B);
    return out;
}

void MaskToAlpha(const QImage& mask, QImage& target)
{
    const QImage m = ToArgb32(mask);
    EnsureArgb32(target);
    // A mask larger than the target would write past the target's rows.
    const int w = std::min(m.width(), target.width());
    const int h = std::min(m.height(), target.height());
    for (int y = 0; y < h; ++y) {
        const auto* mrow = reinterpret_cast<const AlphaColor*>(m.constScanLine(y));
        auto* trow = reinterpret_cast<AlphaColor*>(target.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The mask word's low byte is its blue channel; 128 there sets alpha 128 over the
            // target's own RGB.
            const AlphaColor a = mrow[x] & 0xFF;
            trow[x] = a == 0 ? 0u : (a << 24) | (trow[x] & 0x00FFFFFFu);
        }
    }
}

void RotateBitmap(QImage& bitmap, float angle)
{
    // A NaN or infinite angle would give a canvas of undefined size.
    if (angle == 0.0f || !std::isfinite(angle) || bitmap.isNull())
        return;
    const double w = bitmap.width();
    const double h = bitmap.height();
    // Row vectors on the left, as QTransform composes: first centre the picture on the origin,
    // then turn it.
    const QTransform m = QTransform::fromTranslate(-w / 2, -h / 2) * QTransform().rotateRadians(double(angle));
    // The picture is centred on the origin before turning, so the box is centred there too; 100 x
    // 50 turned by pi/2 gives a 50 x 100 box from (-25, -50).
    const QRectF box = m.mapRect(QRectF(0, 0, w, h)).normalized();
    const QTransform placed = m * QTransform::fromTranslate(box.width() / 2, box.height() / 2);

    const QImage source = ToArgb32(bitmap);
    // The canvas truncates the box; with less than one pixel on a side, NewBitmap returns null and
    // so the bitmap becomes null.
    QImage out = NewBitmap(int(box.width()), int(box.height()), 0x00000000u);
    if (!out.isNull()) {
        QPainter p(&out);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.setTransform(placed);
        p.drawImage(QPointF(0, 0), source);
    }
    bitmap = out;
}

void StretchBitmap(const QImage& source, QImage& target, std::int32_t width, std::int32_t height)
{
    const QImage src = ToArgb32(source); // shares the pixels, so target may be source
    QImage out = NewBitmap(width, height, 0x00000000u);
    DrawResampled(out, src, QRectF(0, 0, src.width(), src.height()));
    target = out;
}

FillCrop ScaleToFillCrop(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t width, std::int32_t height)
{
    const long long ws = sourceWidth, hs = sourceHeight, W = width, H = height;
    // The cross products compare aspect ratios without division; 100 x 200 into 50 x 50 gives
    // 10000 >= 5000 and b = 50, so rows 50..150 are kept.
    if (hs * W >= ws * H) {
        // Relatively taller source: cut equal bands off the top and bottom.
        const float b = float(hs * W - ws * H) / float(2 * W);
        return {0.0f, b, float(ws), float(hs) - b};
    }
    // Example: 200 x 100 into 50 x 50 gives b = 5000 / 100 = 50, so columns 50..150 are kept.
    const float b = float(ws * H - hs * W) / float(2 * H);
    return {b, 0.0f, float(ws) - b, float(hs)};
}

void ScaleToFill(const QImage& source, QImage& target, std::int32_t width, std::int32_t height)
{
    const QImage src = ToArgb32(source); // shares the pixels, so target may be source
    QImage out = NewBitmap(width, height, 0x00000000u);
    if (!out.isNull() && !src.isNull()) {
        const FillCrop c = ScaleToFillCrop(src.width(), src.height(), width, height);
        DrawResampled(out, src, QRectF(QPointF(c.Left, c.Top), QPointF(c.Right, c.Bottom)));
    }
    target = out;
}

void ShiftBitmap(QImage& bitmap, std::int32_t dx, std::int32_t dy)
{
    if (bitmap.isNull())
        return;
    const QImage copy = ToArgb32(bitmap).copy();
    QImage out = NewBitmap(copy.width(), copy.height(), 0xFFFFFFFFu);
    {
        // Default source-over painting blends translucent pixels with the white beneath; the block
        // ends the painter before out is assigned.
        QPainter p(&out);
        p.drawImage(QPoint(dx, dy), copy);
    }
    bitmap = out;
}

} // namespace tess
