#pragma once
// tessarine-cli tilelibs: the tile-library list and a library's information text.

#include <QStringList>

#include <cstdio>

namespace tess::cli {

int RunTilelibs(const QStringList& args, std::FILE* out);

} // namespace tess::cli
