// The project folder: save then load restores the record byte for byte, the pictures and the
// network with its regions; a load that finds a bad file changes nothing; projects without a
// source picture; the unsaved-changes state.
#include "project/project_folder.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "crack/line_paths.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "project/crop.h"
#include "project/document.h"
#include "project/source_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "../support/crash_steps.h"
#include "project/project_guard.h"

#include <map>

namespace tess {
namespace {

// A picture with a different colour in every 10 x 10 block, so a shifted or scaled copy differs.
QImage Pattern(int w, int h)
{
    // ARGB32, so it compares pixel for pixel with other ARGB32 images. Example: pixel (25, 13) is
    // red 46, green 41, blue 38.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x / 10) * 23 % 256, (y / 10) * 41 % 256, (x + y) % 256));
    return img;
}

// A horizontal line across the frame: after the rebuild the frame holds two regions.
void AddDivider(Document& doc, float y)
{
    // Two points 10 px in from the left and right edges at height y. The network counts the new
    // regions only after RebuildRegions.
    Tooline line;
    line.LineType = TLineType::LTpolyline;
    line.AddCtrlPoint({10, y}, kSmoothPointType);
    line.AddCtrlPoint({float(doc.Prjcfg.WidthPx - 10), y}, kSmoothPointType);
    AddPolylineAsPaths(doc.Network, line);
}

// A project with a picture, a crop and a divided frame.
Document MakeProject()
{
    Document doc;
    // 1200 x 1000 px at 72 ppi.
    doc.NewProject(QStringLiteral("Garden"), 1200, 1000, 72.0f);
    doc.SrcOrgBitmap = Pattern(300, 250);
    // The whole 300 x 250 picture is brought to the 1200 x 1000 project size. The saved ready
    // picture already fits the project, so a load reports no rescale.
    doc.SrcReadyBitmap = CropToProject(doc.SrcOrgBitmap, {0, 0, 300, 250}, 1200, 1000);
    // Marks the ready bitmap as a real picture rather than a white fill.
    doc.ReadyHasPicture = true;
    AddDivider(doc, 400);
    // Two square cells, one in each half of the frame.
    for (float cy : {100.0f, 300.0f}) {
        // Each cell is a 20 x 20 square: HalfSize 10 and four corners 10 px either side of Pos.
        TCell cell = EmptyCell();
        cell.Pos = {200, cy};
        cell.HalfSize = 10;
        cell.OutlineCount = 4;
        const TPointF corners[] = {{190, cy - 10}, {210, cy - 10}, {210, cy + 10}, {190, cy + 10}};
        std::copy(std::begin(corners), std::end(corners), cell.Outline);
        cell.FillColor = 0xFF20A040;
        AppendCell(doc.Plan, cell);
    }
    return doc;
}

QString FilePath(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

bool Exists(const QString& folder, const QString& name) { return QFileInfo::exists(FilePath(folder, name)); }

// Everything of a document a failed load must leave alone.
struct DocState {
    QByteArray Prjcfg;
    QByteArray Network;
    QByteArray Plan;
    qint64 Org;
    qint64 Ready;
    bool ReadyHasPicture;
    int Regions;
    QString Folder;
    float PPI;

    explicit DocState(const Document& d)
        : Prjcfg(PrjcfgToBytes(d.Prjcfg)),
          Network(VectorFileBytes(d.Network)),
          Plan(CellPlanToBytes(d.Plan)),
          Org(d.SrcOrgBitmap.cacheKey()),
          Ready(d.SrcReadyBitmap.cacheKey()),
          ReadyHasPicture(d.ReadyHasPicture),
          Regions(d.Network.RegionCount()),
          Folder(d.ProjectFolder),
          PPI(d.DrawingPPI())
    {
    }
    // The defaulted equality compares every field member by member.
    bool operator==(const DocState&) const = default;
};

class ProjectFolder : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // This initializer uses `tmp`, so `tmp` must stay declared above `dir`.
    QString dir = tmp.filePath(QStringLiteral("project"));
    // The fixture creates the project subfolder; the ASSERT ends the test if mkpath fails.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(dir)); }
};

TEST_F(ProjectFolder, SaveThenLoadRestoresEverything)
{
    Document a = MakeProject();
    QStringList listing;
    // RebuildRegions fills `listing`, which the load report must reproduce later.
    RebuildRegions(a.Network, listing);
    ASSERT_EQ(a.Network.RegionCount(), 2);
    SaveProject(a, dir);
    EXPECT_EQ(a.ProjectFolder, dir);
    EXPECT_FALSE(a.HasUnsavedChanges());
    // Each file on disk must equal the output of its own serializer.
    EXPECT_EQ(ReadWholeFile(FilePath(dir, kPrjcfgFileName)), PrjcfgToBytes(a.Prjcfg));
    EXPECT_EQ(ReadWholeFile(FilePath(dir, kVectorFileName)), VectorFileBytes(a.Network));
    EXPECT_EQ(ReadWholeFile(FilePath(dir, kCellPlanFileName)), CellPlanToBytes(a.Plan));

    // `b` starts as a different project, so each matching part proves that the load overwrote it.
    Document b; // another project open before the load
    b.NewProject(QStringLiteral("other"), 2000, 2000, 50.8f);
    const ProjectLoadReport report = LoadProject(b, dir);
    EXPECT_TRUE(report.ConfigLoaded && report.OriginalLoaded && report.ReadyLoaded && report.VectorLoaded &&
                report.CellPlanLoaded);
    EXPECT_FALSE(report.ReadyRescaled);
    EXPECT_EQ(report.RegionListing, listing);
    EXPECT_EQ(PrjcfgToBytes(b.Prjcfg), PrjcfgToBytes(a.Prjcfg));
    EXPECT_EQ(b.DrawingPPI(), 72.0f);
    EXPECT_EQ(b.SrcOrgBitmap, a.SrcOrgBitmap);
    EXPECT_EQ(b.SrcReadyBitmap, a.SrcReadyBitmap);
    EXPECT_TRUE(b.ReadyHasPicture);
    EXPECT_EQ(VectorFileBytes(b.Network), VectorFileBytes(a.Network));
    ASSERT_EQ(b.Network.RegionCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(b.Network.CrackRegions[size_t(r)].pn, a.Network.CrackRegions[size_t(r)].pn);
    EXPECT_EQ(CellPlanToBytes(b.Plan), CellPlanToBytes(a.Plan));
    // The load builds the mosaic layer at the project size.
    EXPECT_EQ(b.MosaicBitmap.size(), QSize(1200, 1000));
    EXPECT_EQ(b.ProjectFolder, dir);
    EXPECT_TRUE(b.ProjectReady);
    EXPECT_FALSE(b.HasUnsavedChanges());

    // Saving the loaded project elsewhere writes the same record, byte for byte.
    const QString again = tmp.filePath(QStringLiteral("again"));
    ASSERT_TRUE(QDir().mkpath(again));
    SaveProject(b, again);
    EXPECT_EQ(ReadWholeFile(FilePath(again, kPrjcfgFileName)), ReadWholeFile(FilePath(dir, kPrjcfgFileName)));
}

TEST_F(ProjectFolder, ASaveKilledAtAnyStepLeavesTheOldOrTheNewProject)
{
    const testing::SkipSyncs fast;
    // The old project has pictures; the new one has none, a new record, network and plan.
    Document old = MakeProject();
    SaveProject(old, dir);
    // Maps each project file name to its bytes, or to "<absent>" so that a missing file differs
    // from an empty one.
    const auto files = [&] {
        std::map<QString, QByteArray> m;
        for (const QString& name : ProjectFileNames())
            m[name] = Exists(dir, name) ? ReadWholeFile(FilePath(dir, name)) : QByteArray("<absent>");
        return m;
    };
    const auto before = files();
    const auto saveOld = [&] {
        Document again = MakeProject();
        SaveProject(again, dir);
    };
    Document next;
    next.NewProject(QStringLiteral("Meadow"), 800, 600, 96.0f);
    AddDivider(next, 300);
    const auto saveNew = [&] { SaveProject(next, dir); };

    // Running the new save once to completion lists its steps. It also leaves the folder in the
    // `after` state.
    const QStringList steps = testing::StepsOf(saveNew);
    const auto after = files();
    ASSERT_NE(after, before);
    // The new project has no picture, so the save removes the old original.
    EXPECT_EQ(after.at(kSourceOrgFileName), "<absent>");
    for (int n = 0; n < steps.size(); ++n) {
        SCOPED_TRACE(steps[n].toStdString());
        saveOld();
        ASSERT_EQ(files(), before);
        // Each n stops the new save at a different step.
        EXPECT_TRUE(testing::RunKilledAtStep(saveNew, n));
        Document reader; // the next open settles the folder
        LoadProject(reader, dir);
        const auto now = files();
        EXPECT_TRUE(now == before || now == after);
        // The new state holds three files and the old state holds five, both sorted to match the
        // listing.
        QStringList expected = now == after ? QStringList{kCellPlanFileName, kPrjcfgFileName, kVectorFileName}
                                            : QStringList{kCellPlanFileName, kPrjcfgFileName, kSourceOrgFileName,
                                                          kSourceReadyFileName, kVectorFileName};
        expected.sort();
        // A dead writer's lock file may stay until the next writer takes it over: it is stale.
        EXPECT_EQ(testing::FilesIn(dir).filter(QRegularExpression(QStringLiteral("^(?!\\.tessarine\\.lock$)"))), expected);
    }
}

TEST_F(ProjectFolder, SaveIntoAMissingFolderIsAnErrorAndWritesNothing)
{
    Document a = MakeProject();
    const QString gone = tmp.filePath(QStringLiteral("gone"));
    // SaveProject does not create the folder. The document keeps no folder and stays marked
    // unsaved.
    EXPECT_THROW(SaveProject(a, gone), Error);
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(a.ProjectFolder.isEmpty());
    EXPECT_TRUE(a.HasUnsavedChanges());
}

TEST_F(ProjectFolder, AProjectWithoutAPictureSavesNoneAndLoadsWhite)
{
    // An earlier save left pictures in the folder.
    Document a = MakeProject();
    SaveProject(a, dir);
    ASSERT_TRUE(Exists(dir, kSourceOrgFileName) && Exists(dir, kSourceReadyFileName));

    Document plain;
    plain.NewProject(QStringLiteral("plain"), 1500, 1100, 100.0f);
    // Saving a project without pictures removes the pictures left by the earlier save.
    SaveProject(plain, dir);
    EXPECT_FALSE(Exists(dir, kSourceOrgFileName));
    EXPECT_FALSE(Exists(dir, kSourceReadyFileName));

    // The open document had a picture; the load keeps its original (the folder has none) and makes
    // the reference white at the loaded size.
    Document b = MakeProject();
    // Kept to show that the load leaves the open original alone.
    const QImage org = b.SrcOrgBitmap;
    const ProjectLoadReport report = LoadProject(b, dir);
    EXPECT_FALSE(report.OriginalLoaded);
    EXPECT_FALSE(report.ReadyLoaded);
    EXPECT_EQ(b.SrcOrgBitmap, org);
    EXPECT_FALSE(b.ReadyHasPicture);
    ASSERT_EQ(b.SrcReadyBitmap.size(), QSize(1500, 1100));
    // Opaque white is 0xFFFFFFFF.
    EXPECT_EQ(b.SrcReadyBitmap.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(b.SrcReadyBitmap.pixel(1499, 1099), 0xFFFFFFFFu);
    EXPECT_EQ(b.Network.CrackCount(), 4); // the saved border paths
}

TEST_F(ProjectFolder, AnOriginalWithoutACropSavesAWhiteReadyPicture)
{
    // After "New" the loaded original is kept and the ready picture is white at the new size.
    Document a = MakeProject();
    // NewProject keeps the original picture and resets the ready picture to white at the new size.
    a.NewProject(QStringLiteral("next"), 1000, 1000, 50.8f);
    EXPECT_EQ(a.SrcOrgBitmap.size(), QSize(300, 250));
    EXPECT_EQ(a.SrcReadyBitmap.size(), QSize(1000, 1000));
    EXPECT_EQ(a.SrcReadyBitmap.pixel(500, 500), 0xFFFFFFFFu);
    SaveProject(a, dir);
    EXPECT_TRUE(Exists(dir, kSourceOrgFileName));
    ASSERT_TRUE(Exists(dir, kSourceReadyFileName));
    const QImage ready(FilePath(dir, kSourceReadyFileName));
    EXPECT_EQ(ready.size(), QSize(1000, 1000));
}

TEST_F(ProjectFolder, ABadRecordIsRefusedAndNothingChanges)
{
    Document a = MakeProject();
    SaveProject(a, dir);
    const QByteArray good = PrjcfgToBytes(a.Prjcfg);

    // One row per patched field. The value is a double so that int and float fields share the
    // table.
    struct Case {
        const char* what;
        int offset;    // field offset in the record
        bool isFloat;
        double value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"width 0", 252, false, 0},          {"width 9000", 252, false, 9000}, {"height -5", 256, false, -5},
        {"height 2^31-1", 256, false, 2147483647.0}, {"ppi 0", 280, true, 0},  {"ppi -1", 280, true, -1},
        {"ppi NaN", 280, true, nan},         {"ppi infinite", 280, true, INFINITY},
    };
    // The open document differs from the saved one in its record, network, picture and plan, so
    // any partial load would show.
    Document b;
    b.NewProject(QStringLiteral("open"), 2000, 2000, 50.8f);
    AddDivider(b, 700);
    b.SrcOrgBitmap = Pattern(40, 40);
    AppendCell(b.Plan, EmptyCell());
    const DocState before(b);
    for (const Case& c : cases) {
        // Each case patches a single field of a copy of the good record.
        QByteArray bad = good;
        if (c.isFloat) {
            const float f = float(c.value);
            std::memcpy(bad.data() + c.offset, &f, 4);
        } else {
            const qint32 i = qint32(c.value);
            std::memcpy(bad.data() + c.offset, &i, 4);
        }
        WriteFileAtomic(FilePath(dir, kPrjcfgFileName), bad);
        EXPECT_THROW(LoadProject(b, dir), Error) << c.what;
        // A refused record must leave the open document unchanged in every part.
        EXPECT_TRUE(DocState(b) == before) << c.what;
    }
}

TEST_F(ProjectFolder, AnyBadFileStopsTheLoadBeforeTheDocumentChanges)
{
    Document a = MakeProject();
    SaveProject(a, dir);
    struct Case {
        const QString* file;
        QByteArray content;
        const char* message; // start of the error
    };
    const QString readyPath = FilePath(dir, kSourceReadyFileName);
    const Case cases[] = {
        {&kPrjcfgFileName, QByteArray(292, '\0'), ""}, // size 0 x 0
        {&kSourceReadyFileName, "not a picture", "Loading bitmap failed ("},
        {&kSourceOrgFileName, QByteArray(100, '\x55'), "Loading bitmap failed ("},
        {&kVectorFileName, QByteArray::fromHex("10270000"), ""},   // claims 10000 paths, holds none
        {&kCellPlanFileName, QByteArray::fromHex("11270000"), ""}, // 10001 cells: over the plan's capacity
        {&kCellPlanFileName, QByteArray::fromHex("01000000") + QByteArray(100, '\0'), ""}, // a cell cut short
    };
    // A fresh good save first, so exactly one file is bad in each case.
    for (const Case& c : cases) {
        SaveProject(a, dir);
        WriteFileAtomic(FilePath(dir, *c.file), c.content);
        Document b;
        b.NewProject(QStringLiteral("open"), 2000, 2000, 50.8f);
        const DocState before(b);
        try {
            LoadProject(b, dir);
            ADD_FAILURE() << c.file->toStdString() << " was accepted";
        } catch (const Error& e) {
            // An empty prefix matches any message, so those cases rest on the file-name check
            // alone.
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.message))) << e.message().toStdString();
            // The error must name the file it refused.
            EXPECT_TRUE(e.message().contains(*c.file)) << e.message().toStdString();
        }
        EXPECT_TRUE(DocState(b) == before) << c.file->toStdString();
    }
    Q_UNUSED(readyPath);
}

