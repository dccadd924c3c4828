/*
 * Runs the Auto Crack dialog, which plans a crack network on a worker thread and previews it
 * before applying it. Any change of a setting clears the current plan and restarts a 400 ms pause;
 * when the pause ends, StartPreview copies the picture, network and settings into a shared Job and
 * runs PlanAutoCrack through QtConcurrent. The worker writes progress into the Job, a 50 ms poll
 * timer copies it to the bar, and the watcher hands the Outcome back to JobFinished on the GUI
 * thread. Only one job runs at a time: new settings stop the running job and start again once it
 * ends. Apply works only while a plan exists and no job runs.
 */
#include "app/auto_crack_dialog.h"

#include "app/main_window.h"
#include "base/error.h"
#include "project/auto_crack_command.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace tess {

namespace {

// Longest side of the preview picture, and the preview label's minimum width.
constexpr int kPreviewSide = 520;
constexpr int kPauseMs = 400; // settle time after a change of a setting before planning again
// Progress travels as an int in thousandths, so it fits an atomic and the bar's range.
constexpr int kProgressSteps = 1000;

} // namespace

// What one planning run shares with the worker: its settings and inputs (copies), the stop flag
// and the progress it reports.
struct AutoCrackDialog::Job {
    QImage picture;
    CrackNetwork network;
    AutoCrackParams params;
    // Set by the GUI thread; the worker's progress callback returns false once it is set.
    std::atomic<bool> stop {false};
    // Written by the worker as the done fraction times 1000 and read by PollProgress.
    std::atomic<int> done {0};
};

// What the worker hands back: the plan (empty if planning stopped), its preview picture, any error
// text and the settings it was made with.
struct AutoCrackDialog::Outcome {
    std::optional<AutoCrackPlan> plan;
    QImage preview;
    QString error;
    AutoCrackParams params;
};

QImage AutoCrackPreviewPicture(const QImage& picture, const AutoCrackPlan& plan, int maxSide)
{
    // Never enlarges: e.g. a 2000 x 1500 picture with maxSide 520 gives scale 0.26 and a 520 x 390
    // preview, while smaller pictures keep their size.
    const double scale = std::min(1.0, double(maxSide) / std::max(picture.width(), picture.height()));
    // Each side is kept at least 1 px.
    QImage out =
        picture
            .scaled(QSize(std::max(1, int(picture.width() * scale)), std::max(1, int(picture.height() * scale))),
                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Scaling the painter lets the plan's coordinates, in source picture pixels, be drawn
    // unchanged.
    p.scale(double(out.width()) / picture.width(), double(out.height()) / picture.height());
    QPen pen(QColor(255, 255, 255, 230));
    // A cosmetic pen stays 1 device pixel wide whatever the painter scale.
    pen.setCosmetic(true);
    pen.setWidthF(1.0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Draws the outline of the area the plan covers, then each path as a polyline through its ct
    // points.
    p.drawRect(QRectF(plan.Area));
    for (const TcrackPathA& path : plan.Paths) {
        QPolygonF line;
        for (int k = 0; k < path.ct; ++k)
            line << QPointF(path.pn[k].P.x, path.pn[k].P.y);
        p.drawPolyline(line);
    }
    return out;
}

AutoCrackDialog::AutoCrackDialog(MainWindow& window) : QDialog(&window), window_(window)
{
    setObjectName(QStringLiteral("AutoCrackDialog"));
    setWindowTitle(QStringLiteral("Auto Crack"));
    setModal(true);

    regions_ = new QSpinBox(this);
    regions_->setObjectName(QStringLiteral("SpinBox_regions"));
    regions_->setRange(1, kMaxRegions);
    regions_->setValue(200);
    compactness_ = new QDoubleSpinBox(this);
    compactness_->setObjectName(QStringLiteral("NumberBox_compactness"));
    compactness_->setRange(0.0, kAutoCrackMaxCompactness);
    compactness_->setDecimals(1);
    compactness_->setValue(10.0);
    compactness_->setToolTip(QStringLiteral("Higher: rounder pieces. Lower: borders follow the colours more closely."));
    smooth_ = new QDoubleSpinBox(this);
    smooth_->setObjectName(QStringLiteral("NumberBox_smooth"));
    smooth_->setRange(0.0, kAutoCrackMaxSmooth);
    smooth_->setDecimals(1);
    smooth_->setSingleStep(0.5);
    smooth_->setValue(2.0);
    smooth_->setSuffix(QStringLiteral(" px"));
    smooth_->setToolTip(QStringLiteral("How far a line may leave the traced border of its pieces."));
    seed_ = new QSpinBox(this);
    seed_->setObjectName(QStringLiteral("SpinBox_seed"));
    seed_->setRange(0, std::numeric_limits<int>::max());
    method_ = new QComboBox(this);
    method_->setObjectName(QStringLiteral("ComboBox_method"));
    method_->addItem(QStringLiteral("SLIC"), int(SuperpixelMethod::SLIC));
    method_->addItem(QStringLiteral("LSC"), int(SuperpixelMethod::LSC));
    method_->addItem(QStringLiteral("SEEDS"), int(SuperpixelMethod::SEEDS));
    keepLines_ = new QCheckBox(QStringLiteral("Keep drawn lines"), this);
    keepLines_->setObjectName(QStringLiteral("CheckBox_keepLines"));
    keepLines_->setToolTip(
        QStringLiteral("Lines already drawn stay and bound the pieces; otherwise they are replaced."));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Regions:"), regions_);
    form->addRow(QStringLiteral("Compactness:"), compactness_);
    form->addRow(QStringLiteral("Smooth:"), smooth_);
    form->addRow(QStringLiteral("Seed:"), seed_);
    form->addRow(QStringLiteral("Method:"), method_);
    form->addRow(QString(), keepLines_);

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("Image_preview"));
    preview_->setMinimumSize(kPreviewSide, kPreviewSide * 3 / 4);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar_autoCrack"));
    progress_->setRange(0, kProgressSteps);
    progress_->setValue(0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label_status"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Button_cancel"));
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    apply_->setObjectName(QStringLiteral("Button_apply"));
    apply_->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Button_close"));

    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(side);
    top->addWidget(preview_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progress_, 1);
    bottom->addWidget(cancel_);
    bottom->addSpacing(12);
    bottom->addWidget(apply_);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(status_);
    layout->addLayout(bottom);

    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    poll_ = new QTimer(this);
    poll_->setInterval(50);
    // The watcher delivers the worker's result on the GUI thread.
    watcher_ = new QFutureWatcher<std::shared_ptr<Outcome>>(this);

    connect(pause_, &QTimer::timeout, this, &AutoCrackDialog::StartPreview);
    connect(poll_, &QTimer::timeout, this, &AutoCrackDialog::PollProgress);
    connect(watcher_, &QFutureWatcherBase::finished, this, &AutoCrackDialog::JobFinished);
    connect(regions_, &QSpinBox::valueChanged, this, &AutoCrackDialog::SettingsChanged);
    connect(compactness_, &QDoubleSpinBox::valueChanged, this, &AutoCrackDialog::SettingsChanged);
    connect(smooth_, &QDoubleSpinBox::valueChanged, this, &AutoCrackDialog::SettingsChanged);
    connect(seed_, &QSpinBox::valueChanged, this, &AutoCrackDialog::SettingsChanged);
    connect(method_, &QComboBox::currentIndexChanged, this, &AutoCrackDialog::SettingsChanged);
    connect(keepLines_, &QCheckBox::toggled, this, &AutoCrackDialog::SettingsChanged);
    connect(apply_, &QPushButton::clicked, this, &AutoCrackDialog::ApplyClick);
    connect(cancel_, &QPushButton::clicked, this, &AutoCrackDialog::CancelClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] { StopJob(); }); // closed: nothing more to plan
    // Apply and Cancel start disabled, since there is no plan and no job yet.
    UpdateButtons();
}

