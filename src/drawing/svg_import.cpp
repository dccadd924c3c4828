/*
 * Turns an SVG document into polylines. The root element gives the page size and viewBox, and text
 * elements are stripped from a copy of the document. Qt SVG renders that copy onto a recording
 * paint device, which keeps each drawn shape as a path in user coordinates. Those paths are then
 * mapped at actual size (page millimetres at the target PPI) or fitted uniformly into the project
 * frame, and flattened to polylines within the tolerance. One point counter is shared by every
 * Flatten call, so kMaxSvgPoints bounds the whole import.
 */
#include "drawing/svg_import.h"

#include "base/binary_io.h"
#include "base/error.h"

#include <QFileInfo>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace tess {

namespace {

// Records the shapes a renderer draws, each with the transform in force, as painter paths in the
// renderer's user coordinates.
class RecordingEngine final : public QPaintEngine {
public:
    // Declaring every feature lets the painter hand shapes and transforms to this engine instead
    // of emulating them.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    // Only the dirty parts of the state change. The pen and brush flags only record whether
    // anything would be stroked or filled, and both start true.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            pen_ = state.pen().style() != Qt::NoPen;
        if (state.state() & QPaintEngine::DirtyBrush)
            brush_ = state.brush().style() != Qt::NoBrush;
    }
    void drawPath(const QPainterPath& path) override { Take(path); }
    // Polyline mode leaves the outline open; every other mode closes it.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 1)
            return;
        QPainterPath path(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        Take(path);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> f(points, points + count);
        drawPolygon(f.data(), count, mode);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            QPainterPath path(lines[i].p1());
            path.lineTo(lines[i].p2());
            Take(path);
        }
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            Take(path);
        }
    }
    void drawEllipse(const QRectF& rect) override
    {
        QPainterPath path;
        path.addEllipse(rect);
        Take(path);
    }
    // Images and text items are ignored, so only vector shapes are recorded.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}

    std::vector<QPainterPath> Paths;

private:
    // The painter hands a shape that is filled and stroked over twice, once for each; a shape
    // neither filled nor stroked is not drawn at all.
    void Take(const QPainterPath& path)
    {
        if (path.isEmpty() || (!pen_ && !brush_))
            return;
        // The path is mapped by the transform in force when it was drawn, so it lands in user
        // coordinates.
        QPainterPath mapped = transform_.map(path);
        // Only the previous path is compared, so identical shapes drawn apart from each other are
        // both kept.
        if (!Paths.empty() && Paths.back() == mapped)
            return;
        Paths.push_back(std::move(mapped));
    }
    QTransform transform_;
    bool pen_ = true;
    bool brush_ = true;
};

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSizeF size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    // The device is as large as the box in user units, read as pixels at 96 dpi and rounded up to
    // at least 1. For example, a width of 210.5 gives 211 pixels and ceil(210.5 * 25.4 / 96) = 56
    // mm.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return std::max(1, int(std::ceil(size_.width())));
        case PdmHeight: return std::max(1, int(std::ceil(size_.height())));
        case PdmWidthMM: return std::max(1, int(std::ceil(size_.width() * 25.4 / 96.0)));
        case PdmHeightMM: return std::max(1, int(std::ceil(size_.height() * 25.4 / 96.0)));
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSizeF size_;
};

// A length with a CSS unit, in millimetres; nothing for a percentage or an unreadable one.
std::optional<double> LengthMm(QStringView text)
{
    // A number with optional sign, decimals and exponent, then lower-case unit letters or %. "%"
    // and unknown or upper-case units give nothing. Examples: "210mm" gives 210, "96" gives 25.4
    // (CSS pixels) and "72pt" gives 25.4.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*([a-z%]*)\\s*$"));
    const QRegularExpressionMatch m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    double mm = 0.0;
    if (unit.isEmpty() || unit == QLatin1String("px"))
        mm = 25.4 / 96.0;
    else if (unit == QLatin1String("mm"))
        mm = 1.0;
    else if (unit == QLatin1String("cm"))
        mm = 10.0;
    else if (unit == QLatin1String("in"))
        mm = 25.4;
    else if (unit == QLatin1String("pt"))
        mm = 25.4 / 72.0;
    else if (unit == QLatin1String("pc"))
        mm = 25.4 / 6.0;
    else
        return std::nullopt;
    // Zero, negative and non-finite lengths count as unreadable.
    if (!std::isfinite(v) || v <= 0.0)
        return std::nullopt;
    return v * mm;
}

