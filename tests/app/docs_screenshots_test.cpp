// The pictures of the README and the manual, taken from the real windows: a design made start to
// finish through the main window (new project, the demo picture loaded and cropped, a crack network
// drawn with several tools, "Trim All", "Rebuild", a picked region, tiles dropped in the Tile Filler,
// every region filled automatically, a tile mosaic and a photo mosaic rendered) with every window
// grabbed on the way. The pictures are written only when TESS_SCREENSHOT_DIR names a folder
// (scripts/screenshots sets it to docs/screenshots); without it that part is skipped, so a normal
// test run stays quick and writes nothing.
//
// The other part checks, always, that the README and the manual refer only to pictures that are
// there and that every picture there is used, so a renamed or dropped screenshot is noticed.

#include "app_test_support.h"

#include "app/image_loader_window.h"
#include "app/magnifier_window.h"
#include "app/main_menu.h"
#include "app/new_project_dialog.h"
#include "app/option_window.h"
#include "app/photo_mosaic_window.h"
#include "app/plt_loader_dialog.h"
#include "app/region_preview_window.h"
#include "app/tile_filler_window.h"
#include "app/tile_mosaic_maker.h"
#include "crack/regions.h"
#include "project/demo_picture.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QThreadPool>
#include <QTemporaryDir>

#include <algorithm>

using namespace tess;
using namespace tess::testing;

