/*
 * Builds the main window's menu bar. Most entries mirror a button of the window found by object
 * name: the entry takes over the button's shortcut, follows its enabled and checked state, and
 * clicks it when triggered, so the button's own handler does the work. The other entries run
 * MainMenu's commands. Each asks for a file, runs its work inside RunFileCommand so that an Error
 * becomes one error prompt naming the file, and appends a summary line to the window's message
 * box. BuildMainMenu builds the bar once per window and returns the existing MainMenu on any later
 * call.
 */
#include "app/main_menu.h"

#include "app/auto_crack_dialog.h"
#include "app/layer_view.h"
#include "app/main_window.h"
#include "app/plt_loader_dialog.h"
#include "app/recent_projects.h"
#include "app/work_plan_dialog.h"
#include "base/binary_io.h"
#include "base/error.h"
#include "drawing/gcode.h"
#include "drawing/line_tiles.h"
#include "drawing/painting.h"
#include "drawing/stroke.h"
#include "project/vector_import.h"
#include "tiles/tilelib.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace tess {

namespace {

// Keeps a menu entry's enabled state equal to its button's: buttons report the change only as an
// event.
class EnabledMirror : public QObject {
public:
    // Parented to the action, so the filter is deleted together with its menu entry; the button
    // only has it installed as an event filter.
    EnabledMirror(QAbstractButton* button, QAction* action) : QObject(action), action_(action)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // EnabledChange is sent after the flag has changed, so isEnabled() already reports the new
        // state.
        if (event->type() == QEvent::EnabledChange)
            action_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        // Returning false lets the button handle the event as usual.
        return false;
    }

private:
    QAction* action_;
};

// A menu entry that clicks the window's button `buttonName`; nullptr when the window has no such
// button.
QAction* AddButtonEntry(QMenu* menu, MainWindow& window, const char* buttonName, const QString& text,
                        const char* actionName)
{
    // The search covers every descendant of the window, not only its direct children.
    auto* button = window.findChild<QAbstractButton*>(QLatin1String(buttonName));
    if (!button)
        return nullptr;
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(actionName));
    action->setShortcutContext(Qt::WindowShortcut);
    // The key moves from the button to the entry. If both held it, Qt would see an ambiguous
    // shortcut and trigger neither.
    if (!button->shortcut().isEmpty()) {
        action->setShortcut(button->shortcut());
        button->setShortcut(QKeySequence());
    }
    // Starts in step with the button; from then on EnabledMirror keeps the two equal.
    action->setEnabled(button->isEnabled());
    new EnabledMirror(button, action);
    // The check mark follows the button one way only: triggering the entry clicks the button, and
    // the button's toggled signal then updates the mark.
    if (button->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(button->isChecked());
        QObject::connect(button, &QAbstractButton::toggled, action, &QAction::setChecked);
    }
    // click() does nothing for a disabled button, so a stale shortcut cannot bypass it.
    QObject::connect(action, &QAction::triggered, button, [button] { button->click(); });
    return action;
}

// Puts one of the window's key actions into the menu under `text`.
void AddWindowAction(QMenu* menu, MainWindow& window, const char* actionName, const QString& text)
{
    // The window's own action is reused, not copied, so its shortcut and handlers stay as they
    // are; only its text changes.
    if (auto* action = window.findChild<QAction*>(QLatin1String(actionName))) {
        action->setText(text);
        menu->addAction(action);
    }
}

// An entry for a command that has no button; the default empty key sequence leaves it without a
// shortcut.
QAction* AddOwnEntry(QMenu* menu, const QString& text, const char* actionName, const QKeySequence& keys = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(actionName));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

// File > "Open Recent": the last projects, listed afresh each time the menu opens.
void AddRecentMenu(QMenu* file, MainWindow& window)
{
    QMenu* recent = file->addMenu(QStringLiteral("Open &Recent"));
    recent->setObjectName(QStringLiteral("Menu_OpenRecent"));
    // The list is rebuilt from RecentProjects() every time the submenu opens, so it needs no
    // updates when projects are opened or saved elsewhere.
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, &window] {
        recent->clear();
        const QStringList folders = RecentProjects();
        for (const QString& folder : folders) {
            QAction* a = recent->addAction(QDir::toNativeSeparators(folder));
            // folder is captured by value. The next clear() deletes this action together with its
            // connection.
            QObject::connect(a, &QAction::triggered, &window, [&window, folder] { window.projects()->LoadFolder(folder); });
        }
        // With no history, one disabled placeholder is shown instead of an empty submenu.
        if (folders.isEmpty())
            recent->addAction(QStringLiteral("(none)"))->setEnabled(false);
    });
}

