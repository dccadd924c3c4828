// The main window's view and project-status commands: fitting and zooming the canvas, the window
// title and status notes that follow the project, the recent list, the manual and the tooltips.
#include "app/main_window.h"

#include "app/about_window.h"
#include "app/layer_view.h"
#include "app/recent_projects.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

// Status notes stay in the status bar for ten seconds (the showMessage timeout is in
// milliseconds); a newer note replaces an older one at once.
constexpr int kStatusNoteMs = 10000;

} // namespace

void MainWindow::FitToWindow()
{
    const QSize view = canvas_->ScrollView()->viewport()->size();
    // A SceneScale of zero or less counts as 1, so the picture size below is never divided by zero
    // or turned negative.
    const double S = settings_.SceneScale > 0.0f ? double(settings_.SceneScale) : 1.0;
    const double w = doc_.Prjcfg.WidthPx / S;
    const double h = doc_.Prjcfg.HeightPx / S;
    // With an empty project size or a viewport that has no size yet, the zoom and the scroll
    // position stay as they are.
    if (w <= 0.0 || h <= 0.0 || view.isEmpty())
        return;
    // Hundredths, rounded down so that the picture fits whole.
    const double fit = std::min(view.width() / w, view.height() / h);
    // The slider holds the zoom in hundredths. For example, a 2000 x 2000 picture at SceneScale 1
    // in an 800 x 600 viewport gives fit = min(0.4, 0.3) = 0.3, so the value is 30, then clamped
    // to the slider's range.
    const int value = std::clamp(int(std::floor(fit * 100.0)), displayScale_->minimum(), displayScale_->maximum());
    displayScale_->setValue(value);
    // The view scrolls back to the top left only after the zoom is set.
    canvas_->ScrollView()->horizontalScrollBar()->setValue(0);
    canvas_->ScrollView()->verticalScrollBar()->setValue(0);
}

// Finds the picture point under `local` and where it sits in the viewport, sets the new zoom, maps
// the same picture point back to the surface, and scrolls so it lands where it was. For example,
// with local (500,300) and scroll (100,50), inView is (400,250). If the point is then at
// (1000,600), the scroll becomes (600,350). Near the edges the scroll bars clamp, so the point can
// drift.
void MainWindow::ZoomAbout(double scale, QPointF local)
{
    QScrollArea* scroll = canvas_->ScrollView();
    PaintSurface* surface = canvas_->Surface();
    const TPointF picture = surface->PictureFromSurface(local);
    // Where that point is in the viewport now.
    const QPointF inView = local - QPointF(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value());
    // Rounds to the nearest hundredth, where FitToWindow rounds down. For example, 1.256 gives
    // 126.
    const int value = std::clamp(int(std::lround(scale * 100.0)), displayScale_->minimum(), displayScale_->maximum());
    displayScale_->setValue(value);
    const QPointF after = surface->SurfaceFromPicture(picture);
    scroll->horizontalScrollBar()->setValue(int(std::lround(after.x() - inView.x())));
    scroll->verticalScrollBar()->setValue(int(std::lround(after.y() - inView.y())));
}

// The copy in the work folder wins. Otherwise the installed one is used, found relative to the
// executable's folder. If neither exists, the result is an empty string.
QString MainWindow::ManualPath() const
{
    if (!folders_.DocFolder.isEmpty()) {
        const QString inWork = QDir(folders_.DocFolder).filePath(QLatin1String(kManualFileName));
        if (QFileInfo::exists(inWork))
            return inWork;
    }
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../share/doc/tessarine/") + QLatin1String(kManualFileName));
    // Only the installed path is cleaned, which folds its "../" away.
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed);
    return QString();
}

void MainWindow::UserManualClick()
{
    const QString path = ManualPath();
    // No manual was found in either place, yet the message names only the work folder.
    if (path.isEmpty()) {
        prompts_.ShowMessage(this, QStringLiteral("The user manual \"%1\" was not found in the work folder %2.")
                                       .arg(QLatin1String(kManualFileName), QDir::toNativeSeparators(folders_.DocFolder)));
        return;
    }
    // An unset OpenDocument hook is treated the same as a viewer that failed to open, and both
    // give the fallback message with the path.
    if (!(prompts_.OpenDocument && prompts_.OpenDocument(QUrl::fromLocalFile(path))))
        prompts_.ShowMessage(this, QStringLiteral("No program to show PDF documents was found. The user manual is %1; "
                                                  "open it with a PDF viewer.")
                                       .arg(QDir::toNativeSeparators(path)));
}

// The title text, with its unsaved-changes mark, comes from the project controller.
void MainWindow::UpdateTitle() { setWindowTitle(projects_->WindowTitle()); }

void MainWindow::StatusNote(const QString& text) { statusBar()->showMessage(text, kStatusNoteMs); }

