#include "cli/project_commands.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/picture_file.h"
#include "base/settings.h"
#include "cli/args.h"
#include "crack/crossings.h"
#include "crack/crack_render.h"
#include "crack/line_paths.h"
#include "crack/path_ends.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "drawing/line.h"
#include "drawing/stroke.h"
#include "project/document.h"
#include "project/project_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

namespace tess::cli {

void Print(std::FILE* f, const QString& text) { std::fputs(text.toUtf8().constData(), f); }

namespace {

// The cell count stored at the start of "cellplan.Celldata", 0 when there is no plan.
int StoredCellCount(const QString& folder)
{
    const QString path = QDir(folder).filePath(kCellPlanFileName);
    if (!QFileInfo::exists(path))
        return 0;
    const QByteArray bytes = ReadWholeFile(path);
    ByteReader r(bytes, path);
    const int count = r.i32();
    if (count < 0)
        r.fail(QStringLiteral("cell count %1 is negative").arg(count));
    return count;
}

struct LineKind {
    const char* name;
    TLineType type;
    bool polyline; // converted one path per segment
};

const LineKind kLineKinds[] = {
    {"spline", TLineType::LTbSPLine, false},     {"polyline", TLineType::LTpolyline, true},
    {"tearer", TLineType::LTtearer, false},      {"ellipse", TLineType::LTEllipse, false},
    {"closed-spline", TLineType::LTSpRegion, false}, {"polygon", TLineType::LTPolygon, true},
};

} // namespace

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
    if (QFileInfo::exists(dir.filePath(kPrjcfgFileName)))
        throw Error(QStringLiteral("%1: already holds a project (%2); choose an empty folder").arg(folder, kPrjcfgFileName));
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("%1: cannot create the folder").arg(folder));

    SavePrjcfg(doc.Prjcfg, dir.filePath(kPrjcfgFileName));
    SaveProjectNetwork(doc, folder);
    ByteWriter emptyPlan;
    emptyPlan.i32(0);
    WriteFileAtomic(dir.filePath(kCellPlanFileName), emptyPlan.data());
    Print(out, QStringLiteral("created %1 (%2 x %3 pixels, %4 ppi)\n").arg(folder).arg(w).arg(h).arg(double(ppi)));
    return 0;
}

int RunInfo(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args, {}, {}, 1, 1, QStringLiteral("tessarine-cli info DIR"));
    Document doc;
    LoadProjectRecordAndNetwork(doc, cl.positional[0]);
    QStringList listing;
    RebuildRegions(doc.Network, listing);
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