TEST_F(ProjectFolder, ALoadReadsOnlyThePicturesAskedFor)
{
    Document a = MakeProject();
    SaveProject(a, dir);
    // An original no load can decode: a load that leaves it out neither reads nor refuses it.
    WriteFileAtomic(FilePath(dir, kSourceOrgFileName), QByteArray(100, '\x55'));
    Document none;
    // kLoadNoPictures reads neither picture, so the undecodable original raises nothing. The
    // network regions and the plan still load.
    const ProjectLoadReport report = LoadProject(none, dir, kLoadNoPictures);
    EXPECT_FALSE(report.OriginalLoaded);
    EXPECT_FALSE(report.ReadyLoaded);
    EXPECT_TRUE(none.SrcOrgBitmap.isNull());
    EXPECT_TRUE(none.SrcReadyBitmap.isNull());
    EXPECT_TRUE(none.MosaicBitmap.isNull());
    EXPECT_EQ(none.Network.RegionCount(), 2);
    EXPECT_EQ(none.Plan.CellCount(), 2);
    EXPECT_EQ(none.Prjcfg.WidthPx, 1200);

    Document some;
    // Reads the ready picture and builds the mosaic, but leaves the original unread.
    LoadProject(some, dir, kLoadReadyAndMosaic);
    EXPECT_TRUE(some.SrcOrgBitmap.isNull());
    EXPECT_EQ(some.SrcReadyBitmap, a.SrcReadyBitmap);
    EXPECT_TRUE(some.ReadyHasPicture);
    EXPECT_EQ(some.MosaicBitmap.size(), QSize(1200, 1000));

    Document all;
    // The default load reads the original too and refuses it.
    EXPECT_THROW(LoadProject(all, dir), Error);
}

