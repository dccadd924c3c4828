// Undo and redo through the main window: lines drawn and trimmed, then taken back with the
// keyboard; the canvas, the counts and the Undo entries follow.

#include "app_test_support.h"

#include "app/image_loader_window.h"
#include "app/image_view.h"
#include "app/tile_filler_window.h"
#include "crack/regions.h"
#include "project/crop.h"
#include "tiles/filler_world.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace tess;
using namespace tess::testing;

namespace {

QString CountText(MainWindow& w) { return w.findChild<QLabel*>(QStringLiteral("Label_countinfo"))->text(); }

QString ButtonText(MainWindow& w, const char* name)
{
    auto* b = w.findChild<QToolButton*>(QLatin1String(name));
    return b ? b->text() : QStringLiteral("(missing)");
}

// The vector layer holds ink at a picture point.
bool Inked(MainWindow& w, TPointF p)
{
    return qAlpha(w.canvas()->VectorLayer()->Pixel(int(p.x), int(p.y))) > 0;
}

// The window as shown, at a picture point of the canvas.
QRgb Shown(MainWindow& w, TPointF p)
{
    const QImage shot = w.grab().toImage();
    PaintSurface* s = Surface(w);
    return shot.pixel(s->mapTo(&w, s->SurfaceFromPicture(p).toPoint()));
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT
private slots:
    void drawTrimAndUndoTwiceWithTheKeyboard()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        QCOMPARE(ButtonText(w, "ToolButton_Undo"), QStringLiteral("Undo"));
        QVERIFY(!w.findChild<QToolButton*>(QStringLiteral("ToolButton_Undo"))->isEnabled());

        // A divider whose tails stick out of the frame, and a free segment: 4 borders, both side
        // borders cut (6), the divider in three pieces (9), the segment (10).
        ClickButton(w, "Button_Polyline");
        DrawLine(w, {{30, 600}, {1970, 600}});
        DrawLine(w, {{400, 300}, {600, 400}});
        QCOMPARE(CountText(w), CountLabelText(10, 0, 0));
        QCOMPARE(ButtonText(w, "ToolButton_Undo"), QStringLiteral("Undo Add Polyline"));
        const TPointF segment{500, 350}, tail{40, 600}, divider{1000, 600};
        QVERIFY(Inked(w, segment) && Inked(w, tail) && Inked(w, divider));

        ClickButton(w, "Button_TrimAll");
        QCOMPARE(CountText(w), CountLabelText(7, 0, 0));
        QVERIFY(!Inked(w, segment) && !Inked(w, tail) && Inked(w, divider));
        QCOMPARE(ButtonText(w, "ToolButton_Undo"), QStringLiteral("Undo Trim All"));
        const QRgb empty = Shown(w, {500, 450});

        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(CountText(w), CountLabelText(10, 0, 0));
        QVERIFY(Inked(w, segment) && Inked(w, tail));
        QCOMPARE(ButtonText(w, "ToolButton_Undo"), QStringLiteral("Undo Add Polyline"));
        QCOMPARE(ButtonText(w, "ToolButton_Redo"), QStringLiteral("Redo Trim All"));

        // The segment goes back to being the working line: no path, but drawn on the canvas.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(CountText(w), CountLabelText(9, 0, 0));
        QVERIFY(!Inked(w, segment) && Inked(w, tail));
        QCOMPARE(w.editor().WorkLine().data.cpcount, 2);
        QVERIFY(qGray(Shown(w, segment)) + 60 < qGray(empty));
        QCOMPARE(ButtonText(w, "ToolButton_Undo"), QStringLiteral("Undo Add Point"));
        QCOMPARE(ButtonText(w, "ToolButton_Redo"), QStringLiteral("Redo Add Polyline"));

        // Both redo keys.
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(CountText(w), CountLabelText(10, 0, 0));
        QCOMPARE(w.editor().WorkLine().data.cpcount, 0);
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(CountText(w), CountLabelText(7, 0, 0));
        QVERIFY(!Inked(w, segment) && !Inked(w, tail));
        QVERIFY(!w.findChild<QToolButton*>(QStringLiteral("ToolButton_Redo"))->isEnabled());

        // The Edit menu carries the same entries, named the same.
        auto* edit = w.findChild<QMenu*>(QStringLiteral("Menu_Edit"));
        QVERIFY(edit);
        QCOMPARE(edit->actions().value(0)->text(), QStringLiteral("Undo Trim All"));
        QCOMPARE(edit->actions().value(1)->objectName(), QStringLiteral("Action_Redo"));
    }

    void undoOfAToolChangeBringsTheToolBack()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        Click(w, {300, 300});
        Click(w, {500, 380});
        ClickButton(w, "Button_Polygon");
        QCOMPARE(w.editor().WorkLine().data.cpcount, 0);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.editor().WorkLine().data.cpcount, 2);
        QVERIFY(w.findChild<QAbstractButton*>(QStringLiteral("Button_Spline"))->isChecked());
    }

    void cropAndFillerStepsShowTheirPictures()
    {
        ScriptedPrompts prompts;
        MainWindow w(prompts.Make());
        QVERIFY(StartWindow(w));
        Document& doc = w.session().Unrecorded();

        // "Use Crop" of a green picture; undone, the reference layer is white again.
        QImage picture(400, 400, QImage::Format_ARGB32);
        picture.fill(0xFF208040u);
        doc.SrcOrgBitmap = picture;
        ImageLoaderWindow* loader = w.projects()->ImageLoader();
        loader->ShowSourcePicture();
        loader->UseCropClick();
        QCOMPARE(w.canvas()->RefLayer()->Pixel(1000, 1000), 0xFF208040u);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.canvas()->RefLayer()->Pixel(1000, 1000), 0xFFFFFFFFu);
        QVERIFY(w.findChild<ImageView*>(QStringLiteral("Image_CropThumb"))->Bitmap.isNull());
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(w.canvas()->RefLayer()->Pixel(1000, 1000), 0xFF208040u);

        // "Save Changes" of the tile filler: the cells leave the mosaic layer and the count.
        ClickButton(w, "Button_Polyline");
        DrawLine(w, {{30, 1000}, {1970, 1000}});
        ClickButton(w, "Button_Rebuild");
        ClickButton(w, "Button_RegionPicker");
        Click(w, {1000, 500});
        ClickButton(w, "Button_TilePlanner");
        TileFillerWindow* filler = w.tileFiller();
        const int k = RegionAt(doc.Network, {1000, 500});
        QVERIFY(k >= 0);
        const TRectF b = doc.Network.CrackRegions[std::size_t(k)].bound;
        filler->Filler().AddTile((1000 - b.Left) * 0.005f, (500 - b.Top) * 0.005f, 40, 40, 0, true);
        auto* save = filler->findChild<QAbstractButton*>(QStringLiteral("Button_saveChanges"));
        QVERIFY(save);
        save->click();
        QCOMPARE(doc.Plan.CellCount(), 1);
        QCOMPARE(qAlpha(w.canvas()->MosaicLayer()->Pixel(1000, 500)), 255);
        QCOMPARE(ButtonText(w, "ToolButton_Undo"), QStringLiteral("Undo Save Changes"));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(doc.Plan.CellCount(), 0);
        QCOMPARE(qAlpha(w.canvas()->MosaicLayer()->Pixel(1000, 500)), 0);
        QVERIFY(CountText(w).endsWith(QStringLiteral("Cell Count:0")));
    }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
