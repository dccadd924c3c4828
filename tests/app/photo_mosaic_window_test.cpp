// The Photo Mosaic Maker and the photo-library window: their controls, choosing and building a
// library in the background, "Render All >>" giving what a plain loop gives, cancelling, the
// empty-library message and the region boxes limited to the regions there are. With
// TESS_SCREENSHOT_DIR set, a picture of the window after a render is written there as
// "photo_mosaic_maker.png".
#include "app/image_view.h"
#include "app/photo_library_window.h"
#include "app/photo_mosaic_window.h"
#include "base/random.h"
#include "base/settings.h"
#include "editor/document_session.h"
#include "imaging/photo_library.h"
#include "imaging/photo_mosaic.h"
#include "project/document.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace tess;

namespace {

QImage Painted(std::uint64_t seed, int w, int h)
{
    Random rnd(seed);
    // Each call takes three draws from rnd, so the order of the calls decides which colours the
    // gradient ends and the four ellipses get.
    const auto colour = [&] { return QColor(int(rnd.Below(256)), int(rnd.Below(256)), int(rnd.Below(256))); };
    // The gradient fill below covers every pixel of this ARGB32 buffer with colours built from
    // whole numbers, which are opaque, so nothing of the uninitialised buffer shows.
    QImage img(w, h, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, w, h);
    grad.setColorAt(0, colour());
    grad.setColorAt(1, colour());
    p.fillRect(img.rect(), grad);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colour());
        // Ellipse centres are drawn anywhere in the picture, with radii w / 5 by h / 4: for the
        // 120 x 90 photos that is 24 by 22.5.
        p.drawEllipse(QPointF(rnd.Uniform(0, w), rnd.Uniform(0, h)), w / 5.0, h / 4.0);
    }
    return img;
}

// Answers the file dialogs from queues; records messages and errors.
struct Answers {
    // Queued answers for save dialogs, taken from the front; an empty queue answers with an empty
    // string.
    QStringList SaveNames;
    // Queued answers for open dialogs, with the same rules as SaveNames.
    QStringList OpenNames;
    // Every text passed to ShowMessage, in the order shown.
    QStringList Messages;
    // Every ShowError call, stored as title and text joined by '|', so tests can match the title
    // with startsWith("Load|").
    QStringList Errors;

    // The lambdas capture this, so the Answers must outlive any window holding the returned
    // Prompts; each test declares it before the window, so it is destroyed after the window.
    Prompts Make()
    {
        Prompts p;
        p.SaveFileName = [this](QWidget*, const FileDialogSpec&) { return SaveNames.isEmpty() ? QString() : SaveNames.takeFirst(); };
        p.OpenFileName = [this](QWidget*, const FileDialogSpec&) { return OpenNames.isEmpty() ? QString() : OpenNames.takeFirst(); };
        // Answers "no" at once, through the callback, to every yes/no question.
        p.AskYesNo = [](QWidget*, const QString&, std::function<void(bool)> answer) { answer(false); };
        p.ShowMessage = [this](QWidget*, const QString& text) { Messages << text; };
        p.ShowError = [this](QWidget*, const QString& title, const QString& text) { Errors << title + QLatin1Char('|') + text; };
        return p;
    }
};

// A 6 x 5 grid of slightly skewed cells over a 600 x 400 project: 30 regions.
void MakeRegions(Document& doc)
{
    Random rnd(11);
    // Cleared first, so the table holds exactly the 30 cells built here.
    doc.Network.CrackRegions.clear();
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col) {
            // Cells are 97 apart across and 76 down; the last cell (column 5, row 4) starts at
            // (495, 314) and reaches at most 585 + 6 by 384 + 6, inside the 600 x 400 project.
            const float x0 = 10 + col * 97.0f, y0 = 10 + row * 76.0f;
            // Every corner coordinate gets its own draw from Uniform(-6, 6), so the cells are
            // irregular quadrilaterals, not rectangles.
            const auto jitter = [&] { return float(rnd.Uniform(-6, 6)); };
            TcrackRegion r;
            r.pn = {{x0 + jitter(), y0 + jitter()}, {x0 + 90 + jitter(), y0 + jitter()}, {x0 + 90 + jitter(), y0 + 70 + jitter()},
                    {x0 + jitter(), y0 + 70 + jitter()}};
            // Repeating the first corner closes the outline: pn holds five points, and ct is set
            // to 5.
            r.pn.push_back(r.pn.front());
            r.ct = std::int32_t(r.pn.size());
            doc.Network.CrackRegions.push_back(r);
        }
}

