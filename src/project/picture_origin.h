#pragma once
// The file a source picture was decoded from. When that file is a PNG, "mainsource_org.png" can
// be written from the file's own bytes (the same pixels) instead of encoding the picture again.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tess {

struct PictureOrigin {
    QString Path;          // the PNG file; empty when the picture came from no PNG file
    QByteArray Digest;     // digest of the file's bytes that were decoded
    qint64 Size = 0;       // their count
    qint64 PictureKey = 0; // QImage::cacheKey() of the picture decoded from them

    // Whether `picture` is still the picture decoded from the file: not replaced, not written to.
    bool Describes(const QImage& picture) const
    {
        return !Path.isEmpty() && !picture.isNull() && picture.cacheKey() == PictureKey;
    }
};

} // namespace tess
