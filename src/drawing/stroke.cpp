#include "drawing/stroke.h"

#include "drawing/line.h"
#include "drawing/smoothing.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace tess {

namespace {

// Lines are always stroked fully opaque, whatever opacity the canvas was left at.
class FullOpacity {
public:
    explicit FullOpacity(QPainter& painter) : painter_(painter), saved_(painter.opacity())
    {
        painter_.setOpacity(1.0);
    }
    ~FullOpacity() { painter_.setOpacity(saved_); }
    FullOpacity(const FullOpacity&) = delete;
    FullOpacity& operator=(const FullOpacity&) = delete;

private:
    QPainter& painter_;
    qreal saved_;
};

QPointF Shifted(TPointF p, TPointF offset) { return QPointF(double(p.x + offset.x), double(p.y + offset.y)); }

AlphaColor StrokeColor(const QPainter& cvs) { return cvs.pen().color().rgba(); }

void SetStrokeColor(QPainter& cvs, AlphaColor color)
{
    QPen pen = cvs.pen();
    pen.setColor(QColor::fromRgba(color));
    cvs.setPen(pen);
}

void SetStrokeThickness(QPainter& cvs, double thickness)
{
    QPen pen = cvs.pen();
    pen.setWidthF(std::max(0.0, thickness));
    cvs.setPen(pen);
}

void SetStrokeDash(QPainter& cvs, Qt::PenStyle style)
{
    QPen pen = cvs.pen();
    pen.setStyle(style);
    cvs.setPen(pen);
}

// The canvas fill colour lives in the painter's brush colour; its style is left alone so that
// choosing a text colour never turns later outlines into filled shapes.
void SetFillColor(QPainter& cvs, AlphaColor color)
{
    QBrush brush = cvs.brush();
    brush.setColor(QColor::fromRgba(color));
    cvs.setBrush(brush);
}

void StrokeEllipse(QPainter& cvs, const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    cvs.strokePath(path, cvs.pen());
}

// Marker colour of control point i of n: red at the first, blue at the last.
AlphaColor MarkerColor(int i, int n)
{
    if (n <= 1)
        return 0xFFFF0000u;
    const double f = 255.0 * double(i) / double(n - 1);
    const auto r = std::uint32_t(RoundHalfEven(255.0 - f));
    const auto b = std::uint32_t(RoundHalfEven(f));
    return 0xFF000000u | (r << 16) | b;
}

// --- ellipse outline ---------------------------------------------------------------------------

// The outline's chords stay this close to the true ellipse (pixels), with room for the rounding of
// the points to 32-bit floats, as long as the point limit allows.
constexpr double kEllipseChordTolerance = 0.24;
constexpr int kMaxEllipseSegments = (kMaxEllipsePoints - 1) / 4 * 4;

} // namespace

std::vector<TPointF> EllipseOutline(TPointF M, TPointF U, TPointF V)
{
    const double a = Distance(U, M);
    const double b = Distance(V, M);
    const double theta = AngleOf(M, V) + kPi / 2.0;
    const double c = std::cos(theta), s = std::sin(theta);

    // Points (a cos t, -b sin t) of the ellipse at equal steps of t, starting at (a, 0) and running
    // through (0, -b), (-a, 0) and (0, b). Between two points t steps by dt, and the chord lies
    // within r dt^2 / 8 of the arc (r the larger half-axis, which bounds the second derivative).
    // A multiple of four steps puts points exactly on the axis ends, V among them.
    const double r = std::max(a, b);
    int segments = 4;
    if (r > 0.0 && std::isfinite(r)) {
        const double dt = std::sqrt(8.0 * kEllipseChordTolerance / r);
        const double need = 4.0 * std::ceil(2.0 * kPi / dt / 4.0);
        segments = int(std::clamp(need, 4.0, double(kMaxEllipseSegments)));
    }
    const int quarter = segments / 4;
    // Exact directions on the axes keep the quarter ends on them.
    const double axisCos[4] = {1, 0, -1, 0}, axisSin[4] = {0, 1, 0, -1};

    auto place = [&](double lx, double ly) {
        return TPointF{float(double(M.x) + (lx * c - ly * s)), float(double(M.y) + (lx * s + ly * c))};
    };
    std::vector<TPointF> out;
    out.reserve(size_t(segments + 1));
    for (int k = 0; k <= segments; ++k) {
        double ct, st;
        if (k % quarter == 0) {
            ct = axisCos[(k / quarter) % 4];
            st = axisSin[(k / quarter) % 4];
        } else {
            const double t = 2.0 * kPi * double(k) / double(segments);
            ct = std::cos(t);
            st = std::sin(t);
        }
        out.push_back(place(a * ct, -b * st));
    }
    out.back() = out.front(); // a closed loop ends exactly where it started
    return out;
}

