/*
 * Implements the tile filler window and its two helper widgets. FillerView turns mouse and wheel
 * input into signals and paints only the part of the filler's world that Qt asks it to repaint;
 * GravityIndicator shows a bitmap and reports clicks. TileFillerWindow owns the TileFiller, builds
 * the side controls and sends each button and view signal to a filler command, mostly through Run,
 * so that an Error reaches the status line and the view is repainted afterwards. A timer steps the
 * world while the window is shown. "Auto Fill" packs on a worker thread from copied parameters and
 * region. AutoFillDone, on the GUI thread, applies the result only when it was not cancelled, did
 * not fail, and the generation and region index still match those at its start.
 */
#include "app/tile_filler_window.h"

#include "base/error.h"
#include "base/settings.h"
#include "crack/crack_network.h"
#include "editor/document_session.h"
#include "project/design_commands.h"
#include "tiles/cell_plan.h"
#include "tiles/filler_draw.h"
#include "tiles/filler_shapes.h"
#include "tiles/true_scale.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

namespace tess {

namespace {

// At 30 ms per tick the world takes about 33 steps a second while the window is visible, and each
// step also repaints.
constexpr int kStepIntervalMs = 30;
constexpr int kInitialViewSide = 1000; // the view before the first tick sizes it to the region
// The undo step name of an Auto Fill's plan change, so it is recorded apart from an ordinary save
// (kStepSaveTiles).
const QString kStepAutoFill = QStringLiteral("Auto Fill");

} // namespace

// ---- view ----

FillerView::FillerView(const TileFiller& filler, QWidget* parent) : QWidget(parent), filler_(filler)
{
    setObjectName(QStringLiteral("Image_view"));
    setMouseTracking(true); // freezing and unfreezing work by hovering with Ctrl or Shift
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A placeholder size until SetViewScale asks the filler for the real one; the scroll area is
    // not resizable, so this fixed size is what it scrolls over.
    setFixedSize(kInitialViewSide, kInitialViewSide);
}

// Stores the scale that paintEvent uses and sizes the widget to the filler's view at that scale.
// The size is set only when it differs, so a redraw at an unchanged scale causes no relayout.
void FillerView::SetViewScale(float s)
{
    scale_ = s;
    const QSize size = filler_.ViewSize(s);
    if (size != this->size())
        setFixedSize(size);
}

// With WA_OpaquePaintEvent Qt does not clear the rectangle first, so what PaintFillerWorld draws
// into event->rect() is all that shows there.
void FillerView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    PaintFillerWorld(p, filler_, scale_, event->rect());
}

void FillerView::mousePressEvent(QMouseEvent* event)
{
    // Positions are in view pixels; the window converts them with ViewToWorld at the current scale
    // before the filler sees them.
    emit Pressed(event->position(), event->modifiers());
}

void FillerView::mouseMoveEvent(QMouseEvent* event)
{
    emit Moved(event->position(), event->modifiers());
}

void FillerView::mouseReleaseEvent(QMouseEvent*)
{
    emit Released();
}

void FillerView::wheelEvent(QWheelEvent* event)
{
    // While a tile is dragged the wheel turns it; otherwise the scroll area scrolls.
    if (!filler_.DragJoint()) {
        // Ignoring the event passes it on to the enclosing scroll area, which then scrolls.
        event->ignore();
        return;
    }
    // Only the vertical delta is sent, in Qt's eighths of a degree, usually 120 for one notch.
    emit Wheeled(event->angleDelta().y(), event->modifiers());
    event->accept();
}

// ---- indicator ----

GravityIndicator::GravityIndicator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image_indicator"));
    setFixedSize(kIndicatorSize, kIndicatorSize);
    Bitmap = QImage(kIndicatorSize, kIndicatorSize, QImage::Format_ARGB32);
    // Opaque white until the window draws the gravity direction into it with DrawGravityIndicator.
    Bitmap.fill(0xFFFFFFFFu);
}

void GravityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Bitmap);
}

void GravityIndicator::mousePressEvent(QMouseEvent* event)
{
    // The position is in indicator pixels; the window hands it to IndicatorDown and then redraws
    // the bitmap.
    emit Pressed(event->position());
}

// ---- window ----

