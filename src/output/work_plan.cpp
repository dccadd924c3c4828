/*
 * Turns a design (tile cells, region outlines or both) into a printable PDF work plan held in
 * memory. Prepare builds a Prepared record once: the page layout, region geometry with islands and
 * colours, cell geometry with key codes, and a cover picture. WorkPlanPdf then draws, through a
 * Sheet that converts paper millimetres to device units, the cover, the assembly map, one design
 * page per layout window in row-major order, and the key pages. Each design page shows the scaled
 * design through an overlapping window, with its own part marked by dashed lines, crop marks and
 * registration marks. TotalPages must be set before any drawing, because every footer prints it.
 */
#include "output/work_plan.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "tiles/bill_of_materials.h" // ColorHex
#include "tiles/tile_render.h"
#include "tiles/tilelib.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace tess {

namespace {

// Device units of the PDF: 1200 per inch, so that coordinates keep a fiftieth of a millimetre.
constexpr double kDeviceDpi = 1200.0;
// About 47.24 device units per millimetre; every Dev() conversion multiplies by this, so it must
// stay in step with the writer's resolution set in WorkPlanPdf.
constexpr double kDevPerMM = kDeviceDpi / 25.4;

// Page furniture, paper millimetres.
constexpr double kMarginSide = 14.0;
// The space above the frame also holds the heading at kMarginTop - 6 and, on design pages, the
// page label at kMarginTop - 10.
constexpr double kMarginTop = 20.0;
// The footer's baseline sits halfway into this margin, 8 mm above the paper's foot.
constexpr double kMarginBottom = 16.0;
// Crop marks start this far outside the frame and run kCropMarkLength beyond that.
constexpr double kCropMarkGap = 2.0;
constexpr double kCropMarkLength = 6.0;
constexpr double kRegistrationRadius = 2.5;
// The footer prints this length and, at any scale other than 1, the design length it stands for.
constexpr double kScaleBarMM = 50.0;
// CoverPicture only shrinks: a design smaller than this keeps its pixel size.
constexpr int kCoverPictureSide = 1600; // pixels of the cover picture's long side at most

const QString kFontFamily = QStringLiteral("DejaVu Sans");

const QColor kInk(0, 0, 0);
const QColor kCellLine(110, 110, 110);
const QColor kRegionLine(0, 0, 0);
const QColor kOverlapWash(232, 232, 232);
// Alpha 120 keeps the cell codes and lines under a region number readable.
const QColor kRegionNumber(20, 60, 200, 120);
// Page rectangles and page labels on the assembly map.
const QColor kGridLine(200, 30, 30);

double Dev(double mm) { return mm * kDevPerMM; }
QPointF Dev(QPointF mm) { return mm * kDevPerMM; }
// Both corners are converted, so position and size scale together.
QRectF Dev(const QRectF& mm) { return QRectF(Dev(mm.topLeft()), Dev(mm.bottomRight())); }

// Only R, G and B are read; the result is opaque.
QColor ColourOf(TColor5 c) { return QColor(c.R, c.G, c.B); }

// The colour printed lightly: a third of its strength over white.
QColor Light(const QColor& c)
{
    // Each channel keeps 35 % of its distance from white; for pure red, 255 - lround(255 * 0.35) =
    // 166, giving (255, 166, 166).
    auto ch = [](int v) { return 255 - int(std::lround((255 - v) * 0.35)); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

// The C locale makes the decimal point '.', whatever the system locale; `decimals` fixes the
// digits after it.
QString Num(double v, int decimals) { return QLocale::c().toString(v, 'f', decimals); }

QString SafeFileName(const QString& name)
{
    QString out;
    for (const QChar c : name.trimmed()) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Leading dots are dropped, so the result is neither a hidden name nor "." or "..".
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    // An empty or all-dot name gives "untitled".
    return out.isEmpty() ? QStringLiteral("untitled") : out;
}

// ---- geometry helpers ----

double PolygonArea(const QPolygonF& poly)
{
    // Signed shoelace area, so callers take fabs. For the square (0,0), (2,0), (2,2), (0,2) the
    // cross terms are 0, 4, 4, 0, giving 8 / 2 = 4. Empty, one-point and two-point polygons give
    // 0.
    double a = 0.0;
    for (qsizetype i = 0, n = poly.size(); i < n; ++i) {
        const QPointF& p = poly[i];
        // The modulo closes the polygon from the last vertex back to the first.
        const QPointF& q = poly[(i + 1) % n];
        a += p.x() * q.y() - q.x() * p.y();
    }
    return a / 2.0;
}

// Even-odd ray test: counts the edges crossed by a ray running right from q. An empty polygon
// gives false.
bool Inside(const QPolygonF& poly, QPointF q)
{
    bool in = false;
    // j trails i and starts at the last vertex, so each edge, the closing one included, is visited
    // once.
    for (qsizetype i = 0, n = poly.size(), j = n - 1; i < n; j = i++) {
        const QPointF& a = poly[i];
        const QPointF& b = poly[j];
        // The straddle test makes a.y and b.y differ, so the division below never divides by zero.
        if ((a.y() > q.y()) != (b.y() > q.y()) &&
            q.x() < (b.x() - a.x()) * (q.y() - a.y()) / (b.y() - a.y()) + a.x())
            in = !in;
    }
    return in;
}

// Distance from q to the nearest edge: q is projected onto each segment with t clamped to [0, 1],
// squared distances are compared, and one square root is taken at the end. An empty polygon
// returns the square root of the largest double.
double EdgeDistance(const QPolygonF& poly, QPointF q)
{
    double best = std::numeric_limits<double>::max();
    for (qsizetype i = 0, n = poly.size(); i < n; ++i) {
        const QPointF a = poly[i];
        const QPointF b = poly[(i + 1) % n];
        const QPointF d = b - a;
        const double len2 = QPointF::dotProduct(d, d);
        // A zero-length edge (a repeated vertex) measures to its endpoint.
        double t = len2 > 0.0 ? QPointF::dotProduct(q - a, d) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const QPointF e = a + d * t - q;
        best = std::min(best, QPointF::dotProduct(e, e));
    }
    return std::sqrt(best);
}

// Sutherland-Hodgman against an axis-aligned rectangle; good enough for placing a label in the
// visible part of a concave outline.
QPolygonF ClipToRect(const QPolygonF& poly, const QRectF& r)
{
    // Clips against the left, right, top and bottom edges in turn. Each pass keeps the vertices
    // inside that edge's half-plane and adds the crossing point wherever an edge crosses it.
    QPolygonF out = poly;
    // Stops early once a pass leaves nothing.
    for (int edge = 0; edge < 4 && !out.isEmpty(); ++edge) {
        auto inside = [&](QPointF p) {
            switch (edge) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        auto cut = [&](QPointF a, QPointF b) {
            double t = 0.0;
            switch (edge) {
            // cut runs only when one endpoint is inside and the other outside, so the coordinate
            // difference in each divisor is never zero.
            case 0: t = (r.left() - a.x()) / (b.x() - a.x()); break;
            case 1: t = (r.right() - a.x()) / (b.x() - a.x()); break;
            case 2: t = (r.top() - a.y()) / (b.y() - a.y()); break;
            default: t = (r.bottom() - a.y()) / (b.y() - a.y()); break;
            }
            return a + (b - a) * t;
        };
        const QPolygonF in = out;
        out.clear();
        for (qsizetype i = 0, n = in.size(); i < n; ++i) {
            const QPointF cur = in[i];
            // prev wraps to the last vertex, so the closing edge is clipped too.
            const QPointF prev = in[(i + n - 1) % n];
            const bool ci = inside(cur), pi = inside(prev);
            if (ci) {
                if (!pi)
                    out << cut(prev, cur);
                out << cur;
            } else if (pi) {
                out << cut(prev, cur);
            }
        }
    }
    return out;
}

// A point well inside the polygon and its distance to the outline: the best of a grid of
// candidates, refined once around the winner.
// `excluded` rules out points of the regions nested in this one (a region's outline does not
// know the islands inside it).
template <class Excluded>
std::pair<QPointF, double> LabelPoint(const QPolygonF& poly, const Excluded& excluded)
{
    // First pass: centres of a 10 by 10 grid over the bounding box. For a 100 by 50 box the
    // candidates are 10 by 5 apart, and the refinement searches a 20 by 10 box around the winner
    // with a 6 by 6 grid.
    const QRectF box = poly.boundingRect();
    // When no candidate is inside and not excluded, the box centre is returned with distance 0;
    // callers skip such results by their `room` test.
    QPointF best = box.center();
    double bestD = -1.0;
    auto search = [&](const QRectF& area, int n) {
        for (int iy = 0; iy < n; ++iy) {
            for (int ix = 0; ix < n; ++ix) {
                const QPointF q(area.left() + area.width() * (ix + 0.5) / n, area.top() + area.height() * (iy + 0.5) / n);
                if (!Inside(poly, q) || excluded(q))
                    continue;
                const double d = EdgeDistance(poly, q);
                if (d > bestD) {
                    bestD = d;
                    best = q;
                }
            }
        }
    };
    search(box, 10);
    // The refinement box can reach past the bounding box; Inside filters those candidates.
    if (bestD > 0.0)
        search(QRectF(best - QPointF(box.width() / 10, box.height() / 10), QSizeF(box.width() / 5, box.height() / 5)), 6);
    // bestD is -1 when nothing was found, hence the max with 0.
    return {best, std::max(bestD, 0.0)};
}

// ---- the design prepared once for every page ----

struct CellGeom {
    QPolygonF Outline; // picture pixels
    QRectF Box;        // picture pixels
    QPointF Label;     // picture pixels
    // Smallest side: the smaller box side, or twice HalfSize when that is smaller. DesignPage
    // sizes the code text to fit it.
    double SidePx = 0.0;
    // Otherwise the 1-based code of the tile's colour in the key.
    int Code = 0;      // 0: no tile
    QColor Colour;     // of its tile, or its flat colour
};

// One region outline from the crack network.
struct RegionGeom {
    // Position in the network's CrackRegions, not in Prepared::Regions, because outlines with
    // fewer than 3 points are skipped; printed as "R<Index>".
    int Index = 0;
    QPolygonF Outline; // picture pixels
    QRectF Box;
    QColor Colour;     // average source colour (cutting templates)
    // After Prepare: the outline's area minus the outline areas of its direct islands.
    double AreaPx = 0.0;
    // Indices into Prepared::Regions.
    std::vector<size_t> Islands; // regions lying inside this one's outline (not cut out of it)
};

// Larger regions first, so that a region lying inside another (an island the outer outline does
// not cut out) is painted over it.
std::vector<size_t> FillOrder(const std::vector<RegionGeom>& regions)
{
    // Starts from the identity order. The stable sort keeps equal areas in index order.
    std::vector<size_t> order(regions.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts by the AreaPx values at the time of the call. In Prepare, RegionFillOrder is taken
    // before islands are subtracted, while RegionColours is called after.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return regions[a].AreaPx > regions[b].AreaPx; });
    return order;
}

// Average source colour of every region: one raster of region labels, one pass over the pixels.
std::vector<QColor> RegionColours(const std::vector<RegionGeom>& regions, const QImage& source, QSize designPx)
{
    // Grey is kept for every region when there is no source picture.
    std::vector<QColor> colours(regions.size(), QColor(200, 200, 200));
    if (source.isNull() || regions.empty())
        return colours;
    // The label raster is reduced so that its long side is at most 1200 pixels and is never
    // enlarged: a 4800 by 3000 design gives f = 0.25 and a 1200 by 750 raster.
    const double f = std::min(1.0, 1200.0 / std::max(designPx.width(), designPx.height()));
    const QSize size(std::max(1, int(designPx.width() * f)), std::max(1, int(designPx.height() * f)));
    // The source is stretched to the design's proportions, so its pixels line up with the label
    // raster's.
    const QImage src = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
    QImage labels(size, QImage::Format_RGB32);
    // Label 0 means no region.
    labels.fill(0);
    {
        // No antialiasing hint is set on this painter, so each pixel gets exactly one label.
        QPainter p(&labels);
        p.setPen(Qt::NoPen);
        // Outlines are in design pixels; the scale puts them on the reduced raster.
        p.scale(f, f);
        // Larger regions are painted first, so islands overwrite the region around them and their
        // pixels count only for the island.
        for (size_t i : FillOrder(regions)) {
            // The label is i + 1, held in the low 24 bits under an opaque alpha.
            p.setBrush(QColor(QRgb(0xFF000000u | quint32(i + 1))));
            p.drawPolygon(regions[i].Outline);
        }
    }
    std::vector<std::array<double, 4>> sums(regions.size(), {0.0, 0.0, 0.0, 0.0});
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* l = reinterpret_cast<const QRgb*>(labels.constScanLine(y));
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The alpha byte is masked off before the label is read back; values outside 1..size
            // are ignored.
            const quint32 k = l[x] & 0xFFFFFFu;
            if (k == 0 || k > regions.size())
                continue;
            auto& sum = sums[k - 1];
            sum[0] += qRed(s[x]);
            sum[1] += qGreen(s[x]);
            sum[2] += qBlue(s[x]);
            // The fourth sum counts the pixels.
            sum[3] += 1.0;
        }
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        if (sums[i][3] > 0.0) {
            // Each channel is the rounded mean of the region's pixels.
            colours[i] = QColor(int(std::lround(sums[i][0] / sums[i][3])), int(std::lround(sums[i][1] / sums[i][3])),
                                int(std::lround(sums[i][2] / sums[i][3])));
        } else {
            // Too small to cover a pixel of the reduced picture: the pixel under its middle.
            const QPointF c = regions[i].Box.center() * f;
            // The centre is clamped into the raster, so regions at the very edge still read a
            // valid pixel.
            const QPoint q(std::clamp(int(c.x()), 0, size.width() - 1), std::clamp(int(c.y()), 0, size.height() - 1));
            colours[i] = QColor(src.pixel(q));
        }
    }
    return colours;
}

// Everything the pages draw, built by Prepare and read by every page function.
struct Prepared {
    WorkPlanLayout Layout;
    // Meaningful only when HasKey is set.
    WorkPlanKey Key;
    bool HasKey = false; // a tile plan (cells); otherwise cutting templates
    std::vector<CellGeom> Cells;
    std::vector<RegionGeom> Regions;
    // Region indices, larger outlines first, for painting fills.
    std::vector<size_t> RegionFillOrder;
    QImage Cover;
    QString Name;
    // For example "1:2"; see WorkPlanScaleText.
    QString ScaleText;
    QString PaperText;
    QDate Date;
    // At 1:1, from the pixel size and ppi, independent of the plan's scale.
    QSizeF DesignMM; // physical size of the design
    int WidthPx = 0;
    int HeightPx = 0;
    double Ppi = 0.0;
    bool Tint = false;
    // Set by WorkPlanPdf after Prepare, before any page is drawn; Footer prints it.
    int TotalPages = 0;
};

// Three sources are tried in order: the design's own picture, the cell plan rendered with tiles,
// then flat region and cell fills.
QImage CoverPicture(const WorkPlanDesign& design, const Prepared& prep)
{
    const int w = design.WidthPx, h = design.HeightPx;
    // f only shrinks: 4000 by 2000 pixels gives f = 0.4 and a 1600 by 800 picture.
    const double f = std::min(1.0, double(kCoverPictureSide) / std::max(w, h));
    const QSize size(std::max(1, int(std::lround(w * f))), std::max(1, int(std::lround(h * f))));
    QImage picture(size, QImage::Format_RGB32);
    // The white background shows through wherever the source is transparent.
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    bool drawn = false;
    if (!design.Picture.isNull()) {
        // A picture that is wholly transparent (nothing rendered yet) says nothing.
        const QImage argb = design.Picture.convertToFormat(QImage::Format_ARGB32);
        bool any = false;
        // Samples about 200 rows (every row of a short picture) across their full width, stopping
        // at the first pixel that is not fully transparent.
        for (int y = 0; y < argb.height() && !any; y += std::max(1, argb.height() / 200))
            for (int x = 0; x < argb.width() && !any; ++x)
                any = qAlpha(argb.pixel(x, y)) != 0;
        if (any) {
            // size keeps the design's proportions, so stretching into it keeps the picture's
            // aspect.
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), argb);
            drawn = true;
        }
    }
    // Cell coordinates times CellPlanScale are design pixels, so CellPlanScale times f draws them
    // at cover size.
    if (!drawn && prep.HasKey && design.Plan && design.Library) {
        QImage tiles(size, QImage::Format_ARGB32);
        tiles.fill(Qt::transparent);
        DrawCellPlan(*design.Plan, tiles, CellDrawMode::Tiles, design.Library, float(design.CellPlanScale * f));
        p.drawImage(0, 0, tiles);
        drawn = true;
    }
    if (!drawn) {
        p.scale(f, f);
        // The painter is scaled by f, so a pen of 1.5 / f design pixels comes out 1.5 cover pixels
        // wide.
        p.setPen(QPen(QColor(60, 60, 60), 1.5 / f));
        for (size_t i : prep.RegionFillOrder) {
            p.setBrush(prep.Regions[i].Colour);
            p.drawPolygon(prep.Regions[i].Outline);
        }
        p.setPen(Qt::NoPen);
        for (const CellGeom& c : prep.Cells) {
            p.setBrush(c.Colour);
            p.drawPolygon(c.Outline);
        }
    }
    return picture;
}

// ---- drawing on the PDF ----

class Sheet {
public:
    explicit Sheet(QPainter& p) : p_(p) {}

