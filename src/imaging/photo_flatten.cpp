/*
 * Composites a photo over kPhotoBackground when any of its pixels is not fully opaque. Otherwise
 * it returns the ToArgb32 conversion untouched. HasTransparentPixel stops at the first pixel whose
 * top byte is not 0xFF.
 */
#include "imaging/photo_flatten.h"

#include "imaging/bitmap_ops.h"

#include <QPainter>

namespace tess {

namespace {

bool HasTransparentPixel(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const AlphaColor*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] >> 24) != 0xFFu)
                return true;
    }
    return false;
}

} // namespace

QImage FlattenPhoto(const QImage& picture)
{
    if (picture.isNull())
        return picture;
    QImage img = ToArgb32(picture);
    if (!img.hasAlphaChannel() || !HasTransparentPixel(img))
        return img;
    QImage flat(img.size(), QImage::Format_ARGB32);
    flat.fill(kPhotoBackground);
    QPainter p(&flat);
    p.drawImage(0, 0, img);
    p.end();
    return flat;
}

} // namespace tess