TileFillerWindow::TileFillerWindow(DocumentSession& session, const Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      plan_(session.Doc().Plan),
      settings_(settings),
      filler_(settings.FillerScale, settings.CellPlanScale)
{
    setObjectName(QStringLiteral("TFormRF"));
    setWindowTitle(QStringLiteral("Tile Filler"));
    resize(1180, 820);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // Every number box starts with one decimal; the scale, spacing and grout boxes raise it to two
    // afterwards.
    auto numberBox = [this](const char* name, double lo, double hi, double value, double step) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setRange(lo, hi);
        box->setDecimals(1);
        box->setSingleStep(step);
        box->setValue(value);
        return box;
    };

    moveButton_ = button(QStringLiteral("Move"), "Button_move");
    addButton_ = button(filler_.AddCaption(), "Button_add");
    moveButton_->setCheckable(true);
    addButton_->setCheckable(true);
    // Move and Add form an exclusive checkable pair with Move checked first. The filler learns of
    // a mode only when a button is clicked, through PressMove or PressAdd.
    moveButton_->setChecked(true);
    modeGroup_ = new QButtonGroup(this);
    modeGroup_->setExclusive(true);
    modeGroup_->addButton(moveButton_);
    modeGroup_->addButton(addButton_);

    shapeBox_ = new QComboBox(this);
    shapeBox_->setObjectName(QStringLiteral("ComboBox_shape"));
    shapeBox_->addItems(FillerShapeNames());
    widthBox_ = numberBox("NumberBox_width", kMinTileSize, kMaxTileSize, kDefaultTileSize, 1.0);
    heightBox_ = numberBox("NumberBox_height", kMinTileSize, kMaxTileSize, kDefaultTileSize, 1.0);
    scaleBox_ = numberBox("NumberBox_scale", kMinViewScale, kMaxViewScale, 1.0, 0.1);
    scaleBox_->setDecimals(2);

    indicator_ = new GravityIndicator(this);

    auto* shake = button(QStringLiteral("Shake"), "Button_shake");
    auto* freeze = button(QStringLiteral("Freeze"), "Button_freeze");
    auto* unfreeze = button(QStringLiteral("Unfreeze"), "Button_unfreeze");
    auto* deleteAll = button(QStringLiteral("Delete All"), "Button_deleteAll");
    auto* deleteFree = button(QStringLiteral("Delete Free "), "Button_deleteFree");
    auto* save = button(QStringLiteral("Save Changes"), "Button_saveChanges");

    spacingBox_ = numberBox("NumberBox_spacing", kMinAutoFillSpacing, kMaxAutoFillSpacing, kDefaultAutoFillSpacing, 0.5);
    spacingBox_->setDecimals(2);
    groutBox_ = numberBox("NumberBox_grout", 0.0, kMaxGroutMm, kDefaultGroutMm, 0.5);
    groutBox_->setDecimals(2);
    groutBox_->setSuffix(QStringLiteral(" mm"));
    flowBox_ = new QComboBox(this);
    flowBox_->setObjectName(QStringLiteral("ComboBox_flow"));
    flowBox_->addItem(QStringLiteral("Rows along the outline"), int(FillFlow::Outline));
    flowBox_->addItem(QStringLiteral("Grid"), int(FillFlow::Grid));
    cutBox_ = new QCheckBox(QStringLiteral("Cut pieces"), this);
    cutBox_->setObjectName(QStringLiteral("CheckBox_cut"));
    cutBox_->setChecked(true);
    librarySizeBox_ = new QCheckBox(QStringLiteral("Size from library"), this);
    librarySizeBox_->setObjectName(QStringLiteral("CheckBox_librarySize"));
    librarySizeBox_->setChecked(true);
    // The library-size box stays hidden and the grout box disabled until SetScaleSource supplies
    // both functions and ShowTrueScale switches them on.
    librarySizeBox_->setVisible(false); // until a scale source is set
    groutBox_->setEnabled(false);
    seedBox_ = new QSpinBox(this);
    seedBox_->setObjectName(QStringLiteral("NumberBox_seed"));
    // QSpinBox holds ints, so seeds run from 0 to INT_MAX; AutoFillSettings widens the value to 64
    // bits.
    seedBox_->setRange(0, std::numeric_limits<int>::max());
    seedBox_->setValue(int(kDefaultAutoFillSeed));
    autoFillButton_ = button(QStringLiteral("Auto Fill"), "Button_autoFill");
    cancelAutoFillButton_ = button(QStringLiteral("Cancel"), "Button_cancelAutoFill");
    cancelAutoFillButton_->setEnabled(false);
    autoFillProgress_ = new QProgressBar(this);
    autoFillProgress_->setObjectName(QStringLiteral("ProgressBar_autoFill"));
    // A range of 0..1 at 0 shows an empty bar until the worker reports its first total.
    autoFillProgress_->setRange(0, 1);
    autoFillProgress_->setValue(0);
    autoFill_ = new QFutureWatcher<std::shared_ptr<AutoFillJob>>(this);
    // finished arrives on the GUI thread once the worker's lambda has returned its job, and
    // AutoFillDone takes it from there.
    connect(autoFill_, &QFutureWatcherBase::finished, this, &TileFillerWindow::AutoFillDone);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label_status"));
    status_->setWordWrap(true);
    // Room for the longer reports ("Auto Fill: saved ... coverage ...") without clipping.
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_->setMinimumHeight(status_->fontMetrics().lineSpacing() * 4);

    view_ = new FillerView(filler_, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox_view"));
    scroll_->setWidget(view_);
    // Not resizable: the view keeps the fixed size that SetViewScale gives it, and the scroll area
    // scrolls over it.
    scroll_->setWidgetResizable(false);

    auto* side = new QVBoxLayout;
    auto* modes = new QHBoxLayout;
    modes->addWidget(moveButton_);
    modes->addWidget(addButton_);
    side->addLayout(modes);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Shape"), shapeBox_);
    form->addRow(QStringLiteral("Width"), widthBox_);
    form->addRow(QStringLiteral("Height"), heightBox_);
    form->addRow(QStringLiteral("Scale"), scaleBox_);
    side->addLayout(form);
    side->addWidget(indicator_, 0, Qt::AlignHCenter);
    for (QPushButton* b : {shake, freeze, unfreeze, deleteAll, deleteFree, save})
        side->addWidget(b);
    auto* autoForm = new QFormLayout;
    autoForm->addRow(librarySizeBox_);
    autoForm->addRow(QStringLiteral("Grout"), groutBox_);
    autoForm->addRow(QStringLiteral("Spacing"), spacingBox_);
    autoForm->addRow(QStringLiteral("Flow"), flowBox_);
    autoForm->addRow(cutBox_);
    autoForm->addRow(QStringLiteral("Seed"), seedBox_);
    side->addLayout(autoForm);
    auto* autoButtons = new QHBoxLayout;
    autoButtons->addWidget(autoFillButton_);
    autoButtons->addWidget(cancelAutoFillButton_);
    side->addLayout(autoButtons);
    side->addWidget(autoFillProgress_);
    side->addWidget(status_);
    side->addStretch(1);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(220);
    // The controls scroll on a short screen rather than pushing the window past its bottom.
    auto* sideScroll = new QScrollArea(this);
    sideScroll->setObjectName(QStringLiteral("ScrollBox_controls"));
    sideScroll->setWidget(sideBox);
    sideScroll->setWidgetResizable(true);
    sideScroll->setFrameShape(QFrame::NoFrame);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width adds the vertical scroll bar to the 220-pixel controls, so the controls are not
    // squeezed when the bar appears.
    sideScroll->setFixedWidth(220 + sideScroll->verticalScrollBar()->sizeHint().width());
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(sideScroll);
    layout->addWidget(scroll_, 1);

    // Created idle: showEvent starts the timer and hideEvent stops it.
    timer_ = new QTimer(this);
    timer_->setInterval(kStepIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TileFillerWindow::StepOnce);

    connect(moveButton_, &QPushButton::clicked, this, [this] { filler_.PressMove(); });
    connect(addButton_, &QPushButton::clicked, this, [this] {
        filler_.PressAdd();
        // The caption is read back after PressAdd, because the filler decides what the Add button
        // says.
        addButton_->setText(filler_.AddCaption());
    });
    // A new shape decides again whether the height box applies.
    connect(shapeBox_, &QComboBox::currentIndexChanged, this, [this] { UpdateHeightBox(); });
    // A new scale resizes and repaints the view through Redraw.
    connect(scaleBox_, &QDoubleSpinBox::valueChanged, this, [this] { Redraw(); });
    connect(shake, &QPushButton::clicked, this, [this] { Run([this] { filler_.Shake(); }); });
    connect(freeze, &QPushButton::clicked, this, [this] { Run([this] { filler_.Freeze(); }); });
    connect(unfreeze, &QPushButton::clicked, this, [this] { Run([this] { filler_.Unfreeze(); }); });
    connect(deleteAll, &QPushButton::clicked, this, [this] { Run([this] { filler_.DeleteAll(); }); });
    connect(deleteFree, &QPushButton::clicked, this, [this] { Run([this] { filler_.DeleteFree(); }); });
    connect(save, &QPushButton::clicked, this, [this] {
        Run([this] {
            FillerSaveResult r;
            // The save runs inside ChangePlan, so it is one undo step; its result is copied out of
            // the callback so it can be reported afterwards.
            session_.ChangePlan(kStepSaveTiles, [&](CellPlan& plan) { r = filler_.SaveFillerChanges(plan); });
            // Done is false when no region is being filled; then nothing is reported as saved and
            // CellPlanChanged is not emitted.
            if (!r.Done) {
                status_->setText(QStringLiteral("No region is being filled: nothing was saved."));
                return;
            }
            QStringList lines;
            lines << QStringLiteral("Saved %1 tiles as cells of region %2.").arg(r.Saved).arg(filler_.FillerRegionIndex());
            // Tiles past kMaxCells are counted in NotSaved instead of failing the whole save.
            if (r.NotSaved > 0)
                lines << QStringLiteral("The cell plan is full (%1 cells): %2 tiles were not saved.")
                             .arg(kMaxCells)
                             .arg(r.NotSaved);
            Report(lines);
            emit CellPlanChanged();
        });
    });

    // Toggling switches the size boxes between the library's size and the values the user typed.
    connect(librarySizeBox_, &QCheckBox::toggled, this, [this] { ShowTrueScale(); });
    connect(autoFillButton_, &QPushButton::clicked, this, [this] { AutoFill(); });
    connect(cancelAutoFillButton_, &QPushButton::clicked, this, [this] { CancelAutoFill(); });

    connect(view_, &FillerView::Pressed, this, [this](QPointF pos, Qt::KeyboardModifiers mods) {
        // The press goes through Run, so an Error from PointerDown reaches the status line and the
        // view redraws at once. The current shape and size go with every press; Ctrl is passed as
        // a flag.
        Run([&] {
            filler_.PointerDown(TileFiller::ViewToWorld(pos, Scale()), mods.testFlag(Qt::ControlModifier),
                                shapeBox_->currentIndex(), float(widthBox_->value()), float(heightBox_->value()));
        });
    });
    connect(view_, &FillerView::Moved, this, [this](QPointF pos, Qt::KeyboardModifiers mods) {
        // Moves, releases and wheel turns bypass Run, so their effect shows on the next timer
        // tick.
        filler_.PointerMove(TileFiller::ViewToWorld(pos, Scale()), mods.testFlag(Qt::ControlModifier),
                            mods.testFlag(Qt::ShiftModifier));
    });
    connect(view_, &FillerView::Released, this, [this] { filler_.PointerUp(); });
    connect(view_, &FillerView::Wheeled, this, [this](int delta, Qt::KeyboardModifiers mods) {
        filler_.Wheel(delta, mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier));
    });
    connect(indicator_, &GravityIndicator::Pressed, this, [this](QPointF pos) {
        filler_.IndicatorDown(float(pos.x()), float(pos.y()));
        // The indicator paints only from its bitmap, so the bitmap is redrawn at the new angle
        // before update().
        DrawGravityIndicator(indicator_->Bitmap, filler_.GravityAngle());
        indicator_->update();
    });

    // Sets the height box's enabled state for the initial shape before the window is first shown.
    UpdateHeightBox();
}

