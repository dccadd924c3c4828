// The canvas layers: painting only the exposed part straight from a layer's pixels shows exactly
// what drawing the whole picture under a clip shows, at every zoom, opacity and device-pixel scale,
// and what the canvas showed when it painted premultiplied copies of its layers; a layer makes its
// pixels only when something draws into it and shares a picture it is handed.

#include "app/layer_paint.h"
#include "app/layer_view.h"

#include "base/random.h"

#include <QPainter>
#include <QtTest>

using namespace tess;

namespace {

// Pixels of every alpha, including fully transparent and fully opaque ones, with sharp edges so
// that resampling shows.
QImage TestPicture(int w, int h, std::uint64_t seed)
{
    Random rng(seed);
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = (x / 7 + y / 5) % 4 == 0 ? 0 : (x / 13) % 3 == 0 ? 255 : int(rng.Below(256));
            row[x] = qRgba(int(rng.Below(256)), (x * 3) & 255, (y * 5) & 255, a);
        }
    }
    return picture;
}

// A device to paint on: an opaque pattern under the layer, as the layers below would be.
QImage Backdrop(QSize size, QImage::Format format, double dpr)
{
    QImage device(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            device.setPixel(x, y, qRgb((x * 7) & 255, 128, (y * 11) & 255));
    device.setDevicePixelRatio(dpr);
    return device;
}

using PaintFn = void (*)(QPainter&, const QImage&, const QRegion&, double, bool);

QImage Paint(PaintFn paint, const QImage& picture, const QRegion& exposed, double scale, double opacity,
             QImage::Format format, double dpr)
{
    const QSize logical(int(std::ceil(picture.width() * scale)), int(std::ceil(picture.height() * scale)));
    QImage device = Backdrop(QSize(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr))),
                             format, dpr);
    QPainter painter(&device);
    painter.setOpacity(opacity);
    paint(painter, picture, exposed, scale, std::abs(scale * dpr - 1.0) >= 1e-9);
    painter.end();
    return device;
}

// The first pixel where the two differ, or an empty text.
QString FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return QStringLiteral("sizes or formats differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'));
    return QString();
}

// How the canvas painted a layer when it kept a premultiplied copy of every layer: the whole copy
// under a clip.
void PaintPremultipliedCopy(QPainter& painter, const QImage& picture, const QRegion& exposed, double scale, bool smooth)
{
    PaintLayerReference(painter, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), exposed, scale, smooth);
}

// The largest difference of a colour channel between the two.
int LargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace

