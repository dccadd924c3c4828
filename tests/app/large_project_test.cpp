// The main window on a large project: an 8000 x 6000 project with 500 regions and 3,000 cells is
// loaded, zoomed, scrolled, drawn on, trimmed and undone. After the load the window and its document
// hold at most six pictures of project size, and each layer paints the part in view exactly as the
// whole layer drawn under a clip would.
//
// TESS_LARGE_PROJECT_SIZE=WxH sets another size; under AddressSanitizer the project is 2000 x 1500
// (the same regions and cells) so that the sanitizers' run stays short.

#include "app_test_support.h"
#include "large_project.h"

#include "app/image_view.h"
#include "app/layer_paint.h"
#include "app/ruler.h"
#include "app/tile_filler_window.h"

#include <QFile>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace tess;
using namespace tess::testing;

namespace {

LargeProjectSpec Spec()
{
    LargeProjectSpec spec;
#if defined(__SANITIZE_ADDRESS__)
    spec.Width = 2000;
    spec.Height = 1500;
#endif
    const QByteArray size = qgetenv("TESS_LARGE_PROJECT_SIZE");
    if (const QList<QByteArray> wh = size.split('x'); wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0) {
        spec.Width = wh[0].toInt();
        spec.Height = wh[1].toInt();
    }
    return spec;
}

// A value of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
qint64 ProcessMemory(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Every picture the window, its tool windows and the document hold, by where it is held. Pictures
// shared between holders (Qt's implicit sharing) are the same memory and count once.
struct HeldPictures {
    std::map<qint64, std::pair<QString, qint64>> Distinct; // cache key -> first holder, bytes
    void Add(const QString& holder, const QImage& picture)
    {
        if (!picture.isNull())
            Distinct.emplace(picture.cacheKey(), std::make_pair(holder, qint64(picture.sizeInBytes())));
    }
    qint64 Bytes() const
    {
        qint64 sum = 0;
        for (const auto& [key, held] : Distinct)
            sum += held.second;
        return sum;
    }
    QString Listing(qint64 picture) const
    {
        QStringList lines;
        for (const auto& [key, held] : Distinct)
            if (held.second >= picture / 100)
                lines << QStringLiteral("%1 %2").arg(held.first).arg(double(held.second) / double(picture), 0, 'f', 2);
        return lines.join(QStringLiteral(", "));
    }
};

HeldPictures PicturesHeld(MainWindow& w)
{
    HeldPictures held;
    const Document& doc = w.document();
    held.Add(QStringLiteral("SrcOrgBitmap"), doc.SrcOrgBitmap);
    held.Add(QStringLiteral("SrcReadyBitmap"), doc.SrcReadyBitmap);
    held.Add(QStringLiteral("MosaicBitmap"), doc.MosaicBitmap);
    for (LayerView* layer : w.findChildren<LayerView*>())
        held.Add(layer->objectName(), layer->Bitmap());
    for (RulerView* ruler : w.findChildren<RulerView*>())
        held.Add(ruler->objectName(), ruler->Bitmap);
    for (ImageView* view : w.findChildren<ImageView*>())
        held.Add(view->objectName(), view->Bitmap);
    for (GravityIndicator* view : w.findChildren<GravityIndicator*>())
        held.Add(QStringLiteral("GravityIndicator"), view->Bitmap);
    return held;
}

int PathCount(MainWindow& w) { return w.document().Network.CrackCount(); }

} // namespace

class LargeProjectTest : public QObject {
    Q_OBJECT
    LargeProjectSpec spec_ = Spec();
    QTemporaryDir dir_;
    ScriptedPrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    qint64 picture_ = 0; // bytes of one picture of project size

    MainWindow& W() { return *window_; }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        picture_ = qint64(spec_.Width) * spec_.Height * 4;
        QElapsedTimer timer;
        timer.start();
        WriteLargeProject(dir_.path(), spec_);
        qInfo("%d x %d project written in %lld ms", spec_.Width, spec_.Height, timer.elapsed());
        window_ = std::make_unique<MainWindow>(prompts_.Make());
        QVERIFY(StartWindow(W()));
    }