void TileFillerWindow::TilePlanner()
{
    const CrackNetwork& net = session_.Doc().Network;
    DrawGravityIndicator(indicator_->Bitmap, filler_.GravityAngle());
    indicator_->update();
    ShowTrueScale();
    show();
    raise();
    // Tagging happens before the world is set up, so plan_ carries current region tags when the
    // region's cells are loaded below.
    session_.ChangePlan(kStepTagCells, [&](CellPlan& plan) { TagCellRegions(plan, net, settings_.CellPlanScale); });
    // The generation is bumped before the reset; any packing started earlier is then dropped in
    // AutoFillDone.
    ++regionGeneration_; // a running "Auto Fill" was packing for the region before
    filler_.ResetFillerWorld();
    status_->clear();
    // Only the first selected region is set up, and break ends the loop after it. With no region
    // selected the world stays empty.
    for (int k = 0; k < net.RegionCount(); ++k) {
        if (!net.CrackRegions[size_t(k)].Selected)
            continue;
        // The value SetupFillerRegion returns becomes the scale box's maximum; a current value
        // above it is clamped.
        scaleBox_->setMaximum(double(filler_.SetupFillerRegion(net.CrackRegions[size_t(k)], k)));
        const int skipped = filler_.LoadRegionCells(plan_);
        if (skipped > 0)
            Report({QStringLiteral("%1 cells of region %2 have shapes that cannot be simulated; they were skipped "
                                   "(and are deleted from the plan by the next \"Save Changes\").")
                        .arg(skipped)
                        .arg(k)});
        break;
    }
    Redraw();
}