namespace {

// Pictures wider than this are scaled down: the repository keeps them small and a page shows
// them no larger anyway.
constexpr int kMaxShotWidth = 1200;

// The source folder's docs/.
QDir DocsDir()
{
    return QDir(QStringLiteral(TESS_SOURCE_DIR "/docs"));
}

// The picture paths a Markdown text refers to: ![caption](path).
QStringList ImageLinks(const QString& markdown)
{
    static const QRegularExpression link(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
    QStringList paths;
    for (auto it = link.globalMatch(markdown); it.hasNext();)
        paths << it.next().captured(1);
    return paths;
}

QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void SendMouse(QWidget* w, QEvent::Type type, QPointF local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press, a few moves and a release on a widget, positions in its own units.
void Drag(QWidget* w, QPointF from, QPointF to)
{
    SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i)
        SendMouse(w, QEvent::MouseMove, from + (to - from) * (i / 6.0), Qt::NoButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

template <typename T>
T* Child(QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no control %s", name);
    return child;
}

// Where the pictures go; Save scales a picture down to kMaxShotWidth and drops its alpha channel
// (a window grab is opaque; a mosaic with clear grout lines is shown on white).
class ShotFolder {
public:
    explicit ShotFolder(const QString& path) : dir_(path) {}

    bool Save(const QString& name, QImage image) const
    {
        if (image.width() > kMaxShotWidth)
            image = image.scaledToWidth(kMaxShotWidth, Qt::SmoothTransformation);
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        {
            QPainter p(&flat);
            p.drawImage(0, 0, image);
        }
        const bool saved = flat.save(dir_.filePath(name + QStringLiteral(".png")));
        qInfo("%s: %d x %d", qPrintable(name), flat.width(), flat.height());
        return saved;
    }
    bool Grab(const QString& name, QWidget* w) const
    {
        QCoreApplication::processEvents();
        return Save(name, w->grab().toImage());
    }

private:
    QDir dir_;
};

// Several pictures side by side on the window background, tops aligned.
QImage SideBySide(const QList<QImage>& pictures, int gap = 12)
{
    int width = -gap, height = 0;
    for (const QImage& p : pictures) {
        width += p.width() + gap;
        height = std::max(height, p.height());
    }
    QImage out(width, height, QImage::Format_ARGB32);
    out.fill(QColor(0xEF, 0xEF, 0xEF));
    QPainter painter(&out);
    int x = 0;
    for (const QImage& p : pictures) {
        painter.drawImage(x, 0, p);
        x += p.width() + gap;
    }
    return out;
}

} // namespace

class DocsScreenshotsTest : public QObject {
    Q_OBJECT
private slots:
    void docsReferToTheScreenshotsThereAre();
    void takeScreenshots();
};

void DocsScreenshotsTest::docsReferToTheScreenshotsThereAre()
{
    const QDir docs = DocsDir();
    QVERIFY2(docs.exists(QStringLiteral("manual.md")), qPrintable(docs.path()));
    const QDir shots(docs.filePath(QStringLiteral("screenshots")));
    QSet<QString> used;
    const struct {
        QString file;
        QString prefix; // how the file's links reach docs/screenshots
    } texts[] = {
        {docs.filePath(QStringLiteral("../README.md")), QStringLiteral("docs/screenshots/")},
        {docs.filePath(QStringLiteral("manual.md")), QStringLiteral("screenshots/")},
    };
    for (const auto& t : texts) {
        const QString text = ReadText(t.file);
        QVERIFY2(!text.isEmpty(), qPrintable(t.file));
        const QStringList links = ImageLinks(text);
        QVERIFY2(!links.isEmpty(), qPrintable(t.file));
        for (const QString& link : links) {
            QVERIFY2(link.startsWith(t.prefix), qPrintable(t.file + QStringLiteral(": ") + link));
            const QString name = link.mid(t.prefix.size());
            QVERIFY2(shots.exists(name), qPrintable(t.file + QStringLiteral(": missing ") + link));
            used << name;
        }
    }
    for (const QString& name : shots.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        QVERIFY2(used.contains(name), qPrintable(QStringLiteral("docs/screenshots/%1 is used nowhere").arg(name)));
        const QImage picture(shots.filePath(name));
        QVERIFY2(!picture.isNull(), qPrintable(name));
        QVERIFY2(picture.width() <= kMaxShotWidth, qPrintable(name));
    }
}

void DocsScreenshotsTest::takeScreenshots()
{
    const QString out = qEnvironmentVariable("TESS_SCREENSHOT_DIR");
    if (out.isEmpty())
        QSKIP("TESS_SCREENSHOT_DIR is not set: no pictures are taken");
    QVERIFY(QDir().mkpath(out));
    const ShotFolder shots(out);

    // The demo picture as a photo file, and a small photo library made from its variations.
    QTemporaryDir tmp(QDir::temp().filePath(QStringLiteral("sunset-XXXXXX")));
    QVERIFY(tmp.isValid());
    const QImage demo = DrawDemoPicture(2400, 1800);
    const QString sunset = tmp.filePath(QStringLiteral("sunset.png"));
    QVERIFY(demo.save(sunset));
    // The photos' paths show in the Photo Mosaic Maker's list: a fixed folder keeps the picture the
    // same from run to run.
    QDir photoDir(QDir::temp().filePath(QStringLiteral("tessarine-sunset-photos")));
    QVERIFY(photoDir.removeRecursively() && QDir().mkpath(photoDir.path()));
    const auto removePhotos = qScopeGuard([&] { photoDir.removeRecursively(); });
    QStringList photos;
    for (int i = 0; i < 16; ++i) {
        photos << photoDir.filePath(QStringLiteral("photo%1.png").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(DemoPhotoVariation(demo, i, 300).save(photos.back()));
    }

    ScriptedPrompts prompts;
    ScriptedProjectPrompts projectPrompts;
    MainWindow w(prompts.Make(), projectPrompts.Make());
    QVERIFY(StartWindow(w));
    QVERIFY(prompts.Errors.isEmpty());

    // ---- New project ----
    ClickButton(w, "Button_New");
    NewProjectDialog* dialog = w.projects()->NewDialog();
    QVERIFY(dialog->isVisible());
    Child<QLineEdit>(dialog, "Edit_name")->setText(QStringLiteral("Sunset"));
    Child<QSpinBox>(dialog, "SpinBox_PRJwidth")->setValue(2000);
    Child<QSpinBox>(dialog, "SpinBox_PRJheight")->setValue(1500);
    QVERIFY(shots.Grab(QStringLiteral("new_project"), dialog));
    Child<QPushButton>(dialog, "Button2")->click();
    QCOMPARE(w.document().Prjcfg.WidthPx, 2000);
    QCOMPARE(w.document().Prjcfg.HeightPx, 1500);

    // ---- Image Loader: the demo picture, a smaller crop moved toward the sun ----
    ImageLoaderWindow* loader = w.projects()->ImageLoader();
    QVERIFY(loader->isVisible());
    prompts.OpenNames << sunset;
    Child<QPushButton>(loader, "Button_LoadPic")->click();
    CropEditor& crop = loader->Crop();
    QVERIFY(!crop.CropViewBitmap.isNull());
    {
        const TPointF c2 = crop.CropCorner[2];
        Drag(loader->View(), QPointF(c2.x, c2.y), QPointF(c2.x - 40, c2.y - 30));
        const TRectF r = crop.CropRect;
        const QPointF centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Drag(loader->View(), centre, centre + QPointF(30, 8));
    }
    Child<QPushButton>(loader, "Button_UseCrop")->click();
    QVERIFY(w.document().ReadyHasPicture);
    QVERIFY(shots.Grab(QStringLiteral("image_loader"), loader));
    loader->hide();

    // ---- The crack network, drawn along the picture's lines ----
    w.findChild<QSlider*>(QStringLiteral("track_mainscale"))->setValue(44);
    w.findChild<QSlider*>(QStringLiteral("TrackBar_refOp"))->setValue(70);
    w.findChild<QSlider*>(QStringLiteral("TrackBar_sobelOp"))->setValue(30);

    // Every line starts and ends outside the border, so "Trim All" takes off its ends.
    ClickButton(w, "Button_Spline");
    DrawLine(w, {{10, 380}, {600, 330}, {1200, 400}, {1990, 340}});                 // the sky
    DrawLine(w, {{10, 660}, {500, 590}, {900, 720}, {1400, 650}, {1990, 700}});     // the far ridge
    DrawLine(w, {{10, 850}, {600, 800}, {1100, 900}, {1500, 830}, {1990, 880}});    // the near ridge
    DrawLine(w, {{10, 1190}, {700, 1120}, {1300, 1230}, {1990, 1150}});             // the lake
    DrawLine(w, {{420, 10}, {380, 700}, {450, 1490}});                              // down the pines
    DrawLine(w, {{700, 10}, {640, 400}, {720, 800}, {600, 1200}, {680, 1490}});     // down the middle
    DrawLine(w, {{1560, 10}, {1500, 500}, {1560, 900}, {1480, 1490}});              // past the sun
    ClickButton(w, "Button_Polyline");
    DrawLine(w, {{10, 962}, {1990, 962}}); // the shore
    // Torn cracks from one line across the next; what sticks out is trimmed.
    ClickButton(w, "Button_Tearer");
    for (const auto& [from, to] : {std::pair<TPointF, TPointF>{{1000, 20}, {1010, 440}},
                                   std::pair<TPointF, TPointF>{{200, 20}, {180, 440}},
                                   std::pair<TPointF, TPointF>{{950, 930}, {930, 1260}},
                                   std::pair<TPointF, TPointF>{{1250, 930}, {1270, 1270}},
                                   std::pair<TPointF, TPointF>{{1000, 1150}, {1020, 1490}},
                                   std::pair<TPointF, TPointF>{{1800, 1120}, {1780, 1490}},
                                   std::pair<TPointF, TPointF>{{1750, 300}, {1770, 740}}}) {
        Click(w, from);
        Move(w, to);
        Click(w, to, Qt::RightButton);
    }
    // The sun as a closed spline, the boat as a polygon, a cloud as an ellipse (centre, the end of
    // its long half-axis, then the pointer on the outline).
    ClickButton(w, "Button_ClosedSP");
    DrawLine(w, {{1140, 610}, {1290, 460}, {1440, 610}, {1290, 760}});
    ClickButton(w, "Button_Polygon");
    DrawLine(w, {{1600, 1000}, {1810, 1210}, {1770, 1285}, {1600, 1285}, {1560, 1210}});
    ClickButton(w, "Button_Ellipse");
    Click(w, {420, 190});
    Click(w, {640, 190});
    Move(w, {420, 260});
    Click(w, {420, 260}, Qt::RightButton);
    QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join('\n')));

    ClickButton(w, "Button_TrimAll");
    ClickButton(w, "Button_Rebuild");
    const CrackNetwork& net = w.document().Network;
    qInfo("%d paths, %d regions", net.CrackCount(), net.RegionCount());
    QVERIFY(net.RegionCount() >= 20);

    ClickButton(w, "Button_RegionPicker");
    const TPointF pickAt{1250, 200}; // the sky above the sun
    Click(w, pickAt);
    const int picked = RegionAt(net, pickAt);
    QVERIFY(picked >= 0);
    QVERIFY(net.CrackRegions[size_t(picked)].Selected);
    QVERIFY(shots.Grab(QStringLiteral("editor"), &w));
    QVERIFY(shots.Grab(QStringLiteral("region_preview"), w.regionPreviewWindow()));
    w.regionPreviewWindow()->hide();

    // The Reference tab with its two thumbnails.
    auto* tabs = Child<QTabWidget>(&w, "TabControl1");
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    {
        // Down to a little below the "Cropped" thumbnail; the rest of the tab is empty.
        const QWidget* thumb = Child<QWidget>(tabs, "Image_CropThumb");
        const int bottom = thumb->mapTo(tabs, QPoint(0, thumb->height())).y() + 16;
        QVERIFY(shots.Save(QStringLiteral("reference_tab"), tabs->grab().toImage().copy(0, 0, tabs->width(), bottom)));
    }
    tabs->setCurrentIndex(0);

    // ---- Auto Fill All Regions: with no region selected, every region packed with small squares ----
    TileFillerWindow* filler = w.tileFiller();
    Child<QCheckBox>(filler, "CheckBox_librarySize")->setChecked(false); // small squares, not the library's
    Child<QDoubleSpinBox>(filler, "NumberBox_width")->setValue(11);
    Child<QDoubleSpinBox>(filler, "NumberBox_height")->setValue(11);
    const TPointF outside{20, 20}; // beyond the border: in no region
    QCOMPARE(RegionAt(net, outside), -1);
    Click(w, outside);
    ClickButton(w, "Button_AutoFillAll");
    QTRY_VERIFY_WITH_TIMEOUT(prompts.Messages.size() == 1, 120000);
    qInfo("%s", qPrintable(prompts.Messages.takeFirst()));
    QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join('\n')));
    QVERIFY(w.document().Plan.CellCount() > 1000);

