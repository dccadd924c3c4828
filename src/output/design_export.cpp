/*
 * Turns a DesignExport into a true-size SVG text or a one-page PDF. Both paths first run
 * CheckDesignExport, convert picture pixels to millimetres with ExportScale, and then draw the
 * same four layers in the same order: frame, crack paths, region numbers, then cells with their
 * tile codes. The helpers above the exported functions (number formatting, tile codes, cell
 * outlines and text sizes) and RegionLabelPoint are shared by both writers. The SVG is built whole
 * in memory before anything is written; the PDF is painted into a QSaveFile that is committed only
 * after the painter has finished.
 */
#include "output/design_export.h"

#include "base/binary_io.h"
#include "base/error.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

namespace tess {

namespace {

// Stroke widths and text sizes, millimetres.
constexpr double kFrameStroke = 0.2;
constexpr double kPathStroke = 0.1;
constexpr double kCellStroke = 0.05;
constexpr double kRegionText = 4.0;
constexpr double kCellTextMax = 2.0;

// A number in millimetres with four decimals, trailing zeros dropped ("12.5", "0").
QByteArray Mm(double v)
{
    // Values that round to zero at four decimals become "0". Without this check, -0.00001 would
    // print as "-0.0000" and be trimmed to "-0".
    if (std::fabs(v) < 0.00005)
        return "0";
    QByteArray t = QByteArray::number(v, 'f', 4);
    // Trailing zeros are trimmed only as far as the decimal point. For example, 12.5 gives
    // "12.5000" and then "12.5", and 10 gives "10.0000", then "10.", then "10", so zeros in the
    // integer part are kept.
    while (t.endsWith('0'))
        t.chop(1);
    if (t.endsWith('.'))
        t.chop(1);
    return t;
}

QByteArray Escaped(const QString& text)
{
    // The escaping covers quotes as well as &, < and >, so the same bytes can go inside a
    // double-quoted attribute and inside text content.
    return text.toHtmlEscaped().toUtf8();
}

QString CodeOf(const DesignExport& d, int tile)
{
    // A negative index means the cell has no tile. The empty result tells both writers to omit the
    // label and the text. Without a TileCode callback, tile 7 becomes "T7".
    if (tile < 0)
        return {};
    if (d.TileCode)
        return d.TileCode(tile);
    return QStringLiteral("T%1").arg(tile);
}

// A cell's outline in picture pixels; empty when it has none.
std::vector<TPointF> CellOutline(const TCell& cell, float scale)
{
    std::vector<TPointF> out;
    // The count is clamped to 0 .. kCellShapePoints, so a negative count yields an empty outline.
    // Each point is scaled from cell-plan units to picture pixels.
    const int n = std::clamp(cell.OutlineCount, 0, kCellShapePoints);
    for (int i = 0; i < n; ++i)
        out.push_back(TPointF{cell.Outline[i].x * scale, cell.Outline[i].y * scale});
    return out;
}

// The size of a cell's code text: a third of its smaller side, at most kCellTextMax.
double CellTextSize(const TCell& cell, double k, float scale)
{
    // HalfSize × scale × k is half the cell's side in millimetres, so × 0.66 is about a third of
    // the full side. For example, HalfSize 3, scale 2 and k 0.5 give 1.98 mm. The result is kept
    // within 0.2 .. 2 mm.
    return std::min(kCellTextMax, std::max(0.2, double(cell.HalfSize) * double(scale) * k * 0.66));
}

} // namespace

double ExportScale(float ppi)
{
    // The negated comparison also rejects NaN, and isfinite rejects infinity. The header's default
    // of 50.8 ppi gives 0.5 mm per pixel.
    if (!(ppi > 0.0f) || !std::isfinite(ppi))
        throw Error(QStringLiteral("cannot export at a drawing resolution of %1 pixels per inch").arg(double(ppi)));
    return 25.4 / double(ppi);
}

void CheckDesignExport(const DesignExport& d)
{
    if (d.WidthPx <= 0 || d.HeightPx <= 0)
        throw Error(QStringLiteral("cannot export a design of %1 x %2 pixels").arg(d.WidthPx).arg(d.HeightPx));
    // Called only for its check; the returned scale is not needed here.
    ExportScale(d.PPI);
    if (!d.Network)
        throw Error(QStringLiteral("cannot export a design without its crack network"));
    // Written as a negated comparison so that NaN fails along with zero and negative scales.
    if (!(d.CellPlanScale > 0.0f))
        throw Error(QStringLiteral("cannot export cells at a cell-plan scale of %1").arg(double(d.CellPlanScale)));
}

TPointF RegionLabelPoint(const TcrackRegion& region)
{
    // Shoelace centroid: c is the cross product of each point with the next, a sums to twice the
    // signed area, and the centroid is the weighted sum / (3a). For the square (0,0) (1,0) (1,1)
    // (0,1) (0,0): a = 2 and cx = cy = 3, giving (0.5, 0.5). Either winding works, since the sign
    // cancels.
    double a = 0.0, cx = 0.0, cy = 0.0;
    const size_t n = region.pn.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const TPointF p = region.pn[i], q = region.pn[i + 1];
        const double c = double(p.x) * double(q.y) - double(q.x) * double(p.y);
        a += c;
        cx += (double(p.x) + double(q.x)) * c;
        cy += (double(p.y) + double(q.y)) * c;
    }
    // Outlines with fewer than two points, or collinear points, have no area, so the label goes to
    // the middle of the bounding box.
    if (std::fabs(a) < 1e-9)
        return TPointF{(region.bound.Left + region.bound.Right) / 2, (region.bound.Top + region.bound.Bottom) / 2};
    return TPointF{float(cx / (3.0 * a)), float(cy / (3.0 * a))};
}

