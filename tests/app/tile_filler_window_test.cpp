// The "Tile Filler" window: its controls, the step timer, and a whole session on a selected region
// (add 50 tiles, let them settle, freeze, save, find them as cells drawn flat).

#include "app/tile_filler_window.h"

#include "../tiles/filler_fixtures.h"
#include "base/settings.h"
#include "crack/regions.h"
#include "editor/document_session.h"
#include "tiles/cell_plan.h"
#include "tiles/filler_draw.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cmath>

using namespace tess;

namespace {

QPushButton* Button(QWidget& w, const char* name)
{
    auto* b = w.findChild<QPushButton*>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

// View pixel of a picture point of the filler's region at the current scale.
QPoint ViewPoint(TileFillerWindow& w, const CrackNetwork& net, int k, TPointF picture)
{
    const TRectF b = net.CrackRegions[size_t(k)].bound;
    const b2Vec2 world((picture.x - b.Left) * 0.005f, (picture.y - b.Top) * 0.005f);
    return TileFiller::WorldToView(world, w.View()->ViewScale()).toPoint();
}

int StepUntilAsleep(TileFillerWindow& w, int limit)
{
    int steps = 0;
    while (steps < limit && !w.Filler().AllTilesAsleep()) {
        w.StepOnce();
        ++steps;
    }
    return steps;
}

} // namespace

class TileFillerWindowTest : public QObject {
    Q_OBJECT
private slots:
    void ControlsCaptionsAndHeightBox();
    void TimerRunsOnlyWhileShown();
    void OpensEmptyWithoutASelectedRegion();
    void FillsTheSelectedRegionAndSavesTheTilesAsCells();
    void HoveringWithCtrlFreezesATile();
};

void TileFillerWindowTest::ControlsCaptionsAndHeightBox()
{
    Settings settings;
    DocumentSession session(settings);
    TileFillerWindow w(session, settings);
    QCOMPARE(w.windowTitle(), QStringLiteral("Tile Filler"));
    for (const char* name : {"Button_move", "Button_add", "Button_shake", "Button_freeze", "Button_unfreeze",
                             "Button_deleteAll", "Button_deleteFree", "Button_saveChanges"})
        QVERIFY2(w.findChild<QPushButton*>(QLatin1String(name)), name);
    QCOMPARE(Button(w, "Button_deleteFree")->text(), QStringLiteral("Delete Free "));
    QCOMPARE(Button(w, "Button_saveChanges")->text(), QStringLiteral("Save Changes"));
    QVERIFY(w.findChild<QScrollArea*>(QStringLiteral("ScrollBox_view")));
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("Image_indicator")));
    QCOMPARE(w.View()->size(), QSize(1000, 1000));

    auto* scale = w.findChild<QDoubleSpinBox*>(QStringLiteral("NumberBox_scale"));
    QVERIFY(scale);
    QCOMPARE(scale->value(), 1.0);
    QCOMPARE(scale->minimum(), 0.1);
    QCOMPARE(scale->maximum(), 5.0);
    auto* width = w.findChild<QDoubleSpinBox*>(QStringLiteral("NumberBox_width"));
    QCOMPARE(width->value(), 15.0);
    QCOMPARE(width->minimum(), 5.0);

    // "Add 1": the first press switches to adding, further presses cycle the count.
    QPushButton* add = Button(w, "Button_add");
    QCOMPARE(add->text(), QStringLiteral("Add 1"));
    add->click();
    QCOMPARE(w.Filler().FillerMode(), kFillerAdd);
    QCOMPARE(add->text(), QStringLiteral("Add 1"));
    add->click();
    QCOMPARE(add->text(), QStringLiteral("Add 10"));
    add->click();
    QCOMPARE(add->text(), QStringLiteral("Add 50"));
    add->click();
    QCOMPARE(add->text(), QStringLiteral("Add 1"));
    Button(w, "Button_move")->click();
    QCOMPARE(w.Filler().FillerMode(), kFillerMove);
    QVERIFY(Button(w, "Button_move")->isChecked());
    QVERIFY(!add->isChecked());

    auto* shape = w.findChild<QComboBox*>(QStringLiteral("ComboBox_shape"));
    auto* height = w.findChild<QDoubleSpinBox*>(QStringLiteral("NumberBox_height"));
    QVERIFY(shape && height);
    QCOMPARE(shape->count(), 6);
    QCOMPARE(shape->itemText(4), QStringLiteral("Eq. Triangle "));
    QVERIFY(height->isEnabled());
    shape->setCurrentIndex(4);
    QVERIFY(!height->isEnabled());
    shape->setCurrentIndex(5);
    QVERIFY(height->isEnabled());
    shape->setCurrentIndex(2);
    QVERIFY(!height->isEnabled());

    // A click on the indicator turns the gravity toward the click, seen from the centre.
    auto* indicator = w.findChild<GravityIndicator*>(QStringLiteral("Image_indicator"));
    QVERIFY(indicator);
    QTest::mouseClick(indicator, Qt::LeftButton, Qt::NoModifier, QPoint(64, 10));
    QVERIFY(std::fabs(w.Filler().World()->GetGravity().x) < 1e-5f);
    QVERIFY(w.Filler().World()->GetGravity().y < -9.7f);
    QVERIFY(qRed(indicator->Bitmap.pixel(64, 20)) < 100); // the line now points up
    QCOMPARE(indicator->Bitmap.pixel(64, 100), 0xFFFFFFFFu);
}

