/*
 * Builds the main window and connects it to the editing session. The constructor creates the
 * canvas first, then the top strip, left panel, status bar, key shortcuts and undo/redo actions,
 * and then the hidden tool windows, whose signals redraw the canvas layers. BuildMainMenu comes
 * last because its entries mirror the buttons and actions made before it. Pointer and key input go
 * to the editor, and the EditorUpdate it returns is handled by Apply, which refreshes only what
 * the update names. Undo and redo come back through the history stack's indexChanged signal to
 * ShowHistoryChange, which refreshes only the changed parts; commands that may throw Error go
 * through Run, which reports the error in a prompt. FirstShow runs once, on the first show, and
 * creates the work folders, the first project and its layers.
 */
#include "app/main_window.h"

#include "app/about_window.h"
#include "app/auto_fill_all.h"
#include "app/guide.h"
#include "app/image_view.h"
#include "app/layer_paint.h"
#include "app/layer_view.h"
#include "app/image_loader_window.h"
#include "app/magnifier_window.h"
#include "app/new_project_dialog.h"
#include "app/main_menu.h"
#include "app/option_window.h"
#include "app/photo_mosaic_window.h"
#include "app/picture_file.h"
#include "app/region_preview_window.h"
#include "app/ruler.h"
#include "app/tile_filler_window.h"
#include "app/tile_mosaic_maker.h"
#include "app/window_placement.h"
#include "base/error.h"
#include "crack/crack_render.h"
#include "crack/path_ends.h"
#include "crack/region_coverage.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "drawing/stroke.h"
#include "project/builtin_data.h"
#include "project/design_commands.h"
#include "project/source_picture.h"
#include "tiles/cell_plan.h"

#include <QAction>
#include <cmath>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace tess {

namespace {

constexpr int kLeftPanelWidth = 260;
// Every slider made by MakeSlider has this width, the display-scale slider included.
constexpr int kOpacitySliderWidth = 110;
// Keeps the Undo and Redo buttons wide enough that a changing step name does not resize the tool
// bar.
constexpr int kUndoButtonMinWidth = 170;

// Every push button of the window is made here, with an object name as well as a caption.
QPushButton* MakeButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus); // keys belong to the canvas tools, not to the last clicked button
    return b;
}

// Like the buttons, sliders take no keyboard focus, so keys stay with the canvas tools; the value
// is set after the range so it is kept within it.
QSlider* MakeSlider(const QString& name, int lo, int hi, int value, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setValue(value);
    s->setFixedWidth(kOpacitySliderWidth);
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

// Draws a 24 x 24 lens-and-handle picture on a transparent pixmap, used by the icon-only magnifier
// tool button.
QIcon MagnifierIcon()
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2.0));
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.setPen(QPen(Qt::black, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(21, 21));
    return QIcon(pm);
}

// Only the left and right mouse buttons reach the editor; middle and extra buttons are dropped.
PointerButtons ToButtons(Qt::MouseButtons b)
{
    return PointerButtons{b.testFlag(Qt::LeftButton), b.testFlag(Qt::RightButton)};
}

// Control is the only modifier the editor gets; Shift and Alt are dropped.
KeyModifiers ToModifiers(Qt::KeyboardModifiers m) { return KeyModifiers{m.testFlag(Qt::ControlModifier)}; }

} // namespace

