/*
 * Implements the project-folder commands new, info, draw, trim and regions. Each one parses its
 * arguments with ParseCommandLine, loads the project record and crack network into a Document,
 * acts on it and prints a short report through Print. The commands that change files (new, draw
 * and trim) take LockProjectFolder before loading and hold the lock until their save returns. info
 * and regions only read, take no lock and call RebuildRegions before they read region counts or
 * the listing.
 */
#include "cli/project_commands.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/picture_file.h"
#include "base/settings.h"
#include "cli/args.h"
#include "cli/draw_lines.h"
#include "crack/crossings.h"
#include "crack/crack_render.h"
#include "crack/line_paths.h"
#include "crack/path_ends.h"
#include "crack/region_coverage.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "drawing/line.h"
#include "drawing/stroke.h"
#include "project/document.h"
#include "project/prjcfg.h"
#include "tiles/cell_plan.h"
#include "project/project_folder.h"
#include "project/project_guard.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

namespace tess::cli {

void Print(std::FILE* f, const QString& text) { std::fputs(text.toUtf8().constData(), f); }

namespace {

// The cells of "cellplan.Celldata", read and checked as every reader of the plan does; 0 when
// there is no plan.
int StoredCellCount(const QString& folder)
{
    const QString path = QDir(folder).filePath(kCellPlanFileName);
    if (!QFileInfo::exists(path))
        return 0;
    // A plan file that exists is read in full through ReadCellPlanFile, so any error it raises
    // reaches the info command instead of becoming a count.
    return int(ReadCellPlanFile(path).size());
}

} // namespace

// Builds and validates the project record in memory first, then creates the folder and writes the
// record, an empty network and an empty cell plan in one commit.
int RunNew(const QStringList& args, std::FILE* out)
{
    const QString usage = QStringLiteral("tessarine-cli new DIR [--name TEXT] [--size WxH] [--ppi R]");
    const CommandLine cl = ParseCommandLine(args, {QStringLiteral("name"), QStringLiteral("size"), QStringLiteral("ppi")},
                                            {}, 1, 1, usage);
    const QString folder = cl.positional[0];
    const QString name = cl.value(QStringLiteral("name"), QStringLiteral("untitled"));
    const auto [w, h] = ParseSize(cl.value(QStringLiteral("size"), QStringLiteral("2000x2000")), QStringLiteral("--size"));
    const float ppi = ParseFloat(cl.value(QStringLiteral("ppi"), QStringLiteral("50.8")), QStringLiteral("--ppi"));

    Document doc;
    doc.NewProjectRecord(name, w, h, ppi); // validates before anything is written; no pictures
    const QDir dir(folder);
    // This check runs twice. The first run reports an existing project before any folder is made.
    // The second runs under the lock, because a project may have been written between the first
    // check and taking the lock.
    const auto holdsProject = [&] {
        if (QFileInfo::exists(dir.filePath(kPrjcfgFileName)))
            throw Error(QStringLiteral("%1: already holds a project (%2); choose an empty folder").arg(folder, kPrjcfgFileName));
    };
    holdsProject();
    // Remembered before mkpath, so that cleanup after a failure removes only a folder this call
    // created and never one that was already there.
    const bool created = !QFileInfo::exists(folder);
    // QDir::mkpath also succeeds when the folder already exists, so an existing folder without a
    // project is accepted.
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("%1: cannot create the folder").arg(folder));
    try {
        const auto lock = LockProjectFolder(folder);
        holdsProject();
        // The empty cell plan is only the 32-bit count 0, which StoredCellCount later reads back
        // as 0 cells.
        ByteWriter emptyPlan;
        emptyPlan.i32(0);
        // The three files are passed together to one CommitProjectFiles call, after the second
        // holdsProject check and while the lock is held.
        CommitProjectFiles(folder, {{dir.filePath(kPrjcfgFileName), PrjcfgToBytes(doc.Prjcfg)},
                                    {dir.filePath(kVectorFileName), VectorFileBytes(doc.Network)},
                                    {dir.filePath(kCellPlanFileName), emptyPlan.data()}});
    } catch (...) {
        if (created)
            QDir().rmdir(folder); // only when still empty
        // The error is rethrown unchanged after the cleanup, so the caller still reports why
        // creation failed.
        throw;
    }
    Print(out, QStringLiteral("created %1 (%2 x %3 pixels, %4 ppi)\n").arg(folder).arg(w).arg(h).arg(double(ppi)));
    return 0;
}

// Reads only: it takes no lock and writes nothing. The region listing filled by RebuildRegions is
// discarded, and only the counts it leaves behind are printed.
int RunInfo(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args, {}, {}, 1, 1, QStringLiteral("tessarine-cli info DIR"));
    Document doc;
    LoadProjectRecordAndNetwork(doc, cl.positional[0]);
    QStringList listing;
    RebuildRegions(doc.Network, listing);
    // Taken from the cell plan file, because the Document here holds only the record and the
    // network.
    const int cells = StoredCellCount(cl.positional[0]);
    Print(out, QStringLiteral("name: %1\nwidth: %2\nheight: %3\nppi: %4\npaths: %5\nregions: %6\ncells: %7\n")
                   .arg(doc.Prjcfg.Name())
                   .arg(doc.Prjcfg.WidthPx)
                   .arg(doc.Prjcfg.HeightPx)
                   .arg(double(doc.Prjcfg.ppi))
                   .arg(doc.Network.CrackCount())
                   .arg(doc.Network.RegionCount())
                   .arg(cells));
    return 0;
}

