#pragma once
// tessarine-cli photolib LIB PHOTO...
//     builds a photo library from the pictures and saves it as LIB and LIB.list
// tessarine-cli photo-mosaic DIR --lib LIB [--range A:B] [--adjust X] [--max-uses N]
//                            [--min-distance PX] [--colour-space rgb|lab] [--out PNG]
//     renders regions A..B (default all) of the project folder with the library's photos as
//     "Render All >>" does, one line per region, then the photos used, the largest repeat and the
//     mean colour error; --out writes the mosaic picture. Fails (writing nothing) when a chosen
//     photo cannot be read, naming it.
// Every failure throws tess::Error before any file is changed.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

int RunPhotolib(const QStringList& args, std::FILE* out);
int RunPhotoMosaic(const QStringList& args, std::FILE* out);

} // namespace tess::cli