// The order matters: BuildTopStrip and BuildLeftPanel create the sliders and buttons that later
// steps read, and BuildMainMenu must follow them.
MainWindow::MainWindow(Prompts prompts, ProjectPrompts projectPrompts, QWidget* parent)
    : QMainWindow(parent), session_(settings_), doc_(session_.Doc()), editor_(session_.Tools()),
      prompts_(std::move(prompts))
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QLatin1String(kProductName));
    resize(1200, 960);

    // Created before the strips because the opacity sliders in BuildTopStrip are bound to this
    // canvas's layers.
    canvas_ = new EditorCanvas;
    // Registers this window as the surface's client, the receiver of the Canvas... calls defined
    // below.
    canvas_->Surface()->SetClient(this);
    canvas_->ScrollView()->viewport()->setBackgroundRole(QPalette::Dark);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Layout_main"));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(BuildLeftPanel());
    body->addWidget(canvas_, 1);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 0);
    column->addWidget(BuildTopStrip());
    column->addLayout(body, 1);
    setCentralWidget(central);
    BuildStatusBar();
    BuildShortcuts();
    BuildUndoActions();

    // Program-wide defaults of the creation step; the scene scale is the canvas's device-pixel
    // scale as far as it is known before the window has a screen (it is read again at first show).
    settings_.SceneScale = float(devicePixelRatioF());
    // The slider was made at 100 in BuildTopStrip, so the display scale starts at 1.0; this line
    // must come after BuildTopStrip.
    settings_.DisplayScale = float(displayScale_->value()) / 100.0f;
    ResetDisplayOptions(settings_.DisplayOption);

    // Tool windows are created hidden, as children so that they stay in front of this window:
    // the new-project dialog and the image loader first.
    projects_ = new ProjectController(session_, settings_, folders_, prompts_, std::move(projectPrompts),
                                      MakeProjectHooks(), this);
    preview_ = new RegionPreviewWindow(prompts_, this);
    magnifier_ = new MagnifierWindow(doc_.Network, settings_.DisplayOption, this);
    about_ = new AboutWindow(this);
    // The option window gets the display options and a callback that repaints the surface when
    // they change.
    options_ = new OptionWindow(settings_.DisplayOption, [this] { RepaintSurface(); }, this);
    tileMaker_ = new TileMosaicMaker(tileLib_, libList_, settings_, this);
    // With Qt::Window the maker is a separate top-level window that still has this window as its
    // parent.
    tileMaker_->setWindowFlag(Qt::Window);
    // A batch of message lines is appended to the memo as one block.
    connect(tileMaker_, &TileMosaicMaker::Messages, this,
            [this](const QStringList& lines) { memo_->appendPlainText(lines.join(QLatin1Char('\n'))); });
    // The maker gets the mosaic layer's pixels by reference through this function, so it draws
    // into them directly; the layer learns of the change only through MosaicLayerChanged.
    tileMaker_->AttachDocument(
        session_, [this]() -> QImage& { return canvas_->MosaicLayer()->Pixels(); }, prompts_);
    connect(tileMaker_, &TileMosaicMaker::MosaicLayerChanged, this, [this] { canvas_->MosaicLayer()->BitmapChanged(); });
    // filler_ is assigned below; the lambda reads it only when the signal arrives.
    connect(tileMaker_, &TileMosaicMaker::CellPlanChanged, this, [this] {
        filler_->ResetFiller(); // a loaded or cleared plan replaces the cells the filler shows
        UpdateCountLabel();
    });
    filler_ = new TileFillerWindow(session_, settings_, this);
    filler_->setWindowFlag(Qt::Window);
    // Both functions are read at call time, so the filler always sees the current library (null
    // when none is loaded) and the project's ppi.
    filler_->SetScaleSource({[this]() -> const TTileLibHead* { return tileLib_.IsLoaded() ? &tileLib_.CurrentLib().Head : nullptr; },
                             [this] { return double(doc_.Prjcfg.ppi); }});
    // Copies the project's ppi and pixel size into the maker's order options whenever it asks for
    // them.
    tileMaker_->ProjectScale = [this](OrderOptions& o) {
        o.Ppi = double(doc_.Prjcfg.ppi);
        o.ProjectWidthPx = doc_.Prjcfg.WidthPx;
        o.ProjectHeightPx = doc_.Prjcfg.HeightPx;
    };
    connect(filler_, &TileFillerWindow::Messages, this,
            [this](const QStringList& lines) { memo_->appendPlainText(lines.join(QLatin1Char('\n'))); });
    // A plan changed by the filler is drawn into the mosaic layer, and the cell count follows it.
    connect(filler_, &TileFillerWindow::CellPlanChanged, this, [this] {
        DrawCellPlanLayer();
        UpdateCountLabel();
    });
    photoMaker_ = new PhotoMosaicWindow(session_, photoLib_, settings_, prompts_, this);
    photoMaker_->setWindowFlag(Qt::Window);
    // The photo maker's finished mosaic replaces the mosaic layer's bitmap.
    connect(photoMaker_, &PhotoMosaicWindow::MosaicChanged, this,
            [this] { canvas_->MosaicLayer()->SetBitmap(photoMaker_->Mosaic()); });
    // The editor reads the cell count from the document's plan each time it needs it.
    editor_.SetCellCountSource([this] { return doc_.Plan.CellCount(); });
    BuildMainMenu(*this); // after the buttons and shortcuts: its entries mirror them
    AddTooltips();
    ConnectProjectStatus();
    // Each wheel step multiplies the display scale by 1.25: at 0.8, one step asks for 1.0 and two
    // steps back ask for 0.8 x 0.64 = 0.512, about the point under the cursor.
    connect(canvas_->Surface(), &PaintSurface::ZoomAt, this, [this](double steps, QPointF local) {
        ZoomAbout(settings_.DisplayScale * std::pow(1.25, steps), local);
    });
    // Every window keeps to the screen and comes back where it was left.
    ManagePlacement(this, QStringLiteral("MainWindow"));
    const struct {
        QWidget* window;
        const char* key;
        QSize firstSize; // the window's own when invalid
    } windows[] = {
        {projects_->NewDialog(), "NewProject", {}},
        {projects_->ImageLoader(), "ImageLoader", QSize(1000, 700)}, // a picture large enough to crop by eye
        {preview_, "RegionPreview", {}},
        {magnifier_, "Magnifier", {}},
        {options_, "Options", {}},
        {tileMaker_, "TileMosaicMaker", {}},
        {filler_, "TileFiller", {}},
        {photoMaker_, "PhotoMosaicMaker", {}},
    };
    // Each tool window is registered under its own key, so each keeps its own place.
    for (const auto& w : windows)
        ManagePlacement(w.window, QLatin1String(w.key), w.firstSize);
}

MainWindow::~MainWindow()
{
    // The history outlives this window's members while it is torn down; its signals must not reach
    // them.
    doc_.History.Stack()->disconnect(this);
}

