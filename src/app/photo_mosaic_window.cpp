/*
 * Fills regions of the crack network with library photos on a worker thread, with progress, cancel
 * and live redraws. StartRender copies the region list, the source picture, the library content
 * and the parameters, then hands them to RenderPhotoMosaic through QtConcurrent. Search progress
 * and each rendered region are queued back to the user-interface thread, where RegionRendered
 * paints the piece onto a private canvas. When the future ends, RenderDone commits that canvas to
 * the document through the session as one undo step. The same window also loads, chooses, builds
 * and saves the photo library, and saving always builds first.
 */
#include "app/photo_mosaic_window.h"

#include "app/image_view.h"
#include "base/error.h"
#include "base/settings.h"
#include "crack/border_frame.h"
#include "editor/document_session.h"
#include "imaging/photo_library.h"
#include "imaging/photo_mosaic.h"
#include "imaging/photo_mosaic_run.h"
#include "project/document.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>
#include <vector>

namespace tess {

namespace {

constexpr qint64 kMosaicSignalMs = 1000; // live updates of the mosaic layer while rendering

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Region index boxes run from 0 to kMaxRegionBox until SetRegionCount narrows them to the real
// table.
QSpinBox* MakeRegionBox(const char* name, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, kMaxRegionBox);
    box->setValue(value);
    return box;
}

ImageView* MakeImage(const char* name, QWidget* parent)
{
    auto* view = new ImageView(QString::fromLatin1(name), ImageView::Mode::Fit, parent);
    view->setFixedSize(150, 150);
    return view;
}

} // namespace