// Has two forms: a file of lines, or one line given as TYPE and a point list. In the file form
// every line is added before the single save, so a failing line leaves the network file as it was.
int RunDraw(const QStringList& args, std::FILE* out)
{
    const QString usage = QStringLiteral(
        "tessarine-cli draw DIR TYPE \"x,y x,y ...\" [--sharp I,J,...] [--seed N] [--no-snap]\n"
        "       tessarine-cli draw DIR --file LINES.txt");
    const CommandLine cl = ParseCommandLine(args, {QStringLiteral("file"), QStringLiteral("sharp"), QStringLiteral("seed")},
                                            {QStringLiteral("no-snap")}, 1, 3, usage);
    const QString folder = cl.positional[0];
    if (cl.has(QStringLiteral("file"))) {
        // With --file no other option, flag or extra positional argument is allowed; for example,
        // "draw DIR --file a.txt --seed 3" is rejected here.
        if (cl.positional.size() != 1 || cl.values.size() != 1 || !cl.flags.isEmpty())
            throw Error(QStringLiteral("--file takes the lines from the file alone (usage: %1)").arg(usage));
        const QString fileName = cl.value(QStringLiteral("file"));
        const QList<DrawLine> lines = ReadDrawFile(fileName); // every line checked before any is drawn
        // The file was read and checked above, before the lock, so a malformed file fails without
        // locking the folder.
        const auto lock = LockProjectFolder(folder);
        Document doc;
        LoadProjectRecordAndNetwork(doc, folder);
        const int before = doc.Network.CrackCount();
        for (const DrawLine& line : lines) {
            try {
                AddDrawLine(doc, line);
            } catch (const Error& e) {
                // The message names the file and the failing line's row, for example "lines.txt:7:
                // ...".
                throw Error(QStringLiteral("%1:%2: %3 (nothing was drawn)").arg(fileName).arg(line.row).arg(e.message()));
            }
        }
        SaveProjectNetwork(doc, folder); // once, after every line went in
        Print(out, QStringLiteral("lines: %1\npaths: %2 (was %3)\n").arg(lines.size()).arg(doc.Network.CrackCount()).arg(before));
        return 0;
    }
    // Without --file exactly three positional arguments are needed: DIR, TYPE and the quoted point
    // list.
    if (cl.positional.size() != 3)
        throw Error(QStringLiteral("wrong number of arguments (usage: %1)").arg(usage));
    // The line is read starting at positional index 1, so the folder at index 0 is not part of it.
    const DrawLine line = DrawLineFrom(cl, 1);
    const auto lock = LockProjectFolder(folder);
    Document doc;
    LoadProjectRecordAndNetwork(doc, folder);
    const int before = doc.Network.CrackCount();
    AddDrawLine(doc, line);
    SaveProjectNetwork(doc, folder);
    Print(out, QStringLiteral("paths: %1 (was %2)\n").arg(doc.Network.CrackCount()).arg(before));
    return 0;
}

// Loads the network under the lock, runs TrimAll over it, saves it and prints the path count
// before and after.
int RunTrim(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args, {}, {}, 1, 1, QStringLiteral("tessarine-cli trim DIR"));
    const auto lock = LockProjectFolder(cl.positional[0]);
    Document doc;
    LoadProjectRecordAndNetwork(doc, cl.positional[0]);
    const int before = doc.Network.CrackCount();
    TrimAll(doc.Network);
    SaveProjectNetwork(doc, cl.positional[0]);
    Print(out, QStringLiteral("paths: %1 (was %2)\n").arg(doc.Network.CrackCount()).arg(before));
    return 0;
}

// Prints the region listing from RebuildRegions, followed by the unassigned-area line when
// UnassignedAreaLine returns a non-empty one, and can also write a preview picture. It takes no
// lock and changes no project file.
int RunRegions(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args, {QStringLiteral("preview")}, {}, 1, 1,
                                            QStringLiteral("tessarine-cli regions DIR [--preview PNG]"));
    Document doc;
    LoadProjectRecordAndNetwork(doc, cl.positional[0]);
    QStringList listing;
    RebuildRegions(doc.Network, listing);
    if (const QString unassigned = UnassignedAreaLine(doc.Network); !unassigned.isEmpty())
        listing.append(unassigned);
    if (cl.has(QStringLiteral("preview"))) {
        const QString png = cl.value(QStringLiteral("preview"));
        QImage preview;
        // The preview is drawn at the project's pixel width and height, and the document's random
        // generator is passed to the drawing.
        DrawRegionPreview(preview, doc.Network, doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx, doc.Rng, true);
        // The preview is saved before the listing is printed, so a failed save prints no listing
        // at all.
        SavePictureFile(preview, png);
    }
    for (const QString& l : listing)
        Print(out, l + QLatin1Char('\n'));
    return 0;
}

} // namespace tess::cli
