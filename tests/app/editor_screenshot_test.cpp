// A whole small design drawn through the window: lines of several tools, "Trim All", "Rebuild" and
// a picked region. The composed picture of the main window and the region preview must show the
// rulers, the guide, the paths, the selected region's outline and the preview. With
// TESS_SCREENSHOT_DIR set the picture is also written there as "editor_preview.png", for a look
// (the documentation's pictures come from docs_screenshots_test).
#include "app_test_support.h"

#include "app/image_view.h"
#include "app/region_preview_window.h"
#include "app/ruler.h"
#include "crack/regions.h"

#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>

using namespace tess;
using namespace tess::testing;

class EditorScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void designThroughTheWindow()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        // Zoom 0.4: the whole 2000 x 2000 picture fits into the canvas.
        w.findChild<QSlider*>(QStringLiteral("track_mainscale"))->setValue(40);

        ClickButton(w, "Button_Polyline");
        DrawLine(w, {{30, 900}, {1970, 900}});
        ClickButton(w, "Button_Spline");
        DrawLine(w, {{700, 30}, {800, 500}, {650, 1200}, {760, 1970}});
        ClickButton(w, "Button_Polygon");
        DrawLine(w, {{1200, 200}, {1700, 300}, {1400, 700}});
        ClickButton(w, "Button_Ellipse");
        Click(w, {1400, 1400});
        Click(w, {1650, 1400});
        Move(w, {1400, 1600});
        Click(w, {1400, 1600}, Qt::RightButton);
        ClickButton(w, "Button_Tearer");
        Click(w, {200, 1200});
        Move(w, {600, 1500});
        Click(w, {600, 1500}, Qt::RightButton);
        QVERIFY(prompts.Errors.isEmpty());

        ClickButton(w, "Button_TrimAll");
        ClickButton(w, "Button_Rebuild");
        const CrackNetwork& net = w.document().Network;
        QVERIFY(net.RegionCount() >= 5);

        ClickButton(w, "Button_RegionPicker");
        Click(w, {1450, 800}); // the upper right part, below the triangle
        const int picked = RegionAt(net, TPointF{1450, 800});
        QVERIFY(picked >= 0);
        QVERIFY(net.CrackRegions[picked].Selected);

        // A working line with its rubber band to the pointer.
        ClickButton(w, "Button_Spline");
        Click(w, {250, 1650});
        Click(w, {450, 1800});
        Move(w, {300, 1900});

        RegionPreviewWindow* preview = w.regionPreviewWindow();
        QVERIFY(preview->isVisible());
        const QImage main = w.grab().toImage();
        const QImage side = preview->grab().toImage();
        QImage shot(main.width() + 12 + side.width(), std::max(main.height(), side.height()),
                    QImage::Format_ARGB32);
        shot.fill(0xFF303030);
        {
            QPainter p(&shot);
            p.drawImage(0, 0, main);
            p.drawImage(main.width() + 12, 0, side);
        }

        QTemporaryDir dir;
        QVERIFY(shot.save(dir.filePath(QStringLiteral("editor_preview.png"))));
        const QByteArray out = qgetenv("TESS_SCREENSHOT_DIR");
        if (!out.isEmpty())
            QVERIFY(shot.save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("editor_preview.png"))));

        // Where things are in the window.
        auto at = [&](QWidget* widget, QPointF local) {
            return main.pixel(widget->mapTo(&w, local.toPoint()));
        };
        RulerView* rx = w.canvas()->RulerX();
        RulerView* ry = w.canvas()->RulerY();
        QCOMPARE(at(rx, {25, 10}), 0xFF00FF00u); // lime ruler between marks
        QCOMPARE(at(ry, {10, 25}), 0xFF00FF00u);
        PaintSurface* s = Surface(w);
        auto canvasAt = [&](TPointF picture) { return at(s, s->SurfaceFromPicture(picture)); };
        // The divider path (thin at this zoom) and the outline of the picked region, which runs
        // along the right border.
        QVERIFY(qGray(canvasAt({1100, 900})) + 40 < qGray(canvasAt({1100, 940})));
        QVERIFY(IsGreenish(canvasAt({1950, 600})));
        QVERIFY(!IsGreenish(canvasAt({1950, 1300})));
        // The guide's quarter line x = 500 darkens the paper between the paths.
        QVERIFY(qGray(canvasAt({500, 1100})) < qGray(canvasAt({540, 1100})) ||
                qGray(canvasAt({500, 1102})) < qGray(canvasAt({540, 1102})));
        // The preview shows regions in several colours.
        const QImage& pv = preview->View()->Bitmap;
        QVERIFY(pv.pixel(1450, 400) != pv.pixel(300, 300));
        QVERIFY(pv.pixel(300, 300) != pv.pixel(300, 1500));

    }
};

QTEST_MAIN(EditorScreenshotTest)
#include "editor_screenshot_test.moc"