void TileFillerWindow::ResetFiller()
{
    // The bump makes AutoFillDone drop the result of any packing started before this reset.
    ++regionGeneration_;
    filler_.ResetFillerWorld();
    Redraw();
}

TileFillerWindow::~TileFillerWindow()
{
    // Sets the cancel flag, then blocks until the worker returns, so no packing thread is still
    // running once the window is gone.
    CancelAutoFill();
    autoFill_->waitForFinished();
}

void TileFillerWindow::SetScaleSource(ScaleSource source)
{
    scale_ = std::move(source);
    // An empty std::function converts to false, so the box appears only when both the library and
    // the ppi function are set.
    librarySizeBox_->setVisible(bool(scale_.Library) && bool(scale_.Ppi));
    ShowTrueScale();
}

void TileFillerWindow::ShowTrueScale()
{
    // True scale needs both functions and the box checked. In it, grout replaces spacing and the
    // library's size replaces the width and height boxes.
    const bool trueScale = scale_.Library && scale_.Ppi && librarySizeBox_->isChecked();
    groutBox_->setEnabled(trueScale);
    spacingBox_->setEnabled(!trueScale);
    widthBox_->setEnabled(!trueScale);
    if (!trueScale) {
        UpdateHeightBox();
        return;
    }
    heightBox_->setEnabled(false);
    const TTileLibHead* head = scale_.Library();
    // While no library is loaded the size boxes stay disabled but keep their last values.
    if (!head)
        return;
    // When LibraryTileSize yields no size, the boxes also keep their values.
    if (const auto size = LibraryTileSize(*head, scale_.Ppi(), settings_.FillerScale)) {
        widthBox_->setValue(double(size->Width));
        heightBox_->setValue(double(size->Height));
    }
}

