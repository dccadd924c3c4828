/*
 * Chooses and loads the tile library a command works with. Built-in data is unpacked into the work
 * folders when present, and the libraries in the tile-library folder are listed. The library named
 * by the command, or otherwise the default one, is then loaded. Each failure throws an Error, and
 * a failed load includes the collected messages in its text.
 */
#include "cli/tile_library_choice.h"

#include "base/error.h"
#include "project/builtin_data.h"
#include "project/work_folders.h"
#include "tiles/tilelib.h"
#include "tiles/tilelib_format.h"

namespace tess::cli {

void LoadChosenTileLibrary(TileLibrary& library, const WorkFolders& folders, const std::optional<QString>& name,
                           double sceneScale, QStringList& messages)
{
    if (HasBuiltinData())
        ExtractBuiltinData(folders);
    TileLibList libs;
    libs.ListTileLibs(folders.TilelibFolder, messages);
    int index = -1;
    if (name) {
        // When several libraries share the name, FindLast picks the last one in the list.
        index = libs.FindLast(*name);
        if (index < 0)
            throw Error(QStringLiteral("--tilelib: no tile library named \"%1\" (tessarine-cli tilelibs lists them)")
                            .arg(*name));
    } else {
        index = libs.SelectDefaultLib();
        if (index < 0)
            throw Error(QStringLiteral("no tile library found in the working folder or %1").arg(folders.TilelibFolder));
    }
    if (!library.LoadTileLib(libs, index, sceneScale, messages))
        throw Error(QStringLiteral("tile library \"%1\" could not be loaded: %2")
                        .arg(ShortText(libs.Entry(index).Head.Name), messages.join(QStringLiteral("; "))));
}

} // namespace tess::cli