    // ---- Tile Filler: the sky above the sun filled again by hand, tiles dropped and settled ----
    Click(w, pickAt);
    ClickButton(w, "Button_TilePlanner");
    QVERIFY(filler->isVisible());
    filler->StepTimer()->stop(); // stepped here, so the picture is the same every time
    QCOMPARE(filler->Filler().FillerRegionIndex(), picked);
    QVERIFY(filler->Filler().TileCount() > 0); // the automatic tiles, frozen
    Child<QPushButton>(filler, "Button_deleteAll")->click();
    {
        const TRectF b = net.CrackRegions[size_t(picked)].bound;
        const double fit = 700.0 / (0.5 * std::max(b.Width(), b.Height()));
        Child<QDoubleSpinBox>(filler, "NumberBox_scale")->setValue(std::min(fit, 3.0));
        Child<QDoubleSpinBox>(filler, "NumberBox_width")->setValue(12);
        Child<QDoubleSpinBox>(filler, "NumberBox_height")->setValue(12);
        auto* add = Child<QPushButton>(filler, "Button_add");
        while (add->text() != QStringLiteral("Add 50"))
            add->click();
        const auto viewPoint = [&](float fx, float fy) {
            const TPointF p{b.Left + fx * b.Width(), b.Top + fy * b.Height()};
            const TPointF o = filler->Filler().FillerOrigin();
            const b2Vec2 world((p.x * 0.5f - o.x) * 0.01f, (p.y * 0.5f - o.y) * 0.01f);
            return TileFiller::WorldToView(world, filler->View()->ViewScale()).toPoint();
        };
        for (const auto& [fx, fy] : {std::pair{0.3f, 0.3f}, std::pair{0.7f, 0.3f}}) {
            QTest::mouseClick(filler->View(), Qt::LeftButton, Qt::NoModifier, viewPoint(fx, fy));
            for (int i = 0; i < 3000 && !filler->Filler().AllTilesAsleep(); ++i)
                filler->StepOnce();
        }
        qInfo("Tile Filler: %d tiles", filler->Filler().TileCount());
    }
    Child<QPushButton>(filler, "Button_saveChanges")->click();
    QVERIFY(filler->StatusText().startsWith(QStringLiteral("Saved 100 tiles")));
    QVERIFY(shots.Grab(QStringLiteral("tile_filler"), filler));

