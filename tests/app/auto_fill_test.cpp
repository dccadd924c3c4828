// "Auto Fill" in the Tile Filler window (packs the region being filled, saves it through "Save
// Changes"; cancelled or overtaken by another region it changes nothing) and "Auto Fill All
// Regions" with its progress dialog, summary, Cancel and undo.

#include "app/auto_fill_all.h"
#include "app/prompts.h"
#include "app/tile_filler_window.h"

#include "../tiles/auto_fill_fixtures.h"
#include "../tiles/filler_fixtures.h"
#include "base/settings.h"
#include "editor/document_session.h"
#include "project/document.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUndoStack>
#include <QtTest>

using namespace tess;

namespace {

QPushButton* Button(QWidget& w, const char* name)
{
    auto* b = w.findChild<QPushButton*>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

struct MessageLog {
    QStringList Messages;
    QStringList Errors;
    Prompts Make()
    {
        Prompts p = Prompts::Standard();
        p.ShowMessage = [this](QWidget*, const QString& text) { Messages << text; };
        p.ShowError = [this](QWidget*, const QString& title, const QString& text) { Errors << title + QLatin1Char('|') + text; };
        return p;
    }
};

// A filler window on the upper region of the split network, with one cell of the lower region in
// the plan.
struct FillerSession {
    Settings settings;
    DocumentSession session{settings};
    CellPlan& plan = session.Unrecorded().Plan;
    CrackNetwork& net = session.Unrecorded().Network;
    int k = 0;
    TileFillerWindow window{session, settings};
    int tagged = 0; // steps of the setup

    FillerSession()
    {
        net = test::MakeSplitNetwork();
        k = RegionAt(net, {300, 150});
        SelectRegion(net, k);
        AppendCell(plan, test::SquareCell(150, 225, 7.5f, -1));
        window.TilePlanner(); // tags the lower region's cell: "Tag Cells"
        tagged = session.History().Count();
    }

    // The names of the undo steps recorded after the setup.
    QStringList Recorded() const
    {
        QStringList names;
        for (int i = tagged; i < session.History().Count(); ++i)
            names << session.History().Stack()->text(i);
        return names;
    }
};

} // namespace

class AutoFillTest : public QObject {
    Q_OBJECT
private slots:
    void FillerAutoFillSavesTheRegionThroughSaveChanges();
    void FillerAutoFillCancelledOrOvertakenChangesNothing();
    void FillerAutoFillWithoutARegion();
    void AutoFillAllRegionsSummarisesAndUndoes();
    void AutoFillAllRegionsCancelled();
};

void AutoFillTest::FillerAutoFillSavesTheRegionThroughSaveChanges()
{
    FillerSession s;
    TileFillerWindow& w = s.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.findChild<QDoubleSpinBox*>(QStringLiteral("NumberBox_spacing")));
    QCOMPARE(float(w.findChild<QDoubleSpinBox*>(QStringLiteral("NumberBox_spacing"))->minimum()), kMinAutoFillSpacing);
    QVERIFY(w.findChild<QSpinBox*>(QStringLiteral("NumberBox_seed")));
    QVERIFY(!Button(w, "Button_cancelAutoFill")->isEnabled());
    w.findChild<QComboBox*>(QStringLiteral("ComboBox_shape"))->setCurrentIndex(2);
    w.findChild<QDoubleSpinBox*>(QStringLiteral("NumberBox_width"))->setValue(18.0);
    // Whole tiles on the lattice here; rows along the outline with cut pieces are the default.
    QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("ComboBox_flow"))->currentText(), QStringLiteral("Rows along the outline"));
    QVERIFY(w.findChild<QCheckBox*>(QStringLiteral("CheckBox_cut"))->isChecked());
    w.findChild<QComboBox*>(QStringLiteral("ComboBox_flow"))->setCurrentIndex(1);
    w.findChild<QCheckBox*>(QStringLiteral("CheckBox_cut"))->setChecked(false);

    QSignalSpy finished(&w, &TileFillerWindow::AutoFillFinished);
    QSignalSpy changed(&w, &TileFillerWindow::CellPlanChanged);
    Button(w, "Button_autoFill")->click();
    QVERIFY(w.IsAutoFilling());
    QVERIFY(!Button(w, "Button_autoFill")->isEnabled());
    QVERIFY(Button(w, "Button_cancelAutoFill")->isEnabled());
    // The window goes on stepping its world meanwhile.
    QVERIFY(w.StepTimer()->isActive());
    QVERIFY(finished.wait(20000));
    QVERIFY(!w.IsAutoFilling());
    QVERIFY(Button(w, "Button_autoFill")->isEnabled());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(s.Recorded(), QStringList{QStringLiteral("Auto Fill")});
    QVERIFY2(w.StatusText().startsWith(QStringLiteral("Auto Fill: saved ")), qPrintable(w.StatusText()));
    auto* bar = w.findChild<QProgressBar*>(QStringLiteral("ProgressBar_autoFill"));
    QVERIFY(bar && bar->maximum() > 1);
    QCOMPARE(bar->value(), bar->maximum());

    // The tiles are frozen in the world and saved as cells of the region, after the other cell.
    const int tiles = w.Filler().TileCount();
    QVERIFY(tiles > 100);
    QCOMPARE(s.plan.CellCount(), tiles + 1);
    for (b2Body* b = w.Filler().World()->GetBodyList(); b; b = b->GetNext())
        if (TileFiller::IsTile(b))
            QCOMPARE(b->GetType(), b2_staticBody);
    for (int i = 1; i < s.plan.CellCount(); ++i) {
        QCOMPARE(s.plan.Cells[size_t(i)].Region, s.k);
        QCOMPARE(s.plan.Cells[size_t(i)].OutlineCount, 3);
        QCOMPARE(s.plan.Cells[size_t(i)].HalfSize, 7.5f); // min(18, 15) / 2: the height box counts
    }
    CellPlan own;
    own.Cells.assign(s.plan.Cells.begin() + 1, s.plan.Cells.end());
    QCOMPARE(QString::fromStdString(test::CheckSavedCells(s.net, own)), QString());

    // Once more with the same settings: the same cells replace them.
    const QByteArray first = CellPlanToBytes(s.plan);
    Button(w, "Button_autoFill")->click();
    QVERIFY(finished.wait(20000));
    QCOMPARE(CellPlanToBytes(s.plan), first);

    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("tile_filler_auto_fill.png"))));
}