// Builds the row above the canvas: project buttons, the zoom and opacity sliders, and the options
// and info buttons.
QWidget* MainWindow::BuildTopStrip()
{
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("Layout_top"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);

    QPushButton* newButton = MakeButton(QStringLiteral("New"), QStringLiteral("Button_New"), strip);
    // The standard New, Open and Save keys; by the menu's rule these shortcuts move to the
    // matching menu entries later.
    newButton->setShortcut(QKeySequence::New);
    connect(newButton, &QPushButton::clicked, this, [this] { projects_->NewClick(); });
    QPushButton* loadButton = MakeButton(QStringLiteral("Load"), QStringLiteral("Button_Load"), strip);
    loadButton->setShortcut(QKeySequence::Open);
    connect(loadButton, &QPushButton::clicked, this, [this] { projects_->LoadClick(); });
    QPushButton* saveButton = MakeButton(QStringLiteral("Save"), QStringLiteral("Button_Save"), strip);
    saveButton->setShortcut(QKeySequence::Save);
    connect(saveButton, &QPushButton::clicked, this, [this] { projects_->SaveClick(); });
    QPushButton* savePic = MakeButton(QStringLiteral("Save Pic"), QStringLiteral("Button_SavePic"), strip);
    connect(savePic, &QPushButton::clicked, this, &MainWindow::SavePicClick);
    for (QPushButton* b : {newButton, loadButton, saveButton, savePic})
        row->addWidget(b);
    row->addSpacing(12);

    // Puts a caption label directly above its slider, with no gap, and adds the pair to the row.
    auto addSlider = [&](const QString& caption, QSlider* slider) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        box->addWidget(new QLabel(caption, strip));
        box->addWidget(slider);
        row->addLayout(box);
    };
    // The zoom runs from 0.2 to 1 in hundredths.
    displayScale_ = MakeSlider(QStringLiteral("track_mainscale"), 20, 100, 100, strip);
    addSlider(QStringLiteral("Display Scale"), displayScale_);
    // For example, a value of 50 gives a display scale of 0.5.
    connect(displayScale_, &QSlider::valueChanged, this, &MainWindow::DisplayScaleChanged);

    struct OpacityControl {
        const char* caption;
        const char* name;
        int start;
        LayerView* layer;
    };
    // Opacity starts at 20, 20 and 60 percent for the reference, edge and mosaic layers.
    const OpacityControl controls[] = {
        {"Reference Source", "TrackBar_refOp", 20, canvas_->RefLayer()},
        {"Reference Edge", "TrackBar_sobelOp", 20, canvas_->EdgeLayer()},
        {"Mosaic Layer", "TrackBar_mosaicop", 60, canvas_->MosaicLayer()},
    };
    for (const OpacityControl& c : controls) {
        QSlider* slider = MakeSlider(QLatin1String(c.name), 0, 100, c.start, strip);
        addSlider(QLatin1String(c.caption), slider);
        LayerView* layer = c.layer;
        // The layers start at their sliders' values so that what is shown matches the controls.
        layer->SetOpacity(c.start / 100.0);
        // The layer is the connection's context, so the connection ends with the layer; a value of
        // 60 sets the opacity to 0.6.
        connect(slider, &QSlider::valueChanged, layer, [layer](int v) { layer->SetOpacity(v / 100.0); });
    }
    row->addSpacing(12);

    QPushButton* option = MakeButton(QStringLiteral("DisplayOption"), QStringLiteral("Button_DisplayOption"), strip);
    connect(option, &QPushButton::clicked, this, &MainWindow::DisplayOptionClick);
    QPushButton* info = MakeButton(QStringLiteral("Info"), QStringLiteral("Button_Info"), strip);
    connect(info, &QPushButton::clicked, this, &MainWindow::InfoClick);
    row->addWidget(option);
    row->addWidget(info);
    row->addStretch();
    return strip;
}

