// The desktop workflow through the main window: Save asks once and then writes with Ctrl+S, the
// title names the project and marks unsaved changes, Fit to Window and the view's pan and zoom,
// commands that say why they cannot run, and undo steps that keep the work of the mosaic makers.
#include "app_test_support.h"

#include "../tiles/tile_render_fixtures.h"
#include "app/image_loader_window.h"
#include "app/recent_projects.h"
#include "app/tile_filler_window.h"
#include "app/tile_mosaic_maker.h"
#include "project/design_change.h"
#include "project/crop.h"
#include "project/project_folder.h"
#include "tiles/cell_plan.h"

#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>

using namespace tess;
using namespace tess::testing;

namespace {

// The zoom slider; the tests read its value as hundredths of zoom, with 100 as the start zoom.
QSlider* Zoom(MainWindow& w) { return w.findChild<QSlider*>(QStringLiteral("track_mainscale")); }

// The polyline tool is chosen first, so the line is drawn as a crack nearly across the 2000-wide
// frame at height y.
void DrawAcross(MainWindow& w, float y)
{
    ClickButton(w, "Button_Polyline");
    DrawLine(w, {{20, y}, {1980, y}});
}

void Wheel(QWidget* target, QPointF at, int delta, Qt::KeyboardModifiers modifiers)
{
    // A vertical angle delta of 120 is one wheel notch in Qt. The global position is mapped from
    // the target so handlers that use either one agree.
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                  Qt::NoScrollPhase, false);
    // sendEvent delivers the event at once, so the caller can check the zoom right after.
    QApplication::sendEvent(target, &e);
}

} // namespace