AutoFillParams TileFillerWindow::AutoFillSettings() const
{
    AutoFillParams p;
    p.Shape = shapeBox_->currentIndex();
    p.Width = float(widthBox_->value());
    p.Height = float(heightBox_->value()); // disabled for some shapes, yet it sets HalfSize as "Add" does
    p.Spacing = float(spacingBox_->value());
    p.Flow = FillFlow(flowBox_->currentData().toInt());
    p.Cut = cutBox_->isChecked();
    // Same true-scale test as ShowTrueScale, but the size is computed again from the library at
    // the current ppi instead of read from the boxes.
    if (scale_.Library && scale_.Ppi && librarySizeBox_->isChecked()) {
        const double ppi = scale_.Ppi();
        if (const TTileLibHead* head = scale_.Library())
            if (const auto size = LibraryTileSize(*head, ppi, settings_.FillerScale)) {
                p.Width = size->Width;
                p.Height = size->Height;
            }
        // A ppi of zero or below keeps the Spacing box's value instead of deriving the gap from
        // the grout.
        if (ppi > 0.0)
            p.Spacing = GroutSpacing(groutBox_->value(), ppi, settings_.FillerScale);
    }
    p.Seed = std::uint64_t(seedBox_->value());
    p.FillerScale = settings_.FillerScale;
    p.CellPlanScale = settings_.CellPlanScale;
    return p;
}