// Builds the tab panel on the left: the drawing tools, mosaic makers and message memo on
// "Drawing", and the picture loader with two thumbnails on "Reference".
QWidget* MainWindow::BuildLeftPanel()
{
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("TabControl1"));
    tabs->setFixedWidth(kLeftPanelWidth);
    tabs->setFocusPolicy(Qt::NoFocus);

    // Tab "Drawing".
    auto* drawing = new QWidget;
    drawing->setObjectName(QStringLiteral("TabItem_Drawing"));
    auto* drawingLayout = new QVBoxLayout(drawing);

    auto* vectorTool = new QGroupBox(QStringLiteral("Vector Tool"), drawing);
    vectorTool->setObjectName(QStringLiteral("GroupBox_VectorTool"));
    auto* vt = new QGridLayout(vectorTool);
    QPushButton* clear = MakeButton(QStringLiteral("Clear"), QStringLiteral("Button_VClear"), vectorTool);
    QPushButton* vload = MakeButton(QStringLiteral("Load"), QStringLiteral("Button_VLoad"), vectorTool);
    QPushButton* vsave = MakeButton(QStringLiteral("Save"), QStringLiteral("Button_VSave"), vectorTool);
    connect(clear, &QPushButton::clicked, this, &MainWindow::ClearVectorClick);
    connect(vload, &QPushButton::clicked, this, &MainWindow::LoadVectorClick);
    connect(vsave, &QPushButton::clicked, this, &MainWindow::SaveVectorClick);
    vt->addWidget(clear, 0, 0);
    vt->addWidget(vload, 0, 1);
    vt->addWidget(vsave, 0, 2);
    vt->addWidget(new QLabel(QStringLiteral("Pen tool"), vectorTool), 1, 0, 1, 3);

    // In an exclusive group, checking one tool button unchecks the previous one, so exactly one
    // pen tool is shown as active.
    tools_ = new QButtonGroup(this);
    tools_->setExclusive(true);
    struct ToolButton {
        const char* caption;
        const char* name;
        Tool mode;
    };
    const ToolButton toolButtons[] = {
        {"Spline", "Button_Spline", Tool::Spline},    {"Polyline", "Button_Polyline", Tool::Polyline},
        {"Tearer", "Button_Tearer", Tool::Tearer},    {"ClosedSP", "Button_ClosedSP", Tool::ClosedSP},
        {"Polygon", "Button_Polygon", Tool::Polygon}, {"Ellipse", "Button_Ellipse", Tool::Ellipse},
        {"", "Button_Magnifier", Tool::Magnifier},    {"Line", "Button_LinePicker", Tool::LinePicker},
        {"Region", "Button_RegionPicker", Tool::RegionPicker},
    };
    // slot counts only the pen tools, which fill three columns from row 2; row 0 holds Clear, Load
    // and Save, and row 1 the label.
    int slot = 0;
    for (const ToolButton& t : toolButtons) {
        auto* b = new QToolButton(vectorTool);
        b->setObjectName(QLatin1String(t.name));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The magnifier has no caption, so it shows its icon and explains itself with a tooltip.
        if (t.mode == Tool::Magnifier) {
            b->setIcon(MagnifierIcon());
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            b->setToolTip(QStringLiteral("Magnifier"));
        } else {
            b->setText(QLatin1String(t.caption));
        }
        // The button's id is the tool's number, so the group's id links each button to its tool
        // both ways.
        tools_->addButton(b, ToolId(t.mode));
        // The two pickers get a row of their own below the pen tools.
        const int row = t.mode == Tool::LinePicker || t.mode == Tool::RegionPicker ? 5 : 2 + slot / 3;
        const int col = t.mode == Tool::LinePicker ? 0 : t.mode == Tool::RegionPicker ? 1 : slot % 3;
        vt->addWidget(b, row, col);
        if (t.mode != Tool::LinePicker && t.mode != Tool::RegionPicker)
            ++slot;
    }
    // The tool kept in the settings starts checked.
    tools_->button(ToolId(settings_.ToolMode))->setChecked(true);
    // The buttons' ids are the tools' numbers.
    connect(tools_, &QButtonGroup::idClicked, this, [this](int id) {
        // An id that is not a tool is ignored.
        if (const std::optional<Tool> tool = ToolFromId(id))
            ChooseTool(*tool);
    });

    QPushButton* delLine = MakeButton(QStringLiteral("Del Line"), QStringLiteral("Button_DelLine"), vectorTool);
    QPushButton* trim = MakeButton(QStringLiteral("Trim All"), QStringLiteral("Button_TrimAll"), vectorTool);
    QPushButton* rebuild = MakeButton(QStringLiteral("Rebuild"), QStringLiteral("Button_Rebuild"), vectorTool);
    QPushButton* planner = MakeButton(QStringLiteral("Tile Planner"), QStringLiteral("Button_TilePlanner"), vectorTool);
    connect(planner, &QPushButton::clicked, this, &MainWindow::TilePlannerClick);
    connect(delLine, &QPushButton::clicked, this, &MainWindow::DelLineClick);
    connect(trim, &QPushButton::clicked, this, &MainWindow::TrimAllClick);
    connect(rebuild, &QPushButton::clicked, this, &MainWindow::RebuildClick);
    // Rows 6 to 8 come after the pickers' row 5.
    vt->addWidget(delLine, 6, 0);
    vt->addWidget(trim, 6, 1);
    vt->addWidget(rebuild, 6, 2);
    QPushButton* autoFillAll =
        MakeButton(QStringLiteral("Auto Fill All Regions"), QStringLiteral("Button_AutoFillAll"), vectorTool);
    connect(autoFillAll, &QPushButton::clicked, this, &MainWindow::AutoFillAllClick);
    vt->addWidget(planner, 7, 0, 1, 3);
    vt->addWidget(autoFillAll, 8, 0, 1, 3);
    drawingLayout->addWidget(vectorTool);

    auto* mosaicMaker = new QGroupBox(QStringLiteral("Mosaic Maker"), drawing);
    mosaicMaker->setObjectName(QStringLiteral("GroupBox_MosaicMaker"));
    auto* mm = new QVBoxLayout(mosaicMaker);
    QPushButton* photoMosaic =
        MakeButton(QStringLiteral("Photo Mosaic Maker"), QStringLiteral("Button_PhotoMosaic"), mosaicMaker);
    connect(photoMosaic, &QPushButton::clicked, this, &MainWindow::PhotoMosaicClick);
    mm->addWidget(photoMosaic);
    QPushButton* tileMosaic =
        MakeButton(QStringLiteral("Tile Mosaic Maker"), QStringLiteral("Button_TileMosaic"), mosaicMaker);
    connect(tileMosaic, &QPushButton::clicked, this, &MainWindow::TileMosaicClick);
    mm->addWidget(tileMosaic);
    drawingLayout->addWidget(mosaicMaker);

    // Collects the messages of the tool windows, the editor and region rebuilds; with stretch 1 it
    // takes the panel's remaining height.
    memo_ = new QPlainTextEdit(drawing);
    memo_->setObjectName(QStringLiteral("Memo_Message"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    drawingLayout->addWidget(memo_, 1);
    tabs->addTab(drawing, QStringLiteral("Drawing"));

    // Tab "Reference".
    auto* reference = new QWidget;
    reference->setObjectName(QStringLiteral("TabItem_Reference"));
    auto* refLayout = new QVBoxLayout(reference);
    QPushButton* loadPic =
        MakeButton(QStringLiteral("1. Load Pic ( Crop / Org)"), QStringLiteral("Button_LoadPic"), reference);
    connect(loadPic, &QPushButton::clicked, this, [this] { projects_->ShowImageLoader(); });
    refLayout->addWidget(loadPic);
    refLayout->addWidget(new QLabel(QStringLiteral("Original Picture"), reference));
    // ShowHistoryChange and the project hooks look these views up with findChild by these object
    // names, so the names must stay the same.
    auto* org = new ImageView(QStringLiteral("Image_OrgThumb"), ImageView::Mode::Fit, reference);
    org->setFixedHeight(200);
    refLayout->addWidget(org);
    refLayout->addWidget(new QLabel(QStringLiteral("Cropped"), reference));
    auto* crop = new ImageView(QStringLiteral("Image_CropThumb"), ImageView::Mode::Fit, reference);
    crop->setFixedHeight(200);
    refLayout->addWidget(crop);
    refLayout->addStretch();
    tabs->addTab(reference, QStringLiteral("Reference"));
    return tabs;
}

// The XY and region labels have minimum widths; the count label takes the remaining width. Apply
// and UpdateCountLabel set their texts.
void MainWindow::BuildStatusBar()
{
    labelXY_ = new QLabel(QStringLiteral(" X Y"));
    labelXY_->setObjectName(QStringLiteral("Label_SBXY"));
    labelXY_->setMinimumWidth(200);
    labelRegion_ = new QLabel(QStringLiteral("RID"));
    labelRegion_->setObjectName(QStringLiteral("Label_SelectedRegion"));
    labelRegion_->setMinimumWidth(120);
    labelCount_ = new QLabel(QStringLiteral("Line Count"));
    labelCount_->setObjectName(QStringLiteral("Label_countinfo"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(labelXY_);
    statusBar()->addWidget(labelRegion_);
    statusBar()->addWidget(labelCount_, 1);
}

// Actions on the window itself, with window scope, so these keys work wherever focus is in the
// window; each is passed to the editor through Key.
void MainWindow::BuildShortcuts()
{
    struct Shortcut {
        const char* name;
        QList<QKeySequence> keys;
        EditorKey key;
        QChar character;
    };
    // A and Shift+A both send 'A', and S and Shift+S both send 'S', so the letter case does not
    // matter.
    const Shortcut shortcuts[] = {
        {"Action_ClearWorkLine", {QKeySequence(Qt::Key_Escape)}, EditorKey::Escape, QChar()},
        {"Action_DeleteCtrlPoint", {QKeySequence(QKeySequence::Delete)}, EditorKey::Delete, QChar()},
        {"Action_ArraySwitch", {QKeySequence(Qt::Key_A), QKeySequence(Qt::SHIFT | Qt::Key_A)}, EditorKey::Character,
         QLatin1Char('A')},
        {"Action_SharpPoints", {QKeySequence(Qt::Key_S), QKeySequence(Qt::SHIFT | Qt::Key_S)}, EditorKey::Character,
         QLatin1Char('S')},
    };
    for (const Shortcut& s : shortcuts) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(s.name));
        action->setShortcuts(s.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Copied out so the lambda captures values; the array and s end when this function
        // returns.
        const EditorKey key = s.key;
        const QChar character = s.character;
        connect(action, &QAction::triggered, this, [this, key, character] { Key(key, character); });
        addAction(action);
    }
}

// Undo and Redo start disabled; the history stack's canUndoChanged and canRedoChanged switch them
// on.
void MainWindow::BuildUndoActions()
{
    undo_ = new QAction(QStringLiteral("Undo"), this);
    undo_->setObjectName(QStringLiteral("Action_Undo"));
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = new QAction(QStringLiteral("Redo"), this);
    redo_->setObjectName(QStringLiteral("Action_Redo"));
    // Redo answers both Ctrl+Shift+Z and Ctrl+Y.
    redo_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* a : {undo_, redo_}) {
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(false);
        addAction(a);
    }
    connect(undo_, &QAction::triggered, this, &MainWindow::UndoClick);
    connect(redo_, &QAction::triggered, this, &MainWindow::RedoClick);

    // The entries name the step they act on: "Undo Add Spline".
    QUndoStack* stack = doc_.History.Stack();
    // With step "Add Spline" this gives "Undo Add Spline"; with an empty step, just "Undo".
    const auto caption = [](const char* verb, const QString& step) {
        return step.isEmpty() ? QLatin1String(verb) : QStringLiteral("%1 %2").arg(QLatin1String(verb), step);
    };
    connect(stack, &QUndoStack::undoTextChanged, this,
            [this, caption](const QString& step) { undo_->setText(caption("Undo", step)); });
    connect(stack, &QUndoStack::redoTextChanged, this,
            [this, caption](const QString& step) { redo_->setText(caption("Redo", step)); });
    connect(stack, &QUndoStack::canUndoChanged, undo_, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, redo_, &QAction::setEnabled);
    // indexChanged also fires when a new step is recorded; ShowHistoryChange returns early in that
    // case.
    connect(stack, &QUndoStack::indexChanged, this, &MainWindow::ShowHistoryChange);

    auto* bar = addToolBar(QStringLiteral("Edit"));
    bar->setObjectName(QStringLiteral("ToolBar_Edit"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(undo_);
    bar->addAction(redo_);
    // Names the tool bar's buttons for the two actions.
    bar->widgetForAction(undo_)->setObjectName(QStringLiteral("ToolButton_Undo"));
    bar->widgetForAction(redo_)->setObjectName(QStringLiteral("ToolButton_Redo"));
    for (QAction* a : {undo_, redo_}) {
        QWidget* button = bar->widgetForAction(a);
        button->setFocusPolicy(Qt::NoFocus);
        // Room for the usual step names, so that the bar does not jump with every step.
        button->setMinimumWidth(kUndoButtonMinWidth);
    }
}

// No redraw here; redrawing is left to ShowHistoryChange on the stack's indexChanged.
void MainWindow::UndoClick() { session_.Undo(); }

void MainWindow::RedoClick() { session_.Redo(); }

// Refreshes only the parts of the display that the step touched, as reported by the session's
// changed-part bits. For example, a plan-only change resets the filler, redraws or clears the
// mosaic layer, then updates the count label and repaints.
void MainWindow::ShowHistoryChange()
{
    const unsigned parts = session_.TakeChangedParts();
    if (parts == 0)
        return; // a step was recorded: its command has shown its result already
    // The vector layer shows both the crack network and the painting's lines, so a change to
    // either redraws it.
    if (parts & (kPartNetwork | kPartPainting))
        RedrawVectorLayer();
    // The filler's region and cells may be gone.
    if (parts & (kPartRegions | kPartPlan))
        filler_->ResetFiller();
    if (parts & kPartPlan) {
        // DrawCellPlanLayer does nothing for an empty plan, so that case is handled here by
        // restoring the document's mosaic bitmap.
        if (doc_.Plan.CellCount() > 0) {
            DrawCellPlanLayer(); // clears the layer first
        } else {
            canvas_->MosaicLayer()->SetBitmap(doc_.MosaicBitmap); // none: the layer is clear
        }
    }
    if (parts & kPartReadyPicture) {
        canvas_->RefLayer()->SetBitmap(doc_.SrcReadyBitmap);
        // Without a ready picture the edge layer gets a null image.
        const QImage edges = doc_.ReadyHasPicture ? EdgeLayerBitmap(doc_.SrcReadyBitmap) : QImage();
        canvas_->EdgeLayer()->SetBitmap(IndexedIfFewColours(edges)); // its three colours, a byte each
        // Finds the thumbnail by the object name given in BuildLeftPanel.
        auto* thumb = findChild<ImageView*>(QStringLiteral("Image_CropThumb"));
        thumb->Bitmap = doc_.ReadyHasPicture ? doc_.SrcReadyBitmap : QImage();
        thumb->BitmapChanged();
    }
    if (parts & kPartWorkingLines) {
        // A step may bring back the tool its line was drawn with.
        if (QAbstractButton* b = tools_->button(ToolId(editor_.ToolMode())))
            b->setChecked(true);
    }
    UpdateCountLabel();
    RepaintSurface();
}

// Calls the base class first; the flag makes FirstShow run on the first show only, not on each
// restore.
void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (firstShowDone_)
        return;
    firstShowDone_ = true;
    FirstShow();
}

// Each startup step runs in its own Run, so a failing step is reported and the later steps still
// run.
void MainWindow::FirstShow()
{
    // The 1200 x 960 of the constructor, or the size the window was left at, within the screen.
    FitOnScreen(this);
    // Reads the device-pixel scale again now that the window is on a screen.
    settings_.SceneScale = float(devicePixelRatioF());
    // The work folders under the user's documents folder, with the built-in tile libraries and the
    // manual unpacked on the first run.
    Run(QStringLiteral("Work folders"), QString(), [this] {
        folders_ = CreateWorkFolders(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        projects_->SetWorkFolders(folders_);
        if (HasBuiltinData())
            ExtractBuiltinData(folders_);
    });
    // NewProject comes before BuildLayers because the layers are sized from the new project's
    // pixel width and height.
    Run(QStringLiteral("New project"), QString(), [this] {
        session_.NewProject(QLatin1String(kDefaultProjectName), kDefaultProjectSide, kDefaultProjectSide,
                            doc_.DrawingPPI());
        editor_.ClearWorkingLines();
        BuildLayers();
        RedrawVectorLayer();
    });
    UpdateTitle();
    FitToWindow();
    // Once more when the window's layout has settled on the screen.
    QTimer::singleShot(0, this, &MainWindow::FitToWindow);
    // With no tile library folder, no library list is filled.
    if (!folders_.TilelibFolder.isEmpty())
        Run(QStringLiteral("Tile libraries"), QString(), [this] { tileMaker_->FillLibraryList(folders_.TilelibFolder); });
    about_->ShowCentred();
}

// Shows a note when no picture is loaded, then opens or raises the maker.
void MainWindow::TileMosaicClick()
{
    NoteMissingPicture(QStringLiteral("Tile Mosaic Maker"));
    ShowToolWindow(tileMaker_);
}

// The planner runs first; afterwards the loop stops at the first selected region. With none
// selected, a note says why: no regions at all, or no region picked.
void MainWindow::TilePlannerClick()
{
    // Tagging the cells with their regions is a change of the plan, undone on its own.
    Run(QStringLiteral("Tile Planner"), QString(), [this] { filler_->TilePlanner(); });
    bool selected = false;
    for (int k = 0; k < doc_.Network.RegionCount() && !selected; ++k)
        selected = doc_.Network.CrackRegions[size_t(k)].Selected;
    if (!selected)
        StatusNote(doc_.Network.RegionCount() == 0
                       ? QStringLiteral("Tile Planner: there are no regions yet; draw closed cells and press \"Rebuild\".")
                       : QStringLiteral("Tile Planner: no region is selected; pick one with the \"Region\" tool."));
}

// Gives the project controller callbacks into this window, so loading, creating or replacing a
// project updates the layers, thumbnails, memo and preview.
ProjectViewHooks MainWindow::MakeProjectHooks()
{
    ProjectViewHooks h;
    h.BuildLayers = [this] { BuildLayers(); };
    h.RedrawVectorLayer = [this] { RedrawVectorLayer(); };
    h.ShowReference = [this](const QImage& ready, const QImage& edges) {
        canvas_->RefLayer()->SetBitmap(ready);
        canvas_->EdgeLayer()->SetBitmap(IndexedIfFewColours(edges)); // its three colours, a byte each
    };
    // Makes a function that finds the named view on each call and shows the given picture in it.
    const auto thumb = [this](const char* name) {
        return [this, name](const QImage& picture) {
            auto* view = findChild<ImageView*>(QLatin1String(name));
            view->Bitmap = picture;
            view->BitmapChanged();
        };
    };
    // Besides showing the thumbnail, refreshes the title, since a loaded picture is a change to
    // save.
    h.ShowOriginalThumb = [this, show = thumb("Image_OrgThumb")](const QImage& picture) {
        show(picture);
        UpdateTitle(); // a loaded picture is a change to save
    };
    h.ShowCroppedThumb = thumb("Image_CropThumb");
    h.ShowRegions = [this](const QStringList& listing) {
        // The load has rebuilt the regions already.
        memo_->appendPlainText(listing.join(QLatin1Char('\n')));
        if (const QString unassigned = UnassignedAreaLine(doc_.Network); !unassigned.isEmpty())
            memo_->appendPlainText(unassigned);
        ShowToolWindow(preview_);
        // Draws the region preview at the project's pixel size, using the session's random
        // generator.
        DrawRegionPreview(preview_->View()->Bitmap, doc_.Network, doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx,
                          session_.Rng(), true);
        preview_->View()->BitmapChanged();
    };
    h.ShowMosaic = [this](const QImage& mosaic) { canvas_->MosaicLayer()->SetBitmap(mosaic); };
    // Clears the working lines and filler state of the old project, then refreshes the count label
    // and repaints.
    h.ProjectReplaced = [this] {
        // Region indices and the cell plan belong to the old project.
        filler_->ResetFiller();
        editor_.ClearWorkingLines();
        UpdateCountLabel();
        RepaintSurface();
        update();
    };
    return h;
}

// Asks whether to discard unsaved changes; ignoring the event keeps the window open.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!projects_->ConfirmDiscardChanges()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::PhotoMosaicClick()
{
    // The region count is passed on each open because the network may have changed since the last
    // one.
    photoMaker_->SetRegionCount(doc_.Network.RegionCount());
    NoteMissingPicture(QStringLiteral("Photo Mosaic Maker"));
    ShowToolWindow(photoMaker_);
}

void MainWindow::AutoFillAllClick()
{
    // The shape, size, spacing and seed of the tile filler's boxes; the regions selected with the
    // region picker, or every region when none is.
    std::vector<int> regions;
    for (int k = 0; k < doc_.Network.RegionCount(); ++k)
        if (doc_.Network.CrackRegions[size_t(k)].Selected)
            regions.push_back(k);
    // The callback runs with the run's summary; a cancelled run, or one that filled no region,
    // changes nothing on screen.
    StartAutoFillAll(
        this, session_, filler_->AutoFillSettings(), prompts_,
        [this](const AutoFillSummary& summary) {
            if (summary.Cancelled || summary.Regions.empty())
                return; // nothing changed
            filler_->ResetFiller(); // the plan changed under the filler
            DrawCellPlanLayer();
            UpdateCountLabel();
        },
        regions);
}

// Draws the plan's cells flat into the mosaic layer using the current tile library and the plan
// scale; with no cells the layer is left as it is. BitmapChanged is called even when drawing
// throws an Error, which Run reports.
void MainWindow::DrawCellPlanLayer()
{
    LayerView* layer = canvas_->MosaicLayer();
    if (doc_.Plan.CellCount() == 0)
        return; // nothing to draw: the layer stays as it is
    Run(QStringLiteral("Cell plan"), QString(), [&] {
        DrawCellPlan(doc_.Plan, layer->Pixels(), CellDrawMode::Flat, &tileLib_, settings_.CellPlanScale);
    });
    layer->BitmapChanged();
}

// Sizes every layer and both rulers to the project's pixel size, then sets the view scales and
// draws the rulers; NewProject or a project load must have set Prjcfg first.
void MainWindow::BuildLayers()
{
    const int W = doc_.Prjcfg.WidthPx;
    const int H = doc_.Prjcfg.HeightPx;
    // Every layer is cleared to its colour; its pixels are made when something first draws into
    // it. The photo mosaic makes the document's mosaic picture when it first draws, too.
    session_.ResetMosaicPicture();
    // The reference layer starts opaque white; the mosaic and vector layers start as transparent
    // white (alpha 0), so lower layers show through.
    canvas_->RefLayer()->Reset(QSize(W, H), 0xFFFFFFFF);
    canvas_->EdgeLayer()->Reset(QSize(W, H), kEdgeLayerClear);
    canvas_->MosaicLayer()->Reset(QSize(W, H), 0x00FFFFFF);
    canvas_->VectorLayer()->Reset(QSize(W, H), 0x00FFFFFF);
    // The horizontal ruler is as wide as the project and kRulerThickness high; the vertical one is
    // the other way round.
    canvas_->RulerX()->Bitmap = QImage(W, kRulerThickness, QImage::Format_ARGB32);
    canvas_->RulerY()->Bitmap = QImage(kRulerThickness, H, QImage::Format_ARGB32);
    canvas_->SetScales(settings_.SceneScale, settings_.DisplayScale);
    DrawRulers();
}

// The ruler marks depend on the display scale, so the rulers are redrawn on every scale change.
void MainWindow::DrawRulers()
{
    const Tprjcfg& cfg = doc_.Prjcfg;
    DrawRulerBitmap(canvas_->RulerX()->Bitmap, Qt::Horizontal, cfg.HCC, cfg.RulerSpacepx, settings_.DisplayScale);
    DrawRulerBitmap(canvas_->RulerY()->Bitmap, Qt::Vertical, cfg.VCC, cfg.RulerSpacepx, settings_.DisplayScale);
    canvas_->RulerX()->BitmapChanged();
    canvas_->RulerY()->BitmapChanged();
}

// Draws the crack paths at scale 1 with no offset, so the layer is in project pixel coordinates,
// then draws the painting's stored lines on top.
void MainWindow::RedrawVectorLayer()
{
    LayerView* layer = canvas_->VectorLayer();
    QImage& bitmap = layer->Pixels();
    DrawCrackPaths(bitmap, doc_.Network, 1.0f, TPointF{0.0f, 0.0f}, settings_.DisplayOption);
    // The stored lines of the painting (an imported plotter file, a loaded element) stay on show
    // over the paths; a click near one of their control points takes the line up for editing.
    if (!doc_.Painting.lines.empty()) {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The lines are drawn with the project's pixel size and drawing ppi.
        const LineDrawContext context{doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx, doc_.DrawingPPI()};
        for (const Tooline& line : doc_.Painting.lines)
            line.Draw(painter, TPointF{0.0f, 0.0f}, false, false, false, context);
    }
    layer->BitmapChanged();
}

// Only schedules a paint of the surface; CanvasPaint then draws the overlays.
void MainWindow::RepaintSurface() { canvas_->Surface()->update(); }

void MainWindow::DisplayScaleChanged(int value)
{
    // For example, a value of 35 gives a display scale of 0.35.
    settings_.DisplayScale = float(value) / 100.0f;
    canvas_->SetScales(settings_.SceneScale, settings_.DisplayScale);
    DrawRulers();
}

void MainWindow::UpdateCountLabel() { labelCount_->setText(editor_.CountLabel()); }

// Only tess::Error is caught; other exceptions pass through. The file name is added in front
// unless the message already has it: file "a.vec" and message "bad header" give "a.vec: bad
// header".
void MainWindow::Run(const QString& title, const QString& fileName, const std::function<void()>& command)
{
    try {
        command();
    } catch (const Error& e) {
        QString text = e.message();
        if (!fileName.isEmpty() && !text.contains(fileName))
            text = QStringLiteral("%1: %2").arg(fileName, text);
        prompts_.ShowError(this, title, text);
    }
}

// Each part of the update acts only when it is set. The magnifier window is shown before it is
// moved, and the vector layer is redrawn before the repaint, so the repaint shows it.
void MainWindow::Apply(const EditorUpdate& update)
{
    if (update.ShowMagnifier)
        ShowToolWindow(magnifier_);
    if (!update.Messages.isEmpty())
        memo_->appendPlainText(update.Messages.join(QLatin1Char('\n')));
    if (update.MagnifyAt)
        magnifier_->MagnifyAt(*update.MagnifyAt);
    if (update.CursorLabel)
        labelXY_->setText(*update.CursorLabel);
    if (update.RegionLabel)
        labelRegion_->setText(*update.RegionLabel);
    if (update.CountLabel)
        labelCount_->setText(*update.CountLabel);
    if (update.RedrawVectorLayer)
        RedrawVectorLayer();
    if (update.Repaint)
        RepaintSurface();
}

void MainWindow::ChooseTool(Tool mode)
{
    Run(QStringLiteral("Tool"), QString(), [&] { Apply(editor_.SetToolMode(mode)); });
    // Checks the button of the editor's actual tool, which keeps the group in step even when the
    // editor did not take the requested tool.
    if (QAbstractButton* b = tools_->button(ToolId(editor_.ToolMode())))
        b->setChecked(true);
}

void MainWindow::Key(EditorKey key, QChar character) { Apply(editor_.KeyDown(key, character)); }

void MainWindow::CanvasPointerDown(TPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // An Error raised while drawing is reported under the title "Draw" and ends only this event.
    Run(QStringLiteral("Draw"), QString(),
        [&] { Apply(editor_.PointerDown(pos, ToButtons(buttons), ToModifiers(modifiers))); });
}

void MainWindow::CanvasPointerMove(TPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    Run(QStringLiteral("Draw"), QString(),
        [&] { Apply(editor_.PointerMove(pos, ToButtons(buttons), ToModifiers(modifiers))); });
}

void MainWindow::CanvasPointerUp(TPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    Run(QStringLiteral("Draw"), QString(),
        [&] { Apply(editor_.PointerUp(pos, ToButtons(buttons), ToModifiers(modifiers))); });
}

void MainWindow::CanvasWheel(float delta) { Apply(editor_.Wheel(delta)); }

// Drawn on every paint, over the layers: the working lines, then the guide grid when ShowGrid is
// on, then the outlines of selected regions on top.
void MainWindow::CanvasPaint(QPainter& painter)
{
    editor_.DrawWorkingLines(painter);
    if (settings_.DisplayOption.ShowGrid)
        DrawGuide(painter, doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx);
    DrawSelectedRegions(painter, doc_.Network, 1.0f, TPointF{0.0f, 0.0f}, settings_.DisplayOption);
}

// Also brings an already open window to the front.
void MainWindow::ShowToolWindow(QWidget* window)
{
    window->show();
    window->raise();
}

void MainWindow::SavePicClick()
{
    // An empty name means the dialog was cancelled.
    const QString name = prompts_.SaveFileName(this, kSavePicDialog);
    if (name.isEmpty())
        return;
    // Saves the picture of the mosaic layer, not the whole canvas.
    Run(kSavePicDialog.Title, name, [&] { SavePicture(canvas_->MosaicLayer()->Picture(), name); });
}

void MainWindow::ClearVectorClick()
{
    // The answer is handled in the callback; a No answer changes nothing.
    prompts_.AskYesNo(this, QStringLiteral("Clear Vector Drawing?"), [this](bool yes) {
        if (!yes)
            return;
        const EditorUpdate update = editor_.ClearDrawing(); // network, working lines, mosaic picture
        filler_->ResetFiller(); // its region belonged to the old network
        Apply(update);
    });
}

void MainWindow::SaveVectorClick()
{
    const QString name = prompts_.SaveFileName(this, kSaveVectorDialog);
    if (name.isEmpty())
        return;
    Run(kSaveVectorDialog.Title, name, [&] { SaveVectorFile(doc_.Network, name); });
}

void MainWindow::LoadVectorClick()
{
    const QString name = prompts_.OpenFileName(this, kOpenVectorDialog);
    if (name.isEmpty())
        return;
    // The loaded paths are redrawn on both outcomes; after an Error the error is rethrown so Run
    // reports it with the file name.
    Run(kOpenVectorDialog.Title, name, [&] {
        QStringList listing;
        try {
            session_.LoadVector(name, listing); // the file all or nothing, then the regions
        } catch (const Error&) {
            // A failed rebuild keeps the loaded paths, which must be on show.
            RedrawVectorLayer();
            UpdateCountLabel();
            throw;
        }
        RedrawVectorLayer();
        filler_->ResetFiller(); // region indices change with every rebuild
        ShowRebuiltRegions(listing);
    });
}

void MainWindow::DelLineClick()
{
    // These commands are not wrapped in Run; the layer and count are refreshed at once.
    session_.DeleteSelectedLines();
    RedrawVectorLayer();
    UpdateCountLabel();
}

void MainWindow::TrimAllClick()
{
    session_.TrimAll();
    RedrawVectorLayer();
    UpdateCountLabel();
}

void MainWindow::RebuildClick()
{
    // Region building can throw, so it runs in Run and its Error becomes a prompt titled
    // "Rebuild".
    Run(QStringLiteral("Rebuild"), QString(), [&] { RebuildRegionsAndPreview(); });
}

void MainWindow::RebuildRegionsAndPreview()
{
    QStringList lines;
    session_.RebuildRegions(lines);
    filler_->ResetFiller(); // region indices change with every rebuild
    ShowRebuiltRegions(lines);
}

// Shows the rebuild's listing in the memo and a line about area not covered by any region when
// there is one, then opens the preview and draws the new regions in it.
void MainWindow::ShowRebuiltRegions(const QStringList& lines)
{
    memo_->appendPlainText(lines.join(QLatin1Char('\n')));
    if (const QString unassigned = UnassignedAreaLine(doc_.Network); !unassigned.isEmpty())
        memo_->appendPlainText(unassigned);
    ShowToolWindow(preview_);
    DrawRegionPreview(preview_->View()->Bitmap, doc_.Network, doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx,
                      session_.Rng(), true);
    preview_->View()->BitmapChanged();
    UpdateCountLabel();
    RepaintSurface(); // the old regions' selection outlines are gone
}

void MainWindow::DisplayOptionClick() { ShowToolWindow(options_); }

void MainWindow::InfoClick() { about_->ShowCentred(); }

} // namespace tess
