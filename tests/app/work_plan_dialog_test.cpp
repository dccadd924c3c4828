// File > "Export Work Plan...": the dialog opens with the project's file in the "Workplans" work
// folder, writes the plan with the chosen paper and scale, and reports a failure naming the file
// while staying open.

#include "app/work_plan_dialog.h"
#include "app_test_support.h"

#include "app/main_menu.h"
#include "crack/regions.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace tess;
using namespace tess::testing;

class WorkPlanDialogTest : public QObject {
    Q_OBJECT
private slots:
    void ExportsThePlanAndReportsFailures()
    {
        ScriptedPrompts prompts;
        ScriptedProjectPrompts projectPrompts;
        MainWindow w(prompts.Make(), projectPrompts.Make());
        QVERIFY(StartWindow(w));
        QTemporaryDir tmp;

        auto* action = w.findChild<QAction*>(QStringLiteral("Action_ExportWorkPlan"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Export &Work Plan..."));
        action->trigger();
        auto* dialog = w.findChild<WorkPlanDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->FileName(), QFileInfo(w.workFolders().WorkplanFolder).absoluteFilePath() +
                                         QStringLiteral("/untitled.pdf"));

        // The new project has no regions and no cells: nothing to plan, and the dialog stays.
        const QString out = tmp.filePath(QStringLiteral("plan.pdf"));
        dialog->findChild<QLineEdit*>(QStringLiteral("Edit_file"))->setText(out);
        dialog->findChild<QPushButton*>(QStringLiteral("Button_export"))->click();
        QCOMPARE(prompts.Errors.size(), 1);
        QVERIFY2(prompts.Errors[0].startsWith(kWorkPlanDialogTitle + QLatin1Char('|') + out), qPrintable(prompts.Errors[0]));
        QVERIFY(dialog->isVisible());
        QVERIFY(!QFileInfo::exists(out));

        // "Browse..." asks for the file.
        prompts.SaveNames << tmp.filePath(QStringLiteral("chosen.pdf"));
        dialog->findChild<QPushButton*>(QStringLiteral("Button_browse"))->click();
        QCOMPARE(prompts.AskedFiles.last().Title, kWorkPlanDialogTitle);
        QCOMPARE(dialog->FileName(), tmp.filePath(QStringLiteral("chosen.pdf")));

        // A cross cuts the 2000 x 2000 default project (1 x 1 m at 50.8 ppi) into four regions;
        // at 1:4 on landscape A3 it fits one page.
        QStringList listing;
        DrawLine(w, {{1000, 10}, {1000, 1990}});
        ClickButton(w, "Button_Polyline");
        DrawLine(w, {{10, 1000}, {1990, 1000}});
        ClickButton(w, "Button_TrimAll");
        w.session().RebuildRegions(listing);
        QVERIFY(w.document().Network.RegionCount() >= 1);
        dialog->findChild<QLineEdit*>(QStringLiteral("Edit_file"))->setText(out);
        dialog->findChild<QComboBox*>(QStringLiteral("Combo_paper"))->setCurrentIndex(2);
        dialog->findChild<QCheckBox*>(QStringLiteral("Check_landscape"))->setChecked(true);
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("Spin_scale"))->setValue(0.25);
        QCOMPARE(dialog->Options().Paper, WorkPlanPaper::A3);
        // With TESS_SCREENSHOT_DIR set, the dialog is written there as "work_plan_dialog.png".
        const QByteArray shots = qgetenv("TESS_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(dialog->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("work_plan_dialog.png"))));
        dialog->findChild<QPushButton*>(QStringLiteral("Button_export"))->click();
        QCOMPARE(prompts.Errors.size(), 1);
        QVERIFY(QFileInfo(out).size() > 1000);
        QVERIFY(!dialog->isVisible());
        QVERIFY2(w.messageBox()->toPlainText().contains(
                     QStringLiteral("Work plan: plan.pdf, 4 pages (1 x 1 design pages) at scale 1:4")),
                 qPrintable(w.messageBox()->toPlainText()));
    }
};

QTEST_MAIN(WorkPlanDialogTest)
#include "work_plan_dialog_test.moc"
