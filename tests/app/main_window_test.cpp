// The main window driven as a user drives it: tools chosen with the buttons, clicks and right
// clicks on the canvas, the vector commands with their dialogs, the sliders and the status texts.
#include "app_test_support.h"

#include "app/color_box.h"
#include "app/guide.h"
#include "app/magnifier_window.h"
#include "app/misc.h"
#include "app/option_window.h"
#include "app/region_preview_window.h"
#include "app/image_view.h"
#include "app/ruler.h"
#include "app/image_loader_window.h"
#include "app/new_project_dialog.h"
#include "app/tile_filler_window.h"
#include "app/tile_mosaic_maker.h"
#include "tiles/bill_of_materials.h"
#include "tiles/filler_world.h"
#include "project/builtin_data.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTabWidget>
#include <QSet>
#include <QTemporaryDir>
#include "crack/regions.h"
#include "crack/vector_file.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace tess;
using namespace tess::testing;

namespace {

QString LabelText(MainWindow& w, const char* name) { return w.findChild<QLabel*>(QLatin1String(name))->text(); }

QSlider* Slider(MainWindow& w, const char* name) { return w.findChild<QSlider*>(QLatin1String(name)); }

// A horizontal polyline across the whole frame: after "Trim All" and "Rebuild" the frame holds
// two regions, above and below y.
void DrawDivider(MainWindow& w, float y)
{
    // Polyline is chosen first so the line goes through the given points; running from x 30 to
    // 1970, past the border paths near each edge, it crosses the frame and leaves a stub outside
    // it at each end.
    ClickButton(w, "Button_Polyline");
    DrawLine(w, {{30, y}, {1970, y}});
}

// The divider across the frame at y = 1000, trimmed and rebuilt: two regions above and below it.
void MakeTwoRegions(MainWindow& w)
{
    DrawDivider(w, 1000);
    // Trim comes before Rebuild so the stubs with a free end are gone when the regions are built.
    ClickButton(w, "Button_TrimAll");
    ClickButton(w, "Button_Rebuild");
}

// A ruler tick: the 1-unit line darkens the lime background (it is antialiased across two pixels).
bool IsTick(QRgb c) { return qGreen(c) < 160 && qRed(c) < 60; }

QByteArray FileHead(const QString& path, int n)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array; otherwise at most n bytes from its start.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(n);
}

} // namespace

// Receives the address that "Visit Homepage" asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every address passed to Open, in the order of the calls.
    QList<QUrl> Urls;