TEST_F(ProjectFolder, TheOriginalsOwnPngIsCopiedWhileItStillStandsForThePicture)
{
    // A PNG at another compression level than the program's: a re-encode would change its bytes.
    const QString png = tmp.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(Pattern(300, 250).save(png, "PNG", 0));
    const QByteArray pngBytes = ReadWholeFile(png);
    const QString jpeg = tmp.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(Pattern(300, 250).save(jpeg, "JPG", 80));

    // None keeps the source as loaded. Picture draws on the bitmap, File replaces the source file,
    // and FileGone deletes it.
    enum class Change { None, Picture, File, FileGone };
    const struct {
        const char* what;
        QString source;
        Change change;
        bool copied; // the stored original is the source file's bytes
    } cases[] = {
        {"a PNG as loaded", png, Change::None, true},
        {"a PNG whose picture was drawn on", png, Change::Picture, false},
        {"a PNG whose file changed since", png, Change::File, false},
        {"a PNG whose file is gone", png, Change::FileGone, false},
        {"a JPEG", jpeg, Change::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on its own copy, so changing or removing it leaves the shared PNG and
        // JPEG intact.
        const QString source = tmp.filePath(QStringLiteral("source-") + QFileInfo(c.source).fileName());
        QFile::remove(source);
        ASSERT_TRUE(QFile::copy(c.source, source));
        Document doc = MakeProject();
        // ReadSourcePicture records where the picture came from in SrcOrgOrigin. The save uses
        // that record to decide between copying and re-encoding.
        doc.SrcOrgBitmap = ReadSourcePicture(source, doc.SrcOrgOrigin);
        if (c.change == Change::Picture)
            doc.SrcOrgBitmap.setPixel(5, 5, 0xFF123456);
        if (c.change == Change::File) {
            QFile::remove(source);
            ASSERT_TRUE(Pattern(300, 250).mirrored().save(source, "PNG", 0));
        }
        if (c.change == Change::FileGone) {
            ASSERT_TRUE(QFile::remove(source));
        }
        SaveProject(doc, dir);
        const QString org = FilePath(dir, kSourceOrgFileName);
        // The stored bytes equal the source file exactly when the case says they are copied.
        EXPECT_EQ(ReadWholeFile(org) == pngBytes, c.copied);
        // Copied or re-encoded, the stored original decodes to the document's pixels.
        EXPECT_EQ(QImage(org).convertToFormat(QImage::Format_ARGB32), doc.SrcOrgBitmap);
        EXPECT_EQ(QImage(FilePath(dir, kSourceReadyFileName)).convertToFormat(QImage::Format_ARGB32),
                  doc.SrcReadyBitmap);
    }

    // A loaded project's original is its own folder's file: saved again, here or elsewhere, it is copied.
    Document doc = MakeProject();
    doc.SrcOrgBitmap = ReadSourcePicture(png, doc.SrcOrgOrigin);
    SaveProject(doc, dir);
    Document loaded;
    LoadProject(loaded, dir);
    // After a load, the origin is the folder's own file, given by its absolute path.
    EXPECT_EQ(loaded.SrcOrgOrigin.Path, QFileInfo(FilePath(dir, kSourceOrgFileName)).absoluteFilePath());
    SaveProject(loaded, dir);
    EXPECT_EQ(ReadWholeFile(FilePath(dir, kSourceOrgFileName)), pngBytes);
    const QString other = tmp.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    SaveProject(loaded, other);
    EXPECT_EQ(ReadWholeFile(FilePath(other, kSourceOrgFileName)), pngBytes);
    // The folder must hold no temporary or journal file after either save.
    for (const QString& folder : {dir, other}) // no temporary and no journal left behind
        EXPECT_TRUE(testing::FilesIn(folder).filter(QRegularExpression(QStringLiteral("tmp-|journal"))).isEmpty());
}

TEST_F(ProjectFolder, AReadyPictureOfAnotherSizeIsScaledToTheProject)
{
    Document a = MakeProject();
    SaveProject(a, dir);
    // Half the project size in each direction, in one colour, so the corner pixel survives
    // scaling.
    QImage small(600, 500, QImage::Format_ARGB32);
    small.fill(0xFF336699u);
    ASSERT_TRUE(small.save(FilePath(dir, kSourceReadyFileName), "PNG"));
    Document b;
    const ProjectLoadReport report = LoadProject(b, dir);
    EXPECT_TRUE(report.ReadyRescaled);
    ASSERT_EQ(b.SrcReadyBitmap.size(), QSize(1200, 1000));
    EXPECT_EQ(b.SrcReadyBitmap.format(), QImage::Format_ARGB32);
    EXPECT_EQ(b.SrcReadyBitmap.pixel(1199, 999), 0xFF336699u);
}

TEST_F(ProjectFolder, MissingFilesKeepTheirPartsAndAnEmptyFolderIsRefused)
{
    Document b = MakeProject();
    // A folder that does not exist is refused.
    EXPECT_THROW(LoadProject(b, tmp.filePath(QStringLiteral("nowhere"))), Error);
    const DocState before(b);
    // A folder that exists but holds no project file is refused too.
    EXPECT_THROW(LoadProject(b, dir), Error); // holds none of the project files
    EXPECT_TRUE(DocState(b) == before);

    // Only a record: the layers follow its size, the network is its frame, the reference white.
    Document a;
    a.NewProject(QStringLiteral("only"), 1300, 1200, 96.0f);
    // Writes only the record, so every other part falls back.
    SavePrjcfg(a.Prjcfg, FilePath(dir, kPrjcfgFileName));
    const ProjectLoadReport report = LoadProject(b, dir);
    EXPECT_TRUE(report.ConfigLoaded);
    EXPECT_FALSE(report.VectorLoaded);
    EXPECT_EQ(b.Prjcfg.WidthPx, 1300);
    EXPECT_EQ(b.DrawingPPI(), 96.0f);
    // The frame's four border paths, with no regions.
    EXPECT_EQ(b.Network.CrackCount(), 4);
    EXPECT_EQ(b.Network.RegionCount(), 0);
    EXPECT_EQ(b.SrcReadyBitmap.size(), QSize(1300, 1200));

    // Only a network: the record stays, the network is replaced, the open cell plan is kept.
    QFile::remove(FilePath(dir, kPrjcfgFileName));
    Document c = MakeProject();
    SaveVectorFile(c.Network, FilePath(dir, kVectorFileName));
    b.NewProject(QStringLiteral("b"), 1200, 1000, 50.8f);
    // No plan file remains in the folder, so these two cells must survive the load.
    b.Plan = c.Plan;
    const QByteArray record = PrjcfgToBytes(b.Prjcfg);
    const ProjectLoadReport r2 = LoadProject(b, dir);
    EXPECT_FALSE(r2.ConfigLoaded);
    EXPECT_TRUE(r2.VectorLoaded);
    // The open record and its 50.8 ppi stay as they were.
    EXPECT_EQ(PrjcfgToBytes(b.Prjcfg), record);
    EXPECT_EQ(b.DrawingPPI(), 50.8f);
    EXPECT_EQ(VectorFileBytes(b.Network), VectorFileBytes(c.Network));
    EXPECT_EQ(b.Network.RegionCount(), 2);
    EXPECT_EQ(b.Plan.CellCount(), 2);
}

// HasUnsavedChanges compares the document with its state at the last save or MarkSaved. Each kind
// of edit must raise it, and MarkSaved clears it.
TEST(UnsavedChanges, FollowTheRecordTheNetworkAndThePictures)
{
    Document d;
    // A new project counts as saved.
    d.NewProject(QStringLiteral("t"), 1200, 1000, 50.8f);
    EXPECT_FALSE(d.HasUnsavedChanges());

    AddDivider(d, 300);
    EXPECT_TRUE(d.HasUnsavedChanges());
    d.MarkSaved();
    EXPECT_FALSE(d.HasUnsavedChanges());

    // Writing pixels is a change.
    d.SrcReadyBitmap.fill(0xFF000000u);
    EXPECT_TRUE(d.HasUnsavedChanges());
    d.MarkSaved();
    d.SrcOrgBitmap = Pattern(20, 20);
    EXPECT_TRUE(d.HasUnsavedChanges());
    d.MarkSaved();
    d.Prjcfg.ppi = 90.0f;
    EXPECT_TRUE(d.HasUnsavedChanges());
    d.MarkSaved();
    AppendCell(d.Plan, EmptyCell());
    EXPECT_TRUE(d.HasUnsavedChanges());
    d.MarkSaved();
    // The explicit flag alone also counts as a change, and MarkSaved resets it.
    d.Modified = true;
    EXPECT_TRUE(d.HasUnsavedChanges());
    d.MarkSaved();
    EXPECT_FALSE(d.Modified);

    // Reading the pictures is no change.
    (void)d.SrcReadyBitmap.constScanLine(0);
    (void)d.SrcOrgBitmap.pixel(1, 1);
    // Reads through the const accessors leave the pictures as they were, so nothing counts as
    // changed.
    EXPECT_FALSE(d.HasUnsavedChanges());
}

} // namespace
} // namespace tess