void AutoFillTest::FillerAutoFillCancelledOrOvertakenChangesNothing()
{
    FillerSession s;
    TileFillerWindow& w = s.window;
    w.findChild<QDoubleSpinBox*>(QStringLiteral("NumberBox_width"))->setValue(6.0);
    w.findChild<QDoubleSpinBox*>(QStringLiteral("NumberBox_height"))->setValue(6.0);
    w.Filler().AddTile(1.0f, 0.5f, 15, 15, 0, true); // a tile of the user's stays where it is
    const QByteArray before = CellPlanToBytes(s.plan);
    QSignalSpy finished(&w, &TileFillerWindow::AutoFillFinished);

    // Cancel pressed at once: whatever the worker got done, nothing changes.
    Button(w, "Button_autoFill")->click();
    Button(w, "Button_cancelAutoFill")->click();
    QVERIFY(finished.wait(20000));
    QVERIFY2(w.StatusText().contains(QStringLiteral("cancelled")), qPrintable(w.StatusText()));
    QCOMPARE(CellPlanToBytes(s.plan), before);
    QCOMPARE(w.Filler().TileCount(), 1);
    QVERIFY(s.Recorded().isEmpty());

    // "Tile Planner" on another region while it runs: the packing is dropped.
    Button(w, "Button_autoFill")->click();
    const int lower = RegionAt(s.net, {300, 450});
    SelectRegion(s.net, lower);
    w.TilePlanner();
    QVERIFY(finished.wait(20000));
    QVERIFY2(w.StatusText().contains(QStringLiteral("dropped")), qPrintable(w.StatusText()));
    QCOMPARE(CellPlanToBytes(s.plan), before);
    QVERIFY(s.Recorded().isEmpty());
}

