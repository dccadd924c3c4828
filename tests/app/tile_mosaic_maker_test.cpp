// The library half of the Tile Mosaic Maker: list lines, default selection, information text and
// swatch preview on a click, messages for a library without sheets.
#include "app/image_view.h"
#include "app/tile_mosaic_maker.h"
#include "base/binary_io.h"
#include "base/settings.h"
#include "project/builtin_data.h"
#include "project/work_folders.h"
#include "tiles/tilelib.h"

#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tess;

namespace {

// A library folder with three tiles; its swatch sheet is `swatchColor`, 160 x (48 * rows) pixels.
void MakeLib(const QString& folder, const QString& name, float size, QRgb swatchColor, int rows, bool sheets = true)
{
    QDir().mkpath(folder);
    TTileLib lib;
    SetShortText(lib.Head.Name, name);
    SetShortText(lib.Head.Material, QStringLiteral("Test glass"));
    lib.Head.TileWidth = size;
    lib.Head.TileHeight = size;
    lib.Head.Colors = 3;
    for (int i = 0; i < 3; ++i) {
        TTileRec t;
        t.InUse = 1;
        t.Index = i;
        t.SrcRect = {100 * i, 0, 100 * i + 100, 100};
        t.Enabled = 1;
        lib.Tiles.push_back(t);
    }
    WriteFileAtomic(folder + "/tilelib.dat", TileLibToBytes(lib));
    if (!sheets)
        return;
    QImage tiles(300, 100, QImage::Format_ARGB32);
    tiles.fill(swatchColor);
    QVERIFY(tiles.save(folder + "/srcmap.bmp"));
    QImage swatches(160, 48 * rows, QImage::Format_ARGB32);
    swatches.fill(swatchColor);
    QVERIFY(swatches.save(folder + "/pickermap3248.bmp"));
}

void ClickRow(QListWidget* list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

} // namespace

class TileMosaicMakerTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        root.reset(new QTemporaryDir);
        QVERIFY(root->isValid());
        oldCwd = QDir::currentPath();
        QDir().mkpath(root->filePath("cwd"));
        QDir::setCurrent(root->filePath("cwd"));
        tilelibs = root->filePath("Tilelibs");
        MakeLib(tilelibs + "/a_glass", "Glass", 20.0f, qRgb(200, 0, 0), 1);
        MakeLib(tilelibs + "/b_demo", "demo10", 10.0f, qRgb(0, 200, 0), 2);
        MakeLib(tilelibs + "/c_stone", "Stone", 18.0f, qRgb(0, 0, 200), 3);
    }
    void cleanup() { QDir::setCurrent(oldCwd); }

    void listsLibrariesAndLoadsDemo10WithoutShowingIt()
    {
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        window.FillLibraryList(tilelibs);

        auto* list = window.findChild<QListWidget*>("ListBox_tilelib");
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), LibLine(libs.Entry(0).Head));
        QVERIFY(list->item(0)->text().startsWith("Glass : 20"));
        QVERIFY(list->item(1)->text().startsWith("demo10 : 10"));
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(ShortText(library.CurrentLib().Head.Name), QStringLiteral("demo10"));

        // The information and the preview wait for a click.
        QVERIFY(window.findChild<QPlainTextEdit*>("Memo1")->toPlainText().isEmpty());
        QVERIFY(window.findChild<ImageView*>("Img_imglibpreview")->Bitmap.isNull());
    }

    void clickShowsInformationAndSwatches()
    {
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.FillLibraryList(tilelibs);
        auto* list = window.findChild<QListWidget*>("ListBox_tilelib");
        auto* memo = window.findChild<QPlainTextEdit*>("Memo1");
        auto* preview = window.findChild<ImageView*>("Img_imglibpreview");

        ClickRow(list, 2);
        QCOMPARE(ShortText(library.CurrentLib().Head.Name), QStringLiteral("Stone"));
        const QStringList lines = memo->toPlainText().split('\n');
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines[0], QStringLiteral("-= Stone =-"));
        QCOMPARE(lines[1], QStringLiteral("Material: Test glass"));
        QCOMPARE(lines[2], QStringLiteral("Colors: 3"));
        QCOMPARE(preview->size(), QSize(160, 144));
        QCOMPARE(preview->Bitmap.pixel(80, 100), qRgb(0, 0, 200));

        // A click on the line that is already selected still shows it.
        ClickRow(list, 2);
        QCOMPARE(memo->toPlainText().split('\n')[0], QStringLiteral("-= Stone =-"));
        // The default line, selected at start without being shown, shows on its first click.
        window.FillLibraryList(tilelibs);
        QCOMPARE(list->currentRow(), 1);
        ClickRow(list, 1);
        QCOMPARE(memo->toPlainText().split('\n')[0], QStringLiteral("-= demo10 =-"));
        QCOMPARE(preview->size(), QSize(160, 96));

        // Keyboard moves through the list too.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(memo->toPlainText().split('\n')[0], QStringLiteral("-= Glass =-"));
        QCOMPARE(ShortText(library.CurrentLib().Head.Name), QStringLiteral("Glass"));
    }

    void libraryWithoutSheetsIsShownFlatWithAMessage()
    {
        MakeLib(tilelibs + "/d_bare", "Bare", 12.0f, 0, 1, false);
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        QSignalSpy spy(&window, &TileMosaicMaker::Messages);
        window.FillLibraryList(tilelibs);
        QCOMPARE(spy.count(), 0);

        window.ShowLibrary(3);
        QCOMPARE(spy.count(), 1);
        const QStringList messages = spy.at(0).at(0).toStringList();
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[0].contains("srcmap.bmp"));
        QVERIFY(library.TileSheet().isNull());
        QVERIFY(library.TileSourceRect(0).isEmpty());
        QVERIFY(window.Preview()->Bitmap.isNull());
    }

    void emptyFoldersGiveAnEmptyList()
    {
        QTemporaryDir empty;
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        window.FillLibraryList(empty.path());
        QCOMPARE(window.LibraryList()->count(), 0);
        QVERIFY(!library.IsLoaded());
    }

    // First start on a fresh documents folder: the built-in libraries are unpacked, listed, and
    // "demo10" is selected. With TESS_SCREENSHOT_DIR set the window is also saved as a picture
    // after a click on the default library.
    void firstStartListsTheBuiltinLibraries()
    {
        if (!HasBuiltinData())
            QSKIP("this build carries no built-in data");
        const WorkFolders folders = CreateWorkFolders(root->filePath("Documents"));
        ExtractBuiltinData(folders);
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        window.resize(760, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.FillLibraryList(folders.TilelibFolder);
        QCOMPARE(window.LibraryList()->count(), 4);
        QCOMPARE(ShortText(library.CurrentLib().Head.Name), QStringLiteral("demo10"));
        ClickRow(window.LibraryList(), window.LibraryList()->currentRow());
        QCOMPARE(window.InfoMemo()->toPlainText().split('\n')[0], QStringLiteral("-= demo10 =-"));
        QCOMPARE(window.Preview()->size(), QSize(160, 12 * 48));
        const QString outDir = qEnvironmentVariable("TESS_SCREENSHOT_DIR");
        if (!outDir.isEmpty())
            QVERIFY(window.grab().save(QDir(outDir).filePath("tile_mosaic_maker.png")));
    }

private:
    std::unique_ptr<QTemporaryDir> root;
    QString oldCwd;
    QString tilelibs;
};

QTEST_MAIN(TileMosaicMakerTest)
#include "tile_mosaic_maker_test.moc"
