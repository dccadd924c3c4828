// The canvas on a display with two device pixels per logical unit: one picture pixel still covers
// one device pixel at zoom 1, and a point placed under the pointer lands on the picture pixel under
// it, in the working line, the crack network and the vector layer alike.
#include "app_test_support.h"

#include "app/ruler.h"

#include <QLabel>
#include <QSlider>

using namespace tess;
using namespace tess::testing;

namespace {

// A pointer move delivered straight to the surface at a logical position (QTest's own move goes
// through the window system and rounds the position on the way when the scale is not 1).
void MoveTo(QWidget* surface, QPointF local)
{
    QMouseEvent e(QEvent::MouseMove, local, surface->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &e);
}

} // namespace

class HiDpiTest : public QObject {
    Q_OBJECT
private slots:
    void pointerLandsOnThePicturePixelUnderIt()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QCOMPARE(w.devicePixelRatioF(), 2.0);
        QCOMPARE(w.settings().SceneScale, 2.0f);
        EditorCanvas* c = w.canvas();
        QCOMPARE(c->VectorLayer()->Bitmap().size(), QSize(2000, 2000));
        QCOMPARE(c->VectorLayer()->size(), QSize(1000, 1000)); // 2000 device pixels
        QCOMPARE(c->RefLayer()->size(), QSize(1000, 1000));
        QCOMPARE(Surface(w)->size(), QSize(1000, 1000));
        QCOMPARE(c->RulerX()->size(), QSize(1000, kRulerThickness));
        QCOMPARE(c->RulerY()->size(), QSize(kRulerThickness, 1000));

        PaintSurface* s = Surface(w);
        MoveTo(s, QPointF(150, 75));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label_SBXY"))->text(), QStringLiteral("Cursor Pos: X300 Y150"));
        // Positions finer than a logical unit keep their device-pixel precision.
        MoveTo(s, QPointF(150.5, 75.5));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label_SBXY"))->text(), QStringLiteral("Cursor Pos: X301 Y151"));

        ClickButton(w, "Button_Polyline");
        QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(200, 300));
        QCOMPARE(w.editor().WorkLine().data.CP[0].P, (TPointF{400, 600}));
        QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, QPoint(600, 300));
        QTest::mouseClick(s, Qt::RightButton, Qt::NoModifier, QPoint(600, 300));
        QCOMPARE(w.document().Network.CrackCount(), 5);
        const TcrackPathA& path = w.document().Network.CrackPaths.back();
        QCOMPARE(path.pn[0].P, (TPointF{400, 600}));
        QCOMPARE(path.pn[1].P, (TPointF{1200, 600}));

        // In the vector layer's bitmap and on the screen, the path lies on the same pixels.
        QVERIFY(IsDark(c->VectorLayer()->Pixel(800, 600)));
        QCOMPARE(qAlpha(c->VectorLayer()->Pixel(800, 620)), 0);
        const QImage shown = GrabCanvas(w); // device pixels
        QCOMPARE(shown.size(), QSize(2000, 2000));
        QVERIFY(IsDark(shown.pixel(800, 600)));
        QVERIFY(!IsDark(shown.pixel(800, 620)));
        QVERIFY(IsDark(shown.pixel(50, 1000))); // left border path at x = 50

        // At zoom 0.5 a logical unit covers four picture pixels.
        w.findChild<QSlider*>(QStringLiteral("track_mainscale"))->setValue(50);
        QCOMPARE(c->VectorLayer()->size(), QSize(500, 500));
        MoveTo(s, QPointF(100, 150));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Label_SBXY"))->text(), QStringLiteral("Cursor Pos: X400 Y600"));
        QVERIFY(prompts.Errors.isEmpty());
    }
};

int main(int argc, char* argv[])
{
    // Two device pixels per logical unit for every window of this program.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    HiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_hidpi_test.moc"