    void theLoadedWindowHoldsSixPicturesAtMost()
    {
        const qint64 rssBefore = ProcessMemory("VmRSS");
        QElapsedTimer timer;
        timer.start();
        QVERIFY(W().projects()->LoadFolder(dir_.path()));
        QCoreApplication::processEvents();
        qInfo("loaded in %lld ms", timer.elapsed());
        QVERIFY2(prompts_.Errors.isEmpty(), qPrintable(prompts_.Errors.join(QLatin1Char('\n'))));
        const Document& doc = W().document();
        QCOMPARE(doc.Prjcfg.WidthPx, spec_.Width);
        QCOMPARE(doc.Network.RegionCount(), spec_.RegionCount());
        QCOMPARE(doc.Plan.CellCount(), spec_.CellCount());

        // What is shown is shared, not copied: the reference layer is the ready picture, the
        // thumbnails too; the photo mosaic's picture is not made before it draws.
        EditorCanvas* c = W().canvas();
        QCOMPARE(c->RefLayer()->Bitmap().constBits(), doc.SrcReadyBitmap.constBits());
        QVERIFY(doc.MosaicBitmap.isNull());
        for (LayerView* layer : {c->RefLayer(), c->EdgeLayer(), c->MosaicLayer(), c->VectorLayer()})
            QCOMPARE(layer->PictureSize(), QSize(spec_.Width, spec_.Height));
        QVERIFY(!c->EdgeLayer()->Bitmap().isNull());
        QVERIFY(!c->MosaicLayer()->Bitmap().isNull()); // the cells

        const HeldPictures held = PicturesHeld(W());
        const double pictures = double(held.Bytes()) / double(picture_);
        const qint64 rssAfter = ProcessMemory("VmRSS");
        qInfo("held: %.2f pictures (%s)", pictures, qPrintable(held.Listing(picture_)));
        qInfo("process: RSS %.2f pictures after the load (%.2f more than before), peak %.2f pictures",
              double(rssAfter) / double(picture_), double(rssAfter - rssBefore) / double(picture_),
              double(ProcessMemory("VmHWM")) / double(picture_));
        QVERIFY2(held.Bytes() <= 6 * picture_, qPrintable(held.Listing(picture_)));
#if !defined(__SANITIZE_ADDRESS__)
        // The process itself, with everything that is not a picture: the network, the cells, Qt.
        if (spec_.Width * spec_.Height >= 8000 * 6000 && rssAfter > 0)
            QVERIFY2(rssAfter <= 6 * picture_, qPrintable(QString::number(double(rssAfter) / double(picture_))));
#endif
    }

    void zoomedAndScrolledLayersShowTheirPartExactly()
    {
        QScrollArea* scroll = W().canvas()->ScrollView();
        for (double zoom : {0.2, 0.5, 1.0}) {
            W().ZoomAbout(zoom, QPointF(0, 0));
            QCoreApplication::processEvents();
            // Scrolled to the middle of the picture.
            for (QScrollBar* bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()})
                bar->setValue((bar->minimum() + bar->maximum()) / 2);
            QCoreApplication::processEvents();
            const QRect inView(QPoint(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value()),
                               scroll->viewport()->size());
            for (LayerView* layer : W().findChildren<LayerView*>()) {
                const QRect part = inView.intersected(layer->rect());
                QVERIFY(!part.isEmpty());
                QImage shown(part.size(), QImage::Format_ARGB32_Premultiplied);
                shown.fill(Qt::transparent);
                layer->render(&shown, QPoint(), QRegion(part), QWidget::RenderFlags());
                QImage expected(part.size(), QImage::Format_ARGB32_Premultiplied);
                expected.fill(Qt::transparent);
                QPainter painter(&expected);
                painter.translate(-part.topLeft());
                painter.setOpacity(layer->Opacity());
                const double scale = double(W().settings().DisplayScale) / double(W().settings().SceneScale);
                if (layer->Opacity() > 0.0)
                    PaintLayerReference(painter, layer->Picture(), QRegion(part), scale,
                                        std::abs(scale * layer->devicePixelRatioF() - 1.0) >= 1e-9);
                painter.end();
                QVERIFY2(shown == expected, qPrintable(QStringLiteral("%1 at zoom %2").arg(layer->objectName()).arg(zoom)));
            }
        }
    }

    void drawTrimAllAndUndo()
    {
        ZoomToOne(W());
        QCoreApplication::processEvents();
        const float cw = float(spec_.Width) / float(spec_.Cols), ch = float(spec_.Height) / float(spec_.Rows);
        const int before = PathCount(W());
        // A straight line across five cells, both of its ends inside a cell: its end pieces hang free.
        const TPointF from{cw * 2.5f, ch * 3.5f}, to{cw * 7.5f, ch * 3.6f};
        ClickButton(W(), "Button_Polyline");
        DrawLine(W(), {from, to});
        const int drawn = PathCount(W());
        QVERIFY2(drawn >= before + 6, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(drawn)));
        const auto inked = [this](TPointF p) {
            return qAlpha(W().canvas()->VectorLayer()->Pixel(int(p.x), int(p.y))) > 0;
        };
        const TPointF nearEnd{from.x + 3.0f, from.y};
        QVERIFY(inked(nearEnd));

        W().TrimAllClick();
        QCOMPARE(PathCount(W()), drawn - 2); // the two free end pieces
        QVERIFY(!inked(nearEnd));

        W().UndoClick();
        QCOMPARE(PathCount(W()), drawn);
        QVERIFY(inked(nearEnd));
        W().UndoClick();
        QCOMPARE(PathCount(W()), before);
        QVERIFY(!inked(nearEnd));
    }

    void cleanupTestCase() { window_.reset(); }
};

QTEST_MAIN(LargeProjectTest)
#include "large_project_test.moc"
