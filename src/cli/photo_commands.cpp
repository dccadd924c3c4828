/*
 * Runs two commands. RunPhotolib samples the given photos into a photo library file.
 * RunPhotoMosaic loads the project's network and ready picture, reads and checks a library,
 * validates every option before any rendering, and renders the chosen range of regions through
 * RenderPhotoMosaic. Its Planned callback frees the ready picture and creates the mosaic picture
 * once the photos are chosen, and its Rendered callback draws and reports each region as it
 * finishes. The picture file is written only when no region failed because of unreadable photos.
 */
#include "cli/photo_commands.h"

#include "base/error.h"
#include "base/picture_file.h"
#include "base/settings.h"
#include "cli/args.h"
#include "cli/project_commands.h"
#include "crack/border_frame.h"
#include "imaging/photo_library.h"
#include "imaging/photo_mosaic.h"
#include "imaging/photo_mosaic_run.h"
#include "project/document.h"
#include "project/project_folder.h"

#include <QFileInfo>

#include <climits>
#include <cmath>
#include <vector>

namespace tess::cli {

int RunPhotolib(const QStringList& args, std::FILE* out)
{
    // At least two positional arguments are required: the library file first, then one or more
    // photos.
    const CommandLine cl = ParseCommandLine(args, {}, {}, 2, INT_MAX, QStringLiteral("tessarine-cli photolib LIB PHOTO..."));
    const QString lib = cl.positional[0];
    PhotoLibrary library;
    library.ChoosePhotos(cl.positional.mid(1));
    library.BuildPhotoLib(Settings{}.PhotoSampleSize);
    library.SavePhotoLib(lib);
    Print(out, QStringLiteral("photos %1\n").arg(library.Count()));
    return 0;
}

int RunPhotoMosaic(const QStringList& args, std::FILE* out)
{
    const QString usage = QStringLiteral("tessarine-cli photo-mosaic DIR --lib LIB [--range A:B] [--adjust X] [--max-uses N] "
                                         "[--min-distance PX] [--colour-space rgb|lab] [--out PNG]");
    const CommandLine cl = ParseCommandLine(args,
                                            {QStringLiteral("lib"), QStringLiteral("range"), QStringLiteral("adjust"), QStringLiteral("out"),
                                             QStringLiteral("max-uses"), QStringLiteral("min-distance"), QStringLiteral("colour-space")},
                                            {}, 1, 1, usage);
    if (!cl.has(QStringLiteral("lib")))
        throw Error(QStringLiteral("option --lib is required (usage: %1)").arg(usage));
    const Settings settings;
    PhotoMosaicParams params;
    params.RegionSampleSize = settings.RegionSampleSize;
    params.PhotoSampleSize = settings.PhotoSampleSize;
    // The limits start at their defaults and the options below may override them.
    params.MaxUses = kDefaultMaxUses;
    params.MinDistance = kDefaultMinDistance;
    if (cl.has(QStringLiteral("adjust"))) {
        params.Adjust = ParseFloat(cl.value(QStringLiteral("adjust")), QStringLiteral("--adjust"));
        // Both ends are allowed: 0 and 1 are accepted, 1.01 is refused.
        if (params.Adjust < 0 || params.Adjust > 1)
            throw Error(QStringLiteral("--adjust: %1 lies outside 0..1").arg(cl.value(QStringLiteral("adjust"))));
    }
    if (cl.has(QStringLiteral("max-uses"))) {
        params.MaxUses = ParseInt(cl.value(QStringLiteral("max-uses")), QStringLiteral("--max-uses"));
        // Zero is accepted and, as the message says, means no limit on reuse.
        if (params.MaxUses < 0)
            throw Error(QStringLiteral("--max-uses: %1 is negative (0 means no limit)").arg(params.MaxUses));
    }
    if (cl.has(QStringLiteral("min-distance"))) {
        const float d = ParseFloat(cl.value(QStringLiteral("min-distance")), QStringLiteral("--min-distance"));
        // !(d >= 0) rejects negatives and NaN, and isfinite rejects infinity.
        if (!(d >= 0) || !std::isfinite(d))
            throw Error(QStringLiteral("--min-distance: %1 is not a distance of 0 pixels or more").arg(cl.value(QStringLiteral("min-distance"))));
        params.MinDistance = d;
    }
    if (cl.has(QStringLiteral("colour-space"))) {
        const QString space = cl.value(QStringLiteral("colour-space"));
        if (space == QLatin1String("rgb"))
            params.ColourSpace = MatchColourSpace::Rgb;
        else if (space == QLatin1String("lab"))
            params.ColourSpace = MatchColourSpace::Lab;
        else
            throw Error(QStringLiteral("--colour-space: expected rgb or lab, got \"%1\"").arg(space));
    }
    const QString outName = cl.value(QStringLiteral("out"));
    if (!outName.isEmpty())
        PictureFormatOf(outName); // a bad name is refused before the render costs any work

    Document doc;
    // The ready picture alone: the mosaic picture is made once the photos are chosen and the
    // ready picture is let go, so that the two never take memory at once.
    LoadProject(doc, cl.positional[0], ProjectLoadParts{false, true, false});
    const QSize size(doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx);
    const PhotoLibContent library = ReadPhotoLib(cl.value(QStringLiteral("lib")));
    CheckPhotoLibReady(library);

    const int regions = doc.Network.RegionCount();
    // By default every region is rendered; with no regions last is -1, so the check after the
    // range returns 0 without rendering or printing anything.
    int first = 0, last = regions - 1;
    if (cl.has(QStringLiteral("range"))) {
        const QString text = cl.value(QStringLiteral("range"));
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() != 2)
            throw Error(QStringLiteral("--range: expected A:B, got \"%1\"").arg(text));
        first = ParseInt(parts[0], QStringLiteral("--range"));
        last = ParseInt(parts[1], QStringLiteral("--range"));
        // "3:1" is refused before the bounds; with 5 regions "0:5" is refused and the message
        // names 0..4.
        if (first > last)
            throw Error(QStringLiteral("--range: the start %1 lies after the end %2").arg(first).arg(last));
        if (first < 0 || last >= regions)
            throw Error(regions == 0 ? QStringLiteral("--range: the project has no regions")
                                     : QStringLiteral("--range: %1 lies outside the project's regions 0..%2").arg(text).arg(regions - 1));
    }
    if (first > last)
        return 0;

