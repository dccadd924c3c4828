/*
 * Runs a tile fill over the document's regions on a worker thread and commits it on the
 * user-interface thread. StartAutoFillAll validates the request, copies the crack regions into a
 * private network and hands that copy to PackRegions through QtConcurrent. The worker posts
 * progress to a window-modal dialog and polls a shared cancel flag. When the future finishes, the
 * watcher's handler chooses between cancelled, error, changed regions and commit; only a commit
 * touches the cell plan, through one ChangePlan step, and the done callback runs last.
 */
#include "app/auto_fill_all.h"

#include "app/prompts.h"
#include "base/error.h"
#include "editor/document_session.h"
#include "project/document.h"
#include "project/undo_history.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

namespace tess {

namespace {

// What the worker hands back.
struct PackResult {
    // An empty list is read as a cancel by the finish handler.
    std::vector<RegionPacking> Packings;
    QString Error;
};

// Exact match: the same count, and for each region the same ct and the same points in the same
// order. One vertex moved by any amount counts as a change.
bool SameRegions(const std::vector<TcrackRegion>& a, const std::vector<TcrackRegion>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        const auto& p = a[k].pn;
        const auto& q = b[k].pn;
        if (a[k].ct != b[k].ct || p.size() != q.size())
            return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (!(p[i].x == q[i].x && p[i].y == q[i].y))
                return false;
    }
    return true;
}

} // namespace

QString AutoFillSummaryText(const AutoFillSummary& summary)
{
    QString text = QStringLiteral("Auto Fill: %1 of %2 regions filled, %3 tiles placed, coverage %4.")
                       .arg(summary.RegionsFilled)
                       .arg(summary.Regions.size())
                       .arg(summary.TilesPlaced)
                       .arg(summary.Coverage, 0, 'f', 3);
    // Added only when some tiles were cut, e.g. "... coverage 0.712. 40 of the tiles are cut
    // pieces."
    if (summary.CutPieces > 0)
        text += QStringLiteral(" %1 of the tiles are cut pieces.").arg(summary.CutPieces);
    return text;
}