void TileFillerWindowTest::TimerRunsOnlyWhileShown()
{
    Settings settings;
    DocumentSession session(settings);
    TileFillerWindow w(session, settings);
    QVERIFY(!w.StepTimer()->isActive());
    QCOMPARE(w.StepTimer()->interval(), 30);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.StepTimer()->isActive());

    // A dropped tile falls while the window is shown ...
    w.Filler().ResetFillerWorld();
    b2Body* tile = w.Filler().AddTile(1.0f, 0.5f, 15, 15, 0, false);
    QTRY_VERIFY(tile->GetPosition().y > 0.6f);
    // ... and stays put while it is hidden.
    w.hide();
    QVERIFY(!w.StepTimer()->isActive());
    const float y = tile->GetPosition().y;
    w.StepOnce();
    QTest::qWait(100);
    QCOMPARE(tile->GetPosition().y, y);
}

void TileFillerWindowTest::OpensEmptyWithoutASelectedRegion()
{
    Settings settings;
    DocumentSession session(settings);
    CellPlan& plan = session.Unrecorded().Plan;
    CrackNetwork& net = session.Unrecorded().Network;
    net = test::MakeSplitNetwork();
    AppendCell(plan, test::SquareCell(150, 75, 7.5f, 99));
    TileFillerWindow w(session, settings);
    QSignalSpy changed(&w, &TileFillerWindow::CellPlanChanged);
    w.TilePlanner();
    QVERIFY(w.isVisible());
    QCOMPARE(plan.Cells[0].Region, RegionAt(net, {300, 150})); // cells are tagged first
    QCOMPARE(w.Filler().FillerRegionIndex(), -1);
    QCOMPARE(w.Filler().TileCount(), 0);
    QCOMPARE(w.Filler().BoundaryBody(), nullptr);
    Button(w, "Button_saveChanges")->click();
    QCOMPARE(plan.CellCount(), 1);
    QCOMPARE(changed.count(), 0);
}

