// The menu bar of the main window: its menus and entries with their shortcuts, entries that act
// through the window's buttons, and the line services: G-code export of an imported plotter
// drawing, element files, and tiles along the working line.
#include "app_test_support.h"
#include "plotter_fixture.h"

#include "app/main_menu.h"
#include "app/plt_loader_dialog.h"
#include "drawing/gcode.h"
#include "drawing/line_tiles.h"
#include "drawing/painting.h"
#include "drawing/stroke.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstring>

using namespace tess;
using namespace tess::testing;

namespace {

// Looks the action up by object name among all descendants of the window, so an entry is found
// whether it sits in a menu or on the window itself; a name that is not there gives nullptr.
QAction* Action(MainWindow& w, const char* name) { return w.findChild<QAction*>(QLatin1String(name)); }

// Returns the first menu under the menu bar whose own action list holds the action, or nullptr
// when none does; findChildren searches the whole tree, so submenus are searched as well.
QMenu* MenuOf(MainWindow& w, QAction* action)
{
    for (QMenu* menu : w.menuBar()->findChildren<QMenu*>())
        if (menu->actions().contains(action))
            return menu;
    return nullptr;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, so a missing export shows up as a failed
    // comparison in the caller instead of an error here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Imports the fixture drawing through the menu entry and the dialog.
void ImportDrawing(MainWindow& w, ScriptedPrompts& prompts, const QString& file, const QStringList& text)
{
    // A failed QVERIFY here returns from this helper only, so the calling test keeps running after
    // it and is still marked failed.
    QVERIFY(WriteText(file, text));
    Action(w, "Action_ImportPlt")->trigger();
    auto* dialog = w.findChild<PltLoaderDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    // The file name is queued only once the dialog is open and before its import button is
    // clicked, because that click is what asks for the file to open.
    prompts.OpenNames << file;
    dialog->findChild<QPushButton*>(QStringLiteral("Button_importPlt"))->click();
    QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join(QLatin1Char('\n'))));
    // The dialog hiding itself is what marks the import as finished.
    QVERIFY(!dialog->isVisible());
}

// G-code lines a painting gives, counted from its lines: the first lift, and per line the
// drawing's opening move, the line's own opening move, 200 moves per piece and the closing lift
// (with sharp points everywhere a line of n points has n - 1 pieces; one point, none).
qsizetype ExpectedSharpGcodeLines(const TooPainting& painting)
{
    // Starts at 1 for the first lift; a two-point line then adds 3 + 200 × 1 = 203 lines, so a
    // painting of that one line gives 204.
    qsizetype n = 1;
    // std::max keeps a line of zero or one point from taking pieces away from the count.
    for (const Tooline& line : painting.lines)
        n += 3 + 200 * std::max(0, line.data.cpcount - 1);
    return n;
}

// Compares the 3 × 3 block around p, with p truncated to whole pixels, so an edge drawn a pixel
// off the computed point still counts as a change.
bool Differs(const QImage& a, const QImage& b, TPointF p)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (a.pixel(int(p.x) + dx, int(p.y) + dy) != b.pixel(int(p.x) + dx, int(p.y) + dy))
                return true;
    return false;
}

} // namespace