QProgressDialog* StartAutoFillAll(QWidget* parent, DocumentSession& session, const AutoFillParams& params,
                                  const Prompts& prompts, std::function<void(const AutoFillSummary&)> done,
                                  std::vector<int> regions)
{
    const Document& doc = session.Doc();
    if (doc.Network.RegionCount() == 0) {
        prompts.ShowMessage(parent, QStringLiteral("There are no regions to fill: draw lines across the picture, then "
                                                   "\"Trim All\" and \"Rebuild\"."));
        return nullptr;
    }
    try {
        CheckAutoFillParams(params);
        // With 52 regions, an index of 52 or -1 stops here with "region 52 does not exist: there
        // are 52 regions", and nothing starts.
        for (int k : regions)
            if (k < 0 || k >= doc.Network.RegionCount())
                throw Error(QStringLiteral("region %1 does not exist: there are %2 regions").arg(k).arg(doc.Network.RegionCount()));
    } catch (const Error& e) {
        prompts.ShowError(parent, kStepAutoFillAll, e.message());
        return nullptr;
    }

    // The worker packs copies of the regions; the document is left to this thread.
    auto net = std::make_shared<CrackNetwork>();
    net->CrackRegions = doc.Network.CrackRegions;
    // For example, regions {3, 7} give a bar maximum of 2; an empty list counts every region.
    const int total = regions.empty() ? net->RegionCount() : int(regions.size());
    // The worker's progress callback returns its negation, so setting it from any side asks
    // PackRegions to stop.
    auto cancel = std::make_shared<std::atomic<bool>>(false);

    auto* dialog = new QProgressDialog(QStringLiteral("Packing regions: 0 of %1 done").arg(total), QStringLiteral("Cancel"),
                                       0, total, parent);
    dialog->setObjectName(QStringLiteral("ProgressDialog_autoFillAll"));
    dialog->setWindowTitle(kStepAutoFillAll);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // Otherwise reaching the maximum would reset and hide the dialog before the finish handler
    // runs; the handler hides it itself.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setValue(0);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [cancel] { cancel->store(true); });
    // Closed with its parent before the end: the worker stops early, and nothing is saved.
    QObject::connect(dialog, &QObject::destroyed, [cancel] { cancel->store(true); });

    auto* watcher = new QFutureWatcher<std::shared_ptr<PackResult>>(dialog);
    QObject::connect(watcher, &QFutureWatcherBase::finished, dialog,
                     [watcher, dialog, net, cancel, params, parent, &session, &prompts, done = std::move(done)] {
                         const Document& doc = session.Doc();
                         const std::shared_ptr<PackResult> result = watcher->result();
                         AutoFillSummary summary;
                         // Four signs count as a cancel: the flag, the dialog's own state, no
                         // packings, or a first packing marked Cancelled. The message is held back
                         // when the worker failed.
                         if (cancel->load() || dialog->wasCanceled() || result->Packings.empty() || result->Packings.front().Cancelled) {
                             summary.Cancelled = true;
                             if (result->Error.isEmpty())
                                 prompts.ShowMessage(parent, QStringLiteral("Auto Fill cancelled: the cell plan is unchanged."));
                         }
                         if (!result->Error.isEmpty()) {
                             // An error wins over a cancel: the summary is reset, so done sees
                             // empty Regions.
                             summary = {};
                             prompts.ShowError(parent, kStepAutoFillAll, result->Error);
                         } else if (!summary.Cancelled && !SameRegions(doc.Network.CrackRegions, net->CrackRegions)) {
                             summary.Cancelled = true;
                             prompts.ShowMessage(parent, QStringLiteral("The regions changed while they were being filled: "
                                                                        "the cell plan is unchanged."));
                         } else if (!summary.Cancelled) {
                             try {
                                 session.ChangePlan(kStepAutoFillAll, [&](CellPlan& plan) {
                                     // This runs inside the single undo step; the summary message
                                     // shows only when the step completes without throwing.
                                     summary = CommitPackings(doc.Network, result->Packings, plan, params);
                                 });
                                 prompts.ShowMessage(parent, AutoFillSummaryText(summary));
                             } catch (const std::exception& e) {
                                 summary = {};
                                 prompts.ShowError(parent, kStepAutoFillAll, QString::fromUtf8(e.what()));
                             }
                         }
                         dialog->hide();
                         // Uses deleteLater because this runs inside a signal of the watcher,
                         // which the dialog owns.
                         dialog->deleteLater();
                         if (done)
                             done(summary);
                     });

    // Becomes null once the dialog is destroyed; the queued update checks it before touching the
    // bar.
    QPointer<QProgressDialog> bar(dialog);
    watcher->setFuture(QtConcurrent::run([net, regions, params, cancel, bar, total] {
        auto result = std::make_shared<PackResult>();
        try {
            const AutoFiller filler(params);
            int shown = -1;
            result->Packings = PackRegions(filler, *net, regions, [&](int doneCount, int) {
                // Only a new count posts an update, so at most one is queued per finished region,
                // and only the user-interface thread changes the widget.
                if (doneCount != shown) {
                    shown = doneCount;
                    QMetaObject::invokeMethod(
                        bar, [bar, doneCount, total] {
                            if (bar && !bar->wasCanceled()) {
                                bar->setValue(doneCount);
                                bar->setLabelText(QStringLiteral("Packing regions: %1 of %2 done").arg(doneCount).arg(total));
                            }
                        },
                        Qt::QueuedConnection);
                }
                return !cancel->load();
            });
        } catch (const std::exception& e) {
            // Exceptions stay in the worker and reach the finish handler as text.
            result->Error = QString::fromUtf8(e.what());
        }
        return result;
    }));
    dialog->show();
    return dialog;
}

} // namespace tess