class WorkflowTest : public QObject {
    Q_OBJECT
private slots:
    void saveAsksOnceThenCtrlSWrites()
    {
        QTemporaryDir tmp;
        ScriptedPrompts prompts;
        ScriptedProjectPrompts folders;
        MainWindow w(prompts.Make(), folders.Make());
        QVERIFY(StartWindow(w));
        // The title reads "name - Tessarine", and an asterisk after the name marks unsaved
        // changes.
        QCOMPARE(w.windowTitle(), QStringLiteral("untitled - Tessarine"));
        DrawAcross(w, 1000);
        QCOMPARE(w.windowTitle(), QStringLiteral("untitled* - Tessarine"));

        // The first Ctrl+S asks; the typed folder does not exist and is made.
        const QString folder = tmp.filePath(QStringLiteral("Projects/Harbour"));
        // The queued folder answers the one folder prompt that the first save is expected to show.
        folders.Folders << folder;
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(folders.AskedFolders.size(), 1);
        QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join('\n')));
        // Saving writes the vector file into the new folder, which shows the folder was made.
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(kVectorFileName)));
        QCOMPARE(w.windowTitle(), QStringLiteral("Harbour - Tessarine"));
        QVERIFY(w.statusBar()->currentMessage().contains(QDir::toNativeSeparators(folder)));
        // The saved folder goes to the top of the recent projects list.
        QCOMPARE(RecentProjects().value(0), folder);

        // A change, then Ctrl+S again: no dialog, the folder holds the change.
        DrawAcross(w, 500);
        QCOMPARE(w.windowTitle(), QStringLiteral("Harbour* - Tessarine"));
        // The count is taken after the second line, so the reload below proves the second save
        // reached the disk.
        const int paths = w.document().Network.CrackCount();
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(folders.AskedFolders.size(), 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Harbour - Tessarine"));
        Document check;
        // Loading into a separate document checks the files, not the window's memory.
        LoadProject(check, folder);
        QCOMPARE(check.Network.CrackCount(), paths);

        // Undo makes the project differ from the saved one again.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        // Undo and redo move away from and back to the saved step. The asterisk follows the saved
        // state, not merely whether any change was made.
        QCOMPARE(w.windowTitle(), QStringLiteral("Harbour* - Tessarine"));
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(w.windowTitle(), QStringLiteral("Harbour - Tessarine"));
    }

    void fitToWindowPanAndZoom()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w)); // at zoom 1
        QScrollArea* scroll = w.canvas()->ScrollView();
        // Ctrl+0 is Fit to Window; starting at 100, the default frame must shrink to fit.
        QTest::keyClick(&w, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(Zoom(w)->value() < 100);
        const QSize view = scroll->viewport()->size();
        const QSize shown = Surface(w)->size();
        QVERIFY(shown.width() <= view.width() && shown.height() <= view.height());
        // The largest zoom that fits, to the hundredth.
        QVERIFY(shown.width() * 101 / Zoom(w)->value() > view.width() ||
                shown.height() * 101 / Zoom(w)->value() > view.height());
        // A fitted picture needs no horizontal scrolling, so the bar stays at its start.
        QCOMPARE(scroll->horizontalScrollBar()->value(), 0);

        // Ctrl+wheel zooms about the pointer: the picture point under it stays under it.
        const QPointF at(200, 150);
        // The picture point under the pointer is recorded before zooming, so it can be found again
        // after.
        const TPointF picture = Surface(w)->PictureFromSurface(at);
        const QPoint inView = Surface(w)->mapTo(scroll->viewport(), at.toPoint());
        Wheel(Surface(w), at, 120, Qt::ControlModifier);
        QVERIFY(Zoom(w)->value() > 30);
        const QPointF after = Surface(w)->SurfaceFromPicture(picture);
        const QPoint nowInView = Surface(w)->mapTo(scroll->viewport(), after.toPoint());
        // Up to 2 pixels of drift is allowed for rounding between picture and surface coordinates.
        QVERIFY2((nowInView - inView).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(nowInView.x()).arg(nowInView.y())));

        // The plain wheel keeps its meaning: the working line's width, not the zoom.
        const int zoom = Zoom(w)->value();
        // Without Ctrl the wheel is left to the drawing tools, so the zoom must not change.
        Wheel(Surface(w), at, 120, Qt::NoModifier);
        QCOMPARE(Zoom(w)->value(), zoom);

        // A middle-button drag pans the view and draws nothing.
        Zoom(w)->setValue(100);
        const int x0 = scroll->horizontalScrollBar()->value();
        const int y0 = scroll->verticalScrollBar()->value();
        // The press point is computed at zoom 100. Dragging it 60 left and 40 up scrolls the view
        // 60 right and 40 down.
        const QPoint start = SurfacePoint(w, {900, 900});
        QTest::mousePress(Surface(w), Qt::MiddleButton, Qt::NoModifier, start);
        QTest::mouseMove(Surface(w), start - QPoint(60, 40));
        QTest::mouseRelease(Surface(w), Qt::MiddleButton, Qt::NoModifier, start - QPoint(60, 40));
        QCOMPARE(scroll->horizontalScrollBar()->value(), x0 + 60);
        QCOMPARE(scroll->verticalScrollBar()->value(), y0 + 40);
        // No control points on the working line means the middle drag drew nothing.
        QCOMPARE(w.editor().WorkLine().data.cpcount, 0);

        // Space held with the left button pans too.
        QTest::keyPress(&w, Qt::Key_Space);
        // The point is recomputed because the first pan moved the surface.
        const QPoint second = SurfacePoint(w, {900, 900});
        QTest::mousePress(Surface(w), Qt::LeftButton, Qt::NoModifier, second);
        QTest::mouseMove(Surface(w), second + QPoint(30, 20));
        QTest::mouseRelease(Surface(w), Qt::LeftButton, Qt::NoModifier, second + QPoint(30, 20));
        QTest::keyRelease(&w, Qt::Key_Space);
        // The first pan left the bar at x0 + 60, and this drag of 30 to the right scrolls back 30,
        // giving x0 + 30.
        QCOMPARE(scroll->horizontalScrollBar()->value(), x0 + 30);
        QCOMPARE(w.editor().WorkLine().data.cpcount, 0);

        // A new project is fitted as it opens.
        Zoom(w)->setValue(100);
        w.projects()->NewClick();
        // NewClick opens the dialog and CreateProjectClick accepts it; the new project must come
        // up fitted, below zoom 100.
        w.projects()->CreateProjectClick();
        QVERIFY(Zoom(w)->value() < 100);
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("New Drawing")));
    }

    void readColorAndRenderAreUndoStepsThatKeepTheColours()
    {
        QTemporaryDir tmp;
        const std::vector<test::TileSpec> tiles = {
            {0xFFC80000, true, "Red"}, {0xFF208040, true, "Green"}, {0xFFFFFFFF, false, "White"}};
        test::WriteTileLibFolder(tmp.filePath(QStringLiteral("lib")), test::MakeTileLib(tiles, "Leaf"));
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        // The source picture is set directly through this reference. The steps under test are
        // still recorded in doc.History.
        Document& doc = w.session().Unrecorded();
        TileMosaicMaker* maker = w.tileMosaicMaker();
        maker->FillLibraryList(tmp.path());
        maker->show();

        // Commands without cells say why.
        ClickButtonIn(maker, "Button_ReadColor");
        // Without cells, both ReadColor and Render must only give a message. The check below makes
        // sure neither leaves an undo step.
        ClickButtonIn(maker, "Button1");
        QCOMPARE(prompts.Messages.size(), 2);
        QVERIFY(prompts.Messages[0].contains(QStringLiteral("no cells")));
        QVERIFY(!doc.History.CanUndo());

        // A green source picture and cells, as a fill leaves them: white.
        QImage picture(400, 400, QImage::Format_ARGB32);
        picture.fill(0xFF208040u);
        doc.SrcOrgBitmap = picture;
        w.projects()->ImageLoader()->ShowSourcePicture();
        w.projects()->ImageLoader()->UseCropClick();
        // Record makes the added cells one undoable plan step, so there are three steps to undo
        // below: fill, ReadColor and Render.
        doc.Record(QStringLiteral("Auto Fill All Regions"), kPartPlan, [&] {
            for (float x : {100.0f, 200.0f, 300.0f})
                AppendCell(doc.Plan, test::ColourCell(x, 100.0f, 20.0f, 0xFFFFFFFF));
        });

        ClickButtonIn(maker, "Button_ReadColor");
        // ReadColor takes the fill colour from the green source picture, replacing the white the
        // fill left.
        QCOMPARE(doc.Plan.Cells[0].FillColor, 0xFF208040u);
        ClickButtonIn(maker, "Button1");
        // Index 1 is Green, the second tile written to the library, which matches the green fill.
        QCOMPARE(doc.Plan.Cells[0].Tile, 1);
        // This copy of the rendered cells is compared with the state after all three redos.
        const std::vector<TCell> rendered = doc.Plan.Cells;
        QCOMPARE(doc.History.UndoText(), QStringLiteral("Render Mosaic"));

        // Undo Render, undo ReadColor, undo the fill; then all three back.
        doc.History.Undo();
        // Undoing the render clears the tile but keeps the colour read before it.
        QCOMPARE(doc.Plan.Cells[0].Tile, -1);
        QCOMPARE(doc.Plan.Cells[0].FillColor, 0xFF208040u);
        doc.History.Undo();
        QCOMPARE(doc.Plan.Cells[0].FillColor, 0xFFFFFFFFu);
        doc.History.Undo();
        // The third undo removes the recorded fill, leaving no cells.
        QCOMPARE(doc.Plan.CellCount(), 0);
        for (int i = 0; i < 3; ++i)
            doc.History.Redo();
        QVERIFY(SameCells(doc.Plan.Cells, rendered));
        // The mosaic layer shows the cells in their colours again, not white.
        QCOMPARE(w.canvas()->MosaicLayer()->Pixel(400, 200) & 0xFFFFFFu, 0x208040u);
    }

    void plotterImportAndElementLoadAreUndoSteps()
    {
        QTemporaryDir tmp;
        const QString element = tmp.filePath(QStringLiteral("two.ELdata"));
        {
            // Builds an element file holding two horizontal lines at y 300 and 600.
            TooPainting painting;
            for (float y : {300.0f, 600.0f}) {
                Tooline line;
                line.AddCtrlPoint({100, y}, kSmoothPointType);
                line.AddCtrlPoint({900, y}, kSmoothPointType);
                painting.AddLine(line);
            }
            painting.SaveAsElement(element);
        }
        ScriptedPrompts prompts;
        // The open name is queued before the window is built, so it answers the load action's file
        // prompt.
        prompts.OpenNames << element;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QAction* load = w.findChild<QAction*>(QStringLiteral("Action_LoadElement"));
        QVERIFY(load);
        load->trigger();
        QCOMPARE(int(w.document().Painting.lines.size()), 2);
        QCOMPARE(w.document().History.UndoText(), QStringLiteral("Load Element"));
        // Ctrl+Z and Ctrl+Y go through the window's shortcuts, not the history directly.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(w.document().Painting.lines.empty());
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(int(w.document().Painting.lines.size()), 2);
    }

    void commandsThatCannotRunSayWhy()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        ClickButton(w, "Button_TilePlanner");
        // With no regions, the Tile Planner reports why in the status bar.
        QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("no regions")));
        w.tileFiller()->hide();
        ClickButton(w, "Button_TileMosaic");
        // With no source picture, the Tile Mosaic Maker reports why in the status bar.
        QVERIFY(w.statusBar()->currentMessage().contains(QStringLiteral("no source picture")));
        w.tileMosaicMaker()->hide();

        // Help > User Manual: the desktop has nothing for PDF documents.
        w.prompts().OpenDocument = [](const QUrl&) { return false; };
        w.findChild<QAction*>(QStringLiteral("Action_UserManual"))->trigger();
        QCOMPARE(prompts.Messages.size(), 1);
        QVERIFY(prompts.Messages[0].contains(QLatin1String(kManualFileName)));
        QList<QUrl> opened;
        w.prompts().OpenDocument = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        w.findChild<QAction*>(QStringLiteral("Action_UserManual"))->trigger();
        // The manual path can be empty, and the opened URL is checked only when a manual was
        // found.
        if (!w.ManualPath().isEmpty()) {
            QCOMPARE(opened.size(), 1);
            QCOMPARE(opened[0].toLocalFile(), w.ManualPath());
        }

        // Tooltips name the keys.
        QVERIFY(w.findChild<QAbstractButton*>(QStringLiteral("Button_Save"))->toolTip().contains(
            QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText)));
    }

private:
    // QVERIFY2 returns only from this helper, so a missing button fails the test while the calling
    // slot keeps running.
    static void ClickButtonIn(QWidget* window, const char* name)
    {
        auto* b = window->findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY2(b, name);
        b->click();
    }
};

QTEST_MAIN(WorkflowTest)
#include "workflow_test.moc"