class MainMenuTest : public QObject {
    Q_OBJECT
private slots:
    void menusCarryTheCommandsWithTheirShortcuts()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        // The menu must be owned by the window; the second BuildMainMenu call must hand back the
        // same menu instead of building another.
        MainMenu* menu = BuildMainMenu(w);
        QVERIFY(menu && menu->parent() == &w);
        QCOMPARE(BuildMainMenu(w), menu); // once per window
        QVERIFY(StartWindow(w));

        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        // Top-level titles in this exact order, with & marking each menu's mnemonic letter.
        QCOMPARE(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                                      QStringLiteral("&Tools"), QStringLiteral("&Help")}));

        // Each row pairs an entry's object name with the object name of its menu and the shortcut
        // it must carry; an empty QKeySequence means the entry must have no shortcut at all.
        const struct {
            const char* action;
            const char* menu;
            QKeySequence keys;
        } entries[] = {
            {"Action_New", "Menu_File", QKeySequence::New},
            {"Action_Load", "Menu_File", QKeySequence::Open},
            {"Action_Save", "Menu_File", QKeySequence::Save},
            {"Action_SaveAs", "Menu_File", QKeySequence::SaveAs},
            {"Action_LoadPic", "Menu_File", {}},
            {"Action_SavePic", "Menu_File", {}},
            {"Action_VLoad", "Menu_File", {}},
            {"Action_VSave", "Menu_File", {}},
            {"Action_ImportPlt", "Menu_File", QKeySequence(Qt::CTRL | Qt::Key_I)},
            {"Action_ExportGcode", "Menu_File", QKeySequence(Qt::CTRL | Qt::Key_E)},
            {"Action_LoadElement", "Menu_File", {}},
            {"Action_SaveElement", "Menu_File", {}},
            {"Action_Exit", "Menu_File", QKeySequence(Qt::CTRL | Qt::Key_Q)},
            {"Action_ClearWorkLine", "Menu_Edit", QKeySequence(Qt::Key_Escape)},
            {"Action_DeleteCtrlPoint", "Menu_Edit", QKeySequence::Delete},
            {"Action_SharpPoints", "Menu_Edit", QKeySequence(Qt::Key_S)},
            {"Action_ArraySwitch", "Menu_Edit", QKeySequence(Qt::Key_A)},
            {"Action_DelLine", "Menu_Edit", {}},
            {"Action_TrimAll", "Menu_Edit", {}},
            {"Action_VClear", "Menu_Edit", {}},
            {"Action_Spline", "Menu_Tools", {}},
            {"Action_Polyline", "Menu_Tools", {}},
            {"Action_Tearer", "Menu_Tools", {}},
            {"Action_ClosedSP", "Menu_Tools", {}},
            {"Action_Polygon", "Menu_Tools", {}},
            {"Action_Ellipse", "Menu_Tools", {}},
            {"Action_Magnifier", "Menu_Tools", {}},
            {"Action_LinePicker", "Menu_Tools", {}},
            {"Action_RegionPicker", "Menu_Tools", {}},
            {"Action_LayTiles", "Menu_Tools", QKeySequence(Qt::CTRL | Qt::Key_T)},
            {"Action_Rebuild", "Menu_Tools", {}},
            {"Action_TilePlanner", "Menu_Tools", {}},
            {"Action_PhotoMosaic", "Menu_Tools", {}},
            {"Action_TileMosaic", "Menu_Tools", {}},
            {"Action_DisplayOption", "Menu_Tools", {}},
            {"Action_FitToWindow", "Menu_View", QKeySequence(Qt::CTRL | Qt::Key_0)},
            {"Action_UserManual", "Menu_Help", QKeySequence::HelpContents},
            {"Action_Info", "Menu_Help", {}},
        };
        // For each row the entry must exist, have a visible text, sit directly in the named menu
        // and carry exactly that key sequence.
        for (const auto& e : entries) {
            QAction* a = Action(w, e.action);
            QVERIFY2(a, e.action);
            QVERIFY2(!a->text().isEmpty(), e.action);
            QMenu* m = MenuOf(w, a);
            QVERIFY2(m && m->objectName() == QLatin1String(e.menu), e.action);
            QCOMPARE(a->shortcut(), e.keys);
        }

        // Every key belongs to one command only: two window shortcuts on one key would cancel
        // each other. The buttons gave theirs to the menu.
        const QList<QAction*> keyActions = w.actions();
        // Window actions and every menu entry are merged into one set, so an action that is both
        // on the window and in a menu is checked once and does not clash with itself.
        QSet<QAction*> windowActions(keyActions.begin(), keyActions.end());
        for (QMenu* m : w.menuBar()->findChildren<QMenu*>())
            for (QAction* a : m->actions())
                windowActions.insert(a);
        QSet<QString> keys;
        for (QAction* a : windowActions)
            for (const QKeySequence& k : a->shortcuts()) {
                // Keys are compared by their text; the second action found using a key fails the
                // check, and the key is printed.
                QVERIFY2(!keys.contains(k.toString()), qPrintable(k.toString()));
                keys.insert(k.toString());
            }
        // Only buttons whose top-level window is the main window are checked; buttons inside
        // separate windows are left out.
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
            if (b->window() == &w)
                QVERIFY2(b->shortcut().isEmpty(), qPrintable(b->objectName()));

        // Entries of buttons follow the button: enabled state, and for tools the checked state.
        auto* newButton = w.findChild<QAbstractButton*>(QStringLiteral("Button_New"));
        QVERIFY(newButton->isEnabled());
        QVERIFY(Action(w, "Action_New")->isEnabled());
        // Disabling the button must disable its menu entry at once, and enabling it must bring the
        // entry back.
        newButton->setEnabled(false);
        QVERIFY(!Action(w, "Action_New")->isEnabled());
        newButton->setEnabled(true);
        QVERIFY(Action(w, "Action_New")->isEnabled());
        QVERIFY(Action(w, "Action_TrimAll")->isEnabled());

        // Spline is the starting tool, so its entry is the checked one before any choice.
        QVERIFY(Action(w, "Action_Spline")->isChecked());
        Action(w, "Action_Polyline")->trigger();
        QCOMPARE(w.settings().ToolMode, Tool::Polyline);
        QVERIFY(w.findChild<QAbstractButton*>(QStringLiteral("Button_Polyline"))->isChecked());
        QVERIFY(Action(w, "Action_Polyline")->isChecked());
        QVERIFY(!Action(w, "Action_Spline")->isChecked());
        // A second trigger must not uncheck the entry of the tool already chosen.
        Action(w, "Action_Polyline")->trigger(); // again: stays chosen
        QVERIFY(Action(w, "Action_Polyline")->isChecked());
        // A tool chosen with its button moves the check mark in the menu too, so the link works in
        // both directions.
        ClickButton(w, "Button_Ellipse");
        QVERIFY(Action(w, "Action_Ellipse")->isChecked());
        QVERIFY(!Action(w, "Action_Polyline")->isChecked());
        // Back to Spline so the canvas clicks further down add points to a working line.
        ClickButton(w, "Button_Spline");

        // Entries run the button's command.
        Action(w, "Action_SavePic")->trigger();
        // Each trigger records a file request whose title names the command the entry ran; no name
        // is queued, so each request ends at the dialog.
        QCOMPARE(prompts.AskedFiles.last().Title, kSavePicDialog.Title);
        Action(w, "Action_VLoad")->trigger();
        QCOMPARE(prompts.AskedFiles.last().Title, kOpenVectorDialog.Title);
        Action(w, "Action_Info")->trigger();
        QVERIFY(w.aboutWindow()->isVisible());
        // The about window is hidden and the main window made active again so that the window
        // shortcuts fire for the key clicks that follow.
        w.aboutWindow()->hide();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // Keys reach the menu's commands and the window's key actions put into "Edit".
        QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
        // Ctrl+E reached the G-code export: its file request is the last one recorded.
        QCOMPARE(prompts.AskedFiles.last().Title, kExportGcodeDialog.Title);
        Click(w, {300, 300});
        Click(w, {500, 300});
        QCOMPARE(w.editor().WorkLine().data.cpcount, 2);
        // Ctrl+T lays tiles along the two-point working line drawn by the clicks.
        QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(w.editor().WorkLine().Tilecount() > 0);
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(w.editor().WorkLine().data.cpcount, 0);
        QCOMPARE(w.editor().WorkLine().Tilecount(), 0); // the cleared line keeps no tiles

        QVERIFY(prompts.Errors.isEmpty());

        // With TESS_SCREENSHOT_DIR set, the open menus are written there as "menu_<name>.png".
        const QByteArray out = qgetenv("TESS_SCREENSHOT_DIR");
        // Screenshots are taken only when the variable is set and non-empty; the expression picks
        // the menus whose object name starts with "Menu_".
        if (!out.isEmpty()) {
            for (QMenu* m : w.menuBar()->findChildren<QMenu*>(QRegularExpression(QStringLiteral("^Menu_")))) {
                // Each menu pops up just under the menu bar and is grabbed only after it is
                // exposed, then hidden before the next one opens.
                m->popup(w.mapToGlobal(QPoint(0, w.menuBar()->height())));
                QVERIFY(QTest::qWaitForWindowExposed(m));
                QVERIFY(m->grab().save(QDir(QString::fromLocal8Bit(out))
                                           .filePath(QStringLiteral("menu_%1.png").arg(m->objectName()))));
                m->hide();
            }
        }

        // Exit must close the main window.
        Action(w, "Action_Exit")->trigger();
        QVERIFY(!w.isVisible());
    }

    void gcodeExportOfAnImportedPlotterDrawing()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QTemporaryDir dir;
        ImportDrawing(w, prompts, dir.filePath(QStringLiteral("drawing.plt")), PlotterDrawingLines());
        // The import fills the painting with kPlotterLineCount lines.
        QCOMPARE(int(w.document().Painting.lines.size()), kPlotterLineCount);

        // Cancelled: nothing is written.
        Action(w, "Action_ExportGcode")->trigger();
        // No save name is queued, so this export ends at the dialog; the request still records the
        // default extension and filter, and no .nc file appears.
        QCOMPARE(prompts.AskedFiles.last().DefaultExt, QStringLiteral("nc"));
        QCOMPARE(prompts.AskedFiles.last().Filter, QStringLiteral("G-code | *.nc"));
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.nc")}).isEmpty());

        const QString nc = dir.filePath(QStringLiteral("drawing.nc"));
        // The queued name answers the second export's save request.
        prompts.SaveNames << nc;
        Action(w, "Action_ExportGcode")->trigger();
        QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join(QLatin1Char('\n'))));
        const QByteArray text = ReadAll(nc);
        const QList<QByteArray> lines = text.split('\n');
        // Splitting at '\n' leaves an empty last piece when the text ends with a newline, which is
        // why size() - 1 is the number of lines.
        QCOMPARE(lines.last(), QByteArray()); // every line ends with a newline
        // The count must match both the formula over the imported lines and the fixed total for
        // the fixture drawing.
        QCOMPARE(lines.size() - 1, ExpectedSharpGcodeLines(w.document().Painting));
        QCOMPARE(lines.size() - 1, 68716);
        QCOMPARE(lines[0], QByteArray("G00 z-3"));
        // Line 0 starts at picture (0, 500): 2 pixels per millimetre at 50.8 pixels per inch.
        QCOMPARE(lines[1], QByteArray("G00 X0.0000 Y250.0000 Z-3.0000"));
        QCOMPARE(lines[2], lines[1]);
        // Only the position is fixed here; the Z value of this move is not checked.
        QVERIFY(lines[3].startsWith("G00 X0.0000 Y250.0000 Z"));
        QCOMPARE(lines[203], QByteArray("G00 z-3"));

        // GcodeText is run on a copy, with the 2000 × 2000 picture size and the document's drawing
        // ppi; the menu export must have written exactly these bytes, and the painted length is
        // read from the copy afterwards.
        TooPainting copy = w.document().Painting;
        const LineDrawContext context{2000, 2000, w.document().DrawingPPI()};
        QCOMPARE(text, GcodeText(copy, context));
        QVERIFY(copy.PaintedLength > 0.0f);
        // The message box reports the file name, the line count and the painted length rounded to
        // one decimal.
        QVERIFY(w.messageBox()->toPlainText().contains(
            QStringLiteral("drawing.nc: 68716 G-code lines, painted length %1 mm")
                .arg(double(copy.PaintedLength), 0, 'f', 1)));

        // A file that cannot be written is reported and leaves nothing behind.
        const QString unwritable = dir.filePath(QStringLiteral("no-such-folder/drawing.nc"));
        // A path inside a folder that does not exist: the one error recorded starts with the
        // command title and '|' and names the path.
        prompts.SaveNames << unwritable;
        Action(w, "Action_ExportGcode")->trigger();
        QCOMPARE(prompts.Errors.size(), 1);
        QVERIFY(prompts.Errors[0].startsWith(QStringLiteral("Export G-code|")));
        QVERIFY(prompts.Errors[0].contains(unwritable));
        // A failed write leaves no file at the path.
        QVERIFY(!QFileInfo::exists(unwritable));
    }

    void elementFilesRoundTripThroughTheMenu()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QTemporaryDir dir;
        const QString element = dir.filePath(QStringLiteral("drawing.ELdata"));

        // Nothing to save yet: a message, no dialog, no file.
        Action(w, "Action_SaveElement")->trigger();
        // With an empty painting the command shows one message and asks for no file.
        QCOMPARE(prompts.Messages.size(), 1);
        QVERIFY(prompts.AskedFiles.isEmpty());

        ImportDrawing(w, prompts, dir.filePath(QStringLiteral("drawing.plt")), PlotterDrawingLines());
        // A copy of the imported lines, kept for the byte comparison after loading.
        const std::vector<Tooline> saved = w.document().Painting.lines;
        prompts.SaveNames << element;
        Action(w, "Action_SaveElement")->trigger();
        QCOMPARE(prompts.AskedFiles.last().Title, kSaveElementDialog.Title);
        // The file holds 8 bytes plus 2444 per line, so any other size means a line was lost or
        // its record size changed.
        QCOMPARE(QFileInfo(element).size(), qint64(8 + 2444 * kPlotterLineCount));

        // Another drawing replaces the painting; loading the element appends the saved lines.
        ImportDrawing(w, prompts, dir.filePath(QStringLiteral("small.plt")),
                      {QStringLiteral("PU0 0;"), QStringLiteral("PD100 0;")});
        // The second import replaced the plotter drawing with its single line.
        QCOMPARE(int(w.document().Painting.lines.size()), 1);
        prompts.OpenNames << element;
        Action(w, "Action_LoadElement")->trigger();
        QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join(QLatin1Char('\n'))));
        QCOMPARE(prompts.AskedFiles.last().Title, kLoadElementDialog.Title);
        const TooPainting& painting = w.document().Painting;
        // The loaded lines are appended after the line already in the painting.
        QCOMPARE(int(painting.lines.size()), 1 + kPlotterLineCount);
        // Index 0 is still the small drawing's line, with its two points.
        QCOMPARE(painting.lines[0].data.cpcount, 2);
        for (int i = 0; i < kPlotterLineCount; ++i) {
            const Tooline& line = painting.lines[size_t(1 + i)];
            // Appended lines are numbered 1 to n in file order, come back as splines and are not
            // arrayed.
            QCOMPARE(line.ID, 1 + i);
            QCOMPARE(line.LineType, TLineType::LTbSPLine);
            QVERIFY(!line.IsArrayed);
            // Each line's data must equal, byte for byte, the data saved from the first import.
            QVERIFY(std::memcmp(&line.data, &saved[size_t(i)].data, sizeof(ToolineData)) == 0);
        }
        // Both drawings show: the small one, a stroke without height fitted by its width across
        // the middle, and the circle around it.
        const QImage& layer = w.canvas()->VectorLayer()->Bitmap();
        QVERIFY(DarkNear(layer, {1000, 1000}));
        QVERIFY(DarkNear(layer, {100, 1000}));
        QVERIFY(DarkNear(layer, {kFittedCircleCentre.x + kFittedCircleRadius, kFittedCircleCentre.y}));

        // A damaged element file adds nothing.
        const QByteArray whole = ReadAll(element);
        // The saved file without its last 100 bytes; the inner block closes the QFile, so the
        // bytes are on disk before the load reads them.
        const QString cut = dir.filePath(QStringLiteral("cut.ELdata"));
        {
            QFile f(cut);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(whole.left(whole.size() - 100));
        }
        prompts.OpenNames << cut;
        Action(w, "Action_LoadElement")->trigger();
        // One error naming the command title and the cut file, and the painting keeps its line
        // count, so no part of the damaged file is appended.
        QCOMPARE(prompts.Errors.size(), 1);
        QVERIFY(prompts.Errors[0].startsWith(QStringLiteral("Load Element|")));
        QVERIFY(prompts.Errors[0].contains(cut));
        QCOMPARE(int(painting.lines.size()), 1 + kPlotterLineCount);
    }

    void tilesAlongTheDrawnWorkingLine()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        Click(w, {300, 300});
        Click(w, {700, 300});
        // Two points and no tiles yet; the canvas is grabbed now so the drawn tiles can be told
        // apart later.
        QCOMPARE(w.editor().WorkLine().data.cpcount, 2);
        QCOMPARE(w.editor().WorkLine().Tilecount(), 0);
        const QImage before = GrabCanvas(w);

        Action(w, "Action_LayTiles")->trigger();
        const Tooline& line = w.editor().WorkLine();
        // The expected tiles come from a copy of the working line passed to LineToTiles, and the
        // command must give exactly those.
        Tooline expected;
        expected.assign(line);
        LineToTiles(expected);
        // The 400-pixel line gives more than 20 tiles.
        QVERIFY(line.Tilecount() > 20);
        QCOMPARE(line.Tilecount(), expected.Tilecount());
        QCOMPARE(line.data.cpcount, 2); // the line itself is unchanged
        for (int i = 0; i < line.Tilecount(); ++i) {
            const TtilePoly& t = line.Tiles[size_t(i)];
            // Each tile must equal its expected tile byte for byte, be a quadrilateral and be
            // centred on y = 300, since the line is horizontal there.
            QVERIFY(std::memcmp(&t, &expected.Tiles[size_t(i)], sizeof(TtilePoly)) == 0);
            QCOMPARE(t.Count, 4);
            QVERIFY(std::abs(t.Center.y - 300.0f) < 0.01f);
        }
        // The first tile is centred on the first clicked point.
        QCOMPARE(line.Tiles[0].Center, (TPointF{300, 300}));
        QVERIFY(w.messageBox()->toPlainText().contains(QStringLiteral("Tiles along line: %1").arg(line.Tilecount())));

        // The canvas shows the tiles: the top and bottom edges of each (away from the control-point
        // markers) are drawn where nothing was before.
        const QImage after = GrabCanvas(w);
        // The first two and last two tiles are skipped, as they lie near the markers at (300, 300)
        // and (700, 300); the top edge is taken between Pts[0] and Pts[1], the bottom edge between
        // Pts[2] and Pts[3].
        for (int i = 2; i < line.Tilecount() - 2; ++i) {
            const TtilePoly& t = line.Tiles[size_t(i)];
            const TPointF top{(t.Pts[0].x + t.Pts[1].x) / 2, (t.Pts[0].y + t.Pts[1].y) / 2};
            const TPointF bottom{(t.Pts[2].x + t.Pts[3].x) / 2, (t.Pts[2].y + t.Pts[3].y) / 2};
            QVERIFY2(Differs(before, after, top), qPrintable(QString::number(i)));
            QVERIFY2(Differs(before, after, bottom), qPrintable(QString::number(i)));
        }

        // A working line of one point ends with no tiles.
        QTest::keyClick(&w, Qt::Key_Escape);
        // After Escape a single click gives a one-point working line, and laying tiles on it must
        // leave the tile count at 0 without an error.
        Click(w, {900, 900});
        Action(w, "Action_LayTiles")->trigger();
        QCOMPARE(w.editor().WorkLine().Tilecount(), 0);
        QVERIFY(prompts.Errors.isEmpty());
    }
};

QTEST_MAIN(MainMenuTest)
#include "main_menu_test.moc"