// The page size in pixels and the drawing's PPI, in the form the G-code writers take them.
LineDrawContext DrawContext(MainWindow& window)
{
    const Document& doc = window.document();
    return LineDrawContext{doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx, doc.DrawingPPI()};
}

} // namespace

// The plotter loader dialog is created once here and reused for every import; it is parented to
// the window.
MainMenu::MainMenu(MainWindow& window) : QObject(&window), window_(window)
{
    setObjectName(QStringLiteral("MainMenu"));
    pltLoader_ = new PltLoaderDialog(window.session(), window.prompts(), &window);
    connect(pltLoader_, &PltLoaderDialog::Imported, this, [this](const QString& file) {
        ShowPainting();
        // The count is of every line in the painting after the import, not only of the lines just
        // imported.
        QString note = QStringLiteral("%1: %2 lines imported").arg(QFileInfo(file).fileName()).arg(window_.document().Painting.lines.size());
        const QString skipped = PltSkippedSummary(pltLoader_->Loader().LastImport);
        // The skipped summary is appended only when the loader reports something skipped.
        if (!skipped.isEmpty())
            note += QStringLiteral("; ") + skipped;
        Note(note);
    });
}

void MainMenu::ImportPlotterClick() { pltLoader_->ShowCentred(); }

void MainMenu::ExportGcodeClick()
{
    const QString name = window_.prompts().SaveFileName(&window_, kExportGcodeDialog);
    // An empty name ends the command with nothing written.
    if (name.isEmpty())
        return;
    // The lambda runs before RunFileCommand returns, so capturing name and this by reference is
    // enough.
    RunFileCommand(kExportGcodeDialog.Title, name, [&] {
        // Written from a copy: the output counts its length into the painting it draws.
        TooPainting painting = window_.document().Painting;
        const QByteArray text = GcodeText(painting, DrawContext(window_));
        WriteFileAtomic(name, text);
        // The note is added only when writing returned without throwing. The line count is the
        // number of newlines in the text.
        Note(QStringLiteral("%1: %2 G-code lines, painted length %3 mm")
                 .arg(QFileInfo(name).fileName())
                 .arg(text.count('\n'))
                 .arg(double(painting.PaintedLength), 0, 'f', 1));
    });
}

void MainMenu::ExportStandardGcodeClick()
{
    const QString name = window_.prompts().SaveFileName(&window_, kExportStandardGcodeDialog);
    if (name.isEmpty())
        return;
    RunFileCommand(kExportStandardGcodeDialog.Title, name, [&] {
        GcodeOptions options;
        options.Dialect = GcodeDialect::Standard;
        TooPainting painting = window_.document().Painting;
        // This writer opens and writes the file itself and returns the line count for the note.
        const GcodeFileStats stats = WriteGcodeFile(painting, DrawContext(window_), options, name);
        Note(QStringLiteral("%1: %2 G-code lines (standard)").arg(QFileInfo(name).fileName()).arg(stats.Lines));
    });
}

void MainMenu::ImportSvgClick(bool actualSize)
{
    const QString name = window_.prompts().OpenFileName(&window_, kImportSvgDialog);
    if (name.isEmpty())
        return;
    RunFileCommand(kImportSvgDialog.Title, name, [&] {
        // The two SVG menu entries differ only in this placement value.
        const SvgImportSummary s =
            window_.session().ImportSvg(name, actualSize ? SvgPlacement::ActualSize : SvgPlacement::Fit);
        // The vector layer is redrawn before the surface is repainted, so the imported paths
        // appear in it.
        window_.RedrawVectorLayer();
        window_.RepaintSurface();
        // The path counts from before and after the import show what it added, as in "paths 12
        // (was 9)".
        Note(QStringLiteral("%1: %2 lines, %3 x %4 mm; paths %5 (was %6)")
                 .arg(QFileInfo(name).fileName())
                 .arg(s.Subpaths)
                 .arg(s.SizeMm.width(), 0, 'f', 1)
                 .arg(s.SizeMm.height(), 0, 'f', 1)
                 .arg(s.PathsAfter)
                 .arg(s.PathsBefore));
    });
}

