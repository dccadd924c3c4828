/*
 * Forwards picture saving, unchanged, to the base layer's SavePictureFile.
 */
#include "app/picture_file.h"

#include "base/picture_file.h"

namespace tess {

void SavePicture(const QImage& image, const QString& fileName) { SavePictureFile(image, fileName); }

} // namespace tess
