// The Tile Mosaic Maker. Library half: list lines, default selection, information text and swatch
// preview on a click, messages for a library without sheets. Render half: the controls, reading
// colours, rendering with and without dithering, the bill of materials, loading and saving plans.
#include "../tiles/tile_render_fixtures.h"
#include "app/image_view.h"
#include "app/tile_mosaic_maker.h"
#include "base/binary_io.h"
#include "base/settings.h"
#include "editor/document_session.h"
#include "project/builtin_data.h"
#include "project/work_folders.h"
#include "tiles/bill_of_materials.h"
#include "tiles/cell_plan.h"
#include "tiles/tile_render.h"
#include "tiles/tilelib.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace tess;

namespace {

// A library folder with three tiles; its swatch sheet is `swatchColor`, 160 x (48 * rows) pixels.
void MakeLib(const QString& folder, const QString& name, float size, QRgb swatchColor, int rows, bool sheets = true)
{
    // Creates the library folder together with any missing parent folders.
    QDir().mkpath(folder);
    TTileLib lib;
    SetShortText(lib.Head.Name, name);
    SetShortText(lib.Head.Material, QStringLiteral("Test glass"));
    lib.Head.TileWidth = size;
    lib.Head.TileHeight = size;
    // Three colours to match the three tile records below; the info memo reports this number as
    // "Colors: 3".
    lib.Head.Colors = 3;
    for (int i = 0; i < 3; ++i) {
        TTileRec t;
        t.InUse = 1;
        t.Index = i;
        // Tile i covers x 100*i up to 100*i + 100, so the three tiles lie side by side on the 300
        // x 100 sheet written below.
        t.SrcRect = {100 * i, 0, 100 * i + 100, 100};
        t.Enabled = 1;
        lib.Tiles.push_back(t);
    }
    // The library record is written before the sheets; with sheets false the folder holds only
    // this file, which the test without sheets relies on.
    WriteFileAtomic(folder + "/tilelib.dat", TileLibToBytes(lib));
    if (!sheets)
        return;
    // The tile sheet, just large enough to hold the three 100 x 100 source rectangles.
    QImage tiles(300, 100, QImage::Format_ARGB32);
    tiles.fill(swatchColor);
    QVERIFY(tiles.save(folder + "/srcmap.bmp"));
    // The swatch sheet grows by 48 pixels per row: Stone with 3 rows gives 160 x 144, demo10 with
    // 2 rows gives 160 x 96, the preview sizes the tests expect.
    QImage swatches(160, 48 * rows, QImage::Format_ARGB32);
    swatches.fill(swatchColor);
    QVERIFY(swatches.save(folder + "/pickermap3248.bmp"));
}

void ClickRow(QListWidget* list, int row)
{
    // Clicks the centre of the row as drawn, so the list handles a real mouse click rather than a
    // set current row; the list must be laid out for the rectangle to match the screen.
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

void Click(QWidget* window, const char* name)
{
    auto* b = window->findChild<QPushButton*>(name);
    // QVERIFY2 returns from this helper alone, reporting the missing button's name as the failure.
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The dialogs of a test: file names handed out in turn and every call recorded.
struct PromptLog {
    QStringList openNames;  // answers of the open dialog, in order ("" cancels)
    QStringList saveNames;  // answers of the save dialog
    QStringList titles;     // every file dialog's title, in order
    QStringList errors;     // "title: text" of every error shown
    // Every lambda captures this, so the log must outlive any use of the returned prompts; each
    // file dialog is recorded as its title, default extension and filter joined by spaces, such as
    // "Save Bill of Materials csv CSV | *.csv".
    Prompts Make()
    {
        Prompts p;
        p.OpenFileName = [this](QWidget*, const FileDialogSpec& spec) {
            titles << spec.Title + " " + spec.DefaultExt + " " + spec.Filter;
            // Answers are taken from the front in order; an empty queue yields an empty name,
            // which cancels the dialog.
            return openNames.isEmpty() ? QString() : openNames.takeFirst();
        };
        p.SaveFileName = [this](QWidget*, const FileDialogSpec& spec) {
            titles << spec.Title + " " + spec.DefaultExt + " " + spec.Filter;
            return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
        };
        // Errors are kept as "title: text", so tests match on the title prefix and the file name.
        p.ShowError = [this](QWidget*, const QString& title, const QString& text) { errors << title + ": " + text; };
        p.ShowMessage = [](QWidget*, const QString&) {};
        // Every yes/no question is answered No at once through the callback.
        p.AskYesNo = [](QWidget*, const QString&, std::function<void(bool)> answer) { answer(false); };
        return p;
    }
};

// The library of the render tests: red, green, blue, and a disabled white.
const std::vector<test::TileSpec> kRgb = {
    {0xFFC80000, true, "Red"}, {0xFF00C800, true, "Green"}, {0xFF0000C8, true, "Blue"}, {0xFFFFFFFF, false, "White"}};

// 200 x 100 source picture: red on the left half, blue on the right.
QImage RedBlue()
{
    QImage img(200, 100, QImage::Format_ARGB32);
    img.fill(QColor(200, 0, 0));
    QPainter p(&img);
    // Red covers x 0 to 99 and blue x 100 to 199 over the full height.
    p.fillRect(QRect(100, 0, 100, 100), QColor(0, 0, 200));
    return img;
}

} // namespace

class TileMosaicMakerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: a fresh temporary root, an empty working folder, and three libraries
    // whose folder names a_, b_, c_ give the list order Glass, demo10, Stone.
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
    // Runs after each test and restores the working folder that init changed.
    void cleanup() { QDir::setCurrent(oldCwd); }

    void listsLibrariesAndLoadsDemo10WithoutShowingIt()
    {
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        // Scans the folder and fills the list, one line per library.
        window.FillLibraryList(tilelibs);

        auto* list = window.findChild<QListWidget*>("ListBox_tilelib");
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(0)->text(), LibLine(libs.Entry(0).Head));
        QVERIFY(list->item(0)->text().startsWith("Glass : 20"));
        QVERIFY(list->item(1)->text().startsWith("demo10 : 10"));
        // demo10 is selected by default and already loaded as the current library, although
        // nothing about it is shown yet.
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
        // Shown and exposed first, so ClickRow receives the real geometry of the rows.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.FillLibraryList(tilelibs);
        auto* list = window.findChild<QListWidget*>("ListBox_tilelib");
        auto* memo = window.findChild<QPlainTextEdit*>("Memo1");
        auto* preview = window.findChild<ImageView*>("Img_imglibpreview");

        ClickRow(list, 2);
        QCOMPARE(ShortText(library.CurrentLib().Head.Name), QStringLiteral("Stone"));
        const QStringList lines = memo->toPlainText().split('\n');
        // The info text has 19 lines; only the first three are checked by content.
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines[0], QStringLiteral("-= Stone =-"));
        QCOMPARE(lines[1], QStringLiteral("Material: Test glass"));
        QCOMPARE(lines[2], QStringLiteral("Colors: 3"));
        // The preview takes the swatch sheet's size: 160 x (48 * 3) for Stone.
        QCOMPARE(preview->size(), QSize(160, 144));
        // Blue, the swatch colour Stone was made with.
        QCOMPARE(preview->Bitmap.pixel(80, 100), qRgb(0, 0, 200));