// Flattens a path into polylines within `tolerance`, after mapping it by `to`.
void Flatten(const QPainterPath& path, const QTransform& to, double tolerance,
             std::vector<std::vector<TPointF>>& out, qint64& points, const QString& source)
{
    // Each point raises the shared counter before it is stored, and the import fails as soon as
    // the count passes kMaxSvgPoints.
    auto put = [&](QPointF p) {
        const QPointF q = to.map(p);
        if (++points > kMaxSvgPoints)
            throw Error(QStringLiteral("%1: more than %2 points after flattening its curves; too large to import")
                            .arg(source)
                            .arg(kMaxSvgPoints));
        out.back().push_back(TPointF{float(q.x()), float(q.y())});
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.emplace_back();
            put(e);
        } else if (e.isLineTo()) {
            // A line segment before any move starts a polyline of its own.
            if (out.empty())
                out.emplace_back();
            put(e);
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPointF p0 = path.elementAt(i - 1), p1 = e, p2 = path.elementAt(i + 1), p3 = path.elementAt(i + 2);
            i += 2;
            // In picture pixels: a cubic split into n equal steps stays within
            // 0.75 * (largest second difference) / n^2 of its chords.
            const QPointF q0 = to.map(p0), q1 = to.map(p1), q2 = to.map(p2), q3 = to.map(p3);
            const double d1 = std::hypot(q0.x() - 2 * q1.x() + q2.x(), q0.y() - 2 * q1.y() + q2.y());
            const double d2 = std::hypot(q1.x() - 2 * q2.x() + q3.x(), q1.y() - 2 * q2.y() + q3.y());
            // Worked example: a largest second difference of 12 pixels at tolerance 0.25 gives
            // ceil(sqrt(0.75 * 12 / 0.25)) = 6 steps. A non-finite estimate falls back to 1 step,
            // and the count is clamped to 100000.
            const double need = std::ceil(std::sqrt(0.75 * std::max(d1, d2) / tolerance));
            const int n = int(std::clamp(std::isfinite(need) ? need : 1.0, 1.0, 100000.0));
            if (out.empty())
                out.emplace_back();
            for (int k = 1; k <= n; ++k) {
                const double t = double(k) / n, u = 1.0 - t;
                const QPointF b = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                // The last step takes p3 itself, so the next segment starts exactly where this one
                // ends.
                put(k == n ? p3 : b);
            }
        }
    }
}

} // namespace

// The first start element must be svg. A viewBox counts only when it has four numbers (split at
// spaces or commas) with finite, positive width and height. Without one, a missing width or height
// is 0 and the viewBox is the page in CSS pixels. With one, a single given side sets the other
// from the viewBox shape: width 50mm and viewBox "0 0 200 100" give 50 x 25 mm.
void SvgPage(const QByteArray& bytes, const QString& source, QSizeF& sizeMm, QRectF& viewBox)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("svg"))
        throw Error(QStringLiteral("%1: not an SVG drawing (no svg element at its start)").arg(source));
    const QXmlStreamAttributes a = xml.attributes();
    const std::optional<double> w = LengthMm(a.value(QLatin1String("width")));
    const std::optional<double> h = LengthMm(a.value(QLatin1String("height")));
    viewBox = QRectF();
    const QStringList box = a.value(QLatin1String("viewBox")).toString().split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (box.size() == 4) {
        bool ok[4];
        const QRectF r(box[0].toDouble(&ok[0]), box[1].toDouble(&ok[1]), box[2].toDouble(&ok[2]), box[3].toDouble(&ok[3]));
        if (ok[0] && ok[1] && ok[2] && ok[3] && r.width() > 0 && r.height() > 0 && std::isfinite(r.width()) && std::isfinite(r.height()))
            viewBox = r;
    }
    const double px = 25.4 / 96.0;
    if (viewBox.isNull()) {
        // Without a viewBox a user unit is a CSS pixel.
        sizeMm = QSizeF(w ? *w : 0.0, h ? *h : 0.0);
        viewBox = QRectF(0, 0, sizeMm.width() / px, sizeMm.height() / px);
        return;
    }
    // A missing side follows the viewBox's shape.
    if (w && h)
        sizeMm = QSizeF(*w, *h);
    else if (w)
        sizeMm = QSizeF(*w, *w * viewBox.height() / viewBox.width());
    else if (h)
        sizeMm = QSizeF(*h * viewBox.width() / viewBox.height(), *h);
    else
        sizeMm = QSizeF(viewBox.width() * px, viewBox.height() * px);
}