    // ---- Auto Fill of one region in the filler: the sun ----
    const TPointF sunAt{1290, 610};
    Click(w, sunAt);
    ClickButton(w, "Button_TilePlanner");
    Child<QDoubleSpinBox>(filler, "NumberBox_width")->setValue(11);
    Child<QDoubleSpinBox>(filler, "NumberBox_height")->setValue(11);
    {
        const TRectF b = net.CrackRegions[size_t(RegionAt(net, sunAt))].bound;
        const double fit = 700.0 / (0.5 * std::max(b.Width(), b.Height()));
        Child<QDoubleSpinBox>(filler, "NumberBox_scale")->setValue(std::min(fit, 4.0));
    }
    QSignalSpy autoFilled(filler, &TileFillerWindow::AutoFillFinished);
    Child<QPushButton>(filler, "Button_autoFill")->click();
    QVERIFY(autoFilled.count() > 0 || autoFilled.wait(60000));
    QVERIFY2(filler->StatusText().startsWith(QStringLiteral("Auto Fill: saved")), qPrintable(filler->StatusText()));
    QVERIFY(shots.Grab(QStringLiteral("tile_filler_auto_fill"), filler));
    filler->hide();
    qInfo("cells: %d", w.document().Plan.CellCount());

    // ---- Tile Mosaic Maker: "demo10", ReadColor, Render Mosaic >> with dithering ----
    ClickButton(w, "Button_TileMosaic");
    TileMosaicMaker* maker = w.tileMosaicMaker();
    QVERIFY(maker->isVisible());
    QVERIFY(maker->LibraryList()->count() > 0);
    maker->ShowLibrary(maker->LibraryList()->currentRow());
    Child<QPushButton>(maker, "Button_ReadColor")->click();
    Child<QCheckBox>(maker, "CheckBox_dither")->setChecked(true);
    Child<QPushButton>(maker, "Button1")->click();
    QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join('\n')));
    QVERIFY(maker->Bom().TotalTiles > 1000);
    QVERIFY(shots.Grab(QStringLiteral("tile_mosaic_maker"), maker));
    maker->hide();

    // The mosaic on the canvas, and saved with "Save Pic".
    w.findChild<QSlider*>(QStringLiteral("TrackBar_mosaicop"))->setValue(100);
    ClickButton(w, "Button_LinePicker"); // no region outline over the mosaic
    QVERIFY(shots.Grab(QStringLiteral("editor_tile_mosaic"), &w));
    const QString tileMosaicFile = tmp.filePath(QStringLiteral("tile_mosaic.png"));
    prompts.SaveNames << tileMosaicFile;
    ClickButton(w, "Button_SavePic");
    const QImage tileMosaic(tileMosaicFile);
    QCOMPARE(tileMosaic.size(), QSize(2000, 1500));
    QVERIFY(shots.Save(QStringLiteral("tile_mosaic"), tileMosaic));
    QVERIFY(shots.Save(QStringLiteral("tile_mosaic_detail"), tileMosaic.copy(1040, 380, 800, 500)));

    // ---- Photo Mosaic Maker: a library of 16 demo photos, Render All >> ----
    ClickButton(w, "Button_PhotoMosaic");
    PhotoMosaicWindow* photo = w.photoMosaicMaker();
    QVERIFY(photo->isVisible());
    photo->OpenFileNames = [&](QWidget*, const FileDialogSpec&) { return photos; };
    Child<QPushButton>(photo, "Button_addphotos")->click();
    prompts.SaveNames << tmp.filePath(QStringLiteral("demo.photolib"));
    QSignalSpy built(photo->BuildJob(), &PhotoLibBuildJob::Finished);
    Child<QPushButton>(photo, "Button_savephotolib")->click();
    QVERIFY(built.wait(120000));
    Child<QDoubleSpinBox>(photo, "NumberBox_adjlevel")->setValue(0.3);
    QSignalSpy rendered(photo, &PhotoMosaicWindow::RenderFinished);
    Child<QPushButton>(photo, "Button2")->click();
    QVERIFY(rendered.wait(300000));
    QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join('\n')));
    QVERIFY(shots.Grab(QStringLiteral("photo_mosaic_maker"), photo));
    photo->hide();
    const QString photoMosaicFile = tmp.filePath(QStringLiteral("photo_mosaic.png"));
    prompts.SaveNames << photoMosaicFile;
    ClickButton(w, "Button_SavePic");
    const QImage photoMosaic(photoMosaicFile);
    QCOMPARE(photoMosaic.size(), QSize(2000, 1500));
    QVERIFY(shots.Save(QStringLiteral("photo_mosaic"), photoMosaic));

    // ---- The small windows ----
    ClickButton(w, "Button_Magnifier");
    MagnifierWindow* magnifier = w.magnifierWindow();
    QVERIFY(magnifier->isVisible());
    Child<QDoubleSpinBox>(magnifier, "NumberBoxscale")->setValue(2);
    Child<QPushButton>(magnifier, "Button1")->click();
    Click(w, {700, 962});
    QVERIFY(shots.Grab(QStringLiteral("magnifier"), magnifier));
    magnifier->hide();

    ClickButton(w, "Button_DisplayOption");
    QVERIFY(shots.Grab(QStringLiteral("display_options"), w.optionWindow()));
    w.optionWindow()->hide();

    ClickButton(w, "Button_Info");
    QVERIFY(shots.Grab(QStringLiteral("about"), w.aboutWindow()));
    w.aboutWindow()->hide();

    PltLoaderDialog* plt = BuildMainMenu(w)->PltLoader();
    plt->ShowCentred();
    QVERIFY(shots.Grab(QStringLiteral("plt_loader"), plt));
    plt->hide();

    // The four menus side by side, with the Spline tool chosen.
    ClickButton(w, "Button_Spline");
    QList<QImage> menus;
    for (const char* name : {"Menu_File", "Menu_Edit", "Menu_Tools", "Menu_Help"}) {
        auto* menu = Child<QMenu>(&w, name);
        menu->popup(w.mapToGlobal(QPoint(0, w.menuBar()->height())));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menus << menu->grab().toImage();
        menu->hide();
    }
    QVERIFY(shots.Save(QStringLiteral("menus"), SideBySide(menus)));

    // ---- Save: the project folder ----
    const QString folder = tmp.filePath(QStringLiteral("Sunset"));
    QVERIFY(QDir().mkpath(folder));
    projectPrompts.Folders << folder;
    ClickButton(w, "Button_Save");
    QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join('\n')));
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        qInfo("project folder: %s %lld bytes", qPrintable(f.fileName()), f.size());

    // The background work ran on the global thread pool; its idle threads are ended here, so none
    // is still winding down while the process exits (and a leak check walks the threads).
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
}

QTEST_MAIN(DocsScreenshotsTest)
#include "docs_screenshots_test.moc"