    QPainter& painter() { return p_; }

    void SetFont(double sizeMM, bool bold = false)
    {
        // Millimetres to points: 3 mm gives 3 / 25.4 * 72, about 8.5 pt.
        const double pt = sizeMM / 25.4 * 72.0;
        // Keeps the current font when neither size nor weight changes; the first call always
        // builds one because metrics_ is still null.
        if (metrics_ && pt == fontPt_ && bold == bold_)
            return;
        QFont font(kFontFamily);
        font.setPointSizeF(pt);
        font.setBold(bold);
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        p_.setFont(font);
        // Metrics are taken for the painter's device, so widths come back in device units;
        // TextWidthMM divides them back to millimetres.
        metrics_ = std::make_unique<QFontMetricsF>(font, p_.device());
        fontPt_ = pt;
        bold_ = bold;
    }

    // Needs a prior SetFont call, as Text does, since metrics_ starts null.
    double TextWidthMM(const QString& text) const { return metrics_->horizontalAdvance(text) / kDevPerMM; }

    // Text anchored at `mm` (paper millimetres): `align` combines a horizontal flag (left, centre,
    // right) with a vertical one (top, centre, baseline by default).
    void Text(QPointF mm, const QString& text, Qt::Alignment align = Qt::AlignLeft, const QColor& colour = kInk)
    {
        // Advance width in device units, used to shift the anchor for centre and right alignment.
        const double w = metrics_->horizontalAdvance(text);
        QPointF at = Dev(mm);
        if (align & Qt::AlignHCenter)
            at.rx() -= w / 2.0;
        else if (align & Qt::AlignRight)
            at.rx() -= w;
        if (align & Qt::AlignVCenter)
            at.ry() += (metrics_->ascent() - metrics_->descent()) / 2.0;
        else if (align & Qt::AlignTop)
            at.ry() += metrics_->ascent();
        p_.setPen(colour);
        p_.drawText(at, text);
    }