public slots:
    // QDesktopServices calls this slot by the name given as a string when the handler is set, so
    // renaming it breaks that call.
    void Open(const QUrl& url) { Urls << url; }
};

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstShowCreatesTheDefaultProject()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("untitled - Tessarine"));
        // The window opens at a fixed 1200 × 960 size.
        QCOMPARE(w.size(), QSize(1200, 960));

        const Document& doc = w.document();
        QVERIFY(doc.ProjectReady);
        QCOMPARE(doc.Prjcfg.Name(), QStringLiteral("untitled"));
        QCOMPARE(doc.Prjcfg.WidthPx, 2000);
        QCOMPARE(doc.Prjcfg.HeightPx, 2000);
        QCOMPARE(doc.Prjcfg.ppi, 50.8f);
        // A fresh project holds the four border paths only, the same four that "Clear" brings
        // back.
        QCOMPARE(doc.Network.CrackCount(), 4);
        QVERIFY(doc.MosaicBitmap.isNull()); // made when the photo mosaic first draws

        // Layers at project size, each cleared to its own colour, with no pixels made until something
        // draws into them; the border paths drawn.
        EditorCanvas* c = w.canvas();
        // Each row gives a layer, the object name it must carry and the colour it is cleared to.
        const struct {
            LayerView* layer;
            const char* name;
            QRgb clear;
        } layers[] = {{c->RefLayer(), "Image_Ref", 0xFFFFFFFF},
                      {c->EdgeLayer(), "Image_Edge", 0x01010101},
                      {c->MosaicLayer(), "Image_mosaic", 0x00FFFFFF}};
        // For each layer the bitmap is still null, yet Pixel and Picture already give the clear
        // colour, and the widget has the project size at zoom 1.
        for (const auto& l : layers) {
            QCOMPARE(l.layer->objectName(), QLatin1String(l.name));
            QCOMPARE(l.layer->PictureSize(), QSize(2000, 2000));
            QVERIFY(l.layer->Bitmap().isNull());
            QCOMPARE(l.layer->Pixel(1000, 1000), l.clear);
            QCOMPARE(l.layer->Picture().format(), QImage::Format_ARGB32);
            QCOMPARE(l.layer->Picture().pixel(1000, 1000), l.clear);
            QCOMPARE(l.layer->size(), QSize(2000, 2000));
        }
        const QImage& vec = c->VectorLayer()->Bitmap();
        QCOMPARE(vec.pixel(1000, 1000), 0x00000000u); // cleared to fully transparent by the redraw
        QCOMPARE(vec.pixel(50, 1000), 0xFF191970u); // left border path, midnight blue
        QCOMPARE(vec.pixel(1000, 50), 0xFF191970u);
        QCOMPARE(Surface(w)->size(), QSize(2000, 2000));

        // The status labels start with their placeholder texts.
        QCOMPARE(LabelText(w, "Label_SBXY"), QStringLiteral(" X Y"));
        QCOMPARE(LabelText(w, "Label_SelectedRegion"), QStringLiteral("RID"));
        QCOMPARE(LabelText(w, "Label_countinfo"), QStringLiteral("Line Count"));
        QCOMPARE(w.settings().ToolMode, Tool::Spline);
        QVERIFY(w.findChild<QAbstractButton*>(QStringLiteral("Button_Spline"))->isChecked());

        // Sliders and the opacities they give.
        QCOMPARE(Slider(w, "track_mainscale")->value(), 100);
        QCOMPARE(Slider(w, "TrackBar_refOp")->value(), 20);
        QCOMPARE(Slider(w, "TrackBar_sobelOp")->value(), 20);
        QCOMPARE(Slider(w, "TrackBar_mosaicop")->value(), 60);
        // Opacity is the slider value over 100: 60 gives 0.6; the vector layer stays at 1.0.
        QCOMPARE(c->MosaicLayer()->Opacity(), 0.6);
        QCOMPARE(c->VectorLayer()->Opacity(), 1.0);

        // Every command of the window is there and enabled.
        for (const char* name : {"Button_New", "Button_Load", "Button_Save", "Button_SavePic", "Button_LoadPic",
                                 "Button_TilePlanner", "Button_PhotoMosaic", "Button_TileMosaic"}) {
            auto* b = w.findChild<QAbstractButton*>(QLatin1String(name));
            QVERIFY2(b && b->isEnabled(), name);
        }
        // The work folders and the built-in tile libraries: the list shows them with "demo10"
        // loaded, and the Tile Mosaic Maker button opens the window.
        QVERIFY(QFileInfo::exists(w.workFolders().TilelibFolder));
        // The manual and library checks run only when the built-in data is installed; otherwise
        // only the tile library folder must exist.
        if (HasBuiltinData()) {
            QVERIFY(QFileInfo::exists(QDir(w.workFolders().DocFolder).filePath(QStringLiteral("BrevantManual.pdf"))));
            QCOMPARE(w.tileMosaicMaker()->LibraryList()->count(), 4);
            QVERIFY(w.tileMosaicMaker()->LibraryList()->currentItem()->text().startsWith(QStringLiteral("demo10 : ")));
            QVERIFY(w.tileLibrary().CurrentLib().Count() > 0);
        }
        QVERIFY(!w.tileMosaicMaker()->isVisible());
        w.findChild<QAbstractButton*>(QStringLiteral("Button_TileMosaic"))->click();
        QVERIFY(w.tileMosaicMaker()->isVisible());
        w.tileMosaicMaker()->hide();

        // The first show is done once: hiding and showing again keeps the drawing.
        DrawDivider(w, 1000);
        // The path count after a hide and a second show must equal the count before, so showing
        // again does not start a new project.
        const int paths = w.document().Network.CrackCount();
        w.hide();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.document().Network.CrackCount(), paths);
        QVERIFY(prompts.Errors.isEmpty());
    }

    void aboutWindowShowsAtFirstShowAndOpensTheHomepage()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        // A plain show() and a wait for exposure: the about window must already be up after the
        // first exposure.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        AboutWindow* about = w.aboutWindow();
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        // The about window is flagged to stay on top of other windows.
        QVERIFY(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(about->findChild<QLabel*>(QStringLiteral("Label_Product"))->text().contains(QStringLiteral("Tessarine")));
        QVERIFY(about->findChild<QLabel*>(QStringLiteral("Label_Product"))->text().contains(QStringLiteral(TESSARINE_VERSION)));

        UrlCatcher catcher;
        // https addresses go to the catcher instead of the desktop; the handler is removed right
        // after the click, so later code opens links normally again.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
        about->findChild<QPushButton*>(QStringLiteral("Button_VisitHomepage"))->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.Urls.size(), 1);
        QCOMPARE(catcher.Urls.first(), QUrl(QString::fromLatin1(kHomepageAddress)));

        // Close hides the about window, and the Info button shows the same window again.
        about->findChild<QPushButton*>(QStringLiteral("Button_Close"))->click();
        QVERIFY(!about->isVisible());
        ClickButton(w, "Button_Info");
        QVERIFY(about->isVisible());
    }

    void splineToolDrawsAndHandsOver()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        Click(w, {100, 100});
        Click(w, {200, 150});
        Click(w, {300, 100});
        // Three clicks give three points, the middle one exactly at the second click.
        QCOMPARE(w.editor().WorkLine().data.cpcount, 3);
        QCOMPARE(w.editor().WorkLine().data.CP[1].P, (TPointF{200, 150}));

        // Moving the pointer updates the position label and shows a preview line with the pointer
        // as a fourth point.
        Move(w, {123.0f, 457.0f});
        QCOMPARE(LabelText(w, "Label_SBXY"), QStringLiteral("Cursor Pos: X123 Y457"));
        QVERIFY(w.editor().PreviewVisible());
        QCOMPARE(w.editor().PreviewLine().data.cpcount, 4); // the rubber band to the pointer

        // The working line is drawn on the paint surface, not into the vector layer.
        QCOMPARE(qAlpha(w.canvas()->VectorLayer()->Pixel(200, 150)), 0);

        // A right click ends the line: the working line is emptied, the network gains paths and
        // the count label lists them with no regions or cells yet.
        Click(w, {300, 100}, Qt::RightButton);
        QCOMPARE(w.editor().WorkLine().data.cpcount, 0);
        const int paths = w.document().Network.CrackCount();
        QVERIFY(paths > 4);
        QCOMPARE(LabelText(w, "Label_countinfo"),
                 QStringLiteral("Line Count:%1, Region Count:0, Cell Count:0").arg(paths));
        // The new path is in the vector layer: its end circle at the first click, ordinary colour.
        const QImage& vec = w.canvas()->VectorLayer()->Bitmap();
        // The path's end circle makes the first click point fully opaque in the vector layer.
        QCOMPARE(qAlpha(vec.pixel(100, 100)), 255);
        // Every point of every non-border path must have dark pixels near it.
        for (const TcrackPathA& p : w.document().Network.CrackPaths) {
            if (p.IsBorder)
                continue;
            for (int i = 0; i < p.ct; ++i)
                QVERIFY(DarkNear(vec, p.pn[i].P));
        }
        // Away from the new path the vector layer stays transparent.
        QCOMPARE(qAlpha(vec.pixel(200, 300)), 0);
    }

    void everyToolButtonChoosesItsMode()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        const struct {
            const char* button;
            Tool mode;
            TLineType type;
        } tools[] = {
            {"Button_Polyline", Tool::Polyline, TLineType::LTpolyline},
            {"Button_Tearer", Tool::Tearer, TLineType::LTtearer},
            {"Button_ClosedSP", Tool::ClosedSP, TLineType::LTSpRegion},
            {"Button_Polygon", Tool::Polygon, TLineType::LTPolygon},
            {"Button_Ellipse", Tool::Ellipse, TLineType::LTEllipse},
            {"Button_Magnifier", Tool::Magnifier, TLineType::LTpoint},
            {"Button_LinePicker", Tool::LinePicker, TLineType::LTpoint},
            {"Button_RegionPicker", Tool::RegionPicker, TLineType::LTpoint},
            {"Button_Spline", Tool::Spline, TLineType::LTbSPLine},
        };
        // The table starts with the default Spline mode; before each switch a point is added when
        // the current mode draws, so the check that the switch empties the working line has
        // something to empty.
        for (const auto& t : tools) {
            const bool drawing = w.editor().ToolMode() != Tool::RegionPicker &&
                                 w.editor().ToolMode() != Tool::LinePicker &&
                                 w.editor().ToolMode() != Tool::Magnifier;
            if (drawing) {
                Click(w, {700, 700}); // something for the tool change to clear
                QVERIFY(w.editor().WorkLine().data.cpcount > 0);
            }
            ClickButton(w, t.button);
            QCOMPARE(w.settings().ToolMode, t.mode);
            QCOMPARE(w.editor().ToolMode(), t.mode);
            // The working line takes the tool's line type; the two pickers and the magnifier all
            // use LTpoint.
            QCOMPARE(w.editor().WorkLine().LineType, t.type);
            QCOMPARE(w.editor().WorkLine().data.cpcount, 0);
            QVERIFY(w.findChild<QAbstractButton*>(QLatin1String(t.button))->isChecked());
            // Choosing the magnifier also shows its window.
            if (t.mode == Tool::Magnifier)
                QVERIFY(w.magnifierWindow()->isVisible());
        }
    }

    void polylineTrimRebuildAndRegionPicker()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        DrawDivider(w, 1000);
        // Cut into the frame: the two stubs outside it have a free end.
        QCOMPARE(w.document().Network.CrackCount(), 9);

        ClickButton(w, "Button_TrimAll");
        // Trimming removes the two stubs outside the frame: 9 paths become 7.
        QCOMPARE(w.document().Network.CrackCount(), 7);
        QCOMPARE(qAlpha(w.canvas()->VectorLayer()->Pixel(40, 1000)), 0); // the stub is gone
        QVERIFY(IsDark(w.canvas()->VectorLayer()->Pixel(700, 1000)));

        ClickButton(w, "Button_Rebuild");
        // The rebuild finds two regions; the summary ends with the total and the unassigned area,
        // and the preview shows the two regions in different colours.
        QCOMPARE(w.document().Network.RegionCount(), 2);
        QVERIFY(w.messageBox()->toPlainText().endsWith(QStringLiteral("Total2\nUnassigned area: 0.0 %")));
        QVERIFY(w.regionPreviewWindow()->isVisible());
        const QImage& preview = w.regionPreviewWindow()->View()->Bitmap;
        QCOMPARE(preview.size(), QSize(2000, 2000));
        QVERIFY(preview.pixel(500, 500) != preview.pixel(500, 1500)); // two colours
        QCOMPARE(LabelText(w, "Label_countinfo"), QStringLiteral("Line Count:7, Region Count:2, Cell Count:0"));

        ClickButton(w, "Button_RegionPicker");
        Click(w, {500, 1500});
        // RegionAt works out on its own which region holds the click point; the label must show
        // that index, and since there are two regions the other one is 1 - k.
        const int k = RegionAt(w.document().Network, TPointF{500, 1500});
        QVERIFY(k >= 0);
        QCOMPARE(LabelText(w, "Label_SelectedRegion"), QStringLiteral("Region:%1").arg(k));
        QVERIFY(w.document().Network.CrackRegions[k].Selected);
        QVERIFY(!w.document().Network.CrackRegions[1 - k].Selected);
        // The selected region's outline is on the paint surface: lime over the left border.
        QImage shown = GrabCanvas(w);
        // The lime outline covers the left border at y = 1700, in the lower region, but not at y =
        // 300, in the upper one.
        QVERIFY(IsGreenish(shown.pixel(50, 1700)));
        QVERIFY(!IsGreenish(shown.pixel(50, 300)));

        // The click at (20, 20) lies outside the frame, so no region is picked: the label reads -1
        // and the outline goes away.
        Click(w, {20, 20});
        QCOMPARE(LabelText(w, "Label_SelectedRegion"), QStringLiteral("Region:-1"));
        QVERIFY(!w.document().Network.CrackRegions[k].Selected);
        shown = GrabCanvas(w);
        QVERIFY(!IsGreenish(shown.pixel(50, 1700)));

        // "Trim All" and "Del Line" keep the regions until the next rebuild.
        ClickButton(w, "Button_TrimAll");
        // Trimming again leaves the two regions in place.
        QCOMPARE(w.document().Network.RegionCount(), 2);
    }

    void tilePlannerFillsTheSelectedRegionIntoTheCellPlan()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        MakeTwoRegions(w);
        ClickButton(w, "Button_RegionPicker");
        Click(w, {500, 1500});
        const int k = RegionAt(w.document().Network, TPointF{500, 1500});

        ClickButton(w, "Button_TilePlanner");
        TileFillerWindow* filler = w.tileFiller();
        QVERIFY(filler->isVisible());
        // The planner opens on the region picked with the region picker.
        QCOMPARE(filler->Filler().FillerRegionIndex(), k);
        // A tile dropped at (1000, 1500) (world units: (picture x 0.5 - origin) / 100) is saved as
        // a cell, drawn flat in the mosaic layer and counted in the status line.
        const TPointF o = filler->Filler().FillerOrigin();
        filler->Filler().AddTile((500 - o.x) * 0.01f, (750 - o.y) * 0.01f, 40, 40, 0, false);
        // Saving the changes turns the dropped tile into one cell of region k, counted in the
        // status line and drawn into the mosaic layer.
        filler->findChild<QAbstractButton*>(QStringLiteral("Button_saveChanges"))->click();
        QCOMPARE(w.document().Plan.CellCount(), 1);
        QCOMPARE(w.document().Plan.Cells[0].Region, k);
        QVERIFY(LabelText(w, "Label_countinfo").endsWith(QStringLiteral("Cell Count:1")));
        QVERIFY(qAlpha(w.canvas()->MosaicLayer()->Pixel(1000, 1500)) > 0);

        // The Tile Mosaic Maker reads the cell's colour (the white reference) and tiles it.
        if (HasBuiltinData()) {
            // Runs only with the built-in libraries, which the maker needs to pick a tile.
            ClickButton(w, "Button_TileMosaic");
            TileMosaicMaker* maker = w.tileMosaicMaker();
            maker->findChild<QAbstractButton*>(QStringLiteral("Button_ReadColor"))->click();
            maker->findChild<QAbstractButton*>(QStringLiteral("Button1"))->click();
            // After the colour is read and the maker's button is clicked, the cell holds a tile
            // index and the bill of materials counts one tile.
            QVERIFY(w.document().Plan.Cells[0].Tile >= 0);
            QCOMPARE(maker->Bom().TotalTiles, 1);
            QVERIFY(qAlpha(w.canvas()->MosaicLayer()->Pixel(1000, 1500)) > 0);
            maker->hide();
        }

        // A rebuild renumbers the regions: the filler lets go of its region.
        ClickButton(w, "Button_Rebuild");
        QCOMPARE(filler->Filler().FillerRegionIndex(), -1);
        filler->hide();
    }

    void projectSaveLoadNewAndCloseGoThroughTheController()
    {
        // The folder is created beforehand; the folder prompts return it for Save and Load.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("garden"));
        QVERIFY(QDir().mkpath(folder));
        ScriptedPrompts prompts;
        ScriptedProjectPrompts folders;
        MainWindow w(prompts.Make(), folders.Make());
        QVERIFY(StartWindow(w));
        DrawDivider(w, 1000);
        ClickButton(w, "Button_TrimAll");
        const int paths = w.document().Network.CrackCount();

        // The queued folder answers Save, which writes vector.VLdata there and records the folder
        // in the document.
        folders.Folders << folder;
        ClickButton(w, "Button_Save");
        QVERIFY(prompts.Errors.isEmpty());
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("vector.VLdata"))));
        QCOMPARE(w.document().ProjectFolder, folder);

        // Load into a window whose drawing differs: the saved network and its regions come back.
        MainWindow other(prompts.Make(), folders.Make());
        QVERIFY(StartWindow(other));
        // A second window built from the same prompt objects; the folder is queued again for its
        // Load.
        folders.Folders << folder;
        ClickButton(other, "Button_Load");
        QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join(QLatin1Char('\n'))));
        // The loaded window gets the saved path count and two regions, with the region summary and
        // the count label to match.
        QCOMPARE(other.document().Network.CrackCount(), paths);
        QCOMPARE(other.document().Network.RegionCount(), 2);
        QVERIFY(other.messageBox()->toPlainText().endsWith(QStringLiteral("Total2\nUnassigned area: 0.0 %")));
        QVERIFY(LabelText(other, "Label_countinfo").startsWith(QStringLiteral("Line Count:%1, Region Count:2").arg(paths)));

        // Unsaved changes: closing asks, and Cancel keeps the window open.
        DrawDivider(other, 500);
        // A new divider leaves unsaved changes: Cancel keeps the window open after one question,
        // Discard lets it close.
        folders.Choices << UnsavedChoice::Cancel;
        QVERIFY(!other.close());
        QCOMPARE(folders.Questions, 1);
        folders.Choices << UnsavedChoice::Discard;
        QVERIFY(other.close());

        // "New" opens the new-project dialog; "Load Pic" the image loader.
        ClickButton(w, "Button_New");
        // New opens the new-project dialog, which is hidden again before going on.
        QVERIFY(w.projects()->NewDialog()->isVisible());
        w.projects()->NewDialog()->hide();
        // The tab widget is switched to its second page before Load Pic is clicked, which opens
        // the image loader.
        w.findChild<QTabWidget*>()->setCurrentIndex(1);
        w.findChild<QAbstractButton*>(QStringLiteral("Button_LoadPic"))->click();
        QVERIFY(w.projects()->ImageLoader()->isVisible());
        w.projects()->ImageLoader()->hide();
    }

    void autoFillAllRegionsFillsThePlanAndUndoesInOneStep()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        MakeTwoRegions(w);
        // The region preview opened by the rebuild is closed first.
        w.regionPreviewWindow()->hide();
        ClickButton(w, "Button_AutoFillAll");
        // The cells are polled for up to 20 seconds, then the summary message is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(w.document().Plan.CellCount() > 0, 20000);
        QTRY_VERIFY(!prompts.Messages.isEmpty()); // the summary
        // Cells must come from both regions.
        QSet<int> regions;
        for (const TCell& c : w.document().Plan.Cells)
            regions.insert(c.Region);
        QCOMPARE(regions.size(), 2);
        QVERIFY(LabelText(w, "Label_countinfo").endsWith(QStringLiteral("Cell Count:%1").arg(w.document().Plan.CellCount())));
        // Drawn there (tiles at the library's size, so look past a grout line).
        bool drawn = false;
        // Searches a 25 × 25 block around (1000, 500) in the upper region, so a grout line at that
        // exact pixel does not hide the tiles.
        for (int dy = -12; dy <= 12 && !drawn; ++dy)
            for (int dx = -12; dx <= 12 && !drawn; ++dx)
                drawn = qAlpha(w.canvas()->MosaicLayer()->Pixel(1000 + dx, 500 + dy)) > 0;
        QVERIFY(drawn);

        // The whole fill is one undo step named after the command, and one trigger empties the
        // plan.
        auto* undo = w.findChild<QAction*>(QStringLiteral("Action_Undo"));
        QCOMPARE(undo->text(), QStringLiteral("Undo Auto Fill All Regions"));
        undo->trigger();
        QCOMPARE(w.document().Plan.CellCount(), 0);
    }

    void lineToolSelectsAndDelLineKeepsBorders()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        DrawDivider(w, 1000);
        ClickButton(w, "Button_TrimAll");
        QCOMPARE(w.document().Network.CrackCount(), 7);

        // With nothing selected, Del Line removes nothing.
        ClickButton(w, "Button_DelLine"); // nothing selected: nothing deleted
        QCOMPARE(w.document().Network.CrackCount(), 7);

        ClickButton(w, "Button_LinePicker");
        // A click 3 pixels below the divider still picks it, and (52, 300) picks the left border
        // path at x = 50.
        Click(w, {700, 1003}); // the divider
        Click(w, {52, 300});   // a border path
        int selected = 0;
        for (const TcrackPathA& p : w.document().Network.CrackPaths)
            selected += p.Selected;
        QCOMPARE(selected, 2);
        // Selected paths are redrawn in the selection colour at once.
        QVERIFY(IsGreenish(w.canvas()->VectorLayer()->Pixel(700, 1000)));

        ClickButton(w, "Button_DelLine");
        // 7 paths become 6 and every one left is a border: the divider was deleted, while the
        // selected border path was kept.
        QCOMPARE(w.document().Network.CrackCount(), 6);
        for (const TcrackPathA& p : w.document().Network.CrackPaths)
            QVERIFY(p.IsBorder);
        QCOMPARE(qAlpha(w.canvas()->VectorLayer()->Pixel(700, 1000)), 0);
    }

    void dragMovesAControlPointWithoutSnapping()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        // Two clicks give a two-point working line.
        Click(w, {400, 400});
        Click(w, {600, 420});
        // Press on the first point, drag it near a border corner (which a click would snap to).
        PaintSurface* s = Surface(w);
        // A press 5 pixels from the first point grabs it for dragging.
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, SurfacePoint(w, {405, 400}));
        QVERIFY(w.editor().DraggingPoint());
        QTest::mouseMove(s, SurfacePoint(w, {60, 62}));
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, SurfacePoint(w, {60, 62}));
        // The release at (60, 62) keeps that exact position, where a click would snap to the
        // corner at (50, 50).
        QCOMPARE(w.editor().WorkLine().data.cpcount, 2);
        QCOMPARE(w.editor().WorkLine().data.CP[0].P, (TPointF{60, 62}));

        // Ctrl+drag moves the whole line once, on release.
        QTest::mousePress(s, Qt::LeftButton, Qt::ControlModifier, SurfacePoint(w, {1000, 1000}));
        QTest::mouseMove(s, SurfacePoint(w, {1030, 990}));
        // While Ctrl-dragging only the offset changes; the release adds (30, -10) to every point,
        // so (60, 62) becomes (90, 52) and (600, 420) becomes (630, 410), and the offset returns
        // to zero.
        QCOMPARE(w.editor().PixelOffset(), (TPointF{30, -10}));
        QTest::mouseRelease(s, Qt::LeftButton, Qt::ControlModifier, SurfacePoint(w, {1030, 990}));
        QCOMPARE(w.editor().WorkLine().data.CP[0].P, (TPointF{90, 52}));
        QCOMPARE(w.editor().WorkLine().data.CP[1].P, (TPointF{630, 410}));
        QCOMPARE(w.editor().PixelOffset(), (TPointF{0, 0}));
    }

    void keysWheelAndSnapping()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        // A click within 20 of a border corner adds exactly that corner.
        Click(w, {60, 62});
        // (60, 62) lies within 20 of the corner (50, 50), so the corner is added instead.
        QCOMPARE(w.editor().WorkLine().data.CP[0].P, (TPointF{50, 50}));

        // S sets point type 10 for new points, and the next point added gets it; Shift+S sets it
        // back to 0.
        QTest::keyClick(&w, Qt::Key_S);
        QCOMPARE(w.editor().NewPointType(), 10);
        Click(w, {500, 500});
        QCOMPARE(int(w.editor().WorkLine().data.CP[1].PointType), 10);
        QTest::keyClick(&w, Qt::Key_S, Qt::ShiftModifier);
        QCOMPARE(w.editor().NewPointType(), 0);

        // A flips the array switch, and the working line's flag follows it.
        const bool arrayed = w.editor().ArraySwitch();
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(w.editor().ArraySwitch(), !arrayed);
        QCOMPARE(w.editor().WorkLine().IsArrayed, !arrayed);

        // Delete leaves one point at (500, 500), so the snapped (50, 50) is the one removed.
        QTest::keyClick(&w, Qt::Key_Delete);
        QCOMPARE(w.editor().WorkLine().data.cpcount, 1);
        QCOMPARE(w.editor().WorkLine().data.CP[0].P, (TPointF{500, 500}));

        // Wheel over the canvas changes the drawn width within 0.5..50.
        PaintSurface* s = Surface(w);
        // The wheel event goes straight to the surface at picture point (500, 500), with the turn
        // in the vertical angle delta.
        auto wheel = [&](int delta) {
            const QPointF at = SurfacePoint(w, {500, 500});
            QWheelEvent e(at, s->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(s, &e);
        };
        // ±1200 is ten 120-unit notches each way, and each turn ends exactly at its bound.
        wheel(-1200);
        QCOMPARE(w.editor().WorkLine().data.BaseWidth, 0.5f);
        wheel(1200);
        QCOMPARE(w.editor().WorkLine().data.BaseWidth, 50.0f);

        // Escape empties both the working line and the preview.
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(w.editor().WorkLine().data.cpcount, 0);
        QCOMPARE(w.editor().PreviewLine().data.cpcount, 0);
    }

    void vectorFileRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("net.VLdata"));
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        // A divider at y = 800 and a spline from top to bottom crossing it, trimmed before saving.
        DrawDivider(w, 800);
        ClickButton(w, "Button_Spline");
        DrawLine(w, {{700, 30}, {800, 500}, {760, 1970}});
        ClickButton(w, "Button_TrimAll");
        // A copy of the paths, compared point by point after loading.
        const std::vector<TcrackPathA> saved = w.document().Network.CrackPaths;

        prompts.SaveNames << file;
        ClickButton(w, "Button_VSave");
        QCOMPARE(prompts.AskedFiles.last().Title, QStringLiteral("Save Vector Drawing"));
        QCOMPARE(prompts.AskedFiles.last().DefaultExt, QStringLiteral("VLdata"));
        QCOMPARE(prompts.AskedFiles.last().Filter, QStringLiteral("VectorFile | *.VLdata"));
        // QtFileFilter turns "Name | pattern" into Qt's "Name (pattern)" form.
        QCOMPARE(QtFileFilter(prompts.AskedFiles.last().Filter), QStringLiteral("VectorFile (*.VLdata)"));
        QVERIFY(QFile::exists(file));

        // "Clear" asks first; No keeps the drawing, Yes resets it to the frame.
        prompts.Answers << false << true;
        // The answers are used in order: No for the first Clear, Yes for the second.
        ClickButton(w, "Button_VClear");
        QCOMPARE(prompts.Questions.last(), QStringLiteral("Clear Vector Drawing?"));
        QCOMPARE(w.document().Network.CrackCount(), int(saved.size()));
        // A working point that the second Clear must also remove.
        Click(w, {1500, 1500}); // a working line that Clear also removes
        ClickButton(w, "Button_VClear");
        // Yes resets the network to the four frame paths, empties the working line and clears the
        // divider's pixels.
        QCOMPARE(w.document().Network.CrackCount(), 4);
        QCOMPARE(w.editor().WorkLine().data.cpcount, 0);
        QCOMPARE(qAlpha(w.canvas()->VectorLayer()->Pixel(1000, 800)), 0);

        // Loading brings back the same number of paths, each with its point count, border flag and
        // every point.
        prompts.OpenNames << file;
        ClickButton(w, "Button_VLoad");
        QCOMPARE(prompts.AskedFiles.last().Title, QStringLiteral("Open Vector Drawing"));
        const auto& loaded = w.document().Network.CrackPaths;
        QCOMPARE(loaded.size(), saved.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            QCOMPARE(loaded[i].ct, saved[i].ct);
            QCOMPARE(loaded[i].IsBorder, saved[i].IsBorder);
            for (int j = 0; j < saved[i].ct; ++j)
                QCOMPARE(loaded[i].pn[j].P, saved[i].pn[j].P);
        }
        QVERIFY(IsDark(w.canvas()->VectorLayer()->Pixel(1000, 800)));
        // Loading also rebuilds the regions: the two crossing lines give four, and the preview is
        // shown.
        QCOMPARE(w.document().Network.RegionCount(), 4);
        QVERIFY(w.messageBox()->toPlainText().endsWith(QStringLiteral("Total4\nUnassigned area: 0.0 %")));
        QVERIFY(w.regionPreviewWindow()->isVisible());
        QVERIFY(prompts.Errors.isEmpty());

        // Cancelled dialogs do nothing.
        ClickButton(w, "Button_VLoad");
        // No names are queued, so both dialogs are cancelled and the network is left as loaded.
        ClickButton(w, "Button_VSave");
        QCOMPARE(w.document().Network.CrackCount(), int(saved.size()));
    }

    void failedCommandsReportTheFileAndChangeNothing()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.VLdata"));
        {
            // The inner block closes the file, so its bytes are on disk before the load.
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("\x05\x00\x00\x00\x02\x00", 6)); // five paths claimed, none there
        }
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        DrawDivider(w, 1000);
        const int paths = w.document().Network.CrackCount();

        prompts.OpenNames << bad;
        // One error with the dialog title and the path; the network keeps its paths and no region
        // preview opens.
        ClickButton(w, "Button_VLoad");
        QCOMPARE(prompts.Errors.size(), 1);
        QVERIFY(prompts.Errors[0].startsWith(QStringLiteral("Open Vector Drawing|")));
        QVERIFY(prompts.Errors[0].contains(bad));
        QCOMPARE(w.document().Network.CrackCount(), paths);
        QVERIFY(!w.regionPreviewWindow()->isVisible());

        const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/net.VLdata"));
        // Saving into folders that do not exist gives a second error naming the path.
        prompts.SaveNames << missingFolder;
        ClickButton(w, "Button_VSave");
        QCOMPARE(prompts.Errors.size(), 2);
        QVERIFY(prompts.Errors[1].contains(missingFolder));

        const QString noFormat = dir.filePath(QStringLiteral("mosaic.nosuchformat"));
        // An unknown extension gives a third error, writes no file and leaves the network as it
        // was.
        prompts.SaveNames << noFormat;
        ClickButton(w, "Button_SavePic");
        QCOMPARE(prompts.Errors.size(), 3);
        QVERIFY(prompts.Errors[2].startsWith(QStringLiteral("Save Mosaic Picture|")));
        QVERIFY(prompts.Errors[2].contains(noFormat));
        QVERIFY(!QFile::exists(noFormat));
        QCOMPARE(w.document().Network.CrackCount(), paths);
    }

    void savePicWritesTheMosaicLayerByExtension()
    {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        LayerView* mosaic = w.canvas()->MosaicLayer();
        // The pixel is written straight into the layer's bitmap, and BitmapChanged makes the layer
        // take the change.
        mosaic->Pixels().setPixel(10, 20, 0xFF123456);
        mosaic->BitmapChanged();

        const QString png = dir.filePath(QStringLiteral("m.png"));
        const QString jpg = dir.filePath(QStringLiteral("m.jpg"));
        // Two names are queued and used in order by the two clicks: the PNG first, then the JPG.
        prompts.SaveNames << png << jpg;
        ClickButton(w, "Button_SavePic");
        QCOMPARE(prompts.AskedFiles.last().Title, QStringLiteral("Save Mosaic Picture"));
        QCOMPARE(prompts.AskedFiles.last().DefaultExt, QStringLiteral("png"));
        QCOMPARE(QtFileFilter(prompts.AskedFiles.last().Filter),
                 QStringLiteral("PNG (*.png);;JPG (*.jpg);;BMP (*.bmp);;other (*.*)"));
        ClickButton(w, "Button_SavePic");
        // Each file starts with its format's signature bytes, so the extension picks the encoder.
        QVERIFY(FileHead(png, 4) == QByteArray("\x89PNG"));
        QVERIFY(FileHead(jpg, 2) == QByteArray("\xFF\xD8"));
        const QImage back(png);
        QCOMPARE(back.size(), QSize(2000, 2000));
        // The PNG gives back the exact pixel; JPG compression is lossy, so only its size is
        // checked.
        QCOMPARE(back.pixel(10, 20), 0xFF123456u);
        QCOMPARE(QImage(jpg).size(), QSize(2000, 2000));
        QVERIFY(prompts.Errors.isEmpty());
    }

    void clearAsksThroughARealMessageBox()
    {
        ScriptedPrompts scripted;
        Prompts prompts = scripted.Make();
        // Only the yes/no question uses the standard prompt, so a real QMessageBox opens; every
        // other prompt stays scripted.
        prompts.AskYesNo = Prompts::Standard().AskYesNo;
        MainWindow w(prompts);
        QVERIFY(StartWindow(w));
        DrawDivider(w, 1000);
        const int paths = w.document().Network.CrackCount();

        auto answer = [&](QMessageBox::StandardButton button) {
            ClickButton(w, "Button_VClear");
            QMessageBox* box = nullptr;
            // QTRY polls the event loop until a visible message box is a child of the window; its
            // text and its No default are checked before the answer is clicked.
            QTRY_VERIFY((box = w.findChild<QMessageBox*>()) != nullptr && box->isVisible());
            QCOMPARE(box->text(), QStringLiteral("Clear Vector Drawing?"));
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            box->button(button)->click();
            // The next check waits until the box is gone.
            QTRY_VERIFY(w.findChild<QMessageBox*>() == nullptr);
        };
        // No keeps the divider; Yes resets the network to the four frame paths.
        answer(QMessageBox::No);
        QCOMPARE(w.document().Network.CrackCount(), paths);
        answer(QMessageBox::Yes);
        QCOMPARE(w.document().Network.CrackCount(), 4);
    }

    void zoomRulersAndScrolling()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        EditorCanvas* c = w.canvas();
        RulerView* rx = c->RulerX();
        RulerView* ry = c->RulerY();
        QCOMPARE(rx->objectName(), QStringLiteral("Image_rulerx"));
        // The rulers are 20 pixels thick and as long as the picture.
        QCOMPARE(rx->Bitmap.size(), QSize(2000, 20));
        QCOMPARE(ry->Bitmap.size(), QSize(20, 2000));
        QCOMPARE(rx->size(), QSize(2000, 20));
        QCOMPARE(ry->size(), QSize(20, 2000));
        // Lime background, ticks every 100 pixels (seen below the white label boxes).
        QCOMPARE(rx->Bitmap.pixel(50, 10), 0xFF00FF00u);
        // Ticks at 0, 100 and 1900 but not at 1950, which lies between two marks; the vertical
        // ruler has one at 700.
        QVERIFY(IsTick(rx->Bitmap.pixel(0, 10)));
        QVERIFY(IsTick(rx->Bitmap.pixel(100, 19)));
        QVERIFY(IsTick(rx->Bitmap.pixel(1900, 19)));
        QVERIFY(!IsTick(rx->Bitmap.pixel(1950, 19)));
        QVERIFY(IsTick(ry->Bitmap.pixel(19, 700)));
        // (92, 2) lies in a white label box.
        QCOMPARE(qRed(rx->Bitmap.pixel(92, 2)), 255); // a white label box
        QCOMPARE(qBlue(rx->Bitmap.pixel(92, 2)), 255);

        // Zoom 0.5: the layers and the surface shrink, the ruler marks close up, labels stay.
        Slider(w, "track_mainscale")->setValue(50);
        // Slider 50 gives zoom 0.5: layers and surface shrink to 1000, while the bitmaps keep
        // their 2000 pixels.
        QCOMPARE(w.settings().DisplayScale, 0.5f);
        QCOMPARE(c->VectorLayer()->size(), QSize(1000, 1000));
        QCOMPARE(c->RefLayer()->size(), QSize(1000, 1000));
        QCOMPARE(Surface(w)->size(), QSize(1000, 1000));
        QCOMPARE(rx->Bitmap.size(), QSize(2000, 20)); // the rulers are not scaled
        // The marks close up to every 50 ruler pixels: a tick at 50 and background at 75.
        QVERIFY(IsTick(rx->Bitmap.pixel(50, 19)));
        QCOMPARE(rx->Bitmap.pixel(75, 10), 0xFF00FF00u);
        QCOMPARE(c->VectorLayer()->Bitmap().size(), QSize(2000, 2000)); // pixels untouched
        QVERIFY(IsDark(c->VectorLayer()->Pixel(50, 1000)));
        // The pointer maps to picture pixels through the zoom.
        Move(w, {400, 300});
        // Move takes picture coordinates: at zoom 0.5, (400, 300) is surface point (200, 150), and
        // the label still shows picture coordinates.
        QCOMPARE(LabelText(w, "Label_SBXY"), QStringLiteral("Cursor Pos: X400 Y300"));
        QCOMPARE(SurfacePoint(w, {400, 300}), QPoint(200, 150));
        ClickButton(w, "Button_Polyline");
        DrawLine(w, {{400, 300}, {1200, 300}});
        QVERIFY(IsDark(c->VectorLayer()->Pixel(800, 300)));
        // Shown at half size: the path lies at y = 150 of the canvas.
        const QImage shown = GrabCanvas(w);
        // The grab is at half size, so picture point (800, 300) on the path shows at (400, 150).
        QCOMPARE(shown.size(), QSize(1000, 1000));
        QVERIFY(qGray(shown.pixel(400, 150)) < 100);

        // Rulers follow the scroll view's viewport.
        Slider(w, "track_mainscale")->setValue(100);
        // At zoom 1 again, scrolling by 300 and 120 shifts the rulers by the same amounts,
        // negated.
        QScrollArea* scroll = c->ScrollView();
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 300);
        scroll->horizontalScrollBar()->setValue(300);
        scroll->verticalScrollBar()->setValue(120);
        QCOMPARE(rx->pos(), QPoint(-300, 0));
        QCOMPARE(ry->pos(), QPoint(0, -120));
    }

    void opacitySlidersHideAndShowLayers()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        EditorCanvas* c = w.canvas();
        // The mosaic layer is filled red and the grid turned off, so the sample pixel shows the
        // layers alone.
        c->MosaicLayer()->Pixels().fill(0xFFFF0000);
        c->MosaicLayer()->BitmapChanged();
        w.settings().DisplayOption.ShowGrid = 0;
        w.RepaintSurface();

        Slider(w, "TrackBar_mosaicop")->setValue(100);
        QCOMPARE(c->MosaicLayer()->Opacity(), 1.0);
        // At full mosaic opacity the sample pixel is pure red.
        QCOMPARE(GrabCanvas(w).pixel(700, 700), 0xFFFF0000u);
        Slider(w, "TrackBar_mosaicop")->setValue(0);
        Slider(w, "TrackBar_refOp")->setValue(100);
        QCOMPARE(c->MosaicLayer()->Opacity(), 0.0);
        QCOMPARE(GrabCanvas(w).pixel(700, 700), 0xFFFFFFFFu); // the white reference alone
        Slider(w, "TrackBar_sobelOp")->setValue(35);
        // The edge layer's opacity follows its slider: 35 gives 0.35.
        QCOMPARE(c->EdgeLayer()->Opacity(), 0.35);
        // The vector layer stays opaque whatever the sliders say.
        Slider(w, "TrackBar_refOp")->setValue(0);
        QCOMPARE(GrabCanvas(w).pixel(50, 1000), 0xFF191970u);
    }

    void optionsWindowEditsTheDisplayOptions()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        ClickButton(w, "Button_DisplayOption");
        OptionWindow* o = w.optionWindow();
        QVERIFY(o->isVisible());
        QCOMPARE(o->windowTitle(), QStringLiteral("Option"));
        // Starting values: grid shown, line IDs hidden, line size box 1.5 and base line width 2.0.
        QVERIFY(o->ShowGridBox()->isChecked());
        QVERIFY(!o->ShowLineIDBox()->isChecked());
        QCOMPARE(o->LineSizeBox()->value(), 1.5);
        QCOMPARE(w.settings().DisplayOption.BaseLineWidth, 2.0f);

        // The guide comes and goes with the check box, at once: along the dashed quarter line
        // x = 500 the canvas differs from its plain neighbourhood only while the guide is shown.
        auto guideShown = [&] {
            const QImage img = GrabCanvas(w);
            for (int y = 600; y < 640; ++y)
                if (img.pixel(500, y) != img.pixel(530, y))
                    return true;
            return false;
        };
        // guideShown compares x = 500 with x = 530 over 40 rows, so a gap in the dashes at one row
        // does not hide the guide.
        QVERIFY(guideShown());
        // The check box takes effect at once, without OK.
        o->ShowGridBox()->setChecked(false);
        QCOMPARE(w.settings().DisplayOption.ShowGrid, 0);
        QVERIFY(!guideShown());
        o->ShowGridBox()->setChecked(true);
        QVERIFY(guideShown());

        // OK copies the boxes; the vector layer keeps its colours until the next canvas click.
        DrawDivider(w, 1000);
        // OK copies the boxes into the display options; the selected-region colour follows the
        // selected-line colour, and the border colour stays as it was.
        o->LineColorBox()->SetColor(0xFFFF0000);
        o->SelectedLineColorBox()->SetColor(0xFF0000FF);
        o->LineSizeBox()->setValue(3.0);
        o->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
        const TDisplayOption& opt = w.settings().DisplayOption;
        QCOMPARE(opt.LineColor, 0xFFFF0000u);
        QCOMPARE(opt.LineSelectedColor, 0xFF0000FFu);
        QCOMPARE(opt.RegionSelectedColor, 0xFF0000FFu);
        QCOMPARE(opt.BaseLineWidth, 3.0f);
        QCOMPARE(opt.LineBorderColor, 0xFF191970u);
        // Right after OK the divider still has its old dark colour; the canvas click redraws it in
        // red.
        QVERIFY(IsDark(w.canvas()->VectorLayer()->Pixel(700, 1000)));
        Click(w, {1500, 300});
        QCOMPARE(w.canvas()->VectorLayer()->Pixel(700, 1000), 0xFFFF0000u);
        QVERIFY(o->isVisible()); // OK leaves the window open
    }

    void magnifierRedrawAndTool()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        ClickButton(w, "Button_Polyline");
        DrawLine(w, {{100, 100}, {300, 300}});
        ClickButton(w, "Button_Magnifier");
        MagnifierWindow* m = w.magnifierWindow();
        QVERIFY(m->isVisible());
        QCOMPARE(m->windowTitle(), QStringLiteral("Form3"));
        ImageView* view = m->findChild<ImageView*>(QStringLiteral("Image_mag"));
        // The view has no bitmap before its first redraw, and a tool click does not make one.
        QVERIFY(view->Bitmap.isNull());
        Click(w, {200, 200}); // nothing to draw into before the first redraw
        QVERIFY(view->Bitmap.isNull());

        // Scale 4 and offset -100 map picture (x, y) to ((x - 100) × 4, (y - 100) × 4): (100, 100)
        // to (0, 0), (200, 200) to (400, 400), (300, 300) to (800, 800).
        m->findChild<QDoubleSpinBox*>(QStringLiteral("NumberBoxscale"))->setValue(4);
        m->findChild<QSpinBox*>(QStringLiteral("NumberBoxx"))->setValue(-100);
        m->findChild<QSpinBox*>(QStringLiteral("NumberBoxy"))->setValue(-100);
        m->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QCOMPARE(view->Bitmap.size(), QSize(2000, 2000));
        // (100,100) at the origin, (300,300) at (800,800), the diagonal between them.
        QVERIFY(IsDark(view->Bitmap.pixel(400, 400)));
        QVERIFY(IsDark(view->Bitmap.pixel(790, 790)));
        // View (400, 300) is picture (200, 175), off the diagonal, so it is transparent.
        QCOMPARE(qAlpha(view->Bitmap.pixel(400, 300)), 0);

        // A tool click centres the clicked point in the 800 x 800 view. No path end lies within 40
        // of (250, 250), so nothing is listed; a click next to an end lists that path.
        const QString before = w.messageBox()->toPlainText();
        // The click centres picture (250, 250) at view (400, 400); picture (200, 200) then lands
        // at 400 + (200 - 250) × 4 = 200, and with no path end within 40 the message box is
        // unchanged.
        Click(w, {250, 250});
        QCOMPARE(w.messageBox()->toPlainText(), before);
        QVERIFY(IsDark(view->Bitmap.pixel(400, 400)));
        QVERIFY(IsDark(view->Bitmap.pixel(200, 200))); // (200,200) of the picture
        QCOMPARE(qAlpha(view->Bitmap.pixel(400, 200)), 0);
        // (295, 295) lies within 40 of the end at (300, 300), so a listing is added.
        Click(w, {295, 295});
        QVERIFY(w.messageBox()->toPlainText().size() > before.size());
    }

    void buildLayersFollowsTheProjectSize()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        // The mosaic layer is made red first, to show that rebuilding the layers clears it.
        w.canvas()->MosaicLayer()->Pixels().fill(0xFFFF0000);
        // The new project size is set first, so BuildLayers and the vector redraw work at 1050 ×
        // 1200.
        w.session().NewProject(QStringLiteral("narrow"), 1050, 1200, 50.8f);
        w.BuildLayers();
        w.RedrawVectorLayer();
        EditorCanvas* c = w.canvas();
        for (LayerView* layer : {c->RefLayer(), c->EdgeLayer(), c->MosaicLayer(), c->VectorLayer()}) {
            QCOMPARE(layer->PictureSize(), QSize(1050, 1200));
            QCOMPARE(layer->size(), QSize(1050, 1200));
        }
        QCOMPARE(c->MosaicLayer()->Pixel(500, 500), 0x00FFFFFFu); // cleared, not left red
        QVERIFY(w.document().MosaicBitmap.isNull()); // made anew when the photo mosaic first draws
        QCOMPARE(Surface(w)->size(), QSize(1050, 1200));
        // The rulers take the new width and height along their length.
        QCOMPARE(c->RulerX()->Bitmap.size(), QSize(1050, kRulerThickness));
        QCOMPARE(c->RulerY()->Bitmap.size(), QSize(kRulerThickness, 1200));
        // HCC = 11: the mark of 1000 is inside, the label 1100 falls past the picture's edge.
        QCOMPARE(w.document().Prjcfg.HCC, 11);
        QVERIFY(IsTick(c->RulerX()->Bitmap.pixel(1000, 19)));
        // The right border path lies at x = 1000, 50 in from the 1050 edge, as the left one lies
        // at 50.
        QVERIFY(IsDark(c->VectorLayer()->Pixel(1000, 600))); // the right border path
    }

    void pointerMovesDoNotRedrawTheVectorLayer()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        // Thousands of short paths in a grid.
        CrackNetwork& net = w.session().Unrecorded().Network;
        // 3000 short diagonal paths in 60 columns and 50 rows, 30 pixels apart, from (100, 100) to
        // (1870, 1570), added straight to the network.
        for (int i = 0; i < 3000; ++i) {
            TcrackPathA p;
            p.ct = 2;
            const float x = 100.0f + float(i % 60) * 30.0f;
            const float y = 100.0f + float(i / 60) * 30.0f;
            p.pn[0].P = {x, y};
            p.pn[1].P = {x + 12.0f, y + 9.0f};
            AddCrackPath(net, p);
        }
        w.RedrawVectorLayer();
        // A QImage's cacheKey changes when its pixels are modified, so an unchanged key means no
        // redraw happened.
        const qint64 drawn = w.canvas()->VectorLayer()->Bitmap().cacheKey();
        for (Tool tool : {Tool::Spline, Tool::Tearer, Tool::Ellipse, Tool::LinePicker}) {
            w.ChooseTool(tool);
            // The key is taken again after each tool change, since choosing a tool may redraw;
            // only the pointer moves must not.
            const qint64 afterTool = w.canvas()->VectorLayer()->Bitmap().cacheKey();
            for (int i = 0; i < 20; ++i)
                Move(w, {float(300 + 37 * i), float(400 + 23 * i)});
            QCOMPARE(w.canvas()->VectorLayer()->Bitmap().cacheKey(), afterTool);
        }
        // A press does redraw: the key differs from the one after the first redraw.
        Click(w, {1950, 1950}); // a press redraws
        QVERIFY(w.canvas()->VectorLayer()->Bitmap().cacheKey() != drawn);
    }

    void regionPreviewSavesAtProjectSize()
    {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        MakeTwoRegions(w);
        RegionPreviewWindow* p = w.regionPreviewWindow();
        QCOMPARE(p->windowTitle(), QStringLiteral("Region Preview"));
        const QString png = dir.filePath(QStringLiteral("regions.png"));
        prompts.SaveNames << png;
        p->findChild<QPushButton*>(QStringLiteral("Button_SavePic"))->click();
        // No filter is given for this save request.
        QCOMPARE(prompts.AskedFiles.last().Filter, QString());
        const QImage back(png);
        QCOMPARE(back.size(), QSize(2000, 2000));
        // The saved picture matches the preview pixel for pixel at (500, 500) and is white at (20,
        // 20), outside the frame.
        QCOMPARE(back.pixel(500, 500), p->View()->Bitmap.pixel(500, 500));
        QCOMPARE(back.pixel(20, 20), 0xFFFFFFFFu);
        // Closing hides the preview window.
        p->close();
        QVERIFY(!p->isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