namespace {

// The document without its text: letters are no crack lines (and Qt SVG would hand their glyphs
// over as shapes). Copied element by element; an XML error is reported naming the file.
QByteArray WithoutText(const QByteArray& bytes, const QString& source)
{
    // skipping counts nesting depth inside a text element, so its children and their end tags are
    // dropped as well.
    QXmlStreamReader in(bytes);
    QByteArray out;
    QXmlStreamWriter w(&out);
    int skipping = 0;
    while (!in.atEnd()) {
        // A read error ends the copy, and hasError then reports it with its line.
        if (in.readNext() == QXmlStreamReader::Invalid)
            break;
        if (in.isStartElement()) {
            const QStringView n = in.name();
            if (skipping > 0 || n == QLatin1String("text") || n == QLatin1String("flowRoot") ||
                n == QLatin1String("textPath")) {
                ++skipping;
                continue;
            }
        } else if (in.isEndElement() && skipping > 0) {
            --skipping;
            continue;
        }
        if (skipping == 0 && !in.isDTD())
            w.writeCurrentToken(in);
    }
    if (in.hasError())
        throw Error(QStringLiteral("%1: not an SVG drawing (XML error at line %2: %3)")
                        .arg(source)
                        .arg(in.lineNumber())
                        .arg(in.errorString()));
    return out;
}

} // namespace