void MainMenu::ExportDesignClick()
{
    const QString name = window_.prompts().SaveFileName(&window_, kExportDesignDialog);
    if (name.isEmpty())
        return;
    RunFileCommand(kExportDesignDialog.Title, name, [&] {
        DesignExport design = DesignOf(window_.document());
        const TTileLib& lib = window_.tileLibrary().CurrentLib();
        // A tile takes its trimmed name from the current library when its index is below Count()
        // and that name is not empty. Otherwise it becomes "T" plus the index: tile 7 past the end
        // of the library gives "T7".
        design.TileCode = [&lib](int tile) {
            if (tile < lib.Count()) {
                const QString n = ShortText(lib.Tiles[size_t(tile)].TileName).trimmed();
                if (!n.isEmpty())
                    return n;
            }
            return QStringLiteral("T%1").arg(tile);
        };
        // The extension alone picks the format: ".pdf" in any case writes a PDF, and every other
        // name writes an SVG.
        if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            WriteDesignPdf(design, name);
        else
            WriteDesignSvg(design, name);
        // The size in millimetres is the pixel size times ExportScale(PPI).
        Note(QStringLiteral("%1: design exported at %2 x %3 mm")
                 .arg(QFileInfo(name).fileName())
                 .arg(design.WidthPx * ExportScale(design.PPI), 0, 'f', 1)
                 .arg(design.HeightPx * ExportScale(design.PPI), 0, 'f', 1));
    });
}

void MainMenu::SaveElementClick()
{
    // An empty drawing is refused before the file dialog opens.
    if (window_.document().Painting.lines.empty()) {
        window_.prompts().ShowMessage(&window_, QStringLiteral("The drawing has no lines to save as an element."));
        return;
    }
    const QString name = window_.prompts().SaveFileName(&window_, kSaveElementDialog);
    if (name.isEmpty())
        return;
    RunFileCommand(kSaveElementDialog.Title, name, [&] { window_.document().Painting.SaveAsElement(name); });
}

void MainMenu::LoadElementClick()
{
    const QString name = window_.prompts().OpenFileName(&window_, kLoadElementDialog);
    if (name.isEmpty())
        return;
    RunFileCommand(kLoadElementDialog.Title, name, [&] {
        TooElement element;
        element.LoadFromFile(name); // checks the whole file before anything is added
        // Every line of the element is added inside one ChangePainting call named "Load Element";
        // reserving first avoids repeated growth of the list.
        window_.session().ChangePainting(QStringLiteral("Load Element"), [&](TooPainting& painting) {
            painting.lines.reserve(painting.lines.size() + element.Lines.size());
            for (const Tooline& line : element.Lines)
                painting.AddLine(line);
        });
        ShowPainting();
        Note(QStringLiteral("%1: %2 lines added").arg(QFileInfo(name).fileName()).arg(element.Lines.size()));
    });
}

void MainMenu::LayTilesClick()
{
    // The tiles belong to the working line and are drawn with it.
    const int tiles = window_.editor().LayTilesAlongWorkLine();
    // Only the surface is repainted; the vector layer is not redrawn for the tiles.
    window_.RepaintSurface();
    Note(QStringLiteral("Tiles along line: %1").arg(tiles));
}

void MainMenu::ShowPainting()
{
    // The crack paths stay on show with the painting's lines over them.
    window_.RedrawVectorLayer();
    window_.RepaintSurface();
}

void MainMenu::RunFileCommand(const QString& title, const QString& file, const std::function<void()>& command)
{
    // Only Error is caught. Its message gets the file name in front unless it already contains it,
    // as in "a.gcode: disk full".
    try {
        command();
    } catch (const Error& e) {
        QString text = e.message();
        if (!text.contains(file))
            text = QStringLiteral("%1: %2").arg(file, text);
        window_.prompts().ShowError(&window_, title, text);
    }
}

// Each note is appended as one line of the window's message box.
void MainMenu::Note(const QString& line) { window_.messageBox()->appendPlainText(line); }

