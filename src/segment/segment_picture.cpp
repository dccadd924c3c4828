/*
 * Converts an ARGB32 or RGB32 picture to RGB888, except an ARGB32 one with any alpha below 255.
 */
#include "segment/segment_picture.h"

namespace tess {

void CompactOpaquePicture(QImage& picture)
{
    if (picture.format() == QImage::Format_ARGB32) {
        for (int y = 0; y < picture.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(row[x]) != 255)
                    return;
        }
    } else if (picture.format() != QImage::Format_RGB32) {
        // Every other format, RGB888 included, is left unchanged.
        return;
    }
    picture.convertTo(QImage::Format_RGB888);
}

} // namespace tess