    // Only when the network yields a border frame is it handed to the renderer as params.Frame.
    if (const std::optional<TRectF> frame = BorderFrame(doc.Network))
        params.Frame = QRectF(QPointF(frame->Left, frame->Top), QPointF(frame->Right, frame->Bottom));
    std::vector<TRegionJob> jobs;
    for (int k = first; k <= last; ++k)
        jobs.push_back({k, doc.Network.CrackRegions[std::size_t(k)].pn});
    TPhotoMosaicRunControl control;
    control.Planned = [&] {
        doc.SrcReadyBitmap = QImage();
        doc.MosaicBitmap = NewMosaicPicture(size.width(), size.height());
    };
    // The message is chosen in order: the chosen photo if any, else an invalid region, else an
    // empty sample, else no photo sample large enough.
    control.Rendered = [&](RegionRender& r) {
        const int k = r.Work.RegionIndex;
        if (r.Piece)
            DrawPhotoPiece(doc.MosaicBitmap, *r.Piece);
        if (r.Choice)
            Print(out, ChoiceLine(k, *r.Choice) + QLatin1Char('\n'));
        else if (!r.Work.Valid)
            Print(out, QStringLiteral("region %1 skipped: no larger than 1 pixel\n").arg(k));
        else if (r.Work.CurrentSample().Count <= 0)
            Print(out, QStringLiteral("region %1 skipped: its sample holds no pixel\n").arg(k));
        else
            Print(out, QStringLiteral("region %1 skipped: no photo sample is large enough for it\n").arg(k));
    };
    const TPhotoMosaicSummary summary = RenderPhotoMosaic(jobs, doc.SrcReadyBitmap, library, size, params, control);
    // The summary is printed before the missing-photo check, so its figures appear even when the
    // command then fails.
    for (const QString& line : SummaryLines(summary, params.MaxUses))
        Print(out, line + QLatin1Char('\n'));
    // A region left white is a failed render: nothing is written, and the photos are named.
    if (!summary.MissingPhotos.isEmpty())
        throw Error(QStringLiteral("%1 region(s) could not be drawn; these photos cannot be read: %2")
                        .arg(summary.UndrawnRegions)
                        .arg(summary.MissingPhotos.join(QStringLiteral(", "))));
    // The mosaic is saved only when --out was given; its name was already checked before the
    // render.
    if (!outName.isEmpty())
        SavePictureFile(doc.MosaicBitmap, outName);
    return 0;
}

} // namespace tess::cli