MainMenu* BuildMainMenu(MainWindow& window)
{
    // Once per window: a second menu bar's entries would find the buttons' keys already taken.
    if (auto* existing = window.findChild<MainMenu*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto* commands = new MainMenu(window);
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MenuBar_main"));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("Menu_File"));
    AddButtonEntry(file, window, "Button_New", QStringLiteral("&New Project..."), "Action_New");
    AddButtonEntry(file, window, "Button_Load", QStringLiteral("&Open Project..."), "Action_Load");
    AddButtonEntry(file, window, "Button_Save", QStringLiteral("&Save Project"), "Action_Save");
    QObject::connect(AddOwnEntry(file, QStringLiteral("Save Project &As..."), "Action_SaveAs", QKeySequence::SaveAs),
                     &QAction::triggered, &window, [&window] { window.projects()->SaveAsClick(); });
    AddRecentMenu(file, window);
    file->addSeparator();
    AddButtonEntry(file, window, "Button_LoadPic", QStringLiteral("Load Source &Picture..."), "Action_LoadPic");
    AddButtonEntry(file, window, "Button_SavePic", QStringLiteral("Save &Mosaic Picture..."), "Action_SavePic");
    file->addSeparator();
    AddButtonEntry(file, window, "Button_VLoad", QStringLiteral("Open &Vector Drawing..."), "Action_VLoad");
    AddButtonEntry(file, window, "Button_VSave", QStringLiteral("Save Vector &Drawing..."), "Action_VSave");
    file->addSeparator();
    QObject::connect(AddOwnEntry(file, QStringLiteral("&Import Plotter File..."), "Action_ImportPlt",
                                 QKeySequence(Qt::CTRL | Qt::Key_I)),
                     &QAction::triggered, commands, &MainMenu::ImportPlotterClick);
    QObject::connect(AddOwnEntry(file, QStringLiteral("&Export G-code..."), "Action_ExportGcode",
                                 QKeySequence(Qt::CTRL | Qt::Key_E)),
                     &QAction::triggered, commands, &MainMenu::ExportGcodeClick);
    QObject::connect(AddOwnEntry(file, QStringLiteral("Export Standard &G-code..."), "Action_ExportStandardGcode"),
                     &QAction::triggered, commands, &MainMenu::ExportStandardGcodeClick);
    file->addSeparator();
    QObject::connect(AddOwnEntry(file, QStringLiteral("Import S&VG..."), "Action_ImportSvg"), &QAction::triggered,
                     commands, [commands] { commands->ImportSvgClick(false); });
    QObject::connect(AddOwnEntry(file, QStringLiteral("Import SVG at Actual Si&ze..."), "Action_ImportSvgActualSize"),
                     &QAction::triggered, commands, [commands] { commands->ImportSvgClick(true); });
    QObject::connect(AddOwnEntry(file, QStringLiteral("Export &Design..."), "Action_ExportDesign"),
                     &QAction::triggered, commands, &MainMenu::ExportDesignClick);
    QObject::connect(AddOwnEntry(file, QStringLiteral("Export &Work Plan..."), "Action_ExportWorkPlan"),
                     &QAction::triggered, &window, [&window] { ShowWorkPlanDialog(window); });
    file->addSeparator();
    QObject::connect(AddOwnEntry(file, QStringLiteral("&Load Element..."), "Action_LoadElement"),
                     &QAction::triggered, commands, &MainMenu::LoadElementClick);
    QObject::connect(AddOwnEntry(file, QStringLiteral("Save Elemen&t..."), "Action_SaveElement"),
                     &QAction::triggered, commands, &MainMenu::SaveElementClick);
    file->addSeparator();
    // QuitRole lets the platform move Exit into its application menu where it has one.
    QAction* exit = AddOwnEntry(file, QStringLiteral("E&xit"), "Action_Exit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    exit->setMenuRole(QAction::QuitRole);
    QObject::connect(exit, &QAction::triggered, &window, &QWidget::close);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Menu_Edit"));
    // Undo and Redo keep the text the window gives them ("Undo Trim All").
    for (const char* name : {"Action_Undo", "Action_Redo"})
        if (auto* action = window.findChild<QAction*>(QLatin1String(name)))
            edit->addAction(action);
    edit->addSeparator();
    AddWindowAction(edit, window, "Action_ClearWorkLine", QStringLiteral("Clear &Working Line"));
    AddWindowAction(edit, window, "Action_DeleteCtrlPoint", QStringLiteral("&Delete Control Point"));
    AddWindowAction(edit, window, "Action_SharpPoints", QStringLiteral("&Sharp / Smooth Points"));
    AddWindowAction(edit, window, "Action_ArraySwitch", QStringLiteral("&Array Switch"));
    edit->addSeparator();
    AddButtonEntry(edit, window, "Button_DelLine", QStringLiteral("Delete Selected &Lines"), "Action_DelLine");
    AddButtonEntry(edit, window, "Button_TrimAll", QStringLiteral("&Trim All"), "Action_TrimAll");
    AddButtonEntry(edit, window, "Button_VClear", QStringLiteral("&Clear Vector Drawing..."), "Action_VClear");

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Menu_Tools"));
    // The group checks only one tool entry at a time; an entry whose button is missing is never
    // added to it.
    auto* toolGroup = new QActionGroup(tools);
    toolGroup->setExclusive(true);
    struct ToolEntry {
        const char* button;
        const char* text;
        const char* action;
    };
    // The null row stands for a separator between the drawing tools and the pickers.
    const ToolEntry toolEntries[] = {
        {"Button_Spline", "&Spline", "Action_Spline"},
        {"Button_Polyline", "&Polyline", "Action_Polyline"},
        {"Button_Tearer", "&Tearer", "Action_Tearer"},
        {"Button_ClosedSP", "&Closed Spline", "Action_ClosedSP"},
        {"Button_Polygon", "Poly&gon", "Action_Polygon"},
        {"Button_Ellipse", "&Ellipse", "Action_Ellipse"},
        {"Button_Magnifier", "&Magnifier", "Action_Magnifier"},
        {nullptr, nullptr, nullptr},
        {"Button_LinePicker", "Pick &Line", "Action_LinePicker"},
        {"Button_RegionPicker", "Pick &Region", "Action_RegionPicker"},
    };
    for (const ToolEntry& t : toolEntries) {
        if (!t.button) {
            tools->addSeparator();
            continue;
        }
        if (QAction* a = AddButtonEntry(tools, window, t.button, QString::fromLatin1(t.text), t.action))
            toolGroup->addAction(a);
    }
    tools->addSeparator();
    QObject::connect(AddOwnEntry(tools, QStringLiteral("Lay Tiles &Along Line"), "Action_LayTiles",
                                 QKeySequence(Qt::CTRL | Qt::Key_T)),
                     &QAction::triggered, commands, &MainMenu::LayTilesClick);
    tools->addSeparator();
    AddButtonEntry(tools, window, "Button_Rebuild", QStringLiteral("Re&build Regions"), "Action_Rebuild");
    QObject::connect(AddOwnEntry(tools, QStringLiteral("A&uto Crack..."), "Action_AutoCrack"), &QAction::triggered,
                     commands, [&window] { ShowAutoCrackDialog(window); });
    AddButtonEntry(tools, window, "Button_TilePlanner", QStringLiteral("Tile Pla&nner..."), "Action_TilePlanner");
    AddButtonEntry(tools, window, "Button_AutoFillAll", QStringLiteral("&Auto Fill All Regions"), "Action_AutoFillAll");
    AddButtonEntry(tools, window, "Button_PhotoMosaic", QStringLiteral("P&hoto Mosaic Maker..."), "Action_PhotoMosaic");
    AddButtonEntry(tools, window, "Button_TileMosaic", QStringLiteral("T&ile Mosaic Maker..."), "Action_TileMosaic");
    tools->addSeparator();
    AddButtonEntry(tools, window, "Button_DisplayOption", QStringLiteral("&Display Options..."), "Action_DisplayOption");

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("Menu_View"));
    QObject::connect(AddOwnEntry(view, QStringLiteral("&Fit to Window"), "Action_FitToWindow",
                                 QKeySequence(Qt::CTRL | Qt::Key_0)),
                     &QAction::triggered, &window, &MainWindow::FitToWindow);
    // View is added after Tools and then moved in front of it in the menu bar.
    bar->insertMenu(tools->menuAction(), view);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Menu_Help"));
    QObject::connect(AddOwnEntry(help, QStringLiteral("&User Manual"), "Action_UserManual", QKeySequence::HelpContents),
                     &QAction::triggered, &window, &MainWindow::UserManualClick);
    help->addSeparator();
    // AboutRole lets the platform move the entry into its application menu; with no Button_Info
    // there is no entry.
    if (QAction* about = AddButtonEntry(help, window, "Button_Info", QStringLiteral("&About Tessarine..."), "Action_Info"))
        about->setMenuRole(QAction::AboutRole);
    // The commands object is returned to the caller; the menu bar itself belongs to the window.
    return commands;
}

} // namespace tess