QByteArray DesignSvg(const DesignExport& d)
{
    CheckDesignExport(d);
    const double k = ExportScale(d.PPI);
    const double w = d.WidthPx * k, h = d.HeightPx * k;
    // Formats a picture-pixel point as "x,y" in millimetres, for both path data and polygon
    // points.
    auto xy = [&](TPointF p) { return Mm(double(p.x) * k) + ',' + Mm(double(p.y) * k); };

    QByteArray s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\"\n";
    // Width and height in mm with a viewBox of the same numbers make one user unit one millimetre,
    // so every coordinate below is just pixels × k.
    s += "     width=\"" + Mm(w) + "mm\" height=\"" + Mm(h) + "mm\" viewBox=\"0 0 " + Mm(w) + ' ' + Mm(h) + "\">\n";
    s += "  <title>Tessarine design, " + QByteArray::number(d.WidthPx) + " x " + QByteArray::number(d.HeightPx) +
         " pixels at " + QByteArray::number(double(d.PPI), 'g', 6) + " ppi</title>\n";

    s += "  <g id=\"frame\" inkscape:groupmode=\"layer\" inkscape:label=\"Frame\" fill=\"none\" stroke=\"#0000ff\" "
         "stroke-width=\"" + Mm(kFrameStroke) + "\">\n";
    s += "    <rect x=\"0\" y=\"0\" width=\"" + Mm(w) + "\" height=\"" + Mm(h) + "\"/>\n";
    s += "  </g>\n";

    s += "  <g id=\"crack-paths\" inkscape:groupmode=\"layer\" inkscape:label=\"Crack paths\" fill=\"none\" "
         "stroke=\"#000000\" stroke-width=\"" + Mm(kPathStroke) + "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
    for (const TcrackPathA& path : d.Network->CrackPaths) {
        // A path with fewer than two points has no segment to draw; skipping it also avoids
        // reading pn[0] of an empty path.
        if (path.ct < 2)
            continue;
        s += "    <path id=\"path" + QByteArray::number(path.cpid) + "\"";
        if (path.IsBorder)
            s += " class=\"border\"";
        // After "L", each further coordinate pair is an implicit lineto.
        s += " d=\"M " + xy(path.pn[0].P) + " L";
        for (int i = 1; i < path.ct; ++i)
            s += ' ' + xy(path.pn[i].P);
        s += "\"/>\n";
    }
    s += "  </g>\n";

    s += "  <g id=\"region-numbers\" inkscape:groupmode=\"layer\" inkscape:label=\"Region numbers\" "
         "fill=\"#808080\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"" + Mm(kRegionText) +
         "\" text-anchor=\"middle\" dominant-baseline=\"central\">\n";
    for (int r = 0; r < d.Network->RegionCount(); ++r) {
        const TPointF at = RegionLabelPoint(d.Network->CrackRegions[size_t(r)]);
        s += "    <text x=\"" + Mm(double(at.x) * k) + "\" y=\"" + Mm(double(at.y) * k) + "\">" +
             QByteArray::number(r) + "</text>\n";
    }
    s += "  </g>\n";

    s += "  <g id=\"cells\" inkscape:groupmode=\"layer\" inkscape:label=\"Cells\" fill=\"none\" stroke=\"#ff0000\" "
         "stroke-width=\"" + Mm(kCellStroke) + "\">\n";
    if (d.Plan) {
        // n counts every cell, including those without an outline or a code, so "cellN" matches
        // the cell's index in Plan->Cells.
        int n = 0;
        for (const TCell& cell : d.Plan->Cells) {
            const std::vector<TPointF> outline = CellOutline(cell, d.CellPlanScale);
            const QString code = CodeOf(d, cell.Tile);
            s += "    <g id=\"cell" + QByteArray::number(n++) + "\"";
            if (!code.isEmpty())
                s += " inkscape:label=\"" + Escaped(code) + "\"";
            s += ">";
            // With fewer than three points there is no polygon, but the group is still written so
            // the ids stay in step.
            if (outline.size() >= 3) {
                s += "<polygon points=\"";
                for (size_t i = 0; i < outline.size(); ++i)
                    s += (i ? " " : "") + xy(outline[i]);
                s += "\"/>";
            }
            if (!code.isEmpty()) {
                const TPointF c{cell.Pos.x * d.CellPlanScale, cell.Pos.y * d.CellPlanScale};
                s += "<text x=\"" + Mm(double(c.x) * k) + "\" y=\"" + Mm(double(c.y) * k) +
                     "\" stroke=\"none\" fill=\"#ff0000\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"" +
                     Mm(CellTextSize(cell, k, d.CellPlanScale)) +
                     "\" text-anchor=\"middle\" dominant-baseline=\"central\">" + Escaped(code) + "</text>";
            }
            s += "</g>\n";
        }
    }
    s += "  </g>\n";
    s += "</svg>\n";
    return s;
}

