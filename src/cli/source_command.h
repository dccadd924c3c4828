#pragma once
// tessarine-cli source DIR PICTURE [--crop L,T,R,B]
// Loads a source picture into a project folder as the image loader's "Load Pic" and "Use Crop" do:
// the crop (picture pixels; by default the largest centred rectangle of the project's shape) is
// scaled to the project size, and both source pictures of the folder are written.

#include "base/geometry.h"

#include <QStringList>

#include <cstdio>

namespace tess::cli {

// The largest rectangle of the W : H shape centred in a picture of pw x ph pixels.
TRectF DefaultSourceCrop(int pw, int ph, int W, int H);

// `args` are the arguments after the command name. Prints the picture size, the crop and the ready
// size on `out` and returns 0; every failure throws tess::Error, and then no file is changed.
int RunSource(const QStringList& args, std::FILE* out);

} // namespace tess::cli
