// Every window changes the document through the session: each change is one undo step under its
// name, and undoing it gives back the changed part byte for byte (redo brings the change back).

#include "app_test_support.h"
#include "../tiles/filler_fixtures.h"
#include "plotter_fixture.h"

#include "app/image_loader_window.h"
#include "app/photo_mosaic_window.h"
#include "app/plt_loader_dialog.h"
#include "app/tile_filler_window.h"
#include "app/tile_mosaic_maker.h"
#include "crack/regions.h"
#include "crack/vector_file.h"
#include "drawing/gcode.h"
#include "drawing/stroke.h"
#include "editor/document_session.h"
#include "tiles/cell_plan.h"
#include "tiles/filler_world.h"

#include <QCheckBox>
#include <QTemporaryDir>

#include <functional>

using namespace tess;
using namespace tess::testing;

namespace {

// The flag byte and the "WxH" text follow the pixels, so two snapshots match only if the pixels,
// the has-picture flag and the size all match. For example, a 100x40 and a 40x100 picture with
// equal pixel bytes still compare unequal.
QByteArray PictureBytes(const QImage& picture, bool hasPicture = true)
{
    QByteArray bytes(reinterpret_cast<const char*>(picture.constBits()), int(picture.sizeInBytes()));
    bytes.append(char(hasPicture));
    bytes.append(QByteArray::number(picture.width()) + 'x' + QByteArray::number(picture.height()));
    return bytes;
}

// Every part a window may change, as bytes.
struct Parts {
    QByteArray Network, Plan, Painting, Ready, Mosaic;

    static Parts Of(const Document& doc)
    {
        TooPainting painting = doc.Painting; // the G-code output counts its length into the copy
        // Both snapshots build this context from the document's own project settings, so before
        // and after render the painting the same way.
        const LineDrawContext context{doc.Prjcfg.WidthPx, doc.Prjcfg.HeightPx, doc.DrawingPPI()};
        // The mosaic picture keeps the default flag; only the ready picture carries the document's
        // ReadyHasPicture.
        return Parts{VectorFileBytes(doc.Network), CellPlanToBytes(doc.Plan), GcodeText(painting, context),
                     PictureBytes(doc.SrcReadyBitmap, doc.ReadyHasPicture), PictureBytes(doc.MosaicBitmap)};
    }
    // The names of the parts that differ.
    QStringList Changed(const Parts& o) const
    {
        // Names are added in a fixed order (network, plan, painting, ready, mosaic). A case's
        // expected list must follow that order, because QCOMPARE compares the lists element by
        // element.
        QStringList names;
        if (Network != o.Network)
            names << QStringLiteral("network");
        if (Plan != o.Plan)
            names << QStringLiteral("plan");
        if (Painting != o.Painting)
            names << QStringLiteral("painting");
        if (Ready != o.Ready)
            names << QStringLiteral("ready");
        if (Mosaic != o.Mosaic)
            names << QStringLiteral("mosaic");
        return names;
    }
};

// A window with a divided frame (regions rebuilt, the upper one selected), a source picture and a
// cell in the upper region that no region claims yet.
void Prepare(MainWindow& w)
{
    // A polyline across the middle of the 2000-tall frame splits it into an upper and a lower
    // region. The click at (1000, 500) then selects the upper one.
    ClickButton(w, "Button_Polyline");
    DrawLine(w, {{30, 1000}, {1970, 1000}});
    ClickButton(w, "Button_Rebuild");
    ClickButton(w, "Button_RegionPicker");
    Click(w, {1000, 500});
    Document& doc = w.session().Unrecorded(); // the setup is not the change under test
    QImage picture(2000, 2000, QImage::Format_ARGB32);
    picture.fill(0xFF3060A0u);
    doc.SrcReadyBitmap = picture;
    doc.ReadyHasPicture = true;
    AppendCell(doc.Plan, test::SquareCell(700, 200, 10.0f, -1)); // picture (1400, 400): cell-plan units are halves
    // Clearing here means the history.Count() == 1 check later counts only the step made by the
    // case's change.
    doc.History.Clear();
}

} // namespace

class WindowChangesTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowsChangeIsOneUndoableStep()
    {
        QTemporaryDir dir;
        const QString plt = dir.filePath(QStringLiteral("drawing.plt"));
        QVERIFY(WriteText(plt, PlotterDrawingLines()));

        // Each case names the window, the undo text it must record, the parts it may alter and the
        // actions to run. The prepare action is empty by default, so it runs only for cases that
        // set one.
        const struct Case {
            const char* window;
            const char* step;
            QStringList parts; // what the change alters
            std::function<void(MainWindow&, ScriptedPrompts&)> change;
            std::function<void(MainWindow&)> prepare = {}; // before the change, not recorded
        } cases[] = {
            {"PltLoaderDialog", "Import Plotter File", {QStringLiteral("painting")},
             [&](MainWindow& w, ScriptedPrompts& prompts) {
                 // The scripted prompts answer the open-file dialog with the plotter file written
                 // above.
                 prompts.OpenNames << plt;
                 w.findChild<PltLoaderDialog*>()->Button_importPltClick();
             }},
            {"ImageLoaderWindow", "Use Crop", {QStringLiteral("ready")},
             [](MainWindow& w, ScriptedPrompts&) {
                 QImage picture(400, 300, QImage::Format_ARGB32);
                 picture.fill(0xFF208040u);
                 w.session().SetOriginalPicture(picture);
                 w.projects()->ImageLoader()->ShowSourcePicture();
                 w.projects()->ImageLoader()->UseCropClick();
             }},
            {"PhotoMosaicWindow", "Clear Canvas", {QStringLiteral("mosaic")},
             [](MainWindow& w, ScriptedPrompts&) {
                 PhotoMosaicWindow* photo = w.photoMosaicMaker();
                 photo->findChild<QCheckBox*>(QStringLiteral("CheckBox_transbg"))->setChecked(false); // white
                 photo->ClearCanvasClick();
             }},
            {"TileFillerWindow (Tile Planner)", "Tag Cells", {QStringLiteral("plan")},
             [](MainWindow& w, ScriptedPrompts&) { w.TilePlannerClick(); }},
            {"TileFillerWindow", "Save Changes", {QStringLiteral("plan")},
             [](MainWindow& w, ScriptedPrompts&) {
                 TileFillerWindow* filler = w.tileFiller();
                 const CrackNetwork& net = w.document().Network;
                 // The region under (1000, 500) is the upper one selected in Prepare; b is its
                 // bounding box.
                 const TRectF b = net.CrackRegions[std::size_t(RegionAt(net, {1000, 500}))].bound;
                 // The tile goes at the click point measured from the region's top-left, scaled by
                 // 0.005. For a bound starting at (0, 0) that is (5, 2.5).
                 filler->Filler().AddTile((1000 - b.Left) * 0.005f, (500 - b.Top) * 0.005f, 40, 40, 0, true);
                 filler->findChild<QAbstractButton*>(QStringLiteral("Button_saveChanges"))->click();
             },
             [](MainWindow& w) {
                 w.TilePlannerClick(); // the tagging is the case above
                 // The tagging made by the planner would be a second step, so it is dropped to
                 // leave Save Changes as the only one.
                 w.session().Unrecorded().History.Clear();
             }},
            {"TileMosaicMaker", "ReadColor", {QStringLiteral("plan")},
             [](MainWindow& w, ScriptedPrompts&) { w.tileMosaicMaker()->ReadColorClick(); }},
        };
        for (const Case& c : cases) {
            // This label goes into every failure message, so a failing check names its case.
            const QString what = QStringLiteral("%1: %2").arg(QLatin1String(c.window), QLatin1String(c.step));
            ScriptedPrompts prompts;
            // Each case gets a fresh window, so no change or history carries over from an earlier
            // case.
            MainWindow w(prompts.Make());
            QVERIFY2(StartWindow(w), qPrintable(what));
            Prepare(w);
            if (c.prepare)
                c.prepare(w);
            // This is a reference, so it sees the step the change records and any later undo or
            // redo.
            const UndoHistory& history = w.document().History;
            const Parts before = Parts::Of(w.document());

            c.change(w, prompts);
            // An error from a prompt means the change did not run as scripted. The errors are
            // joined into the message to show why.
            QVERIFY2(prompts.Errors.isEmpty(),
                     qPrintable(what + QStringLiteral(" | ") + prompts.Errors.join(QLatin1Char('\n'))));
            const Parts after = Parts::Of(w.document());
            // Exactly the listed parts must differ, no more and no fewer.
            QCOMPARE(after.Changed(before), c.parts);
            QVERIFY2(history.Count() == 1, qPrintable(what));
            QCOMPARE(history.UndoText(), QLatin1String(c.step));

            // Undo must return every part byte for byte, and redo must give back the after-state
            // exactly.
            w.UndoClick();
            QVERIFY2(Parts::Of(w.document()).Changed(before).isEmpty(), qPrintable(what));
            w.RedoClick();
            QVERIFY2(Parts::Of(w.document()).Changed(after).isEmpty(), qPrintable(what));
        }
    }
};

QTEST_MAIN(WindowChangesTest)
#include "window_changes_test.moc"