int RunDraw(const QStringList& args, std::FILE* out)
{
    const QString usage = QStringLiteral(
        "tessarine-cli draw DIR TYPE \"x,y x,y ...\" [--sharp I,J,...] [--seed N] [--no-snap]");
    const CommandLine cl = ParseCommandLine(args, {QStringLiteral("sharp"), QStringLiteral("seed")},
                                            {QStringLiteral("no-snap")}, 3, 3, usage);
    const QString folder = cl.positional[0];
    const QString typeName = cl.positional[1];
    const LineKind* kind = nullptr;
    for (const LineKind& k : kLineKinds)
        if (typeName == QLatin1String(k.name))
            kind = &k;
    if (!kind)
        throw Error(QStringLiteral("unknown line type \"%1\" (spline, polyline, tearer, ellipse, closed-spline, polygon)")
                        .arg(typeName));
    const QList<TPointF> points = ParsePoints(cl.positional[2], QStringLiteral("points"));
    const QList<int> sharp = cl.has(QStringLiteral("sharp")) ? ParseIntList(cl.value(QStringLiteral("sharp")), QStringLiteral("--sharp"))
                                                             : QList<int>{};
    for (int i : sharp)
        if (i < 0 || i >= points.size())
            throw Error(QStringLiteral("--sharp: point %1 does not exist (the line has %2 points)").arg(i).arg(points.size()));
    if (points.size() > kMaxCtrlPoints)
        throw Error(QStringLiteral("points: a line holds at most %1 control points, got %2").arg(kMaxCtrlPoints).arg(points.size()));

    const auto need = [&](qsizetype lo, qsizetype hi) {
        if (points.size() < lo || points.size() > hi)
            throw Error(hi == lo ? QStringLiteral("a %1 takes exactly %2 points, got %3").arg(typeName).arg(lo).arg(points.size())
                                 : QStringLiteral("a %1 takes %2 to %3 points, got %4").arg(typeName).arg(lo).arg(hi).arg(points.size()));
    };
    switch (kind->type) {
    case TLineType::LTtearer: need(2, 2); break;
    case TLineType::LTEllipse: need(2, 3); break;
    default: need(2, kMaxCtrlPoints); break;
    }

    Document doc;
    LoadProjectRecordAndNetwork(doc, folder);
    const bool snap = !cl.flags.contains(QStringLiteral("no-snap"));
    const auto placed = [&](TPointF p) {
        if (snap)
            if (const auto end = SnapToPathEnd(doc.Network, p))
                return *end;
        return p;
    };

    Tooline line;
    line.LineType = kind->type;
    for (qsizetype i = 0; i < points.size(); ++i)
        line.AddCtrlPoint(placed(points[i]), sharp.contains(int(i)) ? kSharpPointType : kSmoothPointType);

    const int before = doc.Network.CrackCount();
    if (kind->type == TLineType::LTtearer) {
        // Without --seed every run draws a new walk, as every pointer move does in the editor.
        doc.Rng.Seed(cl.has(QStringLiteral("seed"))
                         ? quint64(ParseInt(cl.value(QStringLiteral("seed")), QStringLiteral("--seed")))
                         : QRandomGenerator::global()->generate64());
        Settings settings;
        Tooline walk;
        walk.assign(line);
        GenerateTearer(walk, line.data.CP[0].P, line.data.CP[1].P, settings.TearerParams, doc.Rng);
        if (walk.data.cpcount < 2)
            throw Error(QStringLiteral("the tearer walk from the start point has fewer than 2 points"));
        AddLineAsPaths(doc.Network, walk);
    } else if (kind->polyline) {
        AddPolylineAsPaths(doc.Network, line);
    } else {
        AddLineAsPaths(doc.Network, line);
    }
    SaveProjectNetwork(doc, folder);
    Print(out, QStringLiteral("paths: %1 (was %2)\n").arg(doc.Network.CrackCount()).arg(before));
    return 0;
}

int RunTrim(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args, {}, {}, 1, 1, QStringLiteral("tessarine-cli trim DIR"));
    Document doc;
    LoadProjectRecordAndNetwork(doc, cl.positional[0]);
    const int before = doc.Network.CrackCount();
    TrimAll(doc.Network);
    SaveProjectNetwork(doc, cl.positional[0]);
    Print(out, QStringLiteral("paths: %1 (was %2)\n").arg(doc.Network.CrackCount()).arg(before));
    return 0;
}

int RunRegions(const QStringList& args, std::FILE* out)
{
    const CommandLine cl = ParseCommandLine(args, {QStringLiteral("preview")}, {}, 1, 1,
                                            QStringLiteral("tessarine-cli regions DIR [--preview PNG]"));
    Document doc;
    LoadProjectRecordAndNetwork(doc, cl.positional[0]);
    QStringList listing;
    RebuildRegions(doc.Network, listing);
    if (cl.has(QStringLiteral("preview"))) {
        const QString png = cl.value(QStringLiteral("preview"));
        QImage preview;
        DrawRegionPreview(preview, doc.Network, doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx, doc.Rng);
        SavePictureFile(preview, png);
    }
    for (const QString& l : listing)
        Print(out, l + QLatin1Char('\n'));
    return 0;
}

} // namespace tess::cli
