#pragma once
// The source picture as Auto Crack reads it: ARGB32 and RGB32 words or RGB888 bytes in place,
// any other format converted to ARGB32 once. The colour values read are the same either way.

#include <QImage>

namespace tess {

inline QImage ReadableForSegmenting(const QImage& picture)
{
    switch (picture.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
        return picture; // shared, not copied
    default:
        return picture.convertToFormat(QImage::Format_ARGB32);
    }
}

// Stores an opaque picture as RGB888, in place where Qt can (it can from ARGB32 and RGB32): the
// same colours in three quarters of the memory. A picture with a translucent pixel is left as it
// is, since Auto Crack reads its colours without the alpha.
void CompactOpaquePicture(QImage& picture);

} // namespace tess