bool TileFillerWindow::IsAutoFilling() const { return autoFillJob_ != nullptr; }

void TileFillerWindow::CancelAutoFill()
{
    // Only sets the shared flag. The worker sees it at its next progress callback, and
    // AutoFillDone reports the cancel; with no job this does nothing.
    if (autoFillJob_)
        autoFillJob_->Cancel->store(true);
}

void TileFillerWindow::SetAutoFilling(bool running)
{
    autoFillButton_->setEnabled(!running);
    cancelAutoFillButton_->setEnabled(running);
}

void TileFillerWindow::AutoFill()
{
    // A second request while packing is ignored; the button is also disabled then.
    if (IsAutoFilling())
        return;
    // A negative index means no region is set up. AutoFillFinished is still emitted, as it is
    // after every request.
    if (filler_.FillerRegionIndex() < 0) {
        status_->setText(QStringLiteral("No region is being filled: select a region and open the Tile Planner."));
        emit AutoFillFinished();
        return;
    }
    auto job = std::make_shared<AutoFillJob>();
    job->Params = AutoFillSettings();
    job->Region = filler_.FillerRegionIndex();
    // AutoFillDone compares this with the current generation to detect a "Tile Planner" or a reset
    // in between.
    job->Generation = regionGeneration_;
    // The flag is shared, so the window and the worker each hold it for as long as either needs
    // it.
    job->Cancel = std::make_shared<std::atomic<bool>>(false);
    try {
        // Invalid parameters are refused before any thread starts, and the job is never recorded
        // as running.
        CheckAutoFillParams(job->Params);
    } catch (const Error& e) {
        Report({e.message()});
        emit AutoFillFinished();
        return;
    }
    // From here until AutoFillDone, IsAutoFilling returns true and the buttons are switched.
    autoFillJob_ = job;
    SetAutoFilling(true);
    autoFillProgress_->setRange(0, 1);
    autoFillProgress_->setValue(0);
    status_->setText(QStringLiteral("Auto Fill: packing region %1 ...").arg(job->Region));

    // The worker reads its own copies; progress reaches the bar through the event loop.
    QPointer<QProgressBar> bar(autoFillProgress_);
    // The worker gets its own TcrackRegion value and never reads the filler that the GUI thread
    // keeps stepping.
    const TcrackRegion region = filler_.FillerRegion();
    autoFill_->setFuture(QtConcurrent::run([job, region, bar] {
        try {
            // The results go only into the job, which the worker returns to the watcher.
            const AutoFiller filler(job->Params);
            job->TileArea = filler.TileArea();
            int shown = -1;
            job->Packing = filler.Pack(region, job->Region, [&](int done, int total) {
                // Progress is posted only when done changes, so repeated calls with the same count
                // queue no extra events.
                if (done != shown) {
                    shown = done;
                    QMetaObject::invokeMethod(
                        bar, [bar, done, total] {
                            // The QPointer is null once the bar is destroyed, and then the queued
                            // update does nothing.
                            if (bar) {
                                bar->setRange(0, total);
                                bar->setValue(done);
                            }
                        },
                        Qt::QueuedConnection);
                }
                // Returning false once Cancel is set lets Pack stop early.
                return !job->Cancel->load();
            });
        } catch (const std::exception& e) {
            // The failure travels back as text in the job; AutoFillDone reports it on the GUI
            // thread.
            job->Error = QString::fromUtf8(e.what());
        }
        return job;
    }));
}