// Returns null when no child has that object name; the warning names the control, so a failed
// lookup can be told apart in the log.
template <typename T>
T* Find(QWidget* w, const char* name)
{
    T* child = w->findChild<T*>(QLatin1String(name));
    if (!child)
        qWarning("missing control %s", name);
    return child;
}

} // namespace

class PhotoMosaicWindowTest : public QObject {
    Q_OBJECT
private:
    // Holds the photos and the saved libraries for the whole test class; QTemporaryDir removes it
    // when the object is destroyed.
    QTemporaryDir tmp;
    // The eight photo paths written by initTestCase; tests hand them out through OpenFileNames
    // hooks.
    QStringList photos;

    // Gives the document a 600 x 400 project with a painted source picture, marked as present, and
    // the 30 regions of MakeRegions.
    void Setup(Document& doc)
    {
        doc.NewProject(QStringLiteral("t"), 600, 400, 50.8f);
        doc.SrcReadyBitmap = Painted(1, 600, 400);
        doc.ReadyHasPicture = true;
        MakeRegions(doc);
    }

private slots:
    // Runs once before the tests: writes eight 120 x 90 PNGs, seeded 100 to 107 so that each photo
    // differs.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        for (int i = 0; i < 8; ++i) {
            photos << tmp.filePath(QStringLiteral("photo%1.png").arg(i));
            QVERIFY(Painted(100 + std::uint64_t(i), 120, 90).save(photos.back()));
        }
    }

    void controlsCarryTheirNamesCaptionsAndDefaults()
    {
        Settings settings;
        DocumentSession session(settings);
        PhotoLibrary library;
        Answers answers;
        PhotoMosaicWindow w(session, library, settings, answers.Make());
        QCOMPARE(w.windowTitle(), QStringLiteral("Photo Mosaic Maker"));
        const struct {
            const char* name;
            const char* caption;
        } buttons[] = {
            {"ButtonPrepareBrick", "Render One"}, {"Button2", "Render All >>"},        {"Button1", "Clear Canvas"},
            {"Button_loadphotolib", "Load Photo Lib"}, {"Button_addphotos", "Add Photo"}, {"Button_savephotolib", "Save Photo Lib"},
            {"Button5", "Clear"},
        };
        for (const auto& b : buttons) {
            auto* button = Find<QPushButton>(&w, b.name);
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), QString::fromLatin1(b.caption));
        }
        QCOMPARE(Find<QCheckBox>(&w, "CheckBox_transbg")->text(), QStringLiteral("Transparent Background"));
        QCOMPARE(Find<QSpinBox>(&w, "NumberBox_Idstart")->value(), 0);
        QCOMPARE(Find<QSpinBox>(&w, "NumberBox_idend")->value(), 5);
        // Before any region count is set, the end box allows numbers up to 5000.
        QCOMPARE(Find<QSpinBox>(&w, "NumberBox_idend")->maximum(), 5000);
        auto* adj = Find<QDoubleSpinBox>(&w, "NumberBox_adjlevel");
        QCOMPARE(adj->value(), 0.0);
        QCOMPARE(adj->maximum(), 1.0);
        QCOMPARE(adj->singleStep(), 0.05);
        QVERIFY(Find<QLabel>(&w, "Label_RGBAdj"));
        auto* maxUses = Find<QSpinBox>(&w, "NumberBox_maxuses");
        QCOMPARE(maxUses->value(), kDefaultMaxUses);
        QCOMPARE(maxUses->minimum(), 0);
        // A value of 0, the minimum, is shown as "no limit".
        QCOMPARE(maxUses->specialValueText(), QStringLiteral("no limit"));
        QCOMPARE(Find<QSpinBox>(&w, "NumberBox_mindistance")->value(), 0);
        for (const char* name : {"Image_RegionSrc", "Image_regionMask", "Image_maskedsrc"})
            QVERIFY2(Find<ImageView>(&w, name), name);
        QVERIFY(Find<QPlainTextEdit>(&w, "Memodebug"));
        QVERIFY(Find<QListWidget>(&w, "ListBox_imglib"));
        QVERIFY(Find<QProgressBar>(&w, "ProgressBar_savephotolib"));

        // "Photo Mosaic Maker" after a rebuild that found 12 regions.
        w.SetRegionCount(12);
        // The end box moves to the last region, 11, instead of keeping its default of 5.
        QCOMPARE(Find<QSpinBox>(&w, "NumberBox_idend")->value(), 11);
        QCOMPARE(Find<QSpinBox>(&w, "NumberBox_idend")->maximum(), 11);
        QCOMPARE(Find<QSpinBox>(&w, "NumberBox_sgid")->maximum(), 11);
        QCOMPARE(Find<QSpinBox>(&w, "NumberBox_Idstart")->maximum(), 11);
    }

    void renderWithAnEmptyLibrarySaysSo()
    {
        Settings settings;
        DocumentSession session(settings);
        Document& doc = session.Unrecorded();
        Setup(doc);
        PhotoLibrary library;
        Answers answers;
        PhotoMosaicWindow w(session, library, settings, answers.Make());
        // 30 regions here, so the region boxes allow 0 to 29.
        w.SetRegionCount(doc.Network.RegionCount());
        const QImage before = doc.MosaicBitmap;
        QSignalSpy finished(&w, &PhotoMosaicWindow::RenderFinished);
        Find<QPushButton>(&w, "Button2")->click();
        // A refused render emits RenderFinished straight from the click, so the count is 1 without
        // waiting.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(answers.Messages, QStringList{"The photo library is empty: add photos and build it, or load a library."});
        QVERIFY(w.Memo()->toPlainText().contains(answers.Messages[0]));
        QCOMPARE(doc.MosaicBitmap, before);

        // A region number beyond the table is refused in the progress box.
        doc.Network.CrackRegions.resize(3);
        Find<QSpinBox>(&w, "NumberBox_sgid")->setValue(7);
        Find<QPushButton>(&w, "ButtonPrepareBrick")->click();
        QVERIFY(w.Memo()->toPlainText().contains(QStringLiteral("Region 7 does not exist: there are 3 regions.")));
    }

    // Add photos, "Save Photo Lib" (build in the background, then save), "Render All >>": the mosaic
    // equals a plain loop over the regions, the progress box lists each region, the files are
    // saved.
    void buildSaveAndRenderAll()
    {
        Settings settings;
        DocumentSession session(settings);
        Document& doc = session.Unrecorded();
        Setup(doc);
        PhotoLibrary library;
        Answers answers;
        PhotoMosaicWindow w(session, library, settings, answers.Make());
        // Replaces the photo chooser: every add returns all eight paths.
        w.OpenFileNames = [this](QWidget*, const FileDialogSpec&) { return photos; };
        w.SetRegionCount(doc.Network.RegionCount());
        // Shown and exposed, because the optional screenshot below grabs the window.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        Find<QPushButton>(&w, "Button_addphotos")->click();
        auto* list = Find<QListWidget>(&w, "ListBox_imglib");
        QCOMPARE(list->count(), 8);
        // Adding photos only lists them; the library stays empty until it is built.
        QCOMPARE(library.Count(), 0);

        const QString lib = tmp.filePath(QStringLiteral("lib.dat"));
        answers.SaveNames << lib;
        // Finished carries a success flag as its first argument, checked below.
        QSignalSpy built(w.BuildJob(), &PhotoLibBuildJob::Finished);
        Find<QPushButton>(&w, "Button_savephotolib")->click();
        QVERIFY(built.wait(20000));
        QCOMPARE(built.at(0).at(0).toBool(), true);
        QCOMPARE(library.Count(), 8);
        // The exact file size is pinned; the three-photo library in libraryWindowBuildsAndLoads
        // has the same size, so the size does not follow the photo count.
        QCOMPARE(QFileInfo(lib).size(), 50078032);
        // A ".list" file is written next to the library.
        QCOMPARE(QFileInfo(lib + ".list").exists(), true);
        QCOMPARE(Find<QProgressBar>(&w, "ProgressBar_savephotolib")->value(), 8);

        Find<QSpinBox>(&w, "NumberBox_Idstart")->setValue(2);
        // Regions 2 to 9 inclusive: eight regions, which gives the eight "Ready" lines expected
        // below.
        Find<QSpinBox>(&w, "NumberBox_idend")->setValue(9);
        Find<QDoubleSpinBox>(&w, "NumberBox_adjlevel")->setValue(0.5);
        // No limit: every region takes its own best photo, as the plain loop below does.
        Find<QSpinBox>(&w, "NumberBox_maxuses")->setValue(0);
        QSignalSpy finished(&w, &PhotoMosaicWindow::RenderFinished);
        QSignalSpy changed(&w, &PhotoMosaicWindow::MosaicChanged);
        Find<QPushButton>(&w, "Button2")->click();
        // The render runs in the background: straight after the click, IsRendering is true and
        // "Render All >>" is disabled until RenderFinished.
        QVERIFY(w.IsRendering());
        QVERIFY(!Find<QPushButton>(&w, "Button2")->isEnabled());
        QVERIFY(finished.wait(60000));
        QVERIFY(changed.count() >= 1);
        QVERIFY(Find<QPushButton>(&w, "Button2")->isEnabled());

        const QStringList memo = w.Memo()->toPlainText().split('\n');
        QStringList ready;
        for (const QString& line : memo)
            if (line.endsWith(QLatin1String("Ready")))
                ready << line;
        // Each finished region logs its number followed by "Ready", in region order.
        QCOMPARE(ready, (QStringList{"2Ready", "3Ready", "4Ready", "5Ready", "6Ready", "7Ready", "8Ready", "9Ready"}));
        QVERIFY(memo.filter(QStringLiteral("Org Bound")).size() == 8);
        QVERIFY(memo.filter(QStringLiteral("pxcount ")).size() == 8);
        QVERIFY(!Find<ImageView>(&w, "Image_RegionSrc")->Bitmap.isNull());
        QCOMPARE(Find<ImageView>(&w, "Image_maskedsrc")->Bitmap.size(), QSize(30, 30));

        // The same regions in a plain loop.
        QImage expected(600, 400, QImage::Format_ARGB32);
        // A zero fill is fully transparent, the picture a render starts from, as the undo check
        // below confirms.
        expected.fill(0);
        PhotoMosaicParams params;
        params.Adjust = 0.5;
        // The reference loop searches on one thread; the exact comparison below requires the
        // window to pick the same photos as this loop.
        params.Search.Threads = 1;
        for (int k = 2; k <= 9; ++k) {
            // The region number doubles as the index into CrackRegions, so k selects region k's
            // outline.
            const RegionRender r = RenderRegionPhoto(k, doc.Network.CrackRegions[std::size_t(k)].pn, doc.SrcReadyBitmap,
                                                      *library.Content(), expected.size(), params);
            QVERIFY(r.Piece);
            // The window's log must contain the very line ChoiceLine builds for this choice.
            QVERIFY(memo.contains(ChoiceLine(k, *r.Choice)));
            DrawPhotoPiece(expected, *r.Piece);
        }
        QVERIFY(doc.MosaicBitmap == expected);
        // The render is one undo step: undone, the picture is the transparent one it started from.
        QCOMPARE(session.History().UndoText(), kStepRenderAll);
        session.Undo();
        QImage blank(600, 400, QImage::Format_ARGB32);
        blank.fill(0);
        QVERIFY(doc.MosaicBitmap == blank);
        session.Redo();
        QVERIFY(doc.MosaicBitmap == expected);
        QVERIFY(memo.filter(QRegularExpression(QStringLiteral("^photos used \\d+ of 8, largest repeat \\d+ \\(photo \\d\\), mean colour error "))).size() == 1);

        // One use per photo: eight regions, eight different photos.
        Find<QSpinBox>(&w, "NumberBox_maxuses")->setValue(1);
        Find<QSpinBox>(&w, "NumberBox_mindistance")->setValue(20);
        Find<QPushButton>(&w, "Button2")->click();
        QVERIFY(finished.wait(60000));
        QVERIFY(w.Memo()->toPlainText().contains(QStringLiteral("photos used 8 of 8, largest repeat 1 (photo ")));

        const QByteArray dir = qgetenv("TESS_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            // Renders all 30 regions (0 to 29) before saving the window grab and the mosaic.
            Find<QSpinBox>(&w, "NumberBox_Idstart")->setValue(0);
            Find<QSpinBox>(&w, "NumberBox_idend")->setValue(29);
            Find<QPushButton>(&w, "Button2")->click();
            QVERIFY(finished.wait(60000));
            QVERIFY(w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("photo_mosaic_maker.png"))));
            QVERIFY(doc.MosaicBitmap.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("photo_mosaic.png"))));
        }

        // "Clear Canvas": white, or transparent when asked.
        QSignalSpy cleared(&w, &PhotoMosaicWindow::MosaicChanged);
        Find<QPushButton>(&w, "Button1")->click();
        // 0xFFFFFFFF is opaque white; with the box checked, the next clear gives 0, fully
        // transparent.
        QCOMPARE(doc.MosaicBitmap.pixel(300, 200), 0xFFFFFFFFu);
        Find<QCheckBox>(&w, "CheckBox_transbg")->setChecked(true);
        Find<QPushButton>(&w, "Button1")->click();
        QCOMPARE(doc.MosaicBitmap.pixel(300, 200), 0x00000000u);
        QCOMPARE(cleared.count(), 2);

        // Choosing photos again empties the library: the render refuses it.
        w.OpenFileNames = [this](QWidget*, const FileDialogSpec&) { return photos.mid(0, 2); };
        Find<QPushButton>(&w, "Button_addphotos")->click();
        QCOMPARE(list->count(), 2);
        Find<QPushButton>(&w, "Button5")->click();
        QVERIFY(answers.Messages.contains(QStringLiteral("The photo library is not built: build it from its 2 photos, or load a library.")));
        QCOMPARE(doc.MosaicBitmap.pixel(300, 200), 0x00000000u);
    }

    void cancelStopsBetweenRegions()
    {
        Settings settings;
        DocumentSession session(settings);
        Document& doc = session.Unrecorded();
        Setup(doc);
        PhotoLibrary library;
        // The library is built directly here, before the window exists, so the render can start at
        // once.
        library.ChoosePhotos(photos);
        QVERIFY(library.BuildPhotoLib(50));
        Answers answers;
        PhotoMosaicWindow w(session, library, settings, answers.Make());
        w.SetRegionCount(doc.Network.RegionCount());
        QSignalSpy finished(&w, &PhotoMosaicWindow::RenderFinished);
        Find<QPushButton>(&w, "Button2")->click();
        // Clicked straight after the start, so the render stops after at most one region and the
        // log ends with "Cancelled.".
        Find<QPushButton>(&w, "Button_cancelrender")->click();
        QVERIFY(finished.wait(60000));
        const QString memo = w.Memo()->toPlainText();
        QVERIFY(memo.count(QStringLiteral("Ready")) <= 1);
        QVERIFY(memo.endsWith(QStringLiteral("Cancelled.")));
    }

    void libraryWindowBuildsAndLoads()
    {
        PhotoLibrary library;
        Settings settings;
        Answers answers;
        PhotoLibraryWindow w(library, settings, answers.Make());
        QCOMPARE(w.windowTitle(), QStringLiteral("Form3"));
        // The captions are matched among all buttons, since this window's buttons are not looked
        // up by name.
        for (const char* caption : {"Load", "Add Pic", "Build Lib", "Save Lib"}) {
            bool found = false;
            for (QPushButton* b : w.findChildren<QPushButton*>())
                found = found || b->text() == QLatin1String(caption);
            QVERIFY2(found, caption);
        }
        QVERIFY(Find<ImageView>(&w, "Image_libitemPV"));
        QSignalSpy changed(&w, &PhotoLibraryWindow::LibraryChanged);
        w.OpenFileNames = [this](QWidget*, const FileDialogSpec&) { return photos.mid(0, 3); };
        w.AddPicClick();
        QCOMPARE(w.List()->count(), 3);
        QSignalSpy built(w.BuildJob(), &PhotoLibBuildJob::Finished);
        w.BuildLibClick();
        QVERIFY(built.wait(20000));
        QCOMPARE(library.Count(), 3);
        QCOMPARE(w.Preview()->Bitmap.size(), QSize(50, 50));
        // By the end of the build, LibraryChanged has been emitted twice.
        QCOMPARE(changed.count(), 2);

        const QString lib = tmp.filePath(QStringLiteral("form3.lib"));
        answers.SaveNames << lib;
        w.SaveLibClick();
        QCOMPARE(QFileInfo(lib).size(), 50078032);

        // A bad library is refused with a message and the loaded one stays.
        QFile::resize(lib, 1000);
        answers.OpenNames << lib;
        w.LoadClick();
        QCOMPARE(answers.Errors.size(), 1);
        QVERIFY(answers.Errors[0].startsWith(QStringLiteral("Load|")));
        QCOMPARE(library.Count(), 3);
        QCOMPARE(w.List()->count(), 3);
    }
};

QTEST_MAIN(PhotoMosaicWindowTest)
#include "photo_mosaic_window_test.moc"