    // The same turned by `degrees` about the anchor.
    void TurnedText(QPointF mm, double degrees, const QString& text, Qt::Alignment align = Qt::AlignLeft)
    {
        // Saving and restoring the painter keeps the rotation from reaching later drawing.
        p_.save();
        p_.translate(Dev(mm));
        // In Qt's y-down coordinates a positive angle turns clockwise: at 90 an upward arrow
        // points right, at -90 it points left.
        p_.rotate(degrees);
        Text(QPointF(0, 0), text, align);
        p_.restore();
    }

    void Pen(const QColor& colour, double widthMM, Qt::PenStyle style = Qt::SolidLine)
    {
        // Flat caps and miter joins make lines end exactly at their given points, with no extra
        // length beyond them.
        QPen pen(colour, Dev(widthMM), style, Qt::FlatCap, Qt::MiterJoin);
        p_.setPen(pen);
    }

    void Line(QPointF a, QPointF b) { p_.drawLine(Dev(a), Dev(b)); }

private:
    QPainter& p_;
    std::unique_ptr<QFontMetricsF> metrics_;
    double fontPt_ = 0.0;
    bool bold_ = false;
};

// Footer of every page: the scale, a bar to check the printer against, and the page number.
void Footer(Sheet& s, const Prepared& prep, int pageNumber)
{
    const WorkPlanLayout& lay = prep.Layout;
    // y is 8 mm above the paper's foot when the bottom margin is 16 mm.
    const double y = lay.Paper.height() - kMarginBottom / 2.0;
    const double x0 = kMarginSide;
    s.Pen(kInk, 0.3);
    s.Line({x0, y}, {x0 + kScaleBarMM, y});
    // Ticks at 0, 25 and 50 mm, each reaching 1.5 mm above and below the bar.
    for (double x : {x0, x0 + kScaleBarMM / 2.0, x0 + kScaleBarMM})
        s.Line({x, y - 1.5}, {x, y + 1.5});
    s.SetFont(2.6);
    QString bar = QStringLiteral("%1 mm on paper").arg(Num(kScaleBarMM, 0));
    // At scale 0.5 the caption reads "50 mm on paper = 100.0 mm of the design".
    if (std::fabs(prep.Layout.Scale - 1.0) > 1e-9)
        bar += QStringLiteral(" = %1 mm of the design").arg(Num(kScaleBarMM / prep.Layout.Scale, 1));
    s.Text({x0 + kScaleBarMM + 3.0, y}, bar, Qt::AlignLeft | Qt::AlignVCenter);
    s.Text({lay.Paper.width() - kMarginSide, y},
           QStringLiteral("%1 \u00B7 Scale %2 \u00B7 page %3 of %4")
               .arg(prep.Name, prep.ScaleText)
               .arg(pageNumber)
               .arg(prep.TotalPages),
           Qt::AlignRight | Qt::AlignVCenter);
}

void Heading(Sheet& s, const Prepared& prep, const QString& title)
{
    s.SetFont(7.0, true);
    // The title's baseline is 6 mm above the frame's top.
    s.Text({kMarginSide, kMarginTop - 6.0}, title);
    s.SetFont(3.0);
    s.Text({prep.Layout.Paper.width() - kMarginSide, kMarginTop - 6.0}, prep.Name, Qt::AlignRight);
}

void CoverPage(Sheet& s, const Prepared& prep, int pageNumber)
{
    const WorkPlanLayout& lay = prep.Layout;
    QPainter& p = s.painter();
    s.SetFont(10.0, true);
    s.Text({kMarginSide, kMarginTop}, prep.Name, Qt::AlignLeft | Qt::AlignTop);
    s.SetFont(4.0);
    s.Text({kMarginSide, kMarginTop + 14.0}, QStringLiteral("Work plan"), Qt::AlignLeft | Qt::AlignTop);

    QStringList lines;
    lines << QStringLiteral("Finished size: %1 \u00D7 %2 mm (%3 \u00D7 %4 pixels at %5 ppi)")
                 .arg(Num(prep.DesignMM.width(), 1), Num(prep.DesignMM.height(), 1))
                 .arg(prep.WidthPx)
                 .arg(prep.HeightPx)
                 .arg(Num(prep.Ppi, 1));
    if (prep.HasKey) {
        lines << QStringLiteral("Regions: %1 \u00B7 Tiles: %2 \u00B7 Colours: %3")
                     .arg(prep.Regions.size())
                     .arg(prep.Cells.size())
                     .arg(prep.Key.Colours.size());
        lines << QStringLiteral("Tile library: %1 (%2)").arg(prep.Key.LibraryName, prep.Key.TileSize);
        if (prep.Key.CellsWithoutTile > 0)
            lines << QStringLiteral("Cells without a tile (marked \"?\"): %1").arg(prep.Key.CellsWithoutTile);
    } else {
        lines << QStringLiteral("Regions: %1 (cutting templates)").arg(prep.Regions.size());
    }
    // This count covers only the design pages, Columns times Rows.
    lines << QStringLiteral("Plan: %1 pages of %2 at scale %3 (%4 columns \u00D7 %5 rows), %6 mm overlap")
                 .arg(lay.Columns * lay.Rows)
                 .arg(prep.PaperText, prep.ScaleText)
                 .arg(lay.Columns)
                 .arg(lay.Rows)
                 .arg(Num(kWorkPlanOverlapMM, 0));
    lines << QStringLiteral("Date: %1").arg(prep.Date.toString(Qt::ISODate));
    lines << QStringLiteral("Print at actual size (100 %, no fitting to the page); the bar at the foot of "
                            "every page must measure %1 mm.")
                 .arg(Num(kScaleBarMM, 0));

    const double textLine = 6.0;
    // The text block is laid out upward from 6 mm above the bottom margin. On A4 portrait, the
    // five lines of a template plan give 297 - 16 - 6 - 30 = 245 mm, so the picture box runs from
    // 44 mm down with a height of 245 - 44 - 6 = 195 mm.
    const double textTop = lay.Paper.height() - kMarginBottom - 6.0 - textLine * lines.size();
    const QRectF box(kMarginSide, kMarginTop + 24.0, lay.Paper.width() - 2 * kMarginSide,
                     textTop - (kMarginTop + 24.0) - 6.0);
    // With too many lines the box has no room, and the picture is left out.
    if (!prep.Cover.isNull() && box.width() > 0 && box.height() > 0) {
        // Fitted inside the box keeping its aspect, then centred.
        const QSizeF fitted = QSizeF(prep.Cover.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        p.drawImage(Dev(target), prep.Cover);
        s.Pen(kInk, 0.2);
        p.setBrush(Qt::NoBrush);
        p.drawRect(Dev(target));
    }
    s.SetFont(3.4);
    for (int i = 0; i < lines.size(); ++i)
        s.Text({kMarginSide, textTop + textLine * i}, lines[i], Qt::AlignLeft | Qt::AlignTop);
    Footer(s, prep, pageNumber);
}

// Draws the design (cells filled, region outlines) with `toDev` mapping picture pixels to device units.
void MapDesign(QPainter& p, const Prepared& prep, const QTransform& toDev, double mmPerPx)
{
    p.setPen(Qt::NoPen);
    if (!prep.Cells.empty()) {
        for (const CellGeom& c : prep.Cells) {
            p.setBrush(c.Colour);
            p.drawPolygon(toDev.map(c.Outline));
        }
    } else {
        for (size_t i : prep.RegionFillOrder) {
            p.setBrush(prep.Regions[i].Colour);
            p.drawPolygon(toDev.map(prep.Regions[i].Outline));
        }
    }
    p.setBrush(Qt::NoBrush);
    // Outline width is twice the paper millimetres per pixel, kept between 0.1 and 0.3 mm.
    p.setPen(QPen(QColor(40, 40, 40), Dev(std::clamp(mmPerPx * 2.0, 0.1, 0.3))));
    for (const RegionGeom& r : prep.Regions)
        p.drawPolygon(toDev.map(r.Outline));
}

void AssemblyMapPage(Sheet& s, const Prepared& prep, int pageNumber)
{
    const WorkPlanLayout& lay = prep.Layout;
    QPainter& p = s.painter();
    Heading(s, prep, QStringLiteral("Assembly map"));
    s.SetFont(3.0);
    const double noteY = kMarginTop + 1.0;
    s.Text({kMarginSide, noteY},
           QStringLiteral("%1 pages: rows A, B, ... from the top, columns 1, 2, ... from the left.")
               .arg(lay.Columns * lay.Rows),
           Qt::AlignLeft | Qt::AlignTop);
    s.Text({kMarginSide, noteY + 4.5},
           QStringLiteral("Each page repeats %1 mm of its right and lower neighbours (shaded): lay the neighbour "
                          "over that strip, marks on marks.")
               .arg(Num(kWorkPlanOverlapMM, 0)),
           Qt::AlignLeft | Qt::AlignTop);
    const QRectF area(kMarginSide, kMarginTop + 12.0, lay.Paper.width() - 2 * kMarginSide,
                      lay.Paper.height() - kMarginTop - 12.0 - kMarginBottom - 2.0);
    // m fits the whole plan into the area; nothing clamps it, so a small plan is drawn larger than
    // its plan size.
    const double m = std::min(area.width() / lay.PlanSize.width(), area.height() / lay.PlanSize.height());
    // Centred horizontally, aligned to the area's top.
    const QPointF origin(area.left() + (area.width() - lay.PlanSize.width() * m) / 2.0, area.top());
    // plan mm -> paper mm on this page: origin + plan * m
    const double mmPerPx = lay.MMPerPixel * m;
    // Maps picture pixels to device units: scale by mmPerPx, then move to the origin.
    const QTransform toDev(Dev(mmPerPx), 0, 0, Dev(mmPerPx), Dev(origin.x()), Dev(origin.y()));
    const QRectF planOnPaper(origin, lay.PlanSize * m);
    p.save();
    // The clip keeps fills and outlines inside the plan's rectangle; restore removes it before the
    // frame and grid are drawn.
    p.setClipRect(Dev(planOnPaper));
    MapDesign(p, prep, toDev, mmPerPx);
    p.restore();
    s.Pen(kInk, 0.3);
    p.setBrush(Qt::NoBrush);
    p.drawRect(Dev(planOnPaper));

    for (const WorkPlanPage& page : lay.Pages) {
        // The last row's and column's own parts can run past the design, so each is cut to the
        // plan before it is drawn.
        const QRectF own = page.Own.intersected(QRectF(QPointF(0, 0), lay.PlanSize));
        const QRectF r(origin + own.topLeft() * m, own.size() * m);
        s.Pen(kGridLine, 0.35);
        p.setBrush(Qt::NoBrush);
        p.drawRect(Dev(r));
        // Label height is 30 % of the smaller side of the page rectangle, kept between 2 and 12
        // mm.
        const double size = std::clamp(std::min(r.width(), r.height()) * 0.3, 2.0, 12.0);
        s.SetFont(size, true);
        const double w = s.TextWidthMM(page.Label);
        // A translucent white backing, 0.2 times the text size wider on each side, keeps the label
        // readable over the design.
        const QRectF back(r.center() - QPointF(w / 2 + size * 0.2, size * 0.6), QSizeF(w + size * 0.4, size * 1.2));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawRect(Dev(back));
        s.Text(r.center(), page.Label, Qt::AlignHCenter | Qt::AlignVCenter, kGridLine);
    }
    Footer(s, prep, pageNumber);
}

// A circle of kRegistrationRadius crossed by lines reaching 1.5 times the radius from the centre:
// 3.75 mm each way.
void RegistrationMark(Sheet& s, QPointF c)
{
    QPainter& p = s.painter();
    s.Pen(kInk, 0.15);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(Dev(c), Dev(kRegistrationRadius), Dev(kRegistrationRadius));
    const double a = kRegistrationRadius * 1.5;
    s.Line(c - QPointF(a, 0), c + QPointF(a, 0));
    s.Line(c - QPointF(0, a), c + QPointF(0, a));
}

// One design page: the part of the design in its window at the plan's scale.
void DesignPage(Sheet& s, const Prepared& prep, int pageIndex, int pageNumber)
{
    const WorkPlanLayout& lay = prep.Layout;
    // Windows are stored row-major, so pageIndex is Row * Columns + Column.
    const WorkPlanPage& page = lay.Pages[size_t(pageIndex)];
    QPainter& p = s.painter();
    const QRectF frame = lay.Frame;
    const QRectF plan(QPointF(0, 0), lay.PlanSize);
    // Plan millimetres map to paper millimetres 1:1 on a design page, so rectangles keep their
    // size and only move.
    auto paper = [&](QPointF planMM) { return lay.ToPaper(pageIndex, planMM); };
    auto paperRect = [&](const QRectF& planRect) { return QRectF(paper(planRect.topLeft()), planRect.size()); };
    const bool hasRight = page.Column + 1 < lay.Columns;
    const bool hasBelow = page.Row + 1 < lay.Rows;
    const bool hasLeft = page.Column > 0;
    const bool hasAbove = page.Row > 0;

    // px -> device units on this page.
    const double k = lay.MMPerPixel;
    // Moves a plan point to paper. With MMPerPixel 0.5, a window at (170, 0) and the frame at (14,
    // 20), pixel (400, 10) becomes plan (200, 5), and then paper (200 - 156, 5 + 20) = (44, 25).
    const QPointF shift = frame.topLeft() - page.Window.topLeft();
    const QTransform toDev(Dev(k), 0, 0, Dev(k), Dev(shift.x()), Dev(shift.y()));
    // The window in picture pixels, used to skip cells and regions whose boxes miss it.
    const QRectF windowPx(page.Window.topLeft() / k, page.Window.size() / k);

    // The overlap strips, shaded under the design.
    p.setPen(Qt::NoPen);
    p.setBrush(kOverlapWash);
    // The right strip spans the window's full height, corner included.
    if (hasRight)
        p.drawRect(Dev(paperRect(QRectF(QPointF(page.Own.right(), page.Window.top()),
                                        QPointF(page.Window.right(), page.Window.bottom())))));
    // The lower strip stops at Own.right, where the right strip has already shaded the corner.
    if (hasBelow)
        p.drawRect(Dev(paperRect(QRectF(QPointF(page.Window.left(), page.Own.bottom()),
                                        QPointF(page.Own.right(), page.Window.bottom())))));

    p.save();
    // Clips to the window and the picture together, so no design is drawn past either. restore
    // removes the clip before the marks outside the frame.
    p.setClipRect(Dev(paperRect(page.Window.intersected(plan))));
    // Light colours first, then the lines over them.
    if (prep.Tint) {
        p.setPen(Qt::NoPen);
        if (prep.HasKey) {
            for (const CellGeom& c : prep.Cells)
                if (c.Code > 0 && c.Box.intersects(windowPx)) {
                    p.setBrush(Light(c.Colour));
                    p.drawPolygon(toDev.map(c.Outline));
                }
        } else {
            for (size_t i : prep.RegionFillOrder) {
                const RegionGeom& r = prep.Regions[i];
                if (r.Box.intersects(windowPx)) {
                    p.setBrush(Light(r.Colour));
                    p.drawPolygon(toDev.map(r.Outline));
                }
            }
        }
    }
    p.setBrush(Qt::NoBrush);
    // Thin grey cell lines first, then heavier region lines over them.
    if (!prep.Cells.empty()) {
        s.Pen(kCellLine, 0.12);
        for (const CellGeom& c : prep.Cells)
            if (c.Box.intersects(windowPx))
                p.drawPolygon(toDev.map(c.Outline));
    }
    // Region lines are heavier for cutting templates than for tile plans.
    s.Pen(kRegionLine, prep.HasKey ? 0.4 : 0.5);
    for (const RegionGeom& r : prep.Regions)
        if (r.Box.intersects(windowPx))
            p.drawPolygon(toDev.map(r.Outline));
    // The picture's edge.
    s.Pen(kInk, 0.2);
    // Under the clip, only the part of the picture's edge inside the window shows.
    p.drawRect(Dev(paperRect(plan)));

    // Cell codes: every cell whose label point lies in the window (so cells in the overlap strips
    // are printed on both pages, and each is printed once in the part a page owns).
    if (!prep.Cells.empty()) {
        for (const CellGeom& c : prep.Cells) {
            // The label point in plan millimetres; it decides which pages print the code.
            const QPointF at = c.Label * k;
            if (!page.Window.contains(at))
                continue;
            const double side = c.SidePx * k;
            const QString code = c.Code > 0 ? QString::number(c.Code) : QStringLiteral("?");
            // Text height is the least of 3 mm, half the cell's side, and a width fit allowing
            // 0.64 of the height per character. For a 4 mm cell with code "12", min(3, 2, 0.85 * 4
            // / 1.28) gives 2 mm.
            double h = std::min({3.0, 0.5 * side, 0.85 * side / (0.64 * code.size())});
            // Rounded down to a tenth of a millimetre and never below 0.3 mm, so tiny cells still
            // get a code.
            h = std::max(0.3, std::floor(h * 10.0) / 10.0);
            s.SetFont(h);
            s.Text(paper(at), code, Qt::AlignHCenter | Qt::AlignVCenter);
        }
    }

    // Region numbers in the part of each region the page owns.
    const QRectF ownVisible = page.Own.intersected(plan);
    for (const RegionGeom& r : prep.Regions) {
        const QRectF boxMM(r.Box.topLeft() * k, r.Box.size() * k);
        // The quick box test in plan millimetres comes before the costlier clip.
        if (!boxMM.intersects(ownVisible))
            continue;
        QPolygonF poly;
        poly.reserve(r.Outline.size());
        for (const QPointF& q : r.Outline)
            poly << q * k;
        // The outline is clipped to the own part so the label lands in the visible piece.
        const QPolygonF part = ClipToRect(poly, ownVisible);
        // Pieces under 4 square millimetres are skipped.
        if (part.size() < 3 || std::fabs(PolygonArea(part)) < 4.0)
            continue;
        // Candidates are converted back to pixels and rejected when they fall in one of this
        // region's islands: the box test comes first, then the outline.
        const auto [at, room] = LabelPoint(part, [&](QPointF q) {
            const QPointF px = q / k;
            for (size_t n : r.Islands) {
                const RegionGeom& island = prep.Regions[n];
                if (island.Box.contains(px) && Inside(island.Outline, px))
                    return true;
            }
            return false;
        });
        // Less than 1 mm of room to the outline: no number.
        if (room < 1.0)
            continue;
        const QString label = QStringLiteral("R%1").arg(r.Index);
        if (prep.HasKey) {
            // Tile plans: text 0.8 times the room, from 2.5 to 10 mm, in translucent blue over the
            // cell codes.
            const double size = std::clamp(room * 0.8, 2.5, 10.0);
            s.SetFont(std::floor(size * 10.0) / 10.0, true);
            s.Text(paper(at), label, Qt::AlignHCenter | Qt::AlignVCenter, kRegionNumber);
        } else {
            // Templates: text 0.6 times the room, from 2 to 6 mm, floored to a tenth of a
            // millimetre.
            const double size = std::floor(std::clamp(room * 0.6, 2.0, 6.0) * 10.0) / 10.0;
            s.SetFont(size, true);
            const double w = s.TextWidthMM(label);
            const QPointF c = paper(at);
            // The number with a sample of the region's colour before it.
            const QRectF swatch(c.x() - (w + size * 1.2) / 2.0, c.y() - size / 2.0, size, size);
            p.setPen(QPen(kInk, Dev(0.1)));
            p.setBrush(r.Colour);
            p.drawRect(Dev(swatch));
            s.Text({swatch.right() + size * 0.2, c.y()}, label, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    p.restore();

    // Registration marks in the strips shared with the neighbours, at the same design points on
    // both pages.
    auto marksOnVertical = [&](double stripLeft) {
        for (double t : {0.25, 0.75}) {
            // Marks go at a quarter and three quarters of a step from the own part's edge.
            // Neighbours in one row share Own.top and StepY, and the strip lies at the shared
            // edge, so both pages put their marks on the same plan points.
            const double y = page.Own.top() + lay.StepY * t;
            // Marks that would fall past the window's end are left out.
            if (y < page.Window.bottom())
                RegistrationMark(s, paper({stripLeft + kWorkPlanOverlapMM / 2.0, y}));
        }
    };
    auto marksOnHorizontal = [&](double stripTop) {
        for (double t : {0.25, 0.75}) {
            const double x = page.Own.left() + lay.StepX * t;
            if (x < page.Window.right())
                RegistrationMark(s, paper({x, stripTop + kWorkPlanOverlapMM / 2.0}));
        }
    };
    if (hasRight)
        marksOnVertical(page.Own.right());
    if (hasLeft)
        marksOnVertical(page.Own.left());
    if (hasBelow)
        marksOnHorizontal(page.Own.bottom());
    if (hasAbove)
        marksOnHorizontal(page.Own.top());

    // Where the page's own part ends: dashed inside, crop marks outside the window.
    s.Pen(kInk, 0.2, Qt::DashLine);
    const QPointF ownTL = paper(page.Own.topLeft());
    // Without a neighbour on a side, the window's edge marks the end of the own part.
    const QPointF ownBR = paper(QPointF(hasRight ? page.Own.right() : page.Window.right(),
                                        hasBelow ? page.Own.bottom() : page.Window.bottom()));
    // Dashed lines cross the whole frame where the neighbour's sheet is to be laid on.
    if (hasRight)
        s.Line({ownBR.x(), frame.top()}, {ownBR.x(), frame.bottom()});
    if (hasBelow)
        s.Line({frame.left(), ownBR.y()}, {frame.right(), ownBR.y()});
    s.Pen(kInk, 0.15);
    p.setBrush(Qt::NoBrush);
    p.drawRect(Dev(frame));
    s.Pen(kInk, 0.25);
    // Crop marks at both ends of the own part's edges, outside the frame.
    for (double x : {ownTL.x(), ownBR.x()}) {
        s.Line({x, frame.top() - kCropMarkGap}, {x, frame.top() - kCropMarkGap - kCropMarkLength});
        s.Line({x, frame.bottom() + kCropMarkGap}, {x, frame.bottom() + kCropMarkGap + kCropMarkLength});
    }
    for (double y : {ownTL.y(), ownBR.y()}) {
        s.Line({frame.left() - kCropMarkGap, y}, {frame.left() - kCropMarkGap - kCropMarkLength, y});
        s.Line({frame.right() + kCropMarkGap, y}, {frame.right() + kCropMarkGap + kCropMarkLength, y});
    }

    // Label, neighbours, scale.
    s.SetFont(8.0, true);
    // The page label is printed large and bold, with the description line after it.
    s.Text({kMarginSide, kMarginTop - 10.0}, page.Label, Qt::AlignLeft | Qt::AlignVCenter);
    const double labelWidth = s.TextWidthMM(page.Label);
    s.SetFont(3.0);
    s.Text({kMarginSide + labelWidth + 6.0, kMarginTop - 10.0},
           QStringLiteral("%1 \u00B7 page %2 (row %3, column %4) \u00B7 Scale %5")
               .arg(prep.Name, page.Label, WorkPlanRowLabel(page.Row))
               .arg(page.Column + 1)
               .arg(prep.ScaleText),
           Qt::AlignLeft | Qt::AlignVCenter);
    // Row-major lookup; it is called only for neighbours that exist.
    auto neighbour = [&](int dc, int dr) {
        return lay.Pages[size_t((page.Row + dr) * lay.Columns + page.Column + dc)].Label;
    };
    s.SetFont(3.0, true);
    // Only the lower and right notes mention the overlap, because this page carries the strip for
    // those neighbours.
    const QString overlapNote = QStringLiteral(" (%1 mm overlap)").arg(Num(kWorkPlanOverlapMM, 0));
    if (hasAbove)
        s.Text({frame.center().x(), frame.top() - 3.0}, QStringLiteral("\u25B2 ") + neighbour(0, -1),
               Qt::AlignHCenter);
    if (hasBelow)
        s.Text({frame.center().x(), frame.bottom() + 3.0}, QStringLiteral("\u25BC ") + neighbour(0, 1) + overlapNote,
               Qt::AlignHCenter | Qt::AlignTop);
    if (hasLeft)
        s.TurnedText({frame.left() - 3.0, frame.center().y()}, -90.0, QStringLiteral("\u25B2 ") + neighbour(-1, 0),
                     Qt::AlignHCenter);
    if (hasRight)
        s.TurnedText({frame.right() + 3.0, frame.center().y()}, 90.0,
                     QStringLiteral("\u25B2 ") + neighbour(1, 0) + overlapNote, Qt::AlignHCenter);
    Footer(s, prep, pageNumber);
}

// The rows of the key pages: tiles, or regions for cutting templates.
struct KeyColumn {
    QString Title;
    double Width;
    Qt::Alignment Align;
};

// Rows that fit between `top` and 8 mm above the bottom margin, at least one. On A4 portrait, (297
// - 16 - 8 - 40) / 7 gives 33.
int KeyRowsPerPage(const WorkPlanLayout& lay, double rowHeight, double top)
{
    return std::max(1, int((lay.Paper.height() - kMarginBottom - 8.0 - top) / rowHeight));
}

constexpr double kKeyRow = 7.0;
// The header row sits one row above this line.
constexpr double kKeyTop = kMarginTop + 20.0;

// Must match what KeyPages draws, since TotalPages and the footers depend on it.
int KeyPageCount(const Prepared& prep)
{
    const int rows = prep.HasKey ? int(prep.Key.Colours.size()) : int(prep.Regions.size());
    const int per = KeyRowsPerPage(prep.Layout, kKeyRow, kKeyTop);
    // With 33 rows per page, 32 colours plus the totals fit one page (65 / 33 = 1), while 33
    // colours need two (66 / 33 = 2).
    return std::max(1, (rows + 1 + per - 1) / per); // +1: the totals
}

// Draws the key or template table over KeyPageCount pages. The first page follows a newPage from
// the caller, and every later page calls newPage here.
void KeyPages(Sheet& s, const Prepared& prep, const WorkPlanDesign& design, int firstPageNumber, QPdfWriter& writer)
{
    const WorkPlanLayout& lay = prep.Layout;
    QPainter& p = s.painter();
    std::vector<KeyColumn> columns;
    if (prep.HasKey) {
        columns = {{QStringLiteral("Code"), 12, Qt::AlignHCenter}, {QStringLiteral("Tile"), 12, Qt::AlignHCenter},
                   {QStringLiteral("Name"), 34, Qt::AlignLeft},    {QStringLiteral("Colour"), 18, Qt::AlignLeft},
                   {QStringLiteral("Count"), 13, Qt::AlignRight},  {QStringLiteral("Cut"), 11, Qt::AlignRight},
                   {QStringLiteral("Needed"), 14, Qt::AlignRight}, {QStringLiteral("Order"), 13, Qt::AlignRight},
                   {QStringLiteral("Cost raw $"), 22, Qt::AlignRight}, {QStringLiteral("Cost done $"), 22, Qt::AlignRight},
                   {QStringLiteral("Weight kg"), 20, Qt::AlignRight}};
    } else {
        columns = {{QStringLiteral("Region"), 18, Qt::AlignLeft},   {QStringLiteral("Sample"), 14, Qt::AlignHCenter},
                   {QStringLiteral("Colour"), 24, Qt::AlignLeft},   {QStringLiteral("Area cm\u00B2"), 26, Qt::AlignRight},
                   {QStringLiteral("Width mm"), 24, Qt::AlignRight}, {QStringLiteral("Height mm"), 24, Qt::AlignRight}};
    }
    double tableWidth = 0.0;
    for (const KeyColumn& c : columns)
        tableWidth += c.Width;
    // Columns shrink in proportion when the table is wider than the text width, and are never
    // widened: the key's 191 mm on A4 portrait's 182 mm gives a factor of about 0.953.
    const double scaleX = std::min(1.0, (lay.Paper.width() - 2 * kMarginSide) / tableWidth);
    for (KeyColumn& c : columns)
        c.Width *= scaleX;

    const int rowCount = prep.HasKey ? int(prep.Key.Colours.size()) : int(prep.Regions.size());
    const int per = KeyRowsPerPage(lay, kKeyRow, kKeyTop);
    const int pages = KeyPageCount(prep);
    // Uses millimetres per pixel at 1:1, so the template sizes are real-world sizes, whatever the
    // plan's scale.
    const double mmPerPx = 25.4 / prep.Ppi;

    // x is the sum of the widths of the columns to the left; text is centred vertically in the row
    // and padded 1.5 mm from the left or right edge.
    auto cellText = [&](int col, double y, const QString& text) {
        double x = kMarginSide;
        for (int i = 0; i < col; ++i)
            x += columns[size_t(i)].Width;
        const KeyColumn& c = columns[size_t(col)];
        const double pad = 1.5;
        QPointF at(x + pad, y + kKeyRow / 2.0);
        if (c.Align & Qt::AlignHCenter)
            at.setX(x + c.Width / 2.0);
        else if (c.Align & Qt::AlignRight)
            at.setX(x + c.Width - pad);
        s.Text(at, text, (c.Align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    };
    auto swatchRect = [&](int col, double y) {
        double x = kMarginSide;
        for (int i = 0; i < col; ++i)
            x += columns[size_t(i)].Width;
        // The swatch is 5.4 mm square, 0.8 mm below the row's top, centred in its column.
        const double side = kKeyRow - 1.6;
        return QRectF(x + (columns[size_t(col)].Width - side) / 2.0, y + 0.8, side, side);
    };

    // row runs on across pages, so each page continues where the last one stopped.
    int row = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        Heading(s, prep, prep.HasKey ? QStringLiteral("Colour key and bill of materials")
                                     : QStringLiteral("Cutting templates"));
        s.SetFont(3.0);
        if (prep.HasKey) {
            s.Text({kMarginSide, kMarginTop + 1.0},
                   QStringLiteral("Library %1, tiles %2. Per 1000 tiles: raw %3 $, done %4 $, %5 kg.")
                       .arg(prep.Key.LibraryName, prep.Key.TileSize, Num(prep.Key.CostRawPer1000, 2),
                            Num(prep.Key.CostDonePer1000, 2), Num(prep.Key.WeightPer1000, 2)),
                   Qt::AlignLeft | Qt::AlignTop);
            const QString packs = prep.Key.PackSize > 0
                                      ? QStringLiteral(", ordered in packs of %1 tiles").arg(prep.Key.PackSize)
                                      : QString();
            s.Text({kMarginSide, kMarginTop + 6.0},
                   QStringLiteral("The code printed in each cell is the colour's code in this key."),
                   Qt::AlignLeft | Qt::AlignTop);
            s.Text({kMarginSide, kMarginTop + 10.5},
                   QStringLiteral("Needed: whole tiles + cut pieces / %1 (a larger piece takes a tile), plus %2 % waste%3.")
                       .arg(prep.Key.PiecesPerTile)
                       .arg(Num(prep.Key.WastePercent, 1), packs),
                   Qt::AlignLeft | Qt::AlignTop);
        } else {
            s.Text({kMarginSide, kMarginTop + 1.0},
                   QStringLiteral("Each region is a template: cut the piece along its outline in the colour shown."),
                   Qt::AlignLeft | Qt::AlignTop);
        }
        // Header row.
        double y = kKeyTop - kKeyRow;
        s.SetFont(2.8, true);
        for (int c = 0; c < int(columns.size()); ++c)
            cellText(c, y, columns[size_t(c)].Title);
        s.Pen(kInk, 0.3);
        s.Line({kMarginSide, kKeyTop}, {kMarginSide + tableWidth * scaleX, kKeyTop});
        y = kKeyTop;
        s.SetFont(2.8);
        // Fills at most `per` rows, stopping when rows run out.
        for (int i = 0; i < per && row < rowCount; ++i, ++row, y += kKeyRow) {
            if (prep.HasKey) {
                const WorkPlanColour& k = prep.Key.Colours[size_t(row)];
                cellText(0, y, QString::number(k.Code));
                const QRectF sw = swatchRect(1, y);
                // Shows the tile's picture from the library sheet when there is one, otherwise a
                // flat square in the colour.
                const QRect src = design.Library ? design.Library->TileSourceRect(k.Tile) : QRect();
                if (!src.isEmpty()) {
                    const QImage tile = design.Library->TileSheet().copy(src).scaled(
                        48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    p.drawImage(Dev(sw), tile.convertToFormat(QImage::Format_RGB32));
                } else {
                    p.setPen(Qt::NoPen);
                    p.setBrush(ColourOf(k.Color));
                    p.drawRect(Dev(sw));
                }
                s.Pen(kInk, 0.1);
                p.setBrush(Qt::NoBrush);
                p.drawRect(Dev(sw));
                s.SetFont(2.8);
                cellText(2, y, k.Name);
                cellText(3, y, ColorHex(k.Color));
                cellText(4, y, QString::number(k.Count));
                cellText(5, y, QString::number(k.Cut));
                cellText(6, y, QString::number(k.Needed));
                cellText(7, y, QString::number(k.Order));
                cellText(8, y, Num(k.CostRaw, 2));
                cellText(9, y, Num(k.CostDone, 2));
                cellText(10, y, Num(k.Weight, 2));
            } else {
                const RegionGeom& r = prep.Regions[size_t(row)];
                cellText(0, y, QStringLiteral("R%1").arg(r.Index));
                const QRectF sw = swatchRect(1, y);
                p.setPen(QPen(kInk, Dev(0.1)));
                p.setBrush(r.Colour);
                p.drawRect(Dev(sw));
                cellText(2, y, r.Colour.name(QColor::HexRgb).toUpper());
                // Square pixels to square centimetres: at 100 ppi, 10000 pixels times 0.254
                // squared is 645.16 mm², printed as "6.5".
                cellText(3, y, Num(r.AreaPx * mmPerPx * mmPerPx / 100.0, 1));
                cellText(4, y, Num(r.Box.width() * mmPerPx, 1));
                cellText(5, y, Num(r.Box.height() * mmPerPx, 1));
            }
            s.Pen(QColor(190, 190, 190), 0.1);
            s.Line({kMarginSide, y + kKeyRow}, {kMarginSide + tableWidth * scaleX, y + kKeyRow});
        }
        // The totals row follows the last row, on the last page only. When the rows exactly fill a
        // page, KeyPageCount's extra row puts the totals alone at the top of one more page.
        if (row >= rowCount && page == pages - 1) {
            s.Pen(kInk, 0.3);
            s.Line({kMarginSide, y}, {kMarginSide + tableWidth * scaleX, y});
            s.SetFont(2.8, true);
            if (prep.HasKey) {
                cellText(0, y, QStringLiteral("Total"));
                cellText(2, y, QStringLiteral("%1 colours").arg(prep.Key.Colours.size()));
                cellText(4, y, QString::number(prep.Key.TotalTiles));
                cellText(5, y, QString::number(prep.Key.TotalCut));
                cellText(6, y, QString::number(prep.Key.TotalNeeded));
                cellText(7, y, QString::number(prep.Key.TotalOrder));
                cellText(8, y, Num(prep.Key.CostRaw, 2));
                cellText(9, y, Num(prep.Key.CostDone, 2));
                cellText(10, y, Num(prep.Key.Weight, 2));
                if (prep.Key.CellsWithoutTile > 0) {
                    s.SetFont(2.8);
                    s.Text({kMarginSide, y + kKeyRow * 1.6},
                           QStringLiteral("Cells without a tile (code \"?\"): %1").arg(prep.Key.CellsWithoutTile));
                }
            } else {
                double area = 0.0;
                for (const RegionGeom& r : prep.Regions)
                    area += r.AreaPx;
                cellText(0, y, QStringLiteral("Total"));
                cellText(2, y, QStringLiteral("%1 regions").arg(prep.Regions.size()));
                cellText(3, y, Num(area * mmPerPx * mmPerPx / 100.0, 1));
            }
        }
        // Page numbers continue from firstPageNumber, one per key page.
        Footer(s, prep, firstPageNumber + page);
    }
}

Prepared Prepare(const WorkPlanDesign& design, const WorkPlanOptions& options)
{
    Prepared prep;
    // Throws on a size, resolution or scale out of range, or on too many pages, before any other
    // work.
    prep.Layout = MakeWorkPlanLayout(design, options);
    prep.Name = design.Name.isEmpty() ? QStringLiteral("untitled") : design.Name;
    prep.ScaleText = WorkPlanScaleText(options.Scale);
    prep.PaperText = QStringLiteral("%1 %2")
                         .arg(options.Paper == WorkPlanPaper::A4       ? QStringLiteral("A4")
                              : options.Paper == WorkPlanPaper::Letter ? QStringLiteral("Letter")
                                                                       : QStringLiteral("A3"),
                              options.Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    // An invalid date in the options means today's date.
    prep.Date = options.Date.isValid() ? options.Date : QDate::currentDate();
    prep.WidthPx = design.WidthPx;
    prep.HeightPx = design.HeightPx;
    prep.Ppi = design.Ppi;
    prep.DesignMM = QSizeF(design.WidthPx * 25.4 / design.Ppi, design.HeightPx * 25.4 / design.Ppi);
    prep.Tint = options.TintCells;

    if (design.Network) {
        const auto& regions = design.Network->CrackRegions;
        for (size_t i = 0; i < regions.size(); ++i) {
            const TcrackRegion& r = regions[i];
            // Outlines with fewer than 3 points are skipped, but Index keeps the network position,
            // so the R numbers match the network.
            if (r.pn.size() < 3)
                continue;
            RegionGeom g;
            g.Index = int(i);
            g.Outline.reserve(qsizetype(r.pn.size()));
            for (const TPointF& q : r.pn)
                g.Outline << QPointF(q.x, q.y);
            g.Box = g.Outline.boundingRect();
            // Full outline area; islands are subtracted further down.
            g.AreaPx = std::fabs(PolygonArea(g.Outline));
            prep.Regions.push_back(std::move(g));
        }
    }
    // Taken from the full outline areas, before any islands are subtracted.
    prep.RegionFillOrder = FillOrder(prep.Regions);
    // Islands: a smaller region within another's box whose inside point lies inside the other's
    // outline. Their area is not the outer region's.
    std::vector<std::optional<QPointF>> insidePoint(prep.Regions.size());
    // Compares every region with every other. Each region's well-inside point is computed once, on
    // first need, and cached.
    for (RegionGeom& outer : prep.Regions) {
        for (size_t n = 0; n < prep.Regions.size(); ++n) {
            const RegionGeom& inner = prep.Regions[n];
            // The strict comparison keeps regions of equal area from being islands of each other.
            if (&inner == &outer || !(inner.AreaPx < outer.AreaPx) || !outer.Box.contains(inner.Box))
                continue;
            if (!insidePoint[n])
                insidePoint[n] = LabelPoint(inner.Outline, [](QPointF) { return false; }).first;
            if (Inside(outer.Outline, *insidePoint[n]))
                outer.Islands.push_back(n);
        }
    }
    // Only the outermost islands count: an island's own islands are already inside its outline.
    std::vector<double> outlineArea(prep.Regions.size());
    for (size_t i = 0; i < prep.Regions.size(); ++i)
        outlineArea[i] = prep.Regions[i].AreaPx;
    // An island is direct when no other island of the same outer region contains it. If A holds B
    // and B holds C, then A loses B's area only and B loses C's, so A's net area is A - B.
    for (RegionGeom& outer : prep.Regions) {
        for (size_t n : outer.Islands) {
            bool direct = true;
            for (size_t m : outer.Islands)
                direct = direct && std::find(prep.Regions[m].Islands.begin(), prep.Regions[m].Islands.end(), n) ==
                                       prep.Regions[m].Islands.end();
            if (direct)
                outer.AreaPx -= outlineArea[n];
        }
    }
    const bool hasCells = design.Plan && design.Plan->CellCount() > 0;
    // Throws when there are neither cells nor regions, since there is nothing to lay out.
    if (!hasCells && prep.Regions.empty())
        throw Error(QStringLiteral("%1: nothing to plan: the design has no regions and no tile cells").arg(prep.Name));
    // Only template plans need the regions' average source colours.
    if (!hasCells) {
        const std::vector<QColor> colours =
            RegionColours(prep.Regions, design.Source, QSize(design.WidthPx, design.HeightPx));
        for (size_t i = 0; i < prep.Regions.size(); ++i)
            prep.Regions[i].Colour = colours[i];
    }

    if (hasCells) {
        prep.HasKey = true;
        // With no library, the key is built from an empty one.
        const TTileLib empty;
        const TTileLib& lib = design.Library ? design.Library->CurrentLib() : empty;
        prep.Key = MakeWorkPlanKey(*design.Plan, lib, design.Order);
        const float cs = design.CellPlanScale;
        prep.Cells.reserve(size_t(design.Plan->CellCount()));
        for (const TCell& cell : design.Plan->Cells) {
            CellGeom g;
            // The stored outline count is clamped to the fixed point array's size.
            const int n = std::clamp(cell.OutlineCount, 0, kCellShapePoints);
            for (int i = 0; i < n; ++i)
                g.Outline << QPointF(double(cell.Outline[i].x) * cs, double(cell.Outline[i].y) * cs);
            g.Box = g.Outline.boundingRect();
            g.Label = WorkPlanCellLabelPoint(cell, cs);
            g.SidePx = std::min(g.Box.width(), g.Box.height());
            if (cell.HalfSize > 0.0f)
                g.SidePx = std::min(g.SidePx, 2.0 * double(cell.HalfSize) * cs);
            g.Code = prep.Key.CodeOf(cell.Tile);
            // Codes run from 1 in key order, so code c is entry c - 1. Cells without a tile keep
            // their own fill colour.
            g.Colour = g.Code > 0 ? ColourOf(prep.Key.Colours[size_t(g.Code - 1)].Color)
                                  : QColor::fromRgba(cell.FillColor);
            prep.Cells.push_back(std::move(g));
        }
    }
    // Made last, because its fallbacks draw the region colours and the cells set above.
    prep.Cover = CoverPicture(design, prep);
    return prep;
}

} // namespace

// ---- public ----

int WorkPlanLayout::PageAt(QPointF p) const
{
    const int c = std::clamp(int(std::floor(p.x() / StepX)), 0, Columns - 1);
    const int r = std::clamp(int(std::floor(p.y() / StepY)), 0, Rows - 1);
    return r * Columns + c;
}

QPointF WorkPlanLayout::ToPaper(int page, QPointF plan) const
{
    return Frame.topLeft() + (plan - Pages[size_t(page)].Window.topLeft());
}

int WorkPlanKey::CodeOf(int tile) const
{
    // Negative or unknown tile indices give 0, the code for no tile.
    if (tile < 0 || tile >= int(TileCode.size()))
        return 0;
    return TileCode[size_t(tile)];
}

WorkPlanKey MakeWorkPlanKey(const CellPlan& plan, const TTileLib& lib, const OrderOptions& options)
{
    // The one place that reads the bill: the bill to order from, as the Bill of Materials shows it.
    const OrderBill bill = MakeOrderBill(plan, lib, options);
    WorkPlanKey key;
    key.LibraryName = bill.LibraryName;
    key.TileSize = bill.TileSize;
    // One slot per library tile, 0 for tiles the bill does not list.
    key.TileCode.assign(size_t(lib.Count()), 0);
    key.CostRawPer1000 = lib.Head.CostRaw;
    key.CostDonePer1000 = lib.Head.CostDone;
    key.WeightPer1000 = lib.Head.Weight;
    key.PackSize = bill.PackSize;
    key.PackText = bill.PackText;
    key.PiecesPerTile = options.PiecesPerTile;
    key.WastePercent = options.WastePercent;
    for (const OrderLine& line : bill.Lines) {
        WorkPlanColour c;
        // Codes are 1-based and follow the bill's line order.
        c.Code = int(key.Colours.size()) + 1;
        c.Tile = line.Tile;
        c.Name = line.Name;
        c.Color = line.Color;
        // Count is whole tiles plus cut ones.
        c.Count = line.Whole + line.Cut;
        c.Cut = line.Cut;
        c.Needed = line.Needed;
        c.Packs = line.Packs;
        c.Order = line.Order;
        c.CostRaw = line.CostRaw;
        c.CostDone = line.CostDone;
        c.Weight = line.Weight;
        key.TileCode[size_t(line.Tile)] = c.Code;
        key.Colours.push_back(std::move(c));
    }
    key.TotalTiles = bill.Total.Whole + bill.Total.Cut;
    key.TotalCut = bill.Total.Cut;
    key.TotalNeeded = bill.Total.Needed;
    key.TotalOrder = bill.Total.Order;
    key.CellsWithoutTile = bill.CellsWithoutTile;
    key.CostRaw = bill.Total.CostRaw;
    key.CostDone = bill.Total.CostDone;
    key.Weight = bill.Total.Weight;
    return key;
}

QString WorkPlanRowLabel(int row)
{
    QString label;
    // Bijective base 26: row 0 is "A", row 25 is "Z", row 26 is "AA" (n = 27 gives d = 0, then n =
    // 1 gives d = 0 again), and row 27 is "AB".
    int n = row + 1;
    while (n > 0) {
        const int d = (n - 1) % 26;
        label.prepend(QChar(u'A' + d));
        n = (n - 1) / 26;
    }
    return label;
}

QString WorkPlanScaleText(double scale)
{
    auto num = [](double v) {
        // Formats with three decimals, then drops trailing zeros and a bare point: 2.000 becomes
        // "2" and 2.500 becomes "2.5".
        QString t = QString::number(v, 'f', 3);
        while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
            t.chop(1);
        return t;
    };
    // Scales of 1 or less are shown as 1:n, so 0.5 gives "1:2" and 1 gives "1:1"; larger scales
    // are shown as n:1, so 2.5 gives "2.5:1".
    if (scale <= 1.0)
        return QStringLiteral("1:") + num(1.0 / scale);
    return num(scale) + QStringLiteral(":1");
}

QSizeF WorkPlanPaperSize(WorkPlanPaper paper, bool landscape)
{
    QSizeF size;
    switch (paper) {
    case WorkPlanPaper::A4: size = QSizeF(210.0, 297.0); break;
    case WorkPlanPaper::Letter: size = QSizeF(215.9, 279.4); break;
    case WorkPlanPaper::A3: size = QSizeF(297.0, 420.0); break;
    }
    return landscape ? size.transposed() : size;
}

WorkPlanPaper ParseWorkPlanPaper(const QString& text)
{
    // Case and surrounding spaces are ignored; any other text throws.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("a4"))
        return WorkPlanPaper::A4;
    if (t == QLatin1String("letter"))
        return WorkPlanPaper::Letter;
    if (t == QLatin1String("a3"))
        return WorkPlanPaper::A3;
    throw Error(QStringLiteral("--paper: expected A4, Letter or A3, got \"%1\"").arg(text));
}

WorkPlanLayout MakeWorkPlanLayout(const WorkPlanDesign& design, const WorkPlanOptions& options)
{
    // The negated comparison also rejects a NaN resolution.
    if (design.WidthPx <= 0 || design.HeightPx <= 0 || !(design.Ppi > 0.0) || !std::isfinite(design.Ppi))
        throw Error(QStringLiteral("%1: the design needs a positive size and resolution (%2 x %3 pixels at %4 ppi)")
                        .arg(design.Name)
                        .arg(design.WidthPx)
                        .arg(design.HeightPx)
                        .arg(design.Ppi));
    // Written negated so that a NaN scale fails the test too.
    if (!(options.Scale >= kMinWorkPlanScale && options.Scale <= kMaxWorkPlanScale))
        throw Error(QStringLiteral("--scale: expected a number from %1 to %2, got %3")
                        .arg(kMinWorkPlanScale)
                        .arg(kMaxWorkPlanScale)
                        .arg(options.Scale));
    WorkPlanLayout lay;
    lay.Paper = WorkPlanPaperSize(options.Paper, options.Landscape);
    // The frame is the paper minus the margins; a window of the plan fills it 1:1.
    lay.Frame = QRectF(kMarginSide, kMarginTop, lay.Paper.width() - 2 * kMarginSide,
                       lay.Paper.height() - kMarginTop - kMarginBottom);
    lay.Scale = options.Scale;
    // At 300 ppi and scale 1, about 0.0847 mm per pixel.
    lay.MMPerPixel = 25.4 / design.Ppi * options.Scale;
    lay.PlanSize = QSizeF(design.WidthPx * lay.MMPerPixel, design.HeightPx * lay.MMPerPixel);
    // Neighbouring windows start one step apart, so each pair shares a strip of
    // kWorkPlanOverlapMM.
    lay.StepX = lay.Frame.width() - kWorkPlanOverlapMM;
    lay.StepY = lay.Frame.height() - kWorkPlanOverlapMM;
    // Columns so that the last page's window (own part plus the strip it has no neighbour for)
    // reaches the design's edge; a hair of rounding does not add a page.
    auto count = [](double plan, double frame, double step) {
        if (plan <= frame + 1e-6)
            return 1.0;
        // One page takes a full frame, and each further page adds a step. For instance, a 400 mm
        // plan with a 182 mm frame and a 170 mm step needs 1 + ceil(218 / 170) = 3 columns. The
        // small epsilons keep rounding noise from adding a page.
        return std::ceil((plan - frame) / step - 1e-9) + 1.0;
    };
    const double cols = count(lay.PlanSize.width(), lay.Frame.width(), lay.StepX);
    const double rows = count(lay.PlanSize.height(), lay.Frame.height(), lay.StepY);
    // Checked in doubles before the int conversion, so a huge plan cannot overflow the count.
    if (cols * rows > kMaxWorkPlanPages)
        throw Error(QStringLiteral("%1: the plan would need %2 pages at scale %3 (at most %4): choose a smaller scale "
                                   "or larger paper")
                        .arg(design.Name)
                        .arg(cols * rows, 0, 'f', 0)
                        .arg(WorkPlanScaleText(options.Scale))
                        .arg(kMaxWorkPlanPages));
    lay.Columns = int(cols);
    lay.Rows = int(rows);
    for (int r = 0; r < lay.Rows; ++r) {
        for (int c = 0; c < lay.Columns; ++c) {
            WorkPlanPage page;
            page.Label = WorkPlanRowLabel(r) + QString::number(c + 1);
            page.Column = c;
            page.Row = r;
            const QPointF topLeft(c * lay.StepX, r * lay.StepY);
            page.Window = QRectF(topLeft, lay.Frame.size());
            // Every own part is one step long, except in the last column or row, where it spans
            // the whole frame because no neighbour takes the strip.
            page.Own = QRectF(topLeft, QSizeF(c + 1 < lay.Columns ? lay.StepX : lay.Frame.width(),
                                              r + 1 < lay.Rows ? lay.StepY : lay.Frame.height()));
            lay.Pages.push_back(page);
        }
    }
    return lay;
}

QPointF WorkPlanCellLabelPoint(const TCell& cell, float cellPlanScale)
{
    // The cell's sample centre, in cell-plan units, scaled into picture pixels as the cell
    // outlines are.
    const TPointF c = CellSampleCentre(cell);
    return QPointF(double(c.x) * cellPlanScale, double(c.y) * cellPlanScale);
}

QByteArray WorkPlanPdf(const WorkPlanDesign& design, const WorkPlanOptions& options, WorkPlanSummary* summary)
{
    Prepared prep = Prepare(design, options);
    // Cover and assembly map, then one page per window, then the key pages; the drawing order
    // below must produce the same count.
    const int designPages = prep.Layout.Columns * prep.Layout.Rows;
    const int keyPages = KeyPageCount(prep);
    prep.TotalPages = 2 + designPages + keyPages;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in this scope, so it is gone, after painter.end() has finished the
        // document, before the buffer is read.
        QPdfWriter writer(&buffer);
        // Matches kDeviceDpi, so Dev() values are the writer's device units.
        writer.setResolution(int(kDeviceDpi));
        writer.setCreator(QStringLiteral("Tessarine"));
        writer.setTitle(QStringLiteral("%1 \u2013 work plan").arg(prep.Name));
        const QPageSize pageSize(options.Paper == WorkPlanPaper::A4       ? QPageSize::A4
                                 : options.Paper == WorkPlanPaper::Letter ? QPageSize::Letter
                                                                          : QPageSize::A3);
        // Zero margins put the device origin at the paper's corner, so every position in
        // millimetres is measured from the paper's edge.
        if (!writer.setPageLayout(QPageLayout(pageSize, options.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                              QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter)))
            throw Error(QStringLiteral("the PDF page layout could not be set"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(QStringLiteral("the PDF could not be started"));
        painter.setRenderHint(QPainter::Antialiasing);
        Sheet sheet(painter);
        int number = 1;
        CoverPage(sheet, prep, number++);
        // Each page after the first is opened here before it is drawn; KeyPages opens its own
        // later pages.
        writer.newPage();
        AssemblyMapPage(sheet, prep, number++);
        for (int i = 0; i < designPages; ++i) {
            writer.newPage();
            DesignPage(sheet, prep, i, number++);
        }
        writer.newPage();
        KeyPages(sheet, prep, design, number, writer);
        painter.end();
    }
    if (summary) {
        summary->Pages = prep.TotalPages;
        summary->DesignPages = designPages;
        summary->Columns = prep.Layout.Columns;
        summary->Rows = prep.Layout.Rows;
        summary->Regions = int(prep.Regions.size());
        summary->Cells = int(prep.Cells.size());
        // For cutting templates, each region counts as one colour.
        summary->Colours = prep.HasKey ? int(prep.Key.Colours.size()) : int(prep.Regions.size());
        summary->CellsWithoutTile = prep.HasKey ? prep.Key.CellsWithoutTile : 0;
    }
    return buffer.data();
}

WorkPlanSummary SaveWorkPlan(const WorkPlanDesign& design, const WorkPlanOptions& options, const QString& path)
{
    WorkPlanSummary summary;
    // The PDF is built fully in memory first; if building throws, this function writes nothing to
    // `path`.
    const QByteArray pdf = WorkPlanPdf(design, options, &summary);
    WriteFileAtomic(path, pdf);
    return summary;
}

QString DefaultWorkPlanPath(const QString& workplanFolder, const QString& projectName)
{
    // The project name is passed through SafeFileName, and ".pdf" is appended inside the folder.
    return QDir(workplanFolder).filePath(SafeFileName(projectName) + QStringLiteral(".pdf"));
}

} // namespace tess
