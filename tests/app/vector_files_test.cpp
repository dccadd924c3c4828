// Vector files through the window's File menu: an SVG drawing imported into the crack network (one
// undo step, shown at once), the design exported at its true size, standard G-code of an imported
// plotter drawing.
#include "app_test_support.h"
#include "plotter_fixture.h"

#include "app/main_menu.h"
#include "app/plt_loader_dialog.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace tess;
using namespace tess::testing;

namespace {

// Looks an action up by object name; it returns null when no action has that name, which is why
// the import test checks the action exists before triggering it.
QAction* Action(MainWindow& w, const char* name) { return w.findChild<QAction*>(QLatin1String(name)); }

// An unreadable or absent file reads as an empty array, so the content checks after an export fail
// instead of crashing.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class VectorFilesTest : public QObject {
    Q_OBJECT
private slots:
    void importSvgIsOneUndoStepAndShowsAtOnce()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        // The crack count before the import is the value a single undo must restore.
        const int before = w.document().Network.CrackCount();
        QVERIFY(Action(w, "Action_ImportSvg"));
        // Queued before the trigger: the scripted prompts hand this name to the import's open
        // dialog.
        prompts.OpenNames << QStringLiteral(TESS_SOURCE_DIR "/tests/data/svg/nested_arcs.svg");
        Action(w, "Action_ImportSvg")->trigger();
        QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join(QLatin1Char('\n'))));
        QCOMPARE(prompts.AskedFiles.last().Title, kImportSvgDialog.Title);
        QVERIFY(w.document().Network.CrackCount() > before);
        QCOMPARE(w.document().History.UndoText(), QStringLiteral("Import SVG"));
        QVERIFY(w.messageBox()->toPlainText().contains(QStringLiteral("nested_arcs.svg: 3 lines, 200.0 x 100.0 mm")));
        // Fitted into the frame (50 .. 1950 across the default 2000 x 2000 project: 5.28 pixels a
        // unit), on show in the vector layer at once: the circle around user (100, 50) crosses
        // the column x = 50 + 40 * 5.28.
        const QImage& layer = w.canvas()->VectorLayer()->Bitmap();
        // Counts the rows where column 261 (50 + 40 * 5.28 ≈ 261) holds ink with alpha over 100.
        // The scan runs from 60 to 1940, inside the frame, and a circle crossing the column gives
        // at least two rows.
        int inkRows = 0;
        for (int y = 60; y < 1940; ++y)
            inkRows += qAlpha(layer.pixel(261, y)) > 100;
        QVERIFY(inkRows >= 2);
        // A screenshot is saved only when the environment names a folder for it.
        const QByteArray shots = qgetenv("TESS_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(GrabCanvas(w).save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("svg_import.png"))));

        // One undo brings the count back to its value before the import, so all the imported lines
        // form a single step.
        w.UndoClick();
        QCOMPARE(w.document().Network.CrackCount(), before);

        // A file without shapes is refused naming it; nothing changes.
        QTemporaryDir dir;
        // The file holds only a text element, so the import finds no shapes.
        const QString words = dir.filePath(QStringLiteral("words.svg"));
        {
            QFile f(words);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9 9\"><text>hi</text></svg>");
        }
        prompts.OpenNames << words;
        // The actual-size import reports its failure like the fitted one: one error that starts
        // with the dialog title and a bar, and that names the file.
        Action(w, "Action_ImportSvgActualSize")->trigger();
        QCOMPARE(prompts.Errors.size(), 1);
        QVERIFY(prompts.Errors[0].startsWith(QStringLiteral("Import SVG|")));
        QVERIFY(prompts.Errors[0].contains(words));
        QCOMPARE(w.document().Network.CrackCount(), before);
    }

    void exportDesignAndStandardGcode()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QTemporaryDir dir;
        const QString svg = dir.filePath(QStringLiteral("design.svg"));
        const QString pdf = dir.filePath(QStringLiteral("design.pdf"));
        // The two triggers below take these names in queue order: the SVG first, then the PDF.
        prompts.SaveNames << svg << pdf;
        Action(w, "Action_ExportDesign")->trigger();
        Action(w, "Action_ExportDesign")->trigger();
        QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join(QLatin1Char('\n'))));
        // 2000 pixels at 50.8 ppi: 1000 mm.
        QVERIFY(ReadAll(svg).contains("width=\"1000mm\" height=\"1000mm\" viewBox=\"0 0 1000 1000\""));
        QVERIFY(ReadAll(pdf).startsWith("%PDF"));

        const QString plt = dir.filePath(QStringLiteral("drawing.plt"));
        QVERIFY(WriteText(plt, PlotterDrawingLines()));
        // The loader dialog is shown before its import click, with the drawing file queued as the
        // answer to its open prompt.
        w.findChild<PltLoaderDialog*>()->ShowCentred();
        prompts.OpenNames << plt;
        w.findChild<PltLoaderDialog*>()->Button_importPltClick();
        const QString nc = dir.filePath(QStringLiteral("drawing.gcode"));
        prompts.SaveNames << nc;
        Action(w, "Action_ExportStandardGcode")->trigger();
        QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join(QLatin1Char('\n'))));
        const QByteArray text = ReadAll(nc);
        // Millimetre units (G21) and absolute moves (G90) are set, then the tool rises to Z 5
        // before any drawing move. The file ends with program end (M2).
        QVERIFY(text.contains("\nG21\nG90\nG0 Z5.000\n"));
        QVERIFY(text.endsWith("M2\n"));
    }
};

QTEST_MAIN(VectorFilesTest)
#include "vector_files_test.moc"