std::vector<TPointF> Tooline::EllipseOutlinePoints() const
{
    const int n = data.cpcount;
    if (n < 1)
        return {};
    // M is the centre, U the axis point, V the point the outline passes through; with only two
    // points the outline is the circle through U. A lone centre gives a degenerate outline at M
    // rather than reading a slot that holds no control point.
    const TPointF M = data.CP[0].P;
    const TPointF U = n >= 2 ? data.CP[1].P : M;
    const TPointF V = n == 3 ? data.CP[2].P : U;
    return EllipseOutline(M, U, V);
}

// --- drawing -----------------------------------------------------------------------------------

void Tooline::drawpoly(QPainter& cvs, TPointF PixelOffset) const
{
    FullOpacity opaque(cvs);
    const AlphaColor kept = StrokeColor(cvs);
    const int n = data.cpcount;
    for (int i = 1; i < n; ++i)
        cvs.drawLine(Shifted(data.CP[i - 1].P, PixelOffset), Shifted(data.CP[i].P, PixelOffset));
    if (LineType == TLineType::LTPolygon && n >= 2)
        cvs.drawLine(Shifted(data.CP[n - 1].P, PixelOffset), Shifted(data.CP[0].P, PixelOffset));
    SetStrokeColor(cvs, kept);
}

void Tooline::DrawAsEllipse(QPainter& cvs, TPointF PixelOffset) const
{
    FullOpacity opaque(cvs);
    const std::vector<TPointF> outline = EllipseOutlinePoints();
    if (outline.empty())
        return;
    QPainterPath path;
    path.moveTo(Shifted(outline[0], PixelOffset));
    for (size_t i = 1; i < outline.size(); ++i)
        path.lineTo(Shifted(outline[i], PixelOffset));
    path.closeSubpath();
    cvs.strokePath(path, cvs.pen());

    // Text is drawn with the pen in Qt; the canvas fill colour is the brush colour.
    cvs.save();
    cvs.setPen(QPen(cvs.brush().color()));
    cvs.drawText(QRectF(0, 0, 200, 100), Qt::AlignCenter, QString::number(outline.size()));
    cvs.restore();
}

void Tooline::DrawSmoothStroke(const Tcp200& points, QPainter& cvs, TPointF PixelOffset, bool ShowZ,
                               bool ShowDir, float drawingPPI) const
{
    FullOpacity opaque(cvs);
    const AlphaColor kept = StrokeColor(cvs);
    for (int i = 1; i < kSmoothPoints; ++i) {
        if (ShowZ)
            SetStrokeThickness(cvs, double(points.p[i].Width) * double(drawingPPI) / 25.4 + 0.5);
        cvs.drawLine(Shifted(points.p[i - 1].P, PixelOffset), Shifted(points.p[i].P, PixelOffset));
    }
    if (ShowDir) {
        SetStrokeColor(cvs, kHeadingTickColor);
        SetStrokeThickness(cvs, 1.0);
        for (int i = 1; i < kSmoothPoints; ++i) {
            const QPointF from = Shifted(points.p[i - 1].P, PixelOffset);
            const double a = double(points.p[i].Angle) + kPi / 2.0;
            cvs.drawLine(from, from + QPointF(20.0 * std::cos(a), 20.0 * std::sin(a)));
        }
    }
    SetStrokeColor(cvs, kept);
}

