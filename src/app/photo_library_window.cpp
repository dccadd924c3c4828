/*
 * Runs the photo-library window, its background library build, and the helpers both library
 * windows share for loading, saving, list filling and progress display. PhotoLibBuildJob snapshots
 * the library's paths and generation and runs BuildPhotoSamples through QtConcurrent. It queues
 * per-photo progress back to the user-interface thread. Its finished handler then either replaces
 * the library content or reports why not. The window disables Build and Save while a build runs
 * and turns Finished into a list refresh, an error box or a "cancelled" label.
 */
#include "app/photo_library_window.h"

#include "app/image_view.h"
#include "base/error.h"
#include "base/settings.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tess {

OpenFileNamesFunction StandardOpenFileNames()
{
    // Each call shows a fresh dialog with the spec's filter passed through QtFileFilter.
    return [](QWidget* parent, const FileDialogSpec& spec) {
        return QFileDialog::getOpenFileNames(parent, spec.Title, QString(), QtFileFilter(spec.Filter));
    };
}

void FillPhotoList(QListWidget* list, const PhotoLibrary& library)
{
    // Blocks the list's signals so clearing and refilling do not fire selection handlers row by
    // row; the blocker restores them on return.
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(library.Paths());
}

bool AskAndLoadPhotoLib(QWidget* parent, PhotoLibrary& library, const Prompts& prompts, const QString& errorTitle)
{
    // An empty path means the dialog was cancelled, and the library stays as it was.
    const QString path = prompts.OpenFileName(parent, kOpenPhotoLibDialog);
    if (path.isEmpty())
        return false;
    // A failed load is shown and reported as false, the same as a cancel.
    try {
        library.LoadPhotoLib(path);
    } catch (const std::exception& e) {
        prompts.ShowError(parent, errorTitle, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void AskAndSavePhotoLib(QWidget* parent, PhotoLibrary& library, const Prompts& prompts, const QString& errorTitle)
{
    const QString path = prompts.SaveFileName(parent, kSavePhotoLibDialog);
    if (path.isEmpty())
        return;
    try {
        library.SavePhotoLib(path);
    } catch (const std::exception& e) {
        prompts.ShowError(parent, errorTitle, QString::fromUtf8(e.what()));
    }
}

QProgressBar* MakeProgressBar(const QString& name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setTextVisible(false);
    bar->setRange(0, 1);
    bar->setValue(0);
    return bar;
}

void ShowProgress(QProgressBar* bar, QLabel* label, int done, int total)
{
    // With total 0 the range becomes 0 to 1, so done 0 shows an empty bar instead of Qt's busy
    // animation. With 5 of 20 the bar stands at a quarter.
    bar->setRange(0, std::max(1, total));
    bar->setValue(done);
    label->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
}

// ---------------------------------------------------------------------------------------------

PhotoLibBuildJob::PhotoLibBuildJob(PhotoLibrary& library, QObject* parent) : QObject(parent), library_(library)
{
    watcher_ = new QFutureWatcher<std::shared_ptr<Outcome>>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, &PhotoLibBuildJob::Done);
}

PhotoLibBuildJob::~PhotoLibBuildJob()
{
    // Cancels first so the wait is short; after the wait no worker of this job is still running.
    Cancel();
    watcher_->waitForFinished();
}

bool PhotoLibBuildJob::IsRunning() const { return watcher_->isRunning(); }

void PhotoLibBuildJob::Cancel()
{
    if (cancel_)
        cancel_->store(true);
}

bool PhotoLibBuildJob::Start(int sampleSide)
{
    if (IsRunning())
        return false;
    // The paths and generation are snapshotted so Done can tell whether the list changed during
    // the build.
    paths_ = library_.Paths();
    generation_ = library_.Generation();
    // Each build gets its own flag, so a cancel aimed at an earlier build cannot stop this one.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    shownDone_ = 0;
    const int total = int(paths_.size());
    // QPointer turns null when the job is destroyed, so late progress messages are dropped instead
    // of reaching a dead object.
    QPointer<PhotoLibBuildJob> self(this);
    BuildControl control;
    // The raw pointer stays valid because the worker lambda below holds a shared copy of the flag.
    control.Cancel = cancel_.get();
    control.PhotoDone = [self, total](int, int done, const TPattern& sample) {
        QImage picture;
        // The sample is turned into a picture on the worker thread, so the user-interface thread
        // only receives a finished QImage.
        PatternToBitmap(sample, picture);
        // Queued to the user-interface thread; dropped if the job is gone by then. Photos finish
        // on several threads, so their counts can arrive out of order: only a higher one is shown.
        QMetaObject::invokeMethod(
            self.data(), [self, done, total, picture] {
                // If photo 4 reports before photo 3, the later message with 3 is skipped and the
                // bar never moves back.
                if (self && done > self->shownDone_) {
                    self->shownDone_ = done;
                    emit self->Progress(done, total, picture);
                }
            },
            Qt::QueuedConnection);
    };
    const QStringList paths = paths_;
    const std::shared_ptr<std::atomic<bool>> cancel = cancel_; // kept alive by the worker
    watcher_->setFuture(QtConcurrent::run([paths, sampleSide, control, cancel] {
        auto outcome = std::make_shared<Outcome>();
        try {
            // Any exception from the build becomes a message for Done instead of escaping the
            // future.
            outcome->samples = BuildPhotoSamples(paths, sampleSide, control);
        } catch (const std::exception& e) {
            outcome->error = QString::fromUtf8(e.what());
        }
        return outcome;
    }));
    return true;
}

void PhotoLibBuildJob::Done()
{
    const std::shared_ptr<Outcome> outcome = watcher_->result();
    if (!outcome->error.isEmpty()) {
        emit Finished(false, outcome->error);
        return;
    }
    // No samples and no error is reported with an empty message, which both windows show as
    // cancelled.
    if (!outcome->samples) {
        emit Finished(false, QString());
        return;
    }
    // Load and Add Pic stay enabled during a build. When the library's generation differs from the
    // one taken at Start, the samples are thrown away rather than paired with another list.
    if (library_.Generation() != generation_) {
        emit Finished(false, QStringLiteral("The photo list changed while the library was being built: build it again."));
        return;
    }
    PhotoLibContent content;
    content.Paths = paths_;
    content.Samples = std::move(*outcome->samples);
    library_.Replace(std::move(content));
    emit Finished(true, QString());
}

// ---------------------------------------------------------------------------------------------

PhotoLibraryWindow::PhotoLibraryWindow(PhotoLibrary& library, const Settings& settings, Prompts prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), library_(library), settings_(settings), prompts_(std::move(prompts))
{
    setObjectName(QStringLiteral("TFormImglib"));
    setWindowTitle(QStringLiteral("Form3"));
    // The job is a child of the window, so it is destroyed with it, cancelling and waiting for any
    // build.
    job_ = new PhotoLibBuildJob(library_, this);

    auto* layout = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox_imglib"));
    list_->setMinimumWidth(360);
    layout->addWidget(list_, 1);

    auto* side = new QVBoxLayout;
    preview_ = new ImageView(QStringLiteral("Image_libitemPV"), ImageView::Mode::Fit, this);
    preview_->setFixedSize(100, 100);
    side->addWidget(preview_);
    struct ButtonSpec {
        const char* caption;
        const char* name;
        void (PhotoLibraryWindow::*handler)();
    };
    const ButtonSpec buttons[] = {
        {"Load", "Button_loadlib", &PhotoLibraryWindow::LoadClick},
        {"Add Pic", "Button_addpic", &PhotoLibraryWindow::AddPicClick},
        {"Build Lib", "Button_buildlib", &PhotoLibraryWindow::BuildLibClick},
        {"Save Lib", "Button_savelib", &PhotoLibraryWindow::SaveLibClick},
    };
    for (const ButtonSpec& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        connect(button, &QPushButton::clicked, this, b.handler);
        side->addWidget(button);
        commands_ << button;
    }
    progress_ = MakeProgressBar(QStringLiteral("ProgressBar_buildlib"), this);
    side->addWidget(progress_);
    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName(QStringLiteral("Label_buildprogress"));
    side->addWidget(progressLabel_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Button_cancelbuild"));
    cancel_->setEnabled(false);
    // Cancel goes straight to the job; Finished later reports the empty message that shows
    // "cancelled".
    connect(cancel_, &QPushButton::clicked, job_, &PhotoLibBuildJob::Cancel);
    side->addWidget(cancel_);
    side->addStretch(1);
    layout->addLayout(side);

    connect(job_, &PhotoLibBuildJob::Progress, this, [this](int done, int total, const QImage& sample) {
        ShowProgress(progress_, progressLabel_, done, total);
        preview_->Bitmap = sample;
        preview_->BitmapChanged();
    });
    connect(job_, &PhotoLibBuildJob::Finished, this, &PhotoLibraryWindow::BuildFinished);
    resize(560, 360);
}

// Refreshes the list on every showing, since the other window may have changed the library while
// this one was hidden.
void PhotoLibraryWindow::showEvent(QShowEvent* event)
{
    ShowLibraryList();
    QWidget::showEvent(event);
}

void PhotoLibraryWindow::ShowLibraryList() { FillPhotoList(list_, library_); }

// Buttons are found by object name. Only Build Lib and Save Lib are disabled, and Cancel is
// enabled only while busy.
void PhotoLibraryWindow::SetBusy(bool busy)
{
    for (QPushButton* b : commands_)
        if (b->objectName() == QLatin1String("Button_buildlib") || b->objectName() == QLatin1String("Button_savelib"))
            b->setEnabled(!busy);
    cancel_->setEnabled(busy);
}

void PhotoLibraryWindow::LoadClick()
{
    if (!AskAndLoadPhotoLib(this, library_, prompts_, QStringLiteral("Load")))
        return;
    ShowLibraryList();
    emit LibraryChanged();
}

void PhotoLibraryWindow::AddPicClick()
{
    // The choice replaces the list (cancelling leaves it empty) and drops the samples.
    library_.ChoosePhotos(OpenFileNames(this, kAddPhotosDialog));
    ShowLibraryList();
    emit LibraryChanged();
}

void PhotoLibraryWindow::BuildLibClick()
{
    // A second click while a build runs starts nothing and leaves the busy state as it is.
    if (!job_->Start(settings_.PhotoSampleSize))
        return;
    ShowProgress(progress_, progressLabel_, 0, int(library_.Paths().size()));
    SetBusy(true);
}

void PhotoLibraryWindow::BuildFinished(bool built, const QString& message)
{
    SetBusy(false);
    if (built) {
        ShowLibraryList();
        emit LibraryChanged();
    } else if (!message.isEmpty()) {
        prompts_.ShowError(this, QStringLiteral("Build Lib"), message);
    } else {
        progressLabel_->setText(QStringLiteral("cancelled"));
    }
}

void PhotoLibraryWindow::SaveLibClick()
{
    AskAndSavePhotoLib(this, library_, prompts_, QStringLiteral("Save Lib"));
}

} // namespace tess
