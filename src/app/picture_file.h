#pragma once
// Writing a picture in the format its file name's extension names (PNG, JPEG, BMP, or any other
// format the image plugins can write).

#include <QImage>
#include <QString>

namespace tess {

// Writes `image` to fileName atomically. Throws Error naming the file when the extension names no
// writable picture format or the file cannot be written; an existing file is then left as it was.
void SavePicture(const QImage& image, const QString& fileName);

} // namespace tess