void TileFillerWindow::AutoFillDone()
{
    const std::shared_ptr<AutoFillJob> job = autoFillJob_;
    // The job is taken and cleared first, so the window is idle in every branch below and a new
    // Auto Fill may start as soon as AutoFillFinished is emitted.
    autoFillJob_.reset();
    SetAutoFilling(false);
    if (!job)
        return;
    if (job->Cancel->load() || job->Packing.Cancelled) {
        // Cancel wins even when the packing had just finished: nothing changes once it is pressed.
        status_->setText(QStringLiteral("Auto Fill cancelled: nothing was changed."));
    } else if (!job->Error.isEmpty()) {
        Report({QStringLiteral("Auto Fill: %1").arg(job->Error)});
    } else if (job->Generation != regionGeneration_ || job->Region != filler_.FillerRegionIndex()) {
        status_->setText(QStringLiteral("Auto Fill dropped: the filler was given another region meanwhile."));
    } else {
        Run([&] {
            const int k = job->Region;
            const int regionCells = int(std::count_if(plan_.Cells.begin(), plan_.Cells.end(),
                                                      [k](const TCell& c) { return c.Region == k; }));
            // The region's existing cells are replaced, so the new total is the plan's count minus
            // them plus the packed tiles. For example, 900 cells with 100 in region k and 250
            // packed tiles give 1050, refused when kMaxCells is smaller.
            const int after = plan_.CellCount() - regionCells + int(job->Packing.Tiles.size());
            // The Error is caught by Run and reported, before the plan is touched.
            if (after > kMaxCells)
                throw Error(QStringLiteral("Auto Fill: the cell plan would need %1 cells; it holds at most %2. "
                                           "Nothing was changed.")
                                .arg(after)
                                .arg(kMaxCells));
            FillerSaveResult r;
            // Placing the packed tiles and saving them happen inside one ChangePlan, so the whole
            // Auto Fill undoes as one step.
            session_.ChangePlan(kStepAutoFill, [&](CellPlan& plan) {
                PlacePackedTiles(filler_, job->Packing, job->Params);
                r = filler_.SaveFillerChanges(plan);
            });
            // Coverage is measured on the plan after the save: the area of all region-k cells over
            // the packing's region area. For example, 45.0 of 50.0 gives 0.900, and a zero region
            // area reports 0.
            double covered = 0.0;
            for (const TCell& c : plan_.Cells)
                if (c.Region == k)
                    covered += CellArea(c);
            const double coverage = job->Packing.RegionArea > 0.0 ? covered / job->Packing.RegionArea : 0.0;
            Report({QStringLiteral("Auto Fill: saved %1 tiles as cells of region %2, coverage %3.")
                        .arg(r.Saved)
                        .arg(k)
                        .arg(coverage, 0, 'f', 3)});
            emit CellPlanChanged();
        });
    }
    // The bar is filled in every branch, cancel and error included, before AutoFillFinished.
    autoFillProgress_->setValue(autoFillProgress_->maximum());
    emit AutoFillFinished();
}

void TileFillerWindow::StepOnce()
{
    // Skips a tick that arrives while the window is hidden.
    if (!isVisible())
        return;
    filler_.Step();
    Redraw();
}

QString TileFillerWindow::StatusText() const
{
    return status_->text();
}

void TileFillerWindow::showEvent(QShowEvent* event)
{
    // Stepping runs only while the window is shown; hiding pauses the simulation without resetting
    // it.
    timer_->start();
    QWidget::showEvent(event);
}

void TileFillerWindow::hideEvent(QHideEvent* event)
{
    timer_->stop();
    QWidget::hideEvent(event);
}

void TileFillerWindow::Report(const QStringList& lines)
{
    // The label shows all the lines, and Messages passes the same lines to the owner.
    status_->setText(lines.join(QLatin1Char('\n')));
    emit Messages(lines);
}

void TileFillerWindow::Run(const std::function<void()>& command)
{
    // Only tess Error is caught, and its message becomes the report. The redraw follows whether or
    // not the command threw.
    try {
        command();
    } catch (const Error& e) {
        Report({e.message()});
    }
    Redraw();
}

void TileFillerWindow::UpdateHeightBox()
{
    const bool trueScale = scale_.Library && scale_.Ppi && librarySizeBox_->isChecked();
    // Height applies only to shapes that use it, and never at true scale, where the library sets
    // it.
    heightBox_->setEnabled(ShapeUsesHeight(shapeBox_->currentIndex()) && !trueScale);
}

float TileFillerWindow::Scale() const
{
    return float(scaleBox_->value());
}

void TileFillerWindow::Redraw()
{
    // Resizing before update() makes the repaint cover the view at its new size.
    view_->SetViewScale(Scale());
    view_->update();
}

} // namespace tess
