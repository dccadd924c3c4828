// Tools > "Auto Crack...": the live preview, Cancel, Apply as one undoable step, and the message
// for a project without a source picture.

#include "../segment/segment_fixtures.h"
#include "app/auto_crack_dialog.h"
#include "app/region_preview_window.h"
#include "app_test_support.h"

#include <QFutureWatcher>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSpinBox>

using namespace tess;
using namespace tess::testing;

namespace {

// Returns null when the action is missing or its text, with the '&' accelerator marks removed, is
// not "Auto Crack..."; otherwise it triggers the action and looks the dialog up by object name, so
// a null result also covers a trigger that shows a message instead of opening the dialog.
AutoCrackDialog* OpenDialog(MainWindow& w)
{
    auto* action = w.findChild<QAction*>(QStringLiteral("Action_AutoCrack"));
    if (!action || action->text().remove(QLatin1Char('&')) != QStringLiteral("Auto Crack..."))
        return nullptr;
    action->trigger();
    return w.findChild<AutoCrackDialog*>(QStringLiteral("AutoCrackDialog"));
}

void GivePicture(MainWindow& w)
{
    // The project and picture are set through Unrecorded(), so the setup adds no undo step; that
    // is why the tests can expect a history count of exactly 1 after Apply and 0 after Cancel.
    Document& doc = w.session().Unrecorded();
    doc.NewProject(QStringLiteral("t"), 640, 480, 50.8f);
    w.BuildLayers();
    doc.SrcReadyBitmap = ShapesPicture(640, 480, 12);
    doc.ReadyHasPicture = true;
}

} // namespace

class AutoCrackDialogTest : public QObject {
    Q_OBJECT
private slots:
    void previewThenApplyAsOneStep()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        GivePicture(w);
        AutoCrackDialog* d = OpenDialog(w);
        QVERIFY(d);
        QVERIFY(d->isVisible());
        d->findChild<QSpinBox*>(QStringLiteral("SpinBox_regions"))->setValue(40);
        // The preview follows the change of setting once the planning of the new count is done.
        QTRY_VERIFY_WITH_TIMEOUT(d->Plan().has_value() && !d->IsWorking(), 60000);
        // The spin box's value reaches the dialog's parameters, so the plan just checked belongs
        // to the count of 40.
        QCOMPARE(d->Params().Regions, 40);
        QVERIFY(!d->PreviewImage().isNull());
        QCOMPARE(d->findChild<QProgressBar*>(QStringLiteral("ProgressBar_autoCrack"))->value(),
                 d->findChild<QProgressBar*>(QStringLiteral("ProgressBar_autoCrack"))->maximum());
        if (const QByteArray dir = qgetenv("TESS_SCREENSHOT_DIR"); !dir.isEmpty())
            d->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/auto_crack_dialog.png"));

        const CrackNetwork before = w.document().Network;
        QVERIFY(!d->findChild<QPushButton*>(QStringLiteral("Button_cancel"))->isEnabled()); // nothing runs
        d->findChild<QPushButton*>(QStringLiteral("Button_apply"))->click();
        QVERIFY(!d->isVisible());
        const int regions = w.document().Network.RegionCount();
        // The piece count is only approximate: 40 asked for, with 6 either side accepted, gives
        // the range 34 to 46.
        QVERIFY2(regions >= 34 && regions <= 46, qPrintable(QString::number(regions)));
        QVERIFY(w.regionPreviewWindow()->isVisible());
        // Apply records a single step named "Auto Crack", and undoing it brings back the crack
        // count from before.
        QCOMPARE(w.document().History.UndoText(), QStringLiteral("Auto Crack"));
        QCOMPARE(w.document().History.Count(), 1);
        w.UndoClick();
        QCOMPARE(w.document().Network.CrackCount(), before.CrackCount());
        QVERIFY(prompts.Errors.isEmpty());
    }

    void aPlanForOldSettingsIsNotOffered()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        GivePicture(w);
        AutoCrackDialog* d = OpenDialog(w);
        QVERIFY(d);
        // Planning starts as soon as the dialog opens; `first` keeps that count for the failure
        // message.
        QVERIFY(d->IsWorking());
        const int first = d->Params().Regions;
        d->findChild<QSpinBox*>(QStringLiteral("SpinBox_regions"))->setValue(40);
        // Let the plan for the first count end while the pause after the change still runs: its
        // lines must not be shown or applied as if they were the new count's.
        auto* watcher = d->findChild<QFutureWatcherBase*>();
        QVERIFY(watcher);
        // Blocks until the first count's worker ends; its end notice is then waiting in the event
        // queue.
        watcher->waitForFinished();
        QCoreApplication::sendPostedEvents(); // delivers the end of the plan, not the pause's timer
        // The stale result is dropped: no plan, still working on the new count, and Apply stays
        // disabled.
        QVERIFY(!d->Plan().has_value());
        QVERIFY(d->IsWorking());
        QVERIFY(!d->findChild<QPushButton*>(QStringLiteral("Button_apply"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(d->Plan().has_value() && !d->IsWorking(), 60000);
        const int pieces = d->Plan()->Pieces.Count;
        // The final plan must match the new count of 40, not the first one.
        QVERIFY2(pieces >= 34 && pieces <= 46, qPrintable(QStringLiteral("%1 pieces, first count %2").arg(pieces).arg(first)));
    }

    void cancelStopsThePlanning()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        GivePicture(w);
        AutoCrackDialog* d = OpenDialog(w);
        QVERIFY(d);
        QVERIFY(d->IsWorking());
        // The spy is attached before Cancel is clicked, so the PlanningEnded signal cannot be
        // missed.
        QSignalSpy ended(d, &AutoCrackDialog::PlanningEnded);
        auto* cancel = d->findChild<QPushButton*>(QStringLiteral("Button_cancel"));
        QVERIFY(cancel->isEnabled());
        cancel->click();
        // Up to 60 seconds are allowed for the worker to notice the cancel and end.
        QVERIFY(ended.wait(60000));
        QVERIFY(!d->IsWorking());
        QVERIFY(!d->Plan().has_value());
        QCOMPARE(d->StatusText(), QStringLiteral("Cancelled."));
        QVERIFY(!d->findChild<QPushButton*>(QStringLiteral("Button_apply"))->isEnabled());
        // A cancelled plan records nothing in the history.
        QCOMPARE(w.document().History.Count(), 0);
    }

    void noSourcePictureGivesAMessage()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        // Without GivePicture the default project has no source picture: the dialog does not open,
        // and exactly one message is shown naming the source picture.
        QVERIFY(!OpenDialog(w));
        QCOMPARE(prompts.Messages.size(), 1);
        QVERIFY(prompts.Messages[0].contains(QStringLiteral("source picture")));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot; the
// included moc file supplies the Q_OBJECT code for this class, which is declared in the .cpp.
QTEST_MAIN(AutoCrackDialogTest)
#include "auto_crack_dialog_test.moc"