void AutoFillTest::FillerAutoFillWithoutARegion()
{
    Settings settings;
    DocumentSession session(settings);
    const CellPlan& plan = session.Doc().Plan;
    TileFillerWindow w(session, settings);
    QSignalSpy finished(&w, &TileFillerWindow::AutoFillFinished);
    Button(w, "Button_autoFill")->click();
    QCOMPARE(finished.count(), 1);
    QVERIFY(!w.IsAutoFilling());
    QVERIFY2(w.StatusText().contains(QStringLiteral("No region")), qPrintable(w.StatusText()));
    QCOMPARE(plan.CellCount(), 0);
}

void AutoFillTest::AutoFillAllRegionsSummarisesAndUndoes()
{
    Settings settings;
    DocumentSession session(settings);
    Document& doc = session.Unrecorded();
    doc.Network = test::MakeWavyNetwork();
    AppendCell(doc.Plan, test::SquareCell(-50, -50, 5.0f, 0)); // outside every region: kept
    const QByteArray before = CellPlanToBytes(doc.Plan);
    MessageLog log;
    const Prompts prompts = log.Make();
    AutoFillParams params;
    params.Shape = 0;

    bool finished = false;
    AutoFillSummary summary;
    QProgressDialog* dialog = StartAutoFillAll(nullptr, session, params, prompts, [&](const AutoFillSummary& s) {
        summary = s;
        finished = true;
    });
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("ProgressDialog_autoFillAll"));
    QCOMPARE(dialog->maximum(), 4);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    QVERIFY(!summary.Cancelled);
    QCOMPARE(int(summary.Regions.size()), 4);
    QCOMPARE(summary.RegionsFilled, 4);
    QCOMPARE(summary.TilesPlaced + 1, doc.Plan.CellCount());
    QVERIFY(summary.Coverage > 0.65);
    QCOMPARE(log.Messages, QStringList{AutoFillSummaryText(summary)});
    QVERIFY(log.Messages.front().startsWith(QStringLiteral("Auto Fill: 4 of 4 regions filled, ")));
    QVERIFY(log.Errors.isEmpty());
    CellPlan own;
    own.Cells.assign(doc.Plan.Cells.begin() + 1, doc.Plan.Cells.end());
    QCOMPARE(QString::fromStdString(test::CheckSavedCells(doc.Network, own)), QString());

    // The same cells as the fill without a window, and one step to undo.
    CellPlan reference;
    reference.Cells.push_back(doc.Plan.Cells.front());
    AutoFillRegions(doc.Network, {}, reference, params, {}, 1);
    QCOMPARE(CellPlanToBytes(doc.Plan), CellPlanToBytes(reference));
    QCOMPARE(doc.History.UndoText(), kStepAutoFillAll);
    doc.History.Undo();
    QCOMPARE(CellPlanToBytes(doc.Plan), before);

    // Nothing to fill: a message, no dialog.
    DocumentSession empty(settings);
    QVERIFY(!StartAutoFillAll(nullptr, empty, params, prompts, {}));
    QCOMPARE(log.Messages.size(), 2);
    QVERIFY(log.Messages.back().contains(QStringLiteral("no regions")));
}

void AutoFillTest::AutoFillAllRegionsCancelled()
{
    Settings settings;
    DocumentSession session(settings);
    Document& doc = session.Unrecorded();
    doc.Network = test::MakeWavyNetwork();
    const QByteArray before = CellPlanToBytes(doc.Plan);
    MessageLog log;
    const Prompts prompts = log.Make();
    AutoFillParams params;
    params.Width = params.Height = 6.0f;
    bool finished = false;
    AutoFillSummary summary;
    QProgressDialog* dialog = StartAutoFillAll(nullptr, session, params, prompts, [&](const AutoFillSummary& s) {
        summary = s;
        finished = true;
    });
    QVERIFY(dialog);
    auto* cancel = dialog->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
    QVERIFY(summary.Cancelled);
    QCOMPARE(CellPlanToBytes(doc.Plan), before);
    QVERIFY(!doc.History.CanUndo());
    QCOMPARE(log.Messages.size(), 1);
    QVERIFY(log.Messages.front().contains(QStringLiteral("cancelled")));
}

QTEST_MAIN(AutoFillTest)
#include "auto_fill_test.moc"