void Tooline::Draw(QPainter& cvs, TPointF PixelOffset, bool ShowCP, bool ShowZ, bool ShowDir,
                   const LineDrawContext& context) const
{
    const int n = data.cpcount;
    if (n <= 0)
        return;
    FullOpacity opaque(cvs);
    SetStrokeColor(cvs, Selected ? kSelectedLineColor : data.Color);
    SetStrokeThickness(cvs, 2.0);

    switch (LineType) {
    case TLineType::LTbSPLine:
    case TLineType::LTSpRegion:
        if (n == 2) {
            cvs.drawLine(Shifted(data.CP[0].P, PixelOffset), Shifted(data.CP[1].P, PixelOffset));
        } else if (n >= 3) {
            Tcp200 smooth;
            GetSmoothPoints(0, n - 1, 0.0, double(LineLength * data.HeadPct),
                            double(LineLength * data.TailPct), smooth);
            DrawSmoothStroke(smooth, cvs, PixelOffset, ShowZ, ShowDir, context.DrawingPPI);
        }
        break;
    case TLineType::LTpolyline:
    case TLineType::LTPolygon:
        if (n >= 2)
            drawpoly(cvs, PixelOffset);
        break;
    case TLineType::LTEllipse:
        if (n >= 2) {
            SetStrokeDash(cvs, n == 2 ? Qt::DashLine : Qt::SolidLine);
            DrawAsEllipse(cvs, PixelOffset);
            SetStrokeDash(cvs, Qt::SolidLine);
        }
        break;
    case TLineType::LTpoint: {
        const TPointF c = data.CP[0].P;
        StrokeEllipse(cvs, QRectF(double(c.x) - 50.0, double(c.y) - 50.0, 100.0, 100.0));
        break;
    }
    case TLineType::LTtearer:
        break;
    }

    if (ShowCP) {
        for (int i = 0; i < n; ++i) {
            SetStrokeColor(cvs, MarkerColor(i, n));
            const QPointF c = Shifted(data.CP[i].P, PixelOffset);
            StrokeEllipse(cvs, QRectF(c.x() - 9.0, c.y() - 9.0, 18.0, 18.0));
        }
        SetFillColor(cvs, kMarkerTextColor);
        QFont font = cvs.font();
        font.setPixelSize(12);
        cvs.setFont(font);
    }

    if (IsArrayed && Ainfo.Amode == kCircularArrayMode) {
        const TPointF centre{float(context.ProjectWidthPx / 2.0), float(context.ProjectHeightPx / 2.0)};
        for (int k = 1; k < Ainfo.CA_Count; ++k) {
            Tooline copy;
            copy.assign(*this);
            // Copies are drawn in a fainter, darker shade of the line's colour.
            copy.data.Color = data.Color >> 1;
            copy.IsArrayed = false;
            copy.rotate(centre, float(double(k) * double(Ainfo.CA_Step) * kPi / 180.0));
            copy.Draw(cvs, PixelOffset, false, ShowZ, false, context);
        }
    }

    for (const TtilePoly& tile : Tiles)
        DrawTile(tile, cvs);
}

void DrawTile(const TtilePoly& tile, QPainter& canvas)
{
    FullOpacity opaque(canvas);
    QPainterPath path;
    path.moveTo(double(tile.Pts[0].x), double(tile.Pts[0].y));
    for (int i = 1; i < 4; ++i)
        path.lineTo(double(tile.Pts[i].x), double(tile.Pts[i].y));
    path.closeSubpath();
    canvas.strokePath(path, canvas.pen());
}

} // namespace tess