AutoCrackDialog::~AutoCrackDialog()
{
    // Asks the worker to stop, then waits for the run to end before the watcher is destroyed with
    // the dialog.
    StopJob();
    watcher_->waitForFinished();
}

AutoCrackParams AutoCrackDialog::Params() const
{
    AutoCrackParams p;
    p.Regions = regions_->value();
    p.Compactness = float(compactness_->value());
    p.Smooth = float(smooth_->value());
    // The seed box holds 0 to INT_MAX, so the cast never wraps.
    p.Seed = std::uint64_t(seed_->value());
    // The method comes from the item data, not from the combo index.
    p.Method = SuperpixelMethod(method_->currentData().toInt());
    p.KeepLines = keepLines_->isChecked();
    return p;
}

// A running pause counts as work because a new plan is about to start.
bool AutoCrackDialog::IsWorking() const { return job_ != nullptr || pause_->isActive(); }

QString AutoCrackDialog::StatusText() const { return status_->text(); }

void AutoCrackDialog::SettingsChanged()
{
    plan_.reset(); // the shown lines no longer match the settings
    UpdateButtons();
    // Restarting the single-shot timer on each change means planning begins only once the settings
    // have been still for 400 ms.
    pause_->start();
}

void AutoCrackDialog::StartPreview()
{
    pause_->stop();
    if (job_) {
        // Let the running plan stop, then start again with the new settings.
        restart_ = true;
        job_->stop = true;
        return;
    }
    const Document& doc = window_.document();
    // Without a ready picture no job is made, so Apply stays disabled.
    if (!doc.ReadyHasPicture) {
        status_->setText(QStringLiteral("Auto Crack needs a source picture: load one and apply a crop first."));
        return;
    }
    // The inputs are copied into the Job, so the worker reads only these copies and not the
    // document the GUI thread may change.
    auto job = std::make_shared<Job>();
    job->picture = doc.SrcReadyBitmap;
    job->network = doc.Network;
    job->params = Params();
    job_ = job;
    plan_.reset();
    progress_->setValue(0);
    status_->setText(QStringLiteral("Planning %1 regions...").arg(job->params.Regions));
    // The lambda holds its own shared_ptr, so the Job stays alive for the worker after job_ is
    // reset.
    watcher_->setFuture(QtConcurrent::run([job] {
        auto outcome = std::make_shared<Outcome>();
        outcome->params = job->params;
        try {
            // The callback is PlanAutoCrack's progress and stop hook: a negative fraction leaves
            // progress as it is, and returning false asks planning to stop.
            outcome->plan = PlanAutoCrack(job->picture, job->network, job->params, [job](double done, const QString&) {
                if (done >= 0)
                    job->done = int(done * kProgressSteps);
                return !job->stop.load();
            });
            if (outcome->plan)
                outcome->preview = AutoCrackPreviewPicture(job->picture, *outcome->plan, kPreviewSide);
        } catch (const std::exception& e) {
            outcome->error = QString::fromUtf8(e.what());
        }
        return outcome;
    }));
    poll_->start();
    UpdateButtons();
}