// doc_ is bound once to the session's document. The window reads it directly and changes it only
// through the session.
PhotoMosaicWindow::PhotoMosaicWindow(DocumentSession& session, PhotoLibrary& library, const Settings& settings,
                                     Prompts prompts, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      doc_(session.Doc()),
      library_(library),
      settings_(settings),
      prompts_(std::move(prompts))
{
    setObjectName(QStringLiteral("TFormMosaicRender"));
    setWindowTitle(QStringLiteral("Photo Mosaic Maker"));
    buildJob_ = new PhotoLibBuildJob(library_, this);
    // render_ tracks the running render, and its finished signal is the only path to RenderDone.
    render_ = new QFutureWatcher<void>(this);
    connect(render_, &QFutureWatcherBase::finished, this, &PhotoMosaicWindow::RenderDone);

    auto* layout = new QHBoxLayout(this);

    // "Mosaic Render"
    auto* renderGroup = new QGroupBox(QStringLiteral("Mosaic Render"), this);
    renderGroup->setObjectName(QStringLiteral("GroupBox_MosaicRender"));
    auto* rg = new QVBoxLayout(renderGroup);
    auto* form = new QFormLayout;
    sgid_ = MakeRegionBox("NumberBox_sgid", 0, renderGroup);
    renderOne_ = MakeButton(QStringLiteral("Render One"), "ButtonPrepareBrick", renderGroup);
    auto* oneRow = new QHBoxLayout;
    oneRow->addWidget(sgid_);
    oneRow->addWidget(renderOne_);
    form->addRow(QStringLiteral("Region"), oneRow);
    idStart_ = MakeRegionBox("NumberBox_Idstart", 0, renderGroup);
    // The range starts at 0 to 5 until SetRegionCount replaces the end.
    idEnd_ = MakeRegionBox("NumberBox_idend", 5, renderGroup);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(idStart_);
    rangeRow->addWidget(idEnd_);
    form->addRow(QStringLiteral("Range"), rangeRow);
    adjLevel_ = new QDoubleSpinBox(renderGroup);
    adjLevel_->setObjectName(QStringLiteral("NumberBox_adjlevel"));
    // RGBAdj runs from 0 to 1 in steps of 0.05 and goes to the render as params.Adjust.
    adjLevel_->setRange(0.0, 1.0);
    adjLevel_->setSingleStep(0.05);
    adjLevel_->setDecimals(2);
    adjLevel_->setValue(0.0);
    auto* adjLabel = new QLabel(QStringLiteral("RGBAdj"), renderGroup);
    adjLabel->setObjectName(QStringLiteral("Label_RGBAdj"));
    form->addRow(adjLabel, adjLevel_);
    maxUses_ = new QSpinBox(renderGroup);
    maxUses_->setObjectName(QStringLiteral("NumberBox_maxuses"));
    maxUses_->setRange(0, kMaxPhotos);
    // At 0 the box shows "no limit" instead of the number.
    maxUses_->setSpecialValueText(QStringLiteral("no limit"));
    maxUses_->setValue(kDefaultMaxUses);
    maxUses_->setToolTip(QStringLiteral("The most regions one photo may fill (0: no limit)"));
    form->addRow(QStringLiteral("Max uses per photo"), maxUses_);
    minDistance_ = new QSpinBox(renderGroup);
    minDistance_->setObjectName(QStringLiteral("NumberBox_mindistance"));
    minDistance_->setRange(0, 100000);
    minDistance_->setSuffix(QStringLiteral(" px"));
    minDistance_->setValue(int(kDefaultMinDistance));
    minDistance_->setToolTip(QStringLiteral("The least distance between the centres of two regions that show the same photo"));
    form->addRow(QStringLiteral("Min distance"), minDistance_);
    rg->addLayout(form);

    renderAll_ = MakeButton(QStringLiteral("Render All >>"), "Button2", renderGroup);
    rg->addWidget(renderAll_);
    auto* clearRow = new QHBoxLayout;
    auto* clearCanvas = MakeButton(QStringLiteral("Clear Canvas"), "Button1", renderGroup);
    transparentBg_ = new QCheckBox(QStringLiteral("Transparent Background"), renderGroup);
    transparentBg_->setObjectName(QStringLiteral("CheckBox_transbg"));
    clearRow->addWidget(clearCanvas);
    clearRow->addWidget(transparentBg_);
    rg->addLayout(clearRow);

    renderProgress_ = MakeProgressBar(QStringLiteral("ProgressBar_render"), renderGroup);
    renderLabel_ = new QLabel(renderGroup);
    renderLabel_->setObjectName(QStringLiteral("Label_renderprogress"));
    cancelRender_ = MakeButton(QStringLiteral("Cancel"), "Button_cancelrender", renderGroup);
    cancelRender_->setEnabled(false);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(renderProgress_, 1);
    progressRow->addWidget(renderLabel_);
    progressRow->addWidget(cancelRender_);
    rg->addLayout(progressRow);

    auto* images = new QHBoxLayout;
    regionSrc_ = MakeImage("Image_RegionSrc", renderGroup);
    regionMask_ = MakeImage("Image_regionMask", renderGroup);
    maskedSrc_ = MakeImage("Image_maskedsrc", renderGroup);
    images->addWidget(regionSrc_);
    images->addWidget(regionMask_);
    images->addWidget(maskedSrc_);
    rg->addLayout(images);
    memo_ = new QPlainTextEdit(renderGroup);
    memo_->setObjectName(QStringLiteral("Memodebug"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    rg->addWidget(memo_, 1);
    layout->addWidget(renderGroup, 1);

    // "Photo Library"
    auto* libGroup = new QGroupBox(QStringLiteral("Photo Library"), this);
    libGroup->setObjectName(QStringLiteral("GroupBox_PhotoLibrary"));
    auto* lg = new QVBoxLayout(libGroup);
    auto* loadLib = MakeButton(QStringLiteral("Load Photo Lib"), "Button_loadphotolib", libGroup);
    auto* addPhotos = MakeButton(QStringLiteral("Add Photo"), "Button_addphotos", libGroup);
    savePhotoLib_ = MakeButton(QStringLiteral("Save Photo Lib"), "Button_savephotolib", libGroup);
    // This button's click starts the same ranged render as "Render All >>", and SetRendering
    // disables both together.
    renderAllToo_ = MakeButton(QStringLiteral("Clear"), "Button5", libGroup);
    auto* libButtons = new QHBoxLayout;
    for (QPushButton* b : {loadLib, addPhotos, savePhotoLib_, renderAllToo_})
        libButtons->addWidget(b);
    lg->addLayout(libButtons);
    list_ = new QListWidget(libGroup);
    list_->setObjectName(QStringLiteral("ListBox_imglib"));
    list_->setMinimumWidth(320);
    lg->addWidget(list_, 1);
    buildProgress_ = MakeProgressBar(QStringLiteral("ProgressBar_savephotolib"), libGroup);
    buildLabel_ = new QLabel(libGroup);
    buildLabel_->setObjectName(QStringLiteral("Label_buildprogress"));
    cancelBuild_ = MakeButton(QStringLiteral("Cancel"), "Button_cancelbuild", libGroup);
    cancelBuild_->setEnabled(false);
    auto* buildRow = new QHBoxLayout;
    buildRow->addWidget(buildProgress_, 1);
    buildRow->addWidget(buildLabel_);
    buildRow->addWidget(cancelBuild_);
    lg->addLayout(buildRow);
    layout->addWidget(libGroup, 1);

    connect(renderOne_, &QPushButton::clicked, this, &PhotoMosaicWindow::RenderOneClick);
    connect(renderAll_, &QPushButton::clicked, this, &PhotoMosaicWindow::RenderAllClick);
    connect(renderAllToo_, &QPushButton::clicked, this, &PhotoMosaicWindow::RenderAllClick);
    connect(clearCanvas, &QPushButton::clicked, this, &PhotoMosaicWindow::ClearCanvasClick);
    connect(cancelRender_, &QPushButton::clicked, this, &PhotoMosaicWindow::CancelClick);
    connect(loadLib, &QPushButton::clicked, this, &PhotoMosaicWindow::LoadPhotoLibClick);
    connect(addPhotos, &QPushButton::clicked, this, &PhotoMosaicWindow::AddPhotosClick);
    connect(savePhotoLib_, &QPushButton::clicked, this, &PhotoMosaicWindow::SavePhotoLibClick);
    connect(cancelBuild_, &QPushButton::clicked, buildJob_, &PhotoLibBuildJob::Cancel);
    // Only the counts are shown here; this window ignores the sample picture.
    connect(buildJob_, &PhotoLibBuildJob::Progress, this,
            [this](int done, int total, const QImage&) { ShowProgress(buildProgress_, buildLabel_, done, total); });
    connect(buildJob_, &PhotoLibBuildJob::Finished, this, &PhotoMosaicWindow::BuildFinished);
    resize(1000, 640);
}

// Cancels, then waits, so no render is still running once the window is gone. Messages still
// queued are dropped through QPointer.
PhotoMosaicWindow::~PhotoMosaicWindow()
{
    CancelClick();
    render_->waitForFinished();
}

// Refreshes the list on each showing, since the library window may have changed it.
void PhotoMosaicWindow::showEvent(QShowEvent* event)
{
    ShowLibraryList();
    QWidget::showEvent(event);
}

void PhotoMosaicWindow::ShowLibraryList() { FillPhotoList(list_, library_); }

bool PhotoMosaicWindow::IsRendering() const { return render_->isRunning(); }

// During a render this is the canvas with the pieces laid so far; otherwise it is the document's
// mosaic picture.
const QImage& PhotoMosaicWindow::Mosaic() const { return canvas_.isNull() ? doc_.MosaicBitmap : canvas_; }

void PhotoMosaicWindow::SetRegionCount(int regionCount)
{
    // Without regions the boxes stay at 0, and a render says that the region does not exist.
    const int last = std::max(0, regionCount - 1);
    // With 12 regions, last is 11: the end box is set to 11 and every box tops out there. QSpinBox
    // clamps a larger start or region value down.
    idEnd_->setMaximum(last);
    idEnd_->setValue(last);
    idStart_->setMaximum(last);
    sgid_->setMaximum(last);
}

void PhotoMosaicWindow::Log(const QStringList& lines)
{
    for (const QString& line : lines)
        memo_->appendPlainText(line);
}

void PhotoMosaicWindow::SetRendering(bool rendering)
{
    renderOne_->setEnabled(!rendering);
    renderAll_->setEnabled(!rendering);
    renderAllToo_->setEnabled(!rendering);
    cancelRender_->setEnabled(rendering);
}

bool PhotoMosaicWindow::CanRender()
{
    // An empty library is reported when the render starts.
    if (doc_.Network.RegionCount() > 0)
        return true;
    const QString why = QStringLiteral("There are no regions to render: draw closed cells and press \"Rebuild\" first.");
    Log(why);
    // ShowMessage may be empty, in which case only the log line is written.
    if (prompts_.ShowMessage)
        prompts_.ShowMessage(this, why);
    return false;
}

void PhotoMosaicWindow::RenderOneClick()
{
    if (IsRendering())
        return;
    if (!CanRender())
        return;
    const int k = sgid_->value();
    // sgid_ may still allow indexes past the table after a rebuild shrank it.
    if (k >= doc_.Network.RegionCount()) {
        Log(QStringLiteral("Region %1 does not exist: there are %2 regions.").arg(k).arg(doc_.Network.RegionCount()));
        return;
    }
    StartRender(k, k, false);
}

void PhotoMosaicWindow::RenderAllClick()
{
    if (IsRendering())
        return;
    if (!CanRender())
        return;
    // The regions may have been rebuilt since the boxes were set: stay within the table.
    const int first = idStart_->value();
    // With the end box at 5 and only 3 regions, last becomes 2.
    const int last = std::min(idEnd_->value(), doc_.Network.RegionCount() - 1);
    // A start past the end renders nothing but still emits both signals, so listeners waiting for
    // an end are released.
    if (first > last) {
        emit MosaicChanged();
        emit RenderFinished();
        return;
    }
    StartRender(first, last, true);
}

void PhotoMosaicWindow::StartRender(int first, int last, bool ready)
{
    // The worker holds its own reference to this content for the whole render.
    const std::shared_ptr<const PhotoLibContent> library = library_.Content();
    try {
        // A library that cannot serve the render is refused here, and RenderFinished is still
        // emitted.
        CheckPhotoLibReady(*library);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        Log(text);
        prompts_.ShowMessage(this, text);
        emit RenderFinished();
        return;
    }
    // The pieces are laid onto a copy of the mosaic picture, which becomes the document's as one
    // undo step when the render ends.
    canvas_ = doc_.MosaicBitmap;
    // A project with no mosaic yet gets a fully transparent canvas of the project's pixel size.
    if (canvas_.isNull()) {
        canvas_ = QImage(doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx, QImage::Format_ARGB32);
        canvas_.fill(0x00000000u);
    }
    // The undo step kind depends on whether the render came from a range or from a single region.
    renderStep_ = ready ? kStepRenderAll : kStepRenderOne;
    // The worker gets copies of what it reads; the document may change while it runs.
    std::vector<TRegionJob> jobs;
    jobs.reserve(std::size_t(last - first + 1));
    // Each job pairs a region index with that region's pn, copied now so later edits to the
    // network do not reach the worker.
    for (int k = first; k <= last; ++k)
        jobs.push_back({k, doc_.Network.CrackRegions[std::size_t(k)].pn});
    const QImage source = doc_.SrcReadyBitmap;
    const QSize target = canvas_.size();
    // The target size is kept so RenderDone can tell whether the project's size changed meanwhile.
    renderTarget_ = target;
    PhotoMosaicParams params;
    params.RegionSampleSize = settings_.RegionSampleSize;
    params.PhotoSampleSize = settings_.PhotoSampleSize;
    params.Adjust = adjLevel_->value();
    params.MaxUses = maxUses_->value();
    params.MinDistance = minDistance_->value();
    // A border frame is passed only when the network has one; otherwise params.Frame keeps its
    // default.
    if (const std::optional<TRectF> frame = BorderFrame(doc_.Network))
        params.Frame = QRectF(QPointF(frame->Left, frame->Top), QPointF(frame->Right, frame->Bottom));

    // A fresh flag per render, shared with the worker; CancelClick and RenderDone read this same
    // one.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> cancel = cancel_;
    const int total = last - first + 1;
    ShowProgress(renderProgress_, renderLabel_, 0, total);
    SetRendering(true);
    // The first live update comes at least a second after the start.
    lastMosaicSignal_ = QDateTime::currentMSecsSinceEpoch();

    QPointer<PhotoMosaicWindow> self(this);
    // Everything captured is a copy or a shared pointer. self is the only link back to the window,
    // and each queued call checks it.
    render_->setFuture(QtConcurrent::run([self, jobs = std::move(jobs), source, target, library, params, cancel, ready, total] {
        // First every region is searched (progress "searching"), then the pieces arrive in order.
        TPhotoMosaicRunControl control;
        control.Cancel = cancel.get();
        control.Searched = [self](int done, int all) {
            QMetaObject::invokeMethod(
                self.data(), [self, done, all] {
                    if (self)
                        self->ShowSearchProgress(done, all);
                },
                Qt::QueuedConnection);
        };
        int rendered = 0;
        // Runs on the worker thread. rendered lives in this worker run, so done counts pieces in
        // arrival order, from 1 to total.
        control.Rendered = [&](RegionRender& render) {
            // The render is moved into a shared pointer so the queued call copies a pointer, not
            // the pictures it holds.
            auto r = std::make_shared<RegionRender>(std::move(render));
            const int done = ++rendered;
            QMetaObject::invokeMethod(
                self.data(), [self, r, ready, done, total] {
                    if (self)
                        self->RegionRendered(r, ready, done, total);
                },
                Qt::QueuedConnection);
        };
        QStringList closing;
        try {
            const TPhotoMosaicSummary summary = RenderPhotoMosaic(jobs, source, *library, target, params, control);
            // A cancelled run writes no summary; RenderDone logs "Cancelled." instead.
            if (!summary.Cancelled) {
                closing = SummaryLines(summary, params.MaxUses);
                if (!summary.MissingPhotos.isEmpty())
                    closing << QStringLiteral("%1 region(s) left white; these photos cannot be read: %2")
                                   .arg(summary.UndrawnRegions)
                                   .arg(summary.MissingPhotos.join(QStringLiteral(", ")));
            }
        } catch (const std::exception& e) {
            // An exception becomes one log line, and the future still finishes normally into
            // RenderDone.
            closing << QString::fromUtf8(e.what());
        }
        // The closing lines are queued like the progress, so they land in the memo on the window's
        // own thread.
        if (!closing.isEmpty())
            QMetaObject::invokeMethod(
                self.data(), [self, closing] {
                    if (self)
                        self->Log(closing);
                },
                Qt::QueuedConnection);
    }));
}

void PhotoMosaicWindow::ShowSearchProgress(int done, int total)
{
    ShowProgress(renderProgress_, renderLabel_, done, total);
    // Uses the same bar, but the label names the phase: 3 of 40 reads "searching 3 / 40".
    renderLabel_->setText(QStringLiteral("searching %1 / %2").arg(done).arg(total));
}

void PhotoMosaicWindow::RegionRendered(const std::shared_ptr<RegionRender>& r, bool ready, int done, int total)
{
    // A region without a piece leaves its area of the canvas untouched.
    if (r->Piece)
        DrawPhotoPiece(canvas_, *r->Piece);
    Log(r->Log);
    // The three previews change only when the region's working pictures are valid.
    if (r->Work.Valid) {
        regionSrc_->Bitmap = r->Work.SourcePicture;
        regionMask_->Bitmap = r->Work.MaskPicture;
        maskedSrc_->Bitmap = r->Work.SamplePicture;
        for (ImageView* v : {regionSrc_, regionMask_, maskedSrc_})
            v->BitmapChanged();
    }
    // Range renders add a line such as "3Ready" for region 3.
    if (ready)
        Log(QString::number(r->Work.RegionIndex) + QStringLiteral("Ready"));
    ShowProgress(renderProgress_, renderLabel_, done, total);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Live updates come at most once a second. The last piece never emits here, because RenderDone
    // emits MosaicChanged anyway.
    if (done < total && now - lastMosaicSignal_ >= kMosaicSignalMs) {
        lastMosaicSignal_ = now;
        emit MosaicChanged();
    }
}

void PhotoMosaicWindow::RenderDone()
{
    SetRendering(false);
    // The flag tells a cancelled run apart from a finished one, but the pieces laid so far are
    // still committed below.
    if (cancel_ && cancel_->load())
        Log(QStringLiteral("Cancelled."));
    // What was laid (all of it, or the pieces before a cancel) becomes the mosaic picture; a new
    // project of another size meanwhile would get the pieces out of place, so they are dropped.
    const QImage rendered = std::exchange(canvas_, QImage());
    if (!rendered.isNull() && QSize(doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx) == renderTarget_) {
        try {
            // One call commits the whole render as a single undo step of kind renderStep_; a
            // failure is logged and the picture dropped.
            session_.SetMosaicPicture(renderStep_, rendered);
        } catch (const std::exception& e) {
            Log(QString::fromUtf8(e.what()));
        }
    }
    // Both signals are emitted whether or not the picture was committed.
    emit MosaicChanged();
    emit RenderFinished();
}

void PhotoMosaicWindow::CancelClick()
{
    // Before any render there is no flag. Later clicks set the flag of the last render, which has
    // no effect once that render has ended.
    if (cancel_)
        cancel_->store(true);
}

void PhotoMosaicWindow::ClearCanvasClick()
{
    const bool transparent = transparentBg_->isChecked();
    const AlphaColor background = transparent ? 0x00000000u : 0xFFFFFFFFu;
    if (!canvas_.isNull()) {
        canvas_.fill(background); // a render under way goes on over the cleared picture
        emit MosaicChanged();
        return;
    }
    // No picture yet is a transparent one; a white one is made here.
    if (!doc_.MosaicBitmap.isNull() || !transparent) {
        // An existing picture is replaced by a cleared one of its own size; with none, a
        // project-sized one is made.
        const QSize size = doc_.MosaicBitmap.isNull() ? QSize(doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx)
                                                      : doc_.MosaicBitmap.size();
        QImage cleared(size, QImage::Format_ARGB32);
        cleared.fill(background);
        // Clearing is its own undo step through the session.
        session_.SetMosaicPicture(kStepClearCanvas, cleared);
    }
    emit MosaicChanged();
}

void PhotoMosaicWindow::LoadPhotoLibClick()
{
    // A cancelled or failed load leaves the list and the listeners as they were.
    if (!AskAndLoadPhotoLib(this, library_, prompts_, QStringLiteral("Load Photo Lib")))
        return;
    ShowLibraryList();
    emit LibraryChanged();
}

void PhotoMosaicWindow::AddPhotosClick()
{
    // The choice replaces the list (cancelling leaves it empty) and drops the samples.
    library_.ChoosePhotos(OpenFileNames(this, kAddPhotosDialog));
    ShowLibraryList();
    emit LibraryChanged();
}

void PhotoMosaicWindow::SavePhotoLibClick()
{
    // Build first; the save dialog follows when every photo was read.
    if (!buildJob_->Start(settings_.PhotoSampleSize))
        return;
    // Set only once the build has really started, so a refused Start leaves no pending save.
    saveAfterBuild_ = true;
    ShowProgress(buildProgress_, buildLabel_, 0, int(library_.Paths().size()));
    // Save stays disabled until the build ends, which is the one place that re-enables it.
    savePhotoLib_->setEnabled(false);
    cancelBuild_->setEnabled(true);
}

void PhotoMosaicWindow::BuildFinished(bool built, const QString& message)
{
    savePhotoLib_->setEnabled(true);
    cancelBuild_->setEnabled(false);
    // The flag is read and cleared first, so every finished build leaves no save pending,
    // whichever branch returns.
    const bool save = saveAfterBuild_;
    saveAfterBuild_ = false;
    // A refused or cancelled build never opens the save dialog.
    if (!built) {
        if (!message.isEmpty())
            prompts_.ShowError(this, QStringLiteral("Save Photo Lib"), message);
        else
            buildLabel_->setText(QStringLiteral("cancelled"));
        return;
    }
    ShowLibraryList();
    emit LibraryChanged();
    if (!save)
        return;
    // Cancelling the dialog keeps the library built in memory.
    AskAndSavePhotoLib(this, library_, prompts_, QStringLiteral("Save Photo Lib"));
}

} // namespace tess
