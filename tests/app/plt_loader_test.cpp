// The "PLT Loader" dialog on the main window: its controls, an import of a plotter drawing of a few
// hundred commands shown fitted on the vector layer, spline mode, cancel and a refused file. With
// TESS_SCREENSHOT_DIR set, the window with the imported drawing and the dialog is written there as
// "plt_loader.png".
#include "app_test_support.h"
#include "plotter_fixture.h"

#include "app/main_menu.h"
#include "app/plt_loader_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>

using namespace tess;
using namespace tess::testing;

namespace {

// Looks up a double spin box by object name; returns null when there is none.
QDoubleSpinBox* Box(QWidget& w, const char* name) { return w.findChild<QDoubleSpinBox*>(QLatin1String(name)); }

// Tests alpha only: any colour with alpha 0 counts as empty, whatever its RGB.
bool Transparent(QRgb c) { return qAlpha(c) == 0; }

// Imports `file` through the dialog with the controls as they are.
void ImportThroughDialog(MainWindow& w, ScriptedPrompts& prompts, const QString& file)
{
    PltLoaderDialog* dialog = w.findChild<PltLoaderDialog*>();
    // In this void helper, a failed QVERIFY only returns from the helper; the failure is still
    // recorded against the calling test.
    QVERIFY(dialog);
    dialog->ShowCentred();
    // Queued before the click, so the open prompt the button raises is answered with this file.
    prompts.OpenNames << file;
    dialog->findChild<QPushButton*>(QStringLiteral("Button_importPlt"))->click();
}

} // namespace

class PltLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAsDescribed()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        auto* dialog = w.findChild<PltLoaderDialog*>();
        QVERIFY(dialog);
        // The dialog exists, hidden, from the start; the menu action only shows it.
        QVERIFY(!dialog->isVisible());
        w.findChild<QAction*>(QStringLiteral("Action_ImportPlt"))->trigger();
        QVERIFY(dialog->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("PLT Loader"));
        QCOMPARE(dialog->size(), QSize(294, 289));
        QCOMPARE(dialog->parentWidget(), &w);
        // A Manhattan distance of up to 4 pixels allows for rounding when the dialog is centred.
        QVERIFY((dialog->frameGeometry().center() - w.frameGeometry().center()).manhattanLength() <= 4);

        const struct {
            const char* name;
            const char* label;
            double min, max, value, step;
        } boxes[] = {
            {"SpinBox_defaultWidth", "Line Size (mm)", 0.1, 5.0, 1.5, 0.5},
            {"SpinBox_defaultHead", "Head (Percent)", 0.01, 0.5, 0.1, 0.1},
            {"SpinBox_DefaultTail", "Tail ", 0.01, 0.5, 0.15, 0.1},
        };
        auto* form = dialog->findChild<QFormLayout*>();
        QVERIFY(form);
        for (const auto& b : boxes) {
            QDoubleSpinBox* box = Box(*dialog, b.name);
            QVERIFY2(box, b.name);
            QCOMPARE(box->minimum(), b.min);
            QCOMPARE(box->maximum(), b.max);
            QCOMPARE(box->value(), b.value);
            QCOMPARE(box->singleStep(), b.step);
            // Each box's caption is read from the form layout's label for that field, not from a
            // separately named label.
            auto* label = qobject_cast<QLabel*>(form->labelForField(box));
            QVERIFY2(label, b.name);
            QCOMPARE(label->text(), QLatin1String(b.label));
        }
        auto* spline = dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox_Spline"));
        QVERIFY(spline);
        QCOMPARE(spline->text(), QStringLiteral("Spline Mode"));
        QVERIFY(!spline->isChecked());
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("Button_importPlt"))->text(), QStringLiteral("Load PLT"));

        // Out-of-range values are held to the ranges.
        Box(*dialog, "SpinBox_defaultWidth")->setValue(9.0);
        QCOMPARE(Box(*dialog, "SpinBox_defaultWidth")->value(), 5.0);
        Box(*dialog, "SpinBox_defaultHead")->setValue(0.0);
        QCOMPARE(Box(*dialog, "SpinBox_defaultHead")->value(), 0.01);

        // Cancelling the file chooser changes nothing and keeps the dialog open.
        dialog->findChild<QPushButton*>(QStringLiteral("Button_importPlt"))->click();
        // AskedFiles keeps the spec of each file prompt, so title, extension and filter can be
        // checked.
        QCOMPARE(prompts.AskedFiles.size(), 1);
        QCOMPARE(prompts.AskedFiles.last().Title, kOpenPltDialog.Title);
        QCOMPARE(prompts.AskedFiles.last().DefaultExt, QStringLiteral("plt"));
        QCOMPARE(prompts.AskedFiles.last().Filter, QStringLiteral("PLT (HPGL)|*.plt"));
        QVERIFY(dialog->isVisible());
        QVERIFY(w.document().Painting.lines.empty());
        QVERIFY(prompts.Errors.isEmpty());
    }

    void importShowsTheDrawingFittedOnTheCanvas()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("drawing.plt"));
        QVERIFY(WriteText(file, PlotterDrawingLines()));

        PltLoaderDialog* dialog = w.findChild<PltLoaderDialog*>();
        dialog->ShowCentred();
        // Non-default widths and percentages, so the checks below prove each line takes them from
        // the boxes.
        Box(*dialog, "SpinBox_defaultWidth")->setValue(2.5);
        Box(*dialog, "SpinBox_defaultHead")->setValue(0.2);
        Box(*dialog, "SpinBox_DefaultTail")->setValue(0.3);
        ImportThroughDialog(w, prompts, file);
        QVERIFY2(prompts.Errors.isEmpty(), qPrintable(prompts.Errors.join(QLatin1Char('\n'))));
        // A successful import closes the dialog.
        QVERIFY(!dialog->isVisible());
        // The loader keeps the raw command lines exactly as read.
        QCOMPARE(dialog->Loader().PltLines, PlotterDrawingLines());

        const TooPainting& painting = w.document().Painting;
        QCOMPARE(int(painting.lines.size()), kPlotterLineCount);
        QCOMPARE(painting.dftWD, 2.5f);
        QCOMPARE(painting.dftheadpct, 0.2f);
        QCOMPARE(painting.dftTailPct, 0.3f);
        // Two ticks of 2 points, the 241-point circle run split into 100, 100 and 43 points (243,
        // because neighbouring parts share an end point), then the first hatch stroke.
        const int counts[] = {2, 2, 100, 100, 43, 2};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(painting.lines[size_t(i)].data.cpcount, counts[i]);
        for (const Tooline& line : painting.lines) {
            QCOMPARE(line.data.BaseWidth, 2.5f);
            QCOMPARE(line.data.HeadPct, 0.2f);
            QCOMPARE(line.data.TailPct, 0.3f);
            QCOMPARE(line.data.Color, 0xFF000000u);
            for (int k = 0; k < line.data.cpcount; ++k)
                QCOMPARE(line.data.CP[k].PointType, kSharpPointType);
        }
        // Worked through the fit (x / 4, 500 + y / 4): plotter (0,0) gives (0,500), (400,0) gives
        // (100,500) and (8000,4000) gives (2000,1500).
        QCOMPARE(painting.lines[0].data.CP[0].P, (TPointF{0, 500}));
        QCOMPARE(painting.lines[0].data.CP[1].P, (TPointF{100, 500}));
        QCOMPARE(painting.lines[1].data.CP[0].P, (TPointF{2000, 1500}));
        // The circle run continues without a gap from one line to the next.
        QCOMPARE(painting.lines[3].data.CP[0].P, painting.lines[2].data.CP[99].P);
        QCOMPARE(painting.lines[4].data.CP[0].P, painting.lines[3].data.CP[99].P);
        // The three skipped commands are "IN;", "SP1;" and "SP0;"; the 105 lines match
        // kPlotterLineCount.
        QVERIFY(w.messageBox()->toPlainText().contains(QStringLiteral("drawing.plt: 105 lines imported; 3 other commands skipped (IN 1, SP 2)")));

        // The vector layer at once: the crack paths (the border frame at x = 50) with the strokes
        // over them where the fit puts them; so also the canvas, without waiting for a click.
        const QImage& layer = w.canvas()->VectorLayer()->Bitmap();
        const QImage shown = GrabCanvas(w);
        QCOMPARE(shown.size(), QSize(2000, 2000));
        const TPointF c = kFittedCircleCentre;
        const float r = kFittedCircleRadius;
        // The circle's four extremes and its 45-degree point at radius 400, three hatch middles at
        // x = 100 + 18i, y = 1450, and the middles of the two corner ticks.
        const TPointF onDrawing[] = {{c.x + r, c.y}, {c.x, c.y - r}, {c.x - r, c.y}, {c.x, c.y + r},
                                     {c.x + r * 0.70710678f, c.y + r * 0.70710678f},
                                     FittedHatchMiddle(0), FittedHatchMiddle(10), FittedHatchMiddle(99),
                                     {50, 500}, {1950, 1500}};
        for (TPointF p : onDrawing) {
            QVERIFY2(DarkNear(layer, p), qPrintable(QStringLiteral("layer %1,%2").arg(p.x).arg(p.y)));
            QVERIFY2(DarkNear(shown, p), qPrintable(QStringLiteral("canvas %1,%2").arg(p.x).arg(p.y)));
        }
        QVERIFY(DarkNear(layer, {50, 1000}));
        QVERIFY(DarkNear(shown, {50, 1000}));
        // The circle centre, a point 30 inside the rim, points above y = 500 and below y = 1500, a
        // point just inside the frame, and the gap halfway between hatch strokes 10 and 11, which
        // are 18 apart.
        const TPointF empty[] = {c, {c.x + r - 30, c.y}, {1000, 300}, {1000, 1700}, {60, 1000},
                                 {FittedHatchMiddle(10).x + 9, 1450}};
        for (TPointF p : empty)
            QVERIFY2(Transparent(layer.pixel(int(p.x), int(p.y))), qPrintable(QStringLiteral("%1,%2").arg(p.x).arg(p.y)));
        // On the canvas the guide's lines also cross the picture; these points lie between them.
        const TPointF emptyOnCanvas[] = {{1294, 1058}, {850, 300}, {FittedHatchMiddle(10).x + 9, 1450}};
        for (TPointF p : emptyOnCanvas)
            QVERIFY2(!DarkNear(shown, p), qPrintable(QStringLiteral("canvas %1,%2").arg(p.x).arg(p.y)));

        // The window with the drawing and the dialog in front of it, for the eye.
        w.findChild<QSlider*>(QStringLiteral("track_mainscale"))->setValue(40);
        dialog->ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QImage main = w.grab().toImage();
        const QImage front = dialog->grab().toImage();
        // Converted to ARGB32 so the dialog can be painted over the main window at its offset,
        // with a one-pixel black border around it.
        QImage shot = main.convertToFormat(QImage::Format_ARGB32);
        {
            QPainter p(&shot);
            const QPoint at = dialog->geometry().topLeft() - w.geometry().topLeft();
            p.fillRect(QRect(at - QPoint(1, 1), front.size() + QSize(2, 2)), Qt::black);
            p.drawImage(at, front);
        }
        // Always saved into the temporary directory, so the save runs even without
        // TESS_SCREENSHOT_DIR.
        QVERIFY(shot.save(dir.filePath(QStringLiteral("plt_loader.png"))));
        const QByteArray out = qgetenv("TESS_SCREENSHOT_DIR");
        if (!out.isEmpty())
            QVERIFY(shot.save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("plt_loader.png"))));
    }

    void splineModeKeepsPointsSmooth()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("drawing.plt"));
        QVERIFY(WriteText(file, PlotterDrawingLines()));
        w.findChild<PltLoaderDialog*>()->findChild<QCheckBox*>(QStringLiteral("CheckBox_Spline"))->setChecked(true);
        ImportThroughDialog(w, prompts, file);
        QVERIFY(prompts.Errors.isEmpty());
        const TooPainting& painting = w.document().Painting;
        QCOMPARE(int(painting.lines.size()), kPlotterLineCount);
        for (const Tooline& line : painting.lines) {
            // No box was changed, so every line carries the dialog's defaults and every control
            // point is smooth.
            QCOMPARE(line.data.BaseWidth, 1.5f); // the defaults of the boxes
            QCOMPARE(line.data.HeadPct, 0.1f);
            QCOMPARE(line.data.TailPct, 0.15f);
            for (int k = 0; k < line.data.cpcount; ++k)
                QCOMPARE(line.data.CP[k].PointType, kSmoothPointType);
        }
    }

    // A malformed command is reported naming the file; the painting keeps the previous import,
    // the layer keeps showing it and the dialog stays open for another try.
    void refusedFileLeavesEverythingAsItWas()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.plt"));
        // A drawing of 100 x 50 plotter units fitted into 2000: the scale is 20 and it is centred
        // vertically with 500 above, so plotter (100,0) lands on (2000,500).
        QVERIFY(WriteText(good, {QStringLiteral("PU0 0;"), QStringLiteral("PD100 0;"), QStringLiteral("PD100 50;")}));
        ImportThroughDialog(w, prompts, good);
        QVERIFY(prompts.Errors.isEmpty());
        const TooPainting& painting = w.document().Painting;
        QCOMPARE(int(painting.lines.size()), 1);
        QCOMPARE(painting.lines[0].data.CP[1].P, (TPointF{2000, 500}));
        // A copy, so the later comparisons are made against the layer as it was before the bad
        // imports.
        const QImage before = w.canvas()->VectorLayer()->Bitmap().copy();

        const struct {
            const char* file;
            QStringList text;
            const char* reason;
        } bad[] = {
            // HP-GL (commas) with an odd number of coordinates
            {"comma.plt", {QStringLiteral("PU0 0;"), QStringLiteral("PD10 10;"), QStringLiteral("PD100,50,7;")}, "line 3"},
            {"empty.plt", {}, "no pen command"},
            {"missing.plt", {}, ""},
        };
        for (const auto& b : bad) {
            const QString file = dir.filePath(QLatin1String(b.file));
            if (QLatin1String(b.file) != QLatin1String("missing.plt"))
                QVERIFY(WriteText(file, b.text));
            // Cleared for each case, so each bad file must raise exactly one error.
            prompts.Errors.clear();
            ImportThroughDialog(w, prompts, file);
            QCOMPARE(prompts.Errors.size(), 1);
            QVERIFY2(prompts.Errors[0].startsWith(QStringLiteral("PLT Loader|")), qPrintable(prompts.Errors[0]));
            QVERIFY2(prompts.Errors[0].contains(QLatin1String(b.file)), qPrintable(prompts.Errors[0]));
            QVERIFY2(prompts.Errors[0].contains(QLatin1String(b.reason)), qPrintable(prompts.Errors[0]));
            QVERIFY(w.findChild<PltLoaderDialog*>()->isVisible());
            QCOMPARE(int(painting.lines.size()), 1);
            QCOMPARE(painting.lines[0].data.cpcount, 3);
            QCOMPARE(painting.lines[0].data.CP[1].P, (TPointF{2000, 500}));
            // The vector layer must still match, pixel for pixel, the copy taken after the good
            // import.
            QVERIFY(w.canvas()->VectorLayer()->Bitmap() == before);
        }
    }
};

QTEST_MAIN(PltLoaderTest)
#include "plt_loader_test.moc"