void MainWindow::NoteMissingPicture(const QString& command)
{
    // Only a note: the caller's command still goes on whether or not a picture is loaded.
    if (!doc_.ReadyHasPicture)
        StatusNote(QStringLiteral("%1: there is no source picture yet, and the mosaic takes its colours from it; "
                                  "load one with \"1. Load Pic ( Crop / Org)\".")
                       .arg(command));
}

void MainWindow::ConnectProjectStatus()
{
    // A change of the undo index or of the clean state retitles the window. This lets the "*"
    // follow edits, undo, redo and saving.
    connect(doc_.History.Stack(), &QUndoStack::indexChanged, this, &MainWindow::UpdateTitle);
    connect(doc_.History.Stack(), &QUndoStack::cleanChanged, this, &MainWindow::UpdateTitle);
    // A save and a load both add the folder to the recent list and note it.
    connect(projects_, &ProjectController::Saved, this, [this](const QString& folder) {
        AddRecentProject(folder);
        UpdateTitle();
        StatusNote(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(folder)));
    });
    connect(projects_, &ProjectController::Loaded, this, [this](const QString& folder) {
        AddRecentProject(folder);
        UpdateTitle();
        FitToWindow();
        StatusNote(QStringLiteral("Opened %1").arg(QDir::toNativeSeparators(folder)));
    });
    // A new project is neither added to the recent list nor noted. Both a new project and a loaded
    // one are fitted to the window.
    connect(projects_, &ProjectController::Created, this, [this] {
        UpdateTitle();
        FitToWindow();
    });
}

// A button's own shortcut wins. If it has none, the key comes from the menu action named in the
// table. The key is appended in the platform's native text.
void MainWindow::AddTooltips()
{
    struct Tip {
        const char* button;
        const char* action; // the menu entry that holds the button's key, if any
        const char* text;
    };
    const Tip tips[] = {
        {"Button_New", "Action_New", "New project"},
        {"Button_Load", "Action_Load", "Open a project folder"},
        {"Button_Save", "Action_Save", "Save the project into its folder"},
        {"Button_SavePic", "Action_SavePic", "Save the mosaic layer as a picture"},
        {"Button_DisplayOption", "Action_DisplayOption", "Display options"},
        {"Button_Info", "Action_Info", "About Tessarine"},
        {"Button_VClear", "Action_VClear", "Clear the vector drawing"},
        {"Button_VLoad", "Action_VLoad", "Open a vector drawing (.VLdata)"},
        {"Button_VSave", "Action_VSave", "Save the vector drawing (.VLdata)"},
        {"Button_Spline", "Action_Spline", "Spline: click control points, right click to finish"},
        {"Button_Polyline", "Action_Polyline", "Polyline: click corners, right click to finish"},
        {"Button_Tearer", "Action_Tearer", "Tearer: a random crack between two clicks"},
        {"Button_ClosedSP", "Action_ClosedSP", "Closed spline region"},
        {"Button_Polygon", "Action_Polygon", "Polygon region"},
        {"Button_Ellipse", "Action_Ellipse", "Ellipse"},
        {"Button_Magnifier", "Action_Magnifier", "Magnifier"},
        {"Button_LinePicker", "Action_LinePicker", "Pick lines (for Del Line)"},
        {"Button_RegionPicker", "Action_RegionPicker", "Pick regions (for Tile Planner and Auto Fill)"},
        {"Button_DelLine", "Action_DelLine", "Delete the selected lines"},
        {"Button_TrimAll", "Action_TrimAll", "Delete every line with a free end"},
        {"Button_Rebuild", "Action_Rebuild", "Build the regions from the closed cells"},
        {"Button_TilePlanner", "Action_TilePlanner", "Pack tiles into the selected region"},
        {"Button_AutoFillAll", "Action_AutoFillAll", "Pack tiles into the selected regions, or all"},
        {"Button_PhotoMosaic", "Action_PhotoMosaic", "Photo Mosaic Maker"},
        {"Button_TileMosaic", "Action_TileMosaic", "Tile Mosaic Maker"},
        {"Button_LoadPic", "Action_LoadPic", "Load and crop the source picture"},
    };
    for (const Tip& t : tips) {
        auto* button = findChild<QAbstractButton*>(QLatin1String(t.button));
        // A button name with no matching child is skipped, so the table may name buttons the panel
        // lacks.
        if (!button)
            continue;
        QString text = QLatin1String(t.text);
        QKeySequence keys = button->shortcut();
        if (keys.isEmpty())
            if (auto* action = findChild<QAction*>(QLatin1String(t.action)))
                keys = action->shortcut();
        if (!keys.isEmpty())
            text += QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText));
        button->setToolTip(text);
    }
    // undo_ and redo_ are dereferenced without a check, so BuildUndoActions must run before this.
    for (QAction* a : {undo_, redo_})
        a->setToolTip(QStringLiteral("%1 (%2)").arg(a->text(), a->shortcut().toString(QKeySequence::NativeText)));
}

} // namespace tess
