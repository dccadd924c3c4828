/*
 * Implements tilelibs. It sets up the same work folders as the desktop program and unpacks
 * built-in data when present. It then prints either the list of tile libraries or, with --info
 * NAME, one library's information lines. Messages from listing go to stderr before the lines go to
 * out.
 */
#include "cli/tilelib_commands.h"

#include "cli/args.h"
#include "cli/project_commands.h"
#include "project/builtin_data.h"
#include "project/work_folders.h"
#include "tiles/tilelib.h"

#include <QStandardPaths>

namespace tess::cli {

int RunTilelibs(const QStringList& args, std::FILE* out)
{
    const CommandLine cl =
        ParseCommandLine(args, {QStringLiteral("info")}, {}, 0, 0, QStringLiteral("tessarine-cli tilelibs [--info NAME]"));

    // The same work folders as the desktop program, unpacked on first use the same way.
    const WorkFolders folders =
        CreateWorkFolders(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (HasBuiltinData())
        ExtractBuiltinData(folders);

    QStringList messages;
    const QStringList lines = cl.has(QStringLiteral("info"))
                                  ? TileLibInfo(folders.TilelibFolder, cl.value(QStringLiteral("info")), messages)
                                  : TileLibListLines(folders.TilelibFolder, messages);
    for (const QString& m : messages)
        Print(stderr, m + QLatin1Char('\n'));
    for (const QString& l : lines)
        Print(out, l + QLatin1Char('\n'));
    return 0;
}

} // namespace tess::cli
