/*
 * Runs the automatic crack generation on a project folder from the command line. RunAutocrack
 * parses and checks every parameter before it takes the folder lock. It then loads only the ready
 * picture, plans the auto-crack and applies it to the document's network, and measures how well
 * the new regions fit the picture. Finally it may write a preview, saves the network and prints
 * the counts and stage times. The steps are ordered so that the plan, and then the picture, can be
 * released as soon as nothing below needs them.
 */
#include "cli/autocrack_command.h"

#include "base/error.h"
#include "base/picture_file.h"
#include "cli/args.h"
#include "cli/project_commands.h"
#include "crack/crack_render.h"
#include "project/auto_crack_command.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "project/project_guard.h"
#include "segment/segment_picture.h"

namespace tess::cli {

namespace {

const QString kUsage =
    QStringLiteral("tessarine-cli autocrack DIR --regions N [--compactness C] [--smooth S] [--seed K] "
                   "[--keep-lines] [--method slic|lsc|seeds] [--preview PNG]");

// Stage times are printed with three decimals, so 0.0421 becomes "0.042".
QString Seconds(double s) { return QString::number(s, 'f', 3); }

} // namespace

int RunAutocrack(const QStringList& args, std::FILE* out)
{
    const CommandLine cl =
        ParseCommandLine(args,
                         {QStringLiteral("regions"), QStringLiteral("compactness"), QStringLiteral("smooth"),
                          QStringLiteral("seed"), QStringLiteral("method"), QStringLiteral("preview")},
                         {QStringLiteral("keep-lines")}, 1, 1, kUsage);
    const QString folder = cl.positional[0];
    // --regions has no default; the message gives its accepted range, 1 to kMaxRegions.
    if (!cl.has(QStringLiteral("regions")))
        throw Error(QStringLiteral("--regions N is required (1 to %1)\nusage: %2").arg(kMaxRegions).arg(kUsage));
    AutoCrackParams params;
    params.Regions = ParseInt(cl.value(QStringLiteral("regions")), QStringLiteral("--regions"));
    if (cl.has(QStringLiteral("compactness")))
        params.Compactness = ParseFloat(cl.value(QStringLiteral("compactness")), QStringLiteral("--compactness"));
    if (cl.has(QStringLiteral("smooth")))
        params.Smooth = ParseFloat(cl.value(QStringLiteral("smooth")), QStringLiteral("--smooth"));
    if (cl.has(QStringLiteral("seed"))) {
        bool ok = false;
        const QString text = cl.value(QStringLiteral("seed"));
        // The seed is read as an unsigned 64-bit number. Fractional or non-numeric text fails the
        // conversion and is refused.
        params.Seed = text.trimmed().toULongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("--seed: expected a whole number from 0 up, got \"%1\"").arg(text));
    }
    // A name SuperpixelMethodFromName does not accept is refused. Without --method, the default
    // method in params stays.
    if (cl.has(QStringLiteral("method")) &&
        !SuperpixelMethodFromName(cl.value(QStringLiteral("method")), params.Method))
        throw Error(QStringLiteral("--method: expected slic, lsc or seeds, got \"%1\"")
                        .arg(cl.value(QStringLiteral("method"))));
    params.KeepLines = cl.flags.contains(QStringLiteral("keep-lines"));
    // Everything is validated before the lock is taken or any file is read, so a bad option
    // touches nothing on disk.
    CheckAutoCrackParams(params);

    // The lock is held until the function returns, covering the load, the preview write and the
    // network save.
    const auto lock = LockProjectFolder(folder);
    Document doc;
    LoadProject(doc, folder, ProjectLoadParts{false, true, false}); // the ready picture alone
    if (!doc.ReadyHasPicture)
        throw Error(QStringLiteral("%1: the project has no source picture (see tessarine-cli source)").arg(folder));
    CompactOpaquePicture(doc.SrcReadyBitmap); // only read from here on: three bytes a pixel will do
    auto plan = PlanAutoCrackFor(doc, params, {}, PlanLabels::CountOnly); // the pieces' map is not used // the pieces' map is not used
    QStringList listing;
    // times starts from the planning stages' times and is handed to AutoCrackCommand. As a copy,
    // it outlives the plan released below.
    AutoCrackTimes times = plan->Times;
    AutoCrackCommand(doc, *plan, listing, &times);
    // Area is copied out because the plan is reset on the next line and MeasureRegionFit still
    // needs it.
    const QRect area = plan->Area;
    plan.reset(); // its label map is no longer needed
    // The fit is measured first, so that the picture can go before the preview is drawn.
    const RegionFit fit = MeasureRegionFit(doc.SrcReadyBitmap, doc.Network, area);
    // Nothing below reads the picture, so its memory is freed before the preview is drawn and the
    // network saved.
    doc.SrcReadyBitmap = QImage();
    if (cl.has(QStringLiteral("preview"))) {
        QImage preview;
        // The preview is drawn from the new network at the project's pixel size. It is written
        // before the network is saved, so a failed preview write leaves the project's files as
        // they were.
        DrawRegionPreview(preview, doc.Network, doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx, doc.Rng);
        SavePictureFile(preview, cl.value(QStringLiteral("preview")));
    }
    SaveProjectNetwork(doc, folder);

    QString text;
    // The region count can differ from the number asked for, so both are printed.
    text += QStringLiteral("regions: %1 (asked %2)\n").arg(doc.Network.RegionCount()).arg(params.Regions);
    text += QStringLiteral("paths: %1\n").arg(doc.Network.CrackCount());
    // Unassigned is a fraction printed as a percentage: 0.0123 is shown as "1.230%".
    text += QStringLiteral("unassigned: %1%\n").arg(QString::number(fit.Unassigned * 100.0, 'f', 3));
    text += QStringLiteral("colour distance: %1\n").arg(QString::number(fit.ColourDistance, 'f', 2));
    text += QStringLiteral("seconds: superpixels %1 merge %2 trace %3 shape %4 hand-over %5 regions %6\n")
                .arg(Seconds(times.Superpixels), Seconds(times.Merge), Seconds(times.Trace), Seconds(times.Shape),
                     Seconds(times.HandOver), Seconds(times.Regions));
    Print(out, text);
    return 0;
}

} // namespace tess::cli
