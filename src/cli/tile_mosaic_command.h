#pragma once
// tessarine-cli tile-mosaic DIR [--tilelib NAME] [--dither D] [--out PNG] [--bom CSV]
// The Tile Mosaic Maker's "ReadColor" then "Render Mosaic >>" on a project folder: the cells'
// colours are read from the ready source picture, every cell gets its tile of the library, and
// the cell plan is saved with its colours and tiles; --out writes the mosaic picture, --bom the
// bill of materials.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

// `args` are the arguments after the command name. Prints the library, the counts and the bill of
// materials on `out` and returns 0; every failure throws tess::Error, and then no file is changed.
int RunTileMosaic(const QStringList& args, std::FILE* out);

} // namespace tess::cli
