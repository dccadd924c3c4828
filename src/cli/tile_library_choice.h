#pragma once
// The tile library a command works with: the one --tilelib names, or the Tile Mosaic Maker's
// default, from the library list the Tile Mosaic Maker shows (built-in libraries unpacked first).

#include <QString>
#include <QStringList>

#include <optional>

namespace tess {
class TileLibrary;
struct WorkFolders;
} // namespace tess

namespace tess::cli {

// Loads the library into `library`; messages of the list and the load go to `messages`. Throws an
// Error when no library has that name, when there is none at all, or when it cannot be loaded.
void LoadChosenTileLibrary(TileLibrary& library, const WorkFolders& folders, const std::optional<QString>& name,
                           double sceneScale, QStringList& messages);

} // namespace tess::cli