void WriteDesignSvg(const DesignExport& design, const QString& file)
{
    // The whole text is built first, so a validation error throws before the file is touched.
    const QByteArray text = DesignSvg(design);
    WriteFileAtomic(file, text);
}

void WriteDesignPdf(const DesignExport& d, const QString& file)
{
    CheckDesignExport(d);
    const double k = ExportScale(d.PPI);
    const double w = d.WidthPx * k, h = d.HeightPx * k;
    // QSaveFile writes to a temporary file and replaces the target only on commit(). If an error
    // is thrown earlier, the destructor discards the temporary and leaves the target unchanged.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("%1: cannot write the file (%2)").arg(file, out.errorString()));
    {
        QPdfWriter pdf(&out);
        pdf.setCreator(QStringLiteral("Tessarine"));
        pdf.setTitle(QStringLiteral("Tessarine design"));
        pdf.setResolution(1200);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // ExactMatch keeps the custom page size instead of snapping it to a nearby standard size.
        pdf.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter p;
        if (!p.begin(&pdf))
            throw Error(QStringLiteral("%1: cannot start the PDF").arg(file));
        p.setRenderHint(QPainter::Antialiasing);
        // One painter unit is one millimetre.
        const double unit = pdf.resolution() / 25.4;
        p.scale(unit, unit);
        auto at = [&](TPointF q) { return QPointF(double(q.x) * k, double(q.y) * k); };
        auto pen = [&](const QColor& c, double width) {
            QPen pn(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pn);
            p.setBrush(Qt::NoBrush);
        };
        auto font = [&](double size) {
            QFont f(QStringLiteral("DejaVu Sans"));
            // The size is in millimetres and text is drawn at a 0.1 scale, so 4 mm becomes 40
            // pixels. Rounding costs at most 0.05 mm, and the floor of 1 keeps the pixel size
            // valid.
            f.setPixelSize(std::max(1, int(std::lround(size * 10.0))));
            p.setFont(f);
        };

        pen(QColor(0, 0, 255), kFrameStroke);
        p.drawRect(QRectF(0, 0, w, h));

        pen(Qt::black, kPathStroke);
        for (const TcrackPathA& path : d.Network->CrackPaths) {
            if (path.ct < 2)
                continue;
            QPolygonF poly;
            for (int i = 0; i < path.ct; ++i)
                poly << at(path.pn[i].P);
            p.drawPolyline(poly);
        }

        // Text is laid out at ten times its size and scaled down: fonts take whole pixel sizes.
        auto text = [&](QPointF c, double size, const QString& t, const QColor& colour) {
            p.save();
            p.translate(c);
            p.scale(0.1, 0.1);
            font(size);
            p.setPen(colour);
            // A 1000-unit box centred on the origin (100 mm after scaling) with AlignCenter
            // centres the text on the point c.
            p.drawText(QRectF(-500, -500, 1000, 1000), Qt::AlignCenter, t);
            p.restore();
        };
        for (int r = 0; r < d.Network->RegionCount(); ++r)
            text(at(RegionLabelPoint(d.Network->CrackRegions[size_t(r)])), kRegionText, QString::number(r), QColor(128, 128, 128));

        if (d.Plan) {
            for (const TCell& cell : d.Plan->Cells) {
                const std::vector<TPointF> outline = CellOutline(cell, d.CellPlanScale);
                pen(QColor(255, 0, 0), kCellStroke);
                if (outline.size() >= 3) {
                    QPolygonF poly;
                    for (const TPointF& q : outline)
                        poly << at(q);
                    p.drawPolygon(poly);
                }
                const QString code = CodeOf(d, cell.Tile);
                if (!code.isEmpty())
                    text(at(TPointF{cell.Pos.x * d.CellPlanScale, cell.Pos.y * d.CellPlanScale}),
                         CellTextSize(cell, k, d.CellPlanScale), code, QColor(255, 0, 0));
            }
        }
        // end() finishes writing the PDF. On failure, the throw comes before commit, so the target
        // file is left as it was.
        if (!p.end())
            throw Error(QStringLiteral("%1: cannot finish the PDF").arg(file));
    }
    // Only this step replaces the target file with the new PDF.
    if (!out.commit())
        throw Error(QStringLiteral("%1: cannot write the file (%2)").arg(file, out.errorString()));
}

} // namespace tess
