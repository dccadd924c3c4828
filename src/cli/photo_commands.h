#pragma once
// tessarine-cli photolib LIB PHOTO...
//     builds a photo library from the pictures and saves it as LIB and LIB.list
// tessarine-cli photo-mosaic DIR --lib LIB [--range A:B] [--adjust X] [--out PNG]
//     renders regions A..B (default all) of the project folder with the library's photos as
//     "Render All >>" does, one line per region; --out writes the mosaic picture
// Every failure throws tess::Error before any file is changed.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

int RunPhotolib(const QStringList& args, std::FILE* out);
int RunPhotoMosaic(const QStringList& args, std::FILE* out);

} // namespace tess::cli