void AutoCrackDialog::PollProgress()
{
    if (job_)
        progress_->setValue(job_->done.load());
}

void AutoCrackDialog::JobFinished()
{
    poll_->stop();
    const std::shared_ptr<Outcome> outcome = watcher_->result();
    // Read before job_ is reset: a stopped job's outcome counts as cancelled even if it holds a
    // plan.
    const bool stopped = job_ && job_->stop.load();
    job_.reset();
    // A restart requested by StartPreview during this run takes precedence, and no PlanningEnded
    // is emitted for the stopped job.
    if (restart_) {
        restart_ = false;
        StartPreview();
        return;
    }
    if (pause_->isActive()) {
        // The settings changed while this plan ran: its lines no longer match them, and the plan
        // for the new settings starts when the pause ends.
        progress_->setValue(0);
        UpdateButtons();
        return;
    }
    if (!outcome->error.isEmpty()) {
        status_->setText(QStringLiteral("Auto Crack failed: %1").arg(outcome->error));
        progress_->setValue(0);
    } else if (stopped || !outcome->plan) {
        status_->setText(QStringLiteral("Cancelled."));
        progress_->setValue(0);
    } else {
        // Only a complete run made with the current settings reaches here and becomes plan_.
        plan_ = std::move(outcome->plan);
        previewImage_ = outcome->preview;
        preview_->setPixmap(QPixmap::fromImage(previewImage_));
        progress_->setValue(kProgressSteps);
        const AutoCrackTimes& t = plan_->Times;
        // The time shown is the sum of the plan's four stage times, to two decimals.
        status_->setText(QStringLiteral("%1 pieces, %2 lines planned in %3 s. Apply makes them the crack network.")
                             .arg(plan_->Pieces.Count)
                             .arg(plan_->Paths.size())
                             .arg(QString::number(t.Superpixels + t.Merge + t.Trace + t.Shape, 'f', 2)));
        UpdateButtons();
        emit PreviewReady();
    }
    UpdateButtons();
    emit PlanningEnded();
}

void AutoCrackDialog::StopJob()
{
    // Stopping the pause and clearing restart_ ensure no new job follows the one being stopped.
    pause_->stop();
    restart_ = false;
    if (job_)
        job_->stop = true;
}

void AutoCrackDialog::CancelClick()
{
    StopJob();
    status_->setText(QStringLiteral("Cancelling..."));
}

void AutoCrackDialog::ApplyClick()
{
    // The same condition UpdateButtons puts on the button: a plan must exist and no job may run.
    if (!plan_ || job_)
        return;
    QStringList listing;
    try {
        window_.session().AutoCrack(*plan_, listing); // one undo step
    } catch (const Error& e) {
        window_.prompts().ShowError(this, QStringLiteral("Auto Crack"), e.message());
        return;
    }
    window_.RedrawVectorLayer();
    window_.RebuildClick(); // shows the regions (the rebuild finds the ones just made)
    // accept() emits finished, which runs StopJob through the handler set in the constructor.
    accept();
}

void AutoCrackDialog::UpdateButtons()
{
    apply_->setEnabled(plan_.has_value() && !job_);
    cancel_->setEnabled(job_ != nullptr);
}

void ShowAutoCrackDialog(MainWindow& window)
{
    if (!window.document().ReadyHasPicture) {
        window.prompts().ShowMessage(
            &window, QStringLiteral("Auto Crack needs a source picture: load one and apply a crop first."));
        return;
    }
    // The dialog is parented to the window and found by object name, so it is built once and
    // reused on later calls with its settings kept.
    auto* dialog = window.findChild<AutoCrackDialog*>(QStringLiteral("AutoCrackDialog"));
    if (!dialog)
        dialog = new AutoCrackDialog(window);
    dialog->show();
    dialog->raise();
    // Each call plans afresh with the current settings and document; a job already running is
    // stopped and restarted.
    dialog->StartPreview();
}

} // namespace tess
