/*
 * Implements the source command: it reads a picture, chooses a crop rectangle in picture pixels,
 * scales that crop to the project size with CropToProject, and writes the original and the ready
 * picture into the folder as one FileGroupCommit. The folder is checked and locked before its
 * project record is read. The picture is read and the crop is checked before anything is staged,
 * so a bad argument fails with nothing written.
 */
#include "cli/source_command.h"

#include "base/error.h"
#include "base/file_group.h"
#include "base/picture_gate.h"
#include "cli/args.h"
#include "cli/project_commands.h"
#include "project/crop.h"
#include "project/prjcfg.h"
#include "project/project_folder.h"
#include "project/project_guard.h"
#include "project/source_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tess::cli {

namespace {

// Parses "L,T,R,B" in that order. Any other number of parts, such as "0,0,10", is rejected, and
// each part goes through ParseFloat so that errors name --crop.
TRectF ParseCrop(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        throw Error(QStringLiteral("--crop: expected L,T,R,B, got \"%1\"").arg(text));
    const QString what = QStringLiteral("--crop");
    return {ParseFloat(parts[0], what), ParseFloat(parts[1], what), ParseFloat(parts[2], what),
            ParseFloat(parts[3], what)};
}

// Seven significant digits in %g style: 12.5 prints as 12.5 and 1234567.8 as 1234568.
QString Number(float v) { return QString::number(double(v), 'g', 7); }

} // namespace

TRectF DefaultSourceCrop(int pw, int ph, int W, int H) { return CentredShapeRect(float(pw), float(ph), 1.0f, W, H); }

int RunSource(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args, {QStringLiteral("crop")}, {}, 2, 2,
                                            QStringLiteral("tessarine-cli source DIR PICTURE [--crop L,T,R,B]"));
    const QString folder = cl.positional[0];
    const QString pictureFile = cl.positional[1];
    const QDir dir(folder);
    // Checked before LockProjectFolder is called, so a mistyped folder is reported as missing.
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("%1: no such project folder").arg(folder));
    const auto lock = LockProjectFolder(folder);
    const QString cfgPath = dir.filePath(kPrjcfgFileName);
    // The record is needed for the project's width and height, which size both the default crop
    // and the ready picture.
    if (!QFileInfo::exists(cfgPath))
        throw Error(QStringLiteral("%1: not a project folder (%2 is missing)").arg(folder, kPrjcfgFileName));
    Tprjcfg cfg;
    LoadPrjcfg(cfg, cfgPath);

    if (!QFileInfo(pictureFile).isFile())
        throw Error(QStringLiteral("%1: no such picture file").arg(pictureFile));
    // A PNG file is recorded (not held) as the original picture's file: it is copied as it is.
    PictureOrigin origin;
    // ReadSourcePicture fills origin, which later goes to AddSourcePictures together with the
    // picture.
    QImage picture = ReadSourcePicture(pictureFile, origin);
    const int pw = picture.width();
    const int ph = picture.height();

    TRectF crop = DefaultSourceCrop(pw, ph, cfg.WidthPx, cfg.HeightPx);
    if (cl.has(QStringLiteral("crop"))) {
        crop = ParseCrop(cl.value(QStringLiteral("crop")));
        // The bounds are in picture pixels. For a 640 x 480 picture, 0,0,640,480 passes and
        // 0,0,641,480 fails because Right is past 640.
        if (crop.Left < 0 || crop.Top < 0 || crop.Right > pw || crop.Bottom > ph)
            throw Error(QStringLiteral("--crop: the rectangle %1,%2,%3,%4 leaves the %5 x %6 picture")
                            .arg(Number(crop.Left), Number(crop.Top), Number(crop.Right), Number(crop.Bottom))
                            .arg(pw)
                            .arg(ph));
        // A width or height below one pixel also catches reversed edges, such as Right left of
        // Left.
        if (crop.Width() < 1.0f || crop.Height() < 1.0f)
            throw Error(QStringLiteral("--crop: the rectangle %1,%2,%3,%4 must be at least one pixel wide and high, "
                                       "right of and below its top-left corner")
                            .arg(Number(crop.Left), Number(crop.Top), Number(crop.Right), Number(crop.Bottom)));
    }

    const QImage ready = CropToProject(picture, crop, cfg.WidthPx, cfg.HeightPx);
    const QString orgPath = dir.filePath(kSourceOrgFileName);
    const QString readyPath = dir.filePath(kSourceReadyFileName);
    // The pictures are encoded straight into their files, side by side; the original is let go
    // as soon as its file's bytes stand for it.
    FileGroupCommit group(dir.filePath(kProjectJournalFileName));
    // picture is moved in here and must not be used afterwards; pw and ph were copied earlier for
    // the report.
    AddSourcePictures(group, std::move(picture), origin, orgPath, ready, readyPath);
    // Commit comes only after both pictures are added, so the two go in as one group.
    group.Commit();

    Print(out, QStringLiteral("picture: %1x%2\ncrop: %3,%4,%5,%6\nready: %7x%8\n")
                   .arg(pw)
                   .arg(ph)
                   .arg(Number(crop.Left), Number(crop.Top), Number(crop.Right), Number(crop.Bottom))
                   .arg(ready.width())
                   .arg(ready.height()));
    return 0;
}

} // namespace tess::cli