class LayerPaintTest : public QObject {
    Q_OBJECT
private slots:
    void theExposedPartEqualsTheWholePictureClipped_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("format");
        // Zoom 1 (no resampling), the zooms of the Display Scale, a HiDPI screen at zoom 1 and below.
        QTest::newRow("zoom 1") << 1.0 << 1.0 << 1.0 << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("zoom 1, opacity 0.6, RGB32") << 1.0 << 1.0 << 0.6 << int(QImage::Format_RGB32);
        QTest::newRow("zoom 0.8") << 0.8 << 1.0 << 0.2 << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("zoom 0.5") << 0.5 << 1.0 << 1.0 << int(QImage::Format_RGB32);
        QTest::newRow("zoom 0.37") << 0.37 << 1.0 << 0.6 << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("zoom 0.2") << 0.2 << 1.0 << 1.0 << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("HiDPI zoom 1") << 0.5 << 2.0 << 0.6 << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("HiDPI zoom 0.63") << 0.315 << 2.0 << 1.0 << int(QImage::Format_RGB32);
    }

    void theExposedPartEqualsTheWholePictureClipped()
    {
        QFETCH(double, scale);
        QFETCH(double, dpr);
        QFETCH(double, opacity);
        QFETCH(int, format);
        const QImage picture = TestPicture(613, 487, 7);
        const int w = int(std::ceil(picture.width() * scale)), h = int(std::ceil(picture.height() * scale));
        // One rectangle inside, rectangles on the picture's edges and corners, a scrolled strip
        // beside another (two rectangles), and the whole.
        const QRegion exposedParts[] = {
            QRegion(w / 3, h / 4, w / 3, h / 3),
            QRegion(0, 0, w / 5 + 1, h),
            QRegion(w - 17, h - 9, 17, 9),
            QRegion(3, h / 2, w - 3, 11) + QRegion(w / 2, 1, 13, h - 1),
            QRegion(0, 0, w, h),
        };
        for (const QRegion& exposed : exposedParts) {
            const QImage shown = Paint(PaintLayerPart, picture, exposed, scale, opacity, QImage::Format(format), dpr);
            const QImage expected =
                Paint(PaintLayerReference, picture, exposed, scale, opacity, QImage::Format(format), dpr);
            const QString where = QStringLiteral("exposed %1,%2 %3x%4")
                                      .arg(exposed.boundingRect().x())
                                      .arg(exposed.boundingRect().y())
                                      .arg(exposed.boundingRect().width())
                                      .arg(exposed.boundingRect().height());
            const QString difference = FirstDifference(shown, expected);
            QVERIFY2(difference.isEmpty(), qPrintable(where + QStringLiteral(": ") + difference));
            // What the canvas showed before: the same pixels at zoom 1 and down to half size. Below
            // that Qt shrinks premultiplied pictures through another resampling path whose rounding
            // differs by a few levels (at most 5 on this noise of colours and alphas).
            const QImage before =
                Paint(PaintPremultipliedCopy, picture, exposed, scale, opacity, QImage::Format(format), dpr);
            if (scale * dpr >= 0.5)
                QVERIFY2(FirstDifference(shown, before).isEmpty(),
                         qPrintable(where + QStringLiteral(", before: ") + FirstDifference(shown, before)));
            else
                QVERIFY2(LargestDifference(shown, before) <= 8, qPrintable(where));
        }
    }

    void aClearLayerPaintsAsAPictureOfItsColour()
    {
        const QSize size(301, 199);
        for (QRgb colour : {0xFFFFFFFFu, 0x01010101u, 0x80FF2000u, 0x00FFFFFFu}) {
            QImage filled(size, QImage::Format_ARGB32);
            filled.fill(QColor::fromRgba(colour));
            for (double scale : {1.0, 0.6, 0.2}) {
                for (double opacity : {1.0, 0.2}) {
                    const int w = int(std::ceil(size.width() * scale)), h = int(std::ceil(size.height() * scale));
                    const QRegion exposed = QRegion(w / 4, 0, w / 2, h) + QRegion(0, h - 7, w, 7);
                    const auto clear = [](QPainter& painter, const QImage& picture, const QRegion& region, double s,
                                          bool smooth) {
                        PaintClearLayerPart(painter, picture.pixel(0, 0), picture.size(), region, s, smooth);
                    };
                    // The lambda has no captures: it converts to the paint function type.
                    const QImage shown =
                        Paint(+clear, filled, exposed, scale, opacity, QImage::Format_ARGB32_Premultiplied, 1.0);
                    const QImage expected =
                        Paint(PaintPremultipliedCopy, filled, exposed, scale, opacity, QImage::Format_ARGB32_Premultiplied, 1.0);
                    const QString difference = FirstDifference(shown, expected);
                    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("colour %1 zoom %2 opacity %3: %4")
                                                                  .arg(colour, 8, 16, QLatin1Char('0'))
                                                                  .arg(scale)
                                                                  .arg(opacity)
                                                                  .arg(difference)));
                }
            }
        }
    }

    void aLayerViewShowsWhatTheReferenceShows()
    {
        // The widget's own paint: its zoom, opacity and the part a grab exposes.
        LayerView layer(QStringLiteral("layer"));
        const QImage picture = TestPicture(420, 300, 11);
        layer.SetBitmap(picture);
        layer.SetOpacity(0.6);
        for (double zoom : {1.0, 0.55}) {
            layer.SetLayerScale(1.0, zoom);
            const QRect part(layer.width() / 5, layer.height() / 3, layer.width() / 2, layer.height() / 3);
            QImage shown(part.size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::transparent);
            layer.render(&shown, QPoint(), QRegion(part), QWidget::RenderFlags());
            QImage expected(part.size(), QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            painter.translate(-part.topLeft());
            painter.setOpacity(0.6);
            PaintPremultipliedCopy(painter, picture, QRegion(part), zoom, zoom != 1.0);
            painter.end();
            const QString difference = FirstDifference(shown, expected);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("zoom %1: %2").arg(zoom).arg(difference)));
        }
    }

    void aPictureOfFewColoursIsPackedWithTheSamePixels()
    {
        // Edge-layer pixels: a frame of 0x01010101, edges, transparent elsewhere.
        QImage edges(257, 190, QImage::Format_ARGB32);
        edges.fill(0x01010101u);
        for (int y = 1; y < edges.height() - 1; ++y)
            for (int x = 1; x < edges.width() - 1; ++x)
                edges.setPixel(x, y, (x / 9 + y / 4) % 5 == 0 || x == y ? 0xFF000000u : 0x00000000u);
        const QImage packed = IndexedIfFewColours(edges);
        QCOMPARE(packed.format(), QImage::Format_Indexed8);
        QCOMPARE(packed.colorCount(), 3);
        QCOMPARE(packed.convertToFormat(QImage::Format_ARGB32), edges);
        for (double scale : {1.0, 0.5, 0.2}) {
            const QRegion exposed(7, 5, int(200 * scale), int(150 * scale));
            const QImage shown = Paint(PaintLayerPart, packed, exposed, scale, 0.6, QImage::Format_RGB32, 1.0);
            const QImage expected = Paint(PaintLayerPart, edges, exposed, scale, 0.6, QImage::Format_RGB32, 1.0);
            QVERIFY2(FirstDifference(shown, expected).isEmpty(), qPrintable(FirstDifference(shown, expected)));
        }

        // Drawing into a layer that shows a packed picture unpacks it first.
        LayerView layer(QStringLiteral("layer"));
        layer.SetBitmap(packed);
        QCOMPARE(layer.Pixel(0, 0), 0x01010101u);
        QCOMPARE(layer.Pixels().format(), QImage::Format_ARGB32);
        QCOMPARE(layer.Pixels(), edges);

        // More than 256 colours, or another format: the picture as it is.
        const QImage many = TestPicture(64, 64, 3);
        QCOMPARE(IndexedIfFewColours(many).cacheKey(), many.cacheKey());
        const QImage premultiplied = edges.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(IndexedIfFewColours(premultiplied).cacheKey(), premultiplied.cacheKey());
    }

    void pixelsAreMadeOnFirstUseAndPicturesAreShared()
    {
        LayerView layer(QStringLiteral("layer"));
        layer.Reset(QSize(300, 200), 0x01010101u);
        QVERIFY(layer.Bitmap().isNull());
        QCOMPARE(layer.PictureSize(), QSize(300, 200));
        QCOMPARE(layer.Pixel(299, 199), 0x01010101u);
        QCOMPARE(layer.Picture().size(), QSize(300, 200));
        QVERIFY(layer.Bitmap().isNull()); // a copy for the caller leaves the layer without pixels

        QImage& pixels = layer.Pixels();
        QCOMPARE(pixels.size(), QSize(300, 200));
        QCOMPARE(pixels.format(), QImage::Format_ARGB32);
        QCOMPARE(pixels.pixel(150, 100), 0x01010101u);
        QCOMPARE(&layer.Pixels(), &pixels); // made once

        // A picture handed over is shown without a copy; drawing into the layer afterwards leaves
        // the owner's picture as it was.
        QImage owner(300, 200, QImage::Format_ARGB32);
        owner.fill(0xFF336699u);
        layer.SetBitmap(owner);
        QCOMPARE(layer.Bitmap().constBits(), owner.constBits());
        layer.Pixels().fill(0xFFFF0000u);
        QCOMPARE(owner.pixel(10, 10), 0xFF336699u);
        QCOMPARE(layer.Pixel(10, 10), 0xFFFF0000u);

        // A null picture, or a reset, brings back the clear colour and lets the pixels go.
        layer.SetBitmap(QImage());
        QVERIFY(layer.Bitmap().isNull());
        QCOMPARE(layer.Pixel(10, 10), 0x01010101u);
        layer.Pixels();
        layer.Reset(QSize(40, 30), 0x00FFFFFFu);
        QVERIFY(layer.Bitmap().isNull());
        QCOMPARE(layer.Pixel(39, 29), 0x00FFFFFFu);
    }
};

QTEST_MAIN(LayerPaintTest)
#include "layer_paint_test.moc"
