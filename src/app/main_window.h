#pragma once
// The main window: the hub of the program. It owns the open project with the drawing-tool state
// machine (DocumentSession: the Document and the Editor) and the program-wide settings; it shows the
// editor canvas with its layers and rulers, the tool buttons and the message box, and starts every
// command on the crack network.

#include "app/editor_canvas.h"
#include "app/project_controller.h"
#include "app/prompts.h"
#include "base/settings.h"
#include "editor/document_session.h"
#include "editor/editor.h"
#include "project/document.h"
#include "imaging/photo_library.h"
#include "project/work_folders.h"
#include "tiles/tilelib.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QSlider;

namespace tess {

class AboutWindow;
class MagnifierWindow;
class OptionWindow;
class RegionPreviewWindow;
class PhotoMosaicWindow;
class TileFillerWindow;
class TileMosaicMaker;

// The default project created when the window is first shown.
inline constexpr char kDefaultProjectName[] = "untitled";
inline constexpr int kDefaultProjectSide = 2000;

// File dialogs of the main window's commands.
inline const FileDialogSpec kSavePicDialog{QStringLiteral("Save Mosaic Picture"), QStringLiteral("png"),
                                           QStringLiteral("PNG | *.png|JPG |*.jpg|BMP|*.bmp|other|*.*")};
inline const FileDialogSpec kSaveVectorDialog{QStringLiteral("Save Vector Drawing"), QStringLiteral("VLdata"),
                                              QStringLiteral("VectorFile | *.VLdata")};
inline const FileDialogSpec kOpenVectorDialog{QStringLiteral("Open Vector Drawing"), QStringLiteral("VLdata"),
                                              QStringLiteral("VectorFile | *.VLdata")};

class MainWindow : public QMainWindow, private CanvasClient {
    Q_OBJECT
public:
    // `prompts` answers the file dialogs and confirmations; the application passes the standard
    // Qt dialogs, a test its own answers.
    explicit MainWindow(Prompts prompts = Prompts::Standard(),
                        ProjectPrompts projectPrompts = ProjectPrompts::Standard(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // The open project, to read; every change goes through the session (one undo step each).
    const Document& document() const { return doc_; }
    DocumentSession& session() { return session_; }
    Settings& settings() { return settings_; }
    Editor& editor() { return editor_; }
    Prompts& prompts() { return prompts_; }

    EditorCanvas* canvas() const { return canvas_; }
    QPlainTextEdit* messageBox() const { return memo_; }
    OptionWindow* optionWindow() const { return options_; }
    MagnifierWindow* magnifierWindow() const { return magnifier_; }
    RegionPreviewWindow* regionPreviewWindow() const { return preview_; }
    AboutWindow* aboutWindow() const { return about_; }
    TileMosaicMaker* tileMosaicMaker() const { return tileMaker_; }
    TileFillerWindow* tileFiller() const { return filler_; }
    PhotoMosaicWindow* photoMosaicMaker() const { return photoMaker_; }
    ProjectController* projects() const { return projects_; }
    const WorkFolders& workFolders() const { return folders_; }
    TileLibrary& tileLibrary() { return tileLib_; }

    // Sizes and clears all layers, the mosaic picture and the rulers for the current project.
    void BuildLayers();
    // Redraws both rulers for the current zoom.
    void DrawRulers();
    // Clears the vector layer and draws every crack path into it.
    void RedrawVectorLayer();
    // Repaints the paint surface (working lines, guide, selected regions).
    void RepaintSurface();

    // Tool buttons: chooses a tool mode (Tool::LinePicker ... Tool::Magnifier).
    void ChooseTool(Tool mode);

    // Commands of the buttons.
    void SavePicClick();
    void ClearVectorClick();
    void SaveVectorClick();
    void LoadVectorClick();
    void DelLineClick();
    void TrimAllClick();
    // "Undo" (Ctrl+Z) and "Redo" (Ctrl+Shift+Z, Ctrl+Y): the last change of the design undone or
    // redone, and every view it touched shown again. A pointer gesture still under way is recorded
    // first.
    void UndoClick();
    void RedoClick();
    void RebuildClick();
    void DisplayOptionClick();
    void InfoClick();
    void TileMosaicClick();
    void TilePlannerClick();
    // "Auto Fill All Regions": packs tiles into the selected regions (every region when none is
    // selected) with the tile filler's shape and size, with progress, Cancel and a summary.
    void AutoFillAllClick();
    void PhotoMosaicClick();
    // Draws the cell plan flat into the mosaic layer (after the filler saved its tiles or a plan
    // was loaded).
    void DrawCellPlanLayer();

    // View > "Fit to Window" (Ctrl+0): the zoom that shows the whole picture in the view (within
    // the Display Scale range), scrolled to the top left. Applied after New and Load too.
    void FitToWindow();
    // Sets the zoom (clamped to the Display Scale range), keeping the picture point under the
    // paint-surface point `local` under the pointer.
    void ZoomAbout(double scale, QPointF local);
    // Help > "User Manual": opens the manual with the desktop's PDF viewer, or says why it cannot.
    void UserManualClick();
    // The manual's file: the copy in the work folder, else the one installed with the program.
    QString ManualPath() const;
    // "<name> - Tessarine", with "*" while there are unsaved changes.
    void UpdateTitle();
    // A note in the status bar for a while (where a project was saved, why a command did nothing).
    void StatusNote(const QString& text);
    // Before a mosaic maker opens without a source picture: says that its colours come from one.
    void NoteMissingPicture(const QString& command);

protected:
    void showEvent(QShowEvent* event) override;
    // Closing asks first when the project has unsaved changes (Save / Discard / Cancel).
    void closeEvent(QCloseEvent* event) override;

private:
    // CanvasClient
    void CanvasPointerDown(TPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void CanvasPointerMove(TPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void CanvasPointerUp(TPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) override;
    void CanvasWheel(float delta) override;
    void CanvasPaint(QPainter& painter) override;

    QWidget* BuildTopStrip();
    QWidget* BuildLeftPanel();
    void BuildStatusBar();
    void BuildShortcuts();
    ProjectViewHooks MakeProjectHooks();

    void FirstShow();
    void Apply(const EditorUpdate& update);
    void Key(EditorKey key, QChar character = QChar());
    void RebuildRegionsAndPreview();
    // After a rebuild: the listing, the region preview, the counts.
    void ShowRebuiltRegions(const QStringList& listing);
    // The Undo and Redo actions with their toolbar.
    void BuildUndoActions();
    // The history moved: shows again what the undone or redone steps changed.
    void ShowHistoryChange();
    void ShowToolWindow(QWidget* window);
    void UpdateCountLabel();
    void DisplayScaleChanged(int value);
    // The title, the status bar and the recent list follow the project commands.
    void ConnectProjectStatus();
    // Tooltips of the buttons, naming their keys (after the menu has taken the keys over).
    void AddTooltips();
    // Runs a command; an Error is reported in a message box naming `fileName` (if any) and the
    // problem. Every command leaves the window as it was when its operation fails.
    void Run(const QString& title, const QString& fileName, const std::function<void()>& command);

    Settings settings_;
    WorkFolders folders_;
    DocumentSession session_;
    const Document& doc_; // session_.Doc()
    TileLibrary tileLib_;
    TileLibList libList_;
    PhotoLibrary photoLib_;
    Editor& editor_; // session_.Tools()
    Prompts prompts_;
    bool firstShowDone_ = false;

    EditorCanvas* canvas_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QButtonGroup* tools_ = nullptr;
    QSlider* displayScale_ = nullptr;
    QLabel* labelXY_ = nullptr;
    QLabel* labelRegion_ = nullptr;
    QLabel* labelCount_ = nullptr;
    OptionWindow* options_ = nullptr;
    MagnifierWindow* magnifier_ = nullptr;
    RegionPreviewWindow* preview_ = nullptr;
    AboutWindow* about_ = nullptr;
    TileMosaicMaker* tileMaker_ = nullptr;
    TileFillerWindow* filler_ = nullptr;
    PhotoMosaicWindow* photoMaker_ = nullptr;
    ProjectController* projects_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
};

} // namespace tess