        // A click on the line that is already selected still shows it.
        ClickRow(list, 2);
        QCOMPARE(memo->toPlainText().split('\n')[0], QStringLiteral("-= Stone =-"));
        // The default line, selected at start without being shown, shows on its first click.
        window.FillLibraryList(tilelibs);
        QCOMPARE(list->currentRow(), 1);
        ClickRow(list, 1);
        QCOMPARE(memo->toPlainText().split('\n')[0], QStringLiteral("-= demo10 =-"));
        // 96 = 48 * 2, the two swatch rows of demo10.
        QCOMPARE(preview->size(), QSize(160, 96));

        // Keyboard moves through the list too.
        list->setFocus();
        // Up from row 1 moves to Glass, and the change of row both loads and shows that library.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(memo->toPlainText().split('\n')[0], QStringLiteral("-= Glass =-"));
        QCOMPARE(ShortText(library.CurrentLib().Head.Name), QStringLiteral("Glass"));
    }

    void libraryWithoutSheetsIsShownFlatWithAMessage()
    {
        // A library without sheets; its folder name sorts last, so it is row 3.
        MakeLib(tilelibs + "/d_bare", "Bare", 12.0f, 0, 1, false);
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        QSignalSpy spy(&window, &TileMosaicMaker::Messages);
        window.FillLibraryList(tilelibs);
        // Listing alone emits no messages; they come only when a library is shown.
        QCOMPARE(spy.count(), 0);

        window.ShowLibrary(3);
        // One Messages signal carrying a list of two texts, the first naming the missing tile
        // sheet.
        QCOMPARE(spy.count(), 1);
        const QStringList messages = spy.at(0).at(0).toStringList();
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[0].contains("srcmap.bmp"));
        // With no sheets the tile sheet is null, the source rectangles are empty and the preview
        // stays blank.
        QVERIFY(library.TileSheet().isNull());
        QVERIFY(library.TileSourceRect(0).isEmpty());
        QVERIFY(window.Preview()->Bitmap.isNull());
    }

    void emptyFoldersGiveAnEmptyList()
    {
        // An empty folder; the working folder set in init is empty as well, so no library can be
        // found anywhere.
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
        // Creates the work folders under a Documents folder in the temporary root and unpacks the
        // built-in data into them.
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
        // Four built-in libraries are found.
        QCOMPARE(window.LibraryList()->count(), 4);
        QCOMPARE(ShortText(library.CurrentLib().Head.Name), QStringLiteral("demo10"));
        ClickRow(window.LibraryList(), window.LibraryList()->currentRow());
        QCOMPARE(window.InfoMemo()->toPlainText().split('\n')[0], QStringLiteral("-= demo10 =-"));
        // The demo10 swatch sheet has twelve rows of 48 pixels.
        QCOMPARE(window.Preview()->size(), QSize(160, 12 * 48));
        const QString outDir = qEnvironmentVariable("TESS_SCREENSHOT_DIR");
        // The picture is saved only when TESS_SCREENSHOT_DIR is set.
        if (!outDir.isEmpty())
            QVERIFY(window.grab().save(QDir(outDir).filePath("tile_mosaic_maker.png")));
    }

    void renderControlsHaveTheirCaptionsAndDefaults()
    {
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        const struct {
            const char* name;
            const char* caption;
        } buttons[] = {{"Button3", "Clear Cellplan"},      {"Button_load", "Load Cellplan"},
                       {"Button_save", "Save Cellplan"},   {"Button_ReadColor", "ReadColor"},
                       {"Button1", "Render Mosaic >>"},    {"Button_saveBom", "Save BOM"}};
        for (const auto& b : buttons) {
            auto* button = window.findChild<QPushButton*>(b.name);
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), QString::fromLatin1(b.caption));
        }
        // "Save BOM" stays disabled until a render has produced a bill of materials.
        QVERIFY(!window.findChild<QPushButton*>("Button_saveBom")->isEnabled());
        auto* group = window.findChild<QGroupBox*>("GroupBox_MosaicRender");
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Mosaic Render"));
        // The render button lies inside the "Mosaic Render" group box.
        QVERIFY(group->isAncestorOf(window.findChild<QPushButton*>("Button1")));
        auto* dither = window.findChild<QCheckBox*>("CheckBox_dither");
        QVERIFY(dither);
        QCOMPARE(dither->text(), QStringLiteral("Enable Dithering"));
        QVERIFY(!dither->isChecked());
        auto* range = window.findChild<QDoubleSpinBox*>("NumberBox_drange");
        QVERIFY(range);
        QCOMPARE(range->value(), 30.0);
        QCOMPARE(window.findChild<QLabel*>("Label_drange")->text(), QStringLiteral("Dither Distance mm"));
        QVERIFY(window.findChild<QTreeWidget*>("ListBox_bom"));

        // Before a document is attached the commands do nothing.
        Click(&window, "Button_ReadColor");
        Click(&window, "Button1");
        Click(&window, "Button_load");
    }

    void readColorThenRenderDrawsTheMosaicAndListsTheTiles()
    {
        // The RGB library goes in d_rgb, which sorts after a_, b_ and c_ and so lands in row 3.
        test::WriteTileLibFolder(tilelibs + "/d_rgb", test::MakeTileLib(kRgb, "RGB"));
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        window.FillLibraryList(tilelibs);
        ClickRow(window.LibraryList(), 3);
        QCOMPARE(ShortText(library.CurrentLib().Head.Name), QStringLiteral("RGB"));

        DocumentSession session(settings);
        CellPlan& plan = session.Unrecorded().Plan;
        for (float x : {10.0f, 25.0f, 40.0f, 60.0f, 85.0f}) // picture x 20, 50, 80 red; 120, 170 blue
            AppendCell(plan, test::ColourCell(x, 25.0f, 8.0f, 0xFFFFFFFF));
        // x 300 maps to picture x 600, outside the 200-pixel-wide picture, so reading colours
        // leaves its green as it is.
        AppendCell(plan, test::ColourCell(300.0f, 25.0f, 8.0f, 0xFF00C800)); // outside the picture
        const QImage source = RedBlue();
        QImage mosaic(200, 100, QImage::Format_ARGB32);
        mosaic.fill(Qt::transparent);
        PromptLog log;
        const Prompts prompts = log.Make();
        // The ready picture is set before attaching, since reading colours takes the cells'
        // colours from it.
        session.Unrecorded().SrcReadyBitmap = source;
        window.AttachDocument(session, mosaic, prompts);
        // The spies start after AttachDocument, so signals the attach itself might send are not
        // counted.
        QSignalSpy changed(&window, &TileMosaicMaker::CellPlanChanged);
        QSignalSpy drawn(&window, &TileMosaicMaker::MosaicLayerChanged);
        QSignalSpy messages(&window, &TileMosaicMaker::Messages);

        Click(&window, "Button_ReadColor");
        QCOMPARE(changed.count(), 1);
        // Reading colours changes the plan but does not redraw the mosaic layer.
        QCOMPARE(drawn.count(), 0);
        QCOMPARE(plan.Cells[0].FillColor, 0xFFC80000u);
        QCOMPARE(plan.Cells[4].FillColor, 0xFF0000C8u);
        QCOMPARE(plan.Cells[5].FillColor, 0xFF00C800u); // kept
        QCOMPARE(messages.count(), 1);
        // The message reports one cell, the cell outside the picture whose colour was kept.
        QVERIFY(messages.at(0).at(0).toStringList().join('\n').contains("1 cell(s)"));

        Click(&window, "Button1");
        QCOMPARE(drawn.count(), 1);
        // The render emits both signals: it redraws the layer and assigns tiles to the plan.
        QCOMPARE(changed.count(), 2);
        // Red cells get tile 0 and blue cells tile 2; the kept green cell gets tile 1, Green.
        const int tiles[] = {0, 0, 0, 2, 2, 1};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(plan.Cells[size_t(i)].Tile, tiles[i]);
            QCOMPARE(plan.Cells[size_t(i)].TileCopy, tiles[i]);
        }
        // Cell 0 at (10, 25) lies at picture (20, 50), where its red tile picture is drawn.
        QCOMPARE(mosaic.pixel(20, 50), 0xFFC80000u); // cell 0's tile picture
        QCOMPARE(mosaic.pixel(170, 50), 0xFF0000C8u);
        // Cells of half size 8 cover 16 picture pixels either side of their centres: 64 to 96 and
        // 104 to 136 around x = 100, so (100, 5) lies in a gap and stays transparent.
        QCOMPARE(qAlpha(mosaic.pixel(100, 5)), 0);

        // The bill of materials: 3 red, 1 green, 2 blue, and the totals.
        const BillOfMaterials expected = MakeBillOfMaterials(plan, library.CurrentLib());
        QCOMPARE(window.Bom().TotalTiles, 6);
        auto* list = window.BomList();
        QCOMPARE(list->topLevelItemCount(), int(expected.Lines.size()));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Red"));
        // The colour column is the tile colour as hex: 0xFFC80000 becomes "#C80000".
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("#C80000"));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("3"));
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("Blue"));
        QCOMPARE(list->topLevelItem(2)->text(3), QStringLiteral("2"));
        // The colour cell also shows a swatch icon.
        QVERIFY(!list->topLevelItem(0)->icon(2).isNull());
        const QString totals = window.findChild<QLabel*>("Label_bomTotals")->text();
        QVERIFY(totals.contains("Tiles: 6"));
        QVERIFY(totals.contains("RGB (20.00 x 20.00 mm)"));
        auto* saveBom = window.findChild<QPushButton*>("Button_saveBom");
        QVERIFY(saveBom->isEnabled());

        const QString csv = root->filePath("bom.csv");
        // The path the save dialog answers for the bill of materials.
        log.saveNames << csv;
        Click(&window, "Button_saveBom");
        QCOMPARE(log.titles.last(), QStringLiteral("Save Bill of Materials csv CSV | *.csv"));
        // The file holds the bill to order from, in the columns of the list.
        QCOMPARE(ReadWholeFile(csv), OrderBillCsv(window.Order()));
        QCOMPARE(window.Order().Total.Whole, 6);
        QCOMPARE(window.Order().Total.Needed, 4 + 2 + 3); // 3, 1 and 2 tiles, 10 % more, each rounded up
        QCOMPARE(list->headerItem()->text(5), QStringLiteral("Tiles needed"));

        // Dithering as the controls say: the same tiles as the render itself gives.
        window.findChild<QCheckBox*>("CheckBox_dither")->setChecked(true);
        // A dither distance of 45 mm, to check that the window passes the spin box value on.
        window.findChild<QDoubleSpinBox*>("NumberBox_drange")->setValue(45.0);
        Click(&window, "Button1");
        QCOMPARE(window.LastDitherSettings().DitherOn, true);
        QCOMPARE(window.LastDitherSettings().DitherDistance, 45.0f);
        // A copy of the plan with the tiles of the earlier render reset, rendered with the same
        // settings, must come out byte for byte equal to the plan the window rendered.
        CellPlan reference = plan;
        ResetCellTiles(reference);
        const ColorTables tables;
        RenderCells(tables, reference, library.CurrentLib(), {true, 45.0f}, NeighbourSearch::Literal);
        QCOMPARE(CellPlanToBytes(plan), CellPlanToBytes(reference));
        // No dialog reported an error during the whole run.
        QVERIFY(log.errors.isEmpty());
    }

    void loadAndClearOpenTheChooserAndSaveWritesThePlan()
    {
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        DocumentSession session(settings);
        CellPlan& plan = session.Unrecorded().Plan;
        AppendCell(plan, test::ColourCell(10, 10, 5, 0xFF102030));
        const QImage source = RedBlue();
        QImage mosaic(200, 100, QImage::Format_ARGB32);
        // An opaque grey fill: after each load the pixel (100, 90) is transparent again, which
        // shows that the layer is cleared before the plan is drawn, not painted over.
        mosaic.fill(0xFF777777);
        PromptLog log;
        const Prompts prompts = log.Make();
        session.Unrecorded().SrcReadyBitmap = source;
        window.AttachDocument(session, mosaic, prompts);
        QSignalSpy drawn(&window, &TileMosaicMaker::MosaicLayerChanged);

        // Cancelled: nothing happens.
        Click(&window, "Button3");
        // "Clear Cellplan" opens the open dialog; with no answer queued it is cancelled and plan
        // and layer stay as they were.
        QCOMPARE(log.titles.size(), 1);
        QCOMPARE(log.titles[0], QStringLiteral("Open Cell Plan Celldata Cellplan File | *.Celldata"));
        QCOMPARE(plan.CellCount(), 1);
        QCOMPARE(drawn.count(), 0);

        // Save, then load a two-cell plan through "Clear Cellplan" and "Load Cellplan".
        const QString saved = root->filePath("one.Celldata");
        log.saveNames << saved;
        Click(&window, "Button_save");
        QCOMPARE(log.titles.last(), QStringLiteral("Save Cell Plan Celldata Cellplan File | *.Celldata"));
        // The saved file holds exactly the serialized plan.
        QCOMPARE(ReadWholeFile(saved), CellPlanToBytes(plan));

        CellPlan two;
        AppendCell(two, test::ColourCell(20, 20, 8, 0xFF00C000));
        AppendCell(two, test::ColourCell(70, 20, 8, 0xFFC0C000));
        const QString twoPath = root->filePath("two.Celldata");
        SaveCellPlan(two, twoPath);
        // Both buttons load a chosen plan; the plan and the layer are reset before each so each
        // load is checked on its own.
        for (const char* button : {"Button3", "Button_load"}) {
            plan = CellPlan{};
            mosaic.fill(0xFF777777);
            log.openNames << twoPath;
            Click(&window, button);
            QCOMPARE(log.titles.last(), QStringLiteral("Open Cell Plan Celldata Cellplan File | *.Celldata"));
            QCOMPARE(CellPlanToBytes(plan), CellPlanToBytes(two));
            // The cell at (20, 20) is drawn at picture (40, 40) in its own colour, the
            // plan-to-picture scale being 2.
            QCOMPARE(mosaic.pixel(40, 40), 0xFF00C000u); // drawn flat
            QCOMPARE(mosaic.pixel(140, 40), 0xFFC0C000u);
            QCOMPARE(qAlpha(mosaic.pixel(100, 90)), 0);
        }
        // Two loads, two redraws; the cancelled clear drew nothing.
        QCOMPARE(drawn.count(), 2);

        // A refused file: reported, nothing changes.
        const QString bad = root->filePath("bad.Celldata");
        // Bytes the cell plan loader refuses.
        WriteFileAtomic(bad, QByteArray("\x05\x00\x00\x00short", 9));
        log.openNames << bad;
        Click(&window, "Button_load");
        QCOMPARE(log.errors.size(), 1);
        QVERIFY(log.errors[0].startsWith("Open Cell Plan: "));
        QVERIFY(log.errors[0].contains("bad.Celldata"));
        // The plan and the layer stay those of the last good load.
        QCOMPARE(CellPlanToBytes(plan), CellPlanToBytes(two));
        QCOMPARE(drawn.count(), 2);
    }

    // A rendered demo: the built-in "demo10" (or the test library) over a picture of gradients,
    // with dithering. With TESS_SCREENSHOT_DIR set, the window and the mosaic are saved as pictures.
    void renderedWindowPicture()
    {
        QString tilelibFolder = tilelibs;
        QString libName = "RGB";
        test::WriteTileLibFolder(tilelibs + "/d_rgb", test::MakeTileLib(kRgb, "RGB"));
        // With built-in data the demo10 library is used; otherwise the RGB test library stays the
        // one shown.
        if (HasBuiltinData()) {
            const WorkFolders folders = CreateWorkFolders(root->filePath("Documents"));
            ExtractBuiltinData(folders);
            tilelibFolder = folders.TilelibFolder;
            libName = "demo10";
        }
        QDir::setCurrent(root->path()); // no libraries in the working folder
        TileLibrary library;
        TileLibList libs;
        Settings settings;
        TileMosaicMaker window(library, libs, settings);
        window.resize(900, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.FillLibraryList(tilelibFolder);
        // Clicks the default row so the library is loaded and shown, as a user would.
        ClickRow(window.LibraryList(), window.LibraryList()->currentRow());
        QCOMPARE(ShortText(library.CurrentLib().Head.Name), libName);

        QImage source(600, 400, QImage::Format_ARGB32);
        QPainter p(&source);
        // A diagonal gradient from red through yellow to blue, so many different tiles get picked.
        QLinearGradient g(0, 0, 600, 400);
        g.setColorAt(0, QColor(220, 60, 30));
        g.setColorAt(0.5, QColor(240, 220, 120));
        g.setColorAt(1, QColor(30, 80, 200));
        p.fillRect(source.rect(), g);
        p.end();
        DocumentSession session(settings);
        CellPlan& plan = session.Unrecorded().Plan;
        // Centres every 11 units from 8 give 18 rows (8 to 195) by 27 columns (8 to 294), 486
        // cells that at scale 2 cover most of the 600 x 400 picture.
        for (float y = 8; y < 200; y += 11)
            for (float x = 8; x < 300; x += 11)
                AppendCell(plan, test::ColourCell(x, y, 5, 0xFFFFFFFF));
        QImage mosaic(600, 400, QImage::Format_ARGB32);
        mosaic.fill(Qt::transparent);
        PromptLog log;
        const Prompts prompts = log.Make();
        session.Unrecorded().SrcReadyBitmap = source;
        window.AttachDocument(session, mosaic, prompts);
        Click(&window, "Button_ReadColor");
        window.findChild<QCheckBox*>("CheckBox_dither")->setChecked(true);
        Click(&window, "Button1");
        QVERIFY(log.errors.isEmpty());
        // The gradient needs more than two different tiles.
        QVERIFY(window.BomList()->topLevelItemCount() > 2);
        // Every cell is counted in the bill, so each received a tile.
        QCOMPARE(window.Bom().TotalTiles, plan.CellCount());
        for (const TCell& c : plan.Cells)
            QVERIFY(c.Tile >= 0 && c.Tile < library.CurrentLib().Count());
        const QString outDir = qEnvironmentVariable("TESS_SCREENSHOT_DIR");
        QCoreApplication::processEvents(); // the layout takes the new list and totals
        if (!outDir.isEmpty()) {
            QVERIFY(window.grab().save(QDir(outDir).filePath("tile_mosaic_maker_render.png")));
            QVERIFY(mosaic.save(QDir(outDir).filePath("tile_mosaic_maker_mosaic.png")));
        }
    }

private:
    // A fresh temporary root per test, created in init; it holds the libraries, the working folder
    // and any files a test writes.
    std::unique_ptr<QTemporaryDir> root;
    // The working folder in effect before init changed it, restored in cleanup.
    QString oldCwd;
    // The folder holding the test libraries made in init.
    QString tilelibs;
};

// Creates the application and runs every private slot as a test, with init and cleanup around
// each.
QTEST_MAIN(TileMosaicMakerTest)
#include "tile_mosaic_maker_test.moc"