SvgLines ImportSvgBytes(const QByteArray& bytes, const QString& source, SvgPlacement placement,
                        const SvgTarget& target)
{
    // The negated comparisons also reject a NaN PPI or tolerance.
    if (target.WidthPx <= 0 || target.HeightPx <= 0 || !(target.PPI > 0.0f) || !(target.Tolerance > 0.0))
        throw Error(QStringLiteral("%1: cannot place a drawing in %2 x %3 pixels at %4 ppi")
                        .arg(source)
                        .arg(target.WidthPx)
                        .arg(target.HeightPx)
                        .arg(double(target.PPI)));
    SvgLines result;
    // The page is read from the original bytes, so a document without an svg root fails here
    // before rendering.
    SvgPage(bytes, source, result.SizeMm, result.ViewBox);

    QSvgRenderer renderer;
    if (!renderer.load(WithoutText(bytes, source)) || !renderer.isValid())
        throw Error(QStringLiteral("%1: not an SVG drawing Qt SVG can read").arg(source));
    // Rendered onto its own box the document keeps its user coordinates.
    QRectF box = renderer.viewBoxF();
    if (box.isEmpty())
        box = result.ViewBox;
    if (box.isEmpty())
        throw Error(QStringLiteral("%1: the drawing has no size").arg(source));

    // The painter's scope ends before Paths is read, so painting has finished when the shapes are
    // taken.
    RecordingDevice device(box.size());
    {
        QPainter painter(&device);
        renderer.render(&painter, box);
    }
    const std::vector<QPainterPath>& paths = device.engine.Paths;
    // Shapes counts recorded paths, including any that later yield no polyline.
    result.Shapes = int(paths.size());

    qint64 points = 0;
    std::vector<std::vector<TPointF>> lines;
    QTransform to;
    // Worked example: viewBox 0 0 200 100, page 50 x 25 mm, 254 ppi gives 10 px/mm and a scale of
    // 2.5. The viewBox origin is subtracted first, so (200, 100) maps to (500, 250).
    if (placement == SvgPlacement::ActualSize) {
        if (result.SizeMm.isEmpty() || result.ViewBox.isEmpty())
            throw Error(QStringLiteral("%1: the drawing gives no size to place it at").arg(source));
        // User units to millimetres as the page and its viewBox say, then to picture pixels.
        const double pxPerMm = double(target.PPI) / 25.4;
        to.scale(result.SizeMm.width() / result.ViewBox.width() * pxPerMm,
                 result.SizeMm.height() / result.ViewBox.height() * pxPerMm);
        to.translate(-result.ViewBox.left(), -result.ViewBox.top());
    } else {
        // The box of the drawing's points (curves flattened finely in user units), fitted
        // uniformly into the frame and centred.
        std::vector<std::vector<TPointF>> rough;
        // The rough pass counts against the same point limit. The counter is then reset, so the
        // final pass is measured on its own.
        for (const QPainterPath& p : paths)
            Flatten(p, QTransform(), std::max(box.width(), box.height()) * 1e-4, rough, points, source);
        points = 0;
        double l = 0, t = 0, r = -1, btm = -1;
        bool any = false;
        for (const auto& line : rough)
            for (const TPointF& q : line) {
                l = any ? std::min(l, double(q.x)) : double(q.x);
                r = any ? std::max(r, double(q.x)) : double(q.x);
                t = any ? std::min(t, double(q.y)) : double(q.y);
                btm = any ? std::max(btm, double(q.y)) : double(q.y);
                any = true;
            }
        const double fw = target.WidthPx - 2 * target.FrameInset, fh = target.HeightPx - 2 * target.FrameInset;
        if (!any)
            throw Error(QStringLiteral("%1: no drawable shape (paths, lines, rectangles, circles, ...) found").arg(source));
        if (fw <= 0 || fh <= 0)
            throw Error(QStringLiteral("%1: the project has no frame to fit the drawing into").arg(source));
        // Worked example: a 400 x 100 box in a 780 x 580 frame gives s = min(1.95, 5.8) = 1.95 and
        // a vertical margin of (580 - 195) / 2 = 192.5. A box flat on one side is fitted by the
        // other, and a single point keeps scale 1.
        const double bw = r - l, bh = btm - t;
        double s = 1.0;
        if (bw > 0 && bh > 0)
            s = std::min(fw / bw, fh / bh);
        else if (bw > 0)
            s = fw / bw;
        else if (bh > 0)
            s = fh / bh;
        // The calls compose so that points are first moved to the box corner, then scaled, then
        // offset into the frame.
        to.translate(target.FrameInset + (fw - bw * s) / 2, target.FrameInset + (fh - bh * s) / 2);
        to.scale(s, s);
        to.translate(-l, -t);
    }
    // This pass flattens in picture pixels, so the tolerance is in pixels.
    for (const QPainterPath& p : paths)
        Flatten(p, to, target.Tolerance, lines, points, source);

    // Repeats are found by exact float equality after mapping.
    for (auto& l : lines) {
        // Consecutive repeats say nothing; a subpath of one point draws nothing.
        std::vector<TPointF> kept;
        for (const TPointF& q : l)
            if (kept.empty() || !(kept.back().x == q.x && kept.back().y == q.y))
                kept.push_back(q);
        if (kept.size() >= 2)
            result.Polylines.push_back(std::move(kept));
    }
    if (result.Polylines.empty())
        throw Error(QStringLiteral("%1: no drawable shape (paths, lines, rectangles, circles, ...) found").arg(source));
    return result;
}

// A file larger than kMaxSvgFileBytes is refused by its size before any byte is read. Otherwise
// reading and ImportSvgBytes report the failures.
SvgLines ImportSvgFile(const QString& file, SvgPlacement placement, const SvgTarget& target)
{
    const QFileInfo info(file);
    if (info.exists() && info.size() > kMaxSvgFileBytes)
        throw Error(QStringLiteral("%1: the file holds %2 bytes; an SVG import takes at most %3")
                        .arg(file)
                        .arg(info.size())
                        .arg(kMaxSvgFileBytes));
    return ImportSvgBytes(ReadWholeFile(file), file, placement, target);
}

} // namespace tess