void TileFillerWindowTest::FillsTheSelectedRegionAndSavesTheTilesAsCells()
{
    Settings settings;
    DocumentSession session(settings);
    CellPlan& plan = session.Unrecorded().Plan;
    CrackNetwork& net = session.Unrecorded().Network;
    net = test::MakeSplitNetwork();
    const int k = RegionAt(net, {300, 150});
    QVERIFY(k >= 0);
    SelectRegion(net, k);
    AppendCell(plan, test::SquareCell(150, 225, 7.5f, -1)); // a cell of the lower region stays

    TileFillerWindow w(session, settings);
    QImage mosaic(600, 600, QImage::Format_ARGB32);
    mosaic.fill(0u);
    connect(&w, &TileFillerWindow::CellPlanChanged, &w, [&] { DrawCellPlan(plan, mosaic, CellDrawMode::Flat); });

    w.TilePlanner();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.StepTimer()->stop(); // the test steps the world itself, so the run is the same every time
    QCOMPARE(w.Filler().FillerRegionIndex(), k);
    QVERIFY(w.Filler().BoundaryBody());

    auto* scale = w.findChild<QDoubleSpinBox*>(QStringLiteral("NumberBox_scale"));
    scale->setValue(2.0);
    QCOMPARE(w.View()->size(), QSize(600, 350));

    QPushButton* add = Button(w, "Button_add");
    add->click();
    add->click();
    add->click();
    QCOMPARE(add->text(), QStringLiteral("Add 50"));
    QTest::mouseClick(w.View(), Qt::LeftButton, Qt::NoModifier, ViewPoint(w, net, k, {300, 170}));
    QCOMPARE(w.Filler().TileCount(), 50);

    const int steps = StepUntilAsleep(w, 20000);
    QVERIFY2(w.Filler().AllTilesAsleep(), qPrintable(QStringLiteral("still moving after %1 steps").arg(steps)));
    qInfo("50 tiles came to rest after %d steps", steps);

    // A picture of the settled tiles for a look by eye.
    const QString shot = QDir::temp().filePath(QStringLiteral("tile_filler_settled.png"));
    QVERIFY(w.grab().save(shot));
    qInfo("screenshot: %s", qPrintable(shot));

    // Settled tiles are drawn green (asleep) inside the blue wall; lines are antialiased.
    const QImage view = DrawFillerWorld(w.Filler(), 2.0f);
    int green = 0;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            green += qGreen(view.pixel(x, y)) > 200 && qRed(view.pixel(x, y)) < 120 ? 1 : 0;
    QVERIFY(green > 500);

    Button(w, "Button_freeze")->click();
    QVERIFY(w.grab().save(QDir::temp().filePath(QStringLiteral("tile_filler_frozen.png"))));
    Button(w, "Button_saveChanges")->click();
    QVERIFY2(w.StatusText().contains(QStringLiteral("Saved 50 tiles")), qPrintable(w.StatusText()));

    QCOMPARE(plan.CellCount(), 51);
    QCOMPARE(plan.Cells[0].Region, RegionAt(net, {300, 450})); // tagged by "Tile Planner"
    const TcrackRegion& region = net.CrackRegions[size_t(k)];
    for (int i = 1; i < plan.CellCount(); ++i) {
        const TCell& c = plan.Cells[size_t(i)];
        QCOMPARE(c.Region, k);
        QCOMPARE(c.HalfSize, 7.5f);
        const TPointF centre{c.Pos.x * 2, c.Pos.y * 2};
        QVERIFY(PointInRegion(centre, region));
        // Drawn flat into the mosaic layer: white with a black outline, nothing else there.
        QCOMPARE(mosaic.pixel(int(centre.x), int(centre.y)), 0xFFFFFFFFu);
    }
    QCOMPARE(mosaic.pixel(300, 500), 0u); // the lower region holds no tile
    QCOMPARE(qAlpha(mosaic.pixel(300, 450)), 255); // the lower region's own cell is drawn as well

    // Opening the filler again shows the saved tiles as static bodies.
    w.TilePlanner();
    QCOMPARE(w.Filler().TileCount(), 50);
    for (b2Body* b = w.Filler().World()->GetBodyList(); b; b = b->GetNext())
        if (TileFiller::IsTile(b))
            QCOMPARE(b->GetType(), b2_staticBody);

    // "Delete All" then "Save Changes" removes the region's cells and saves none.
    Button(w, "Button_deleteAll")->click();
    QCOMPARE(w.Filler().TileCount(), 0);
    Button(w, "Button_saveChanges")->click();
    QCOMPARE(plan.CellCount(), 1);
}

void TileFillerWindowTest::HoveringWithCtrlFreezesATile()
{
    Settings settings;
    DocumentSession session(settings);
    CrackNetwork& net = session.Unrecorded().Network;
    net = test::MakeSplitNetwork();
    const int k = RegionAt(net, {300, 150});
    SelectRegion(net, k);
    TileFillerWindow w(session, settings);
    w.TilePlanner();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.StepTimer()->stop();

    b2Body* tile = w.Filler().AddTile(1.25f, 0.5f, 20, 20, 0, false);
    const QPoint at = TileFiller::WorldToView(tile->GetPosition(), 1.0f).toPoint();
    QMouseEvent ctrlMove(QEvent::MouseMove, at, w.View()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(w.View(), &ctrlMove);
    QCOMPARE(tile->GetType(), b2_staticBody);
    QMouseEvent shiftMove(QEvent::MouseMove, at, w.View()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(w.View(), &shiftMove);
    QCOMPARE(tile->GetType(), b2_dynamicBody);

    // Dragging in move mode: press on the tile, move, the joint pulls it; release ends the drag.
    QTest::mousePress(w.View(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(w.Filler().DragJoint());
    QTest::mouseRelease(w.View(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(w.Filler().DragJoint(), nullptr);
}

QTEST_MAIN(TileFillerWindowTest)
#include "tile_filler_window_test.moc"
