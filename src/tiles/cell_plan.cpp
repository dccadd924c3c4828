/*
 * Keeps a mosaic's cells in a vector with a cap of kMaxCells, and saves and loads them as a count
 * followed by fixed-size binary records. WriteCell and ReadCell must visit the fields in the same
 * order. CellPlanFromBytes checks the count, the file length, both shape counts and every float
 * before it accepts a plan. Drawing scales each cell's outline by cellPlanScale and paints it on a
 * cleared ARGB32 image. In tile mode it shows the library picture, whole or as a cut piece, and
 * otherwise, or when the picture cannot be drawn, a flat FillColor polygon.
 */
#include "tiles/cell_plan.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "crack/regions.h"
#include "imaging/bitmap_ops.h"
#include "tiles/cut_piece_mark.h"
#include "tiles/tilelib.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace tess {

TCell EmptyCell()
{
    TCell c; // every field zero by its initialiser
    c.FillColor = kCellWhite;
    c.Tile = -1;
    c.TileCopy = -1;
    return c;
}

void ClearCellPlan(CellPlan& plan)
{
    plan.Cells.clear();
}

int AppendCell(CellPlan& plan, const TCell& cell)
{
    // The check comes before the push, so a full plan throws and is left unchanged.
    if (plan.CellCount() >= kMaxCells)
        throw Error(QStringLiteral("the cell plan is full: it holds %1 cells").arg(kMaxCells));
    plan.Cells.push_back(cell);
    return plan.CellCount() - 1;
}

void DeleteCell(CellPlan& plan, int i)
{
    // On an empty plan this returns quietly even for an invalid index; any other plan throws for
    // an index outside 0..count-1.
    if (plan.CellCount() <= 0)
        return;
    // Removing "cell i" for an index past the end would otherwise drop the last cell.
    if (i < 0 || i >= plan.CellCount())
        throw Error(QStringLiteral("no cell %1 in a plan of %2 cells").arg(i).arg(plan.CellCount()));
    plan.Cells.erase(plan.Cells.begin() + i);
}

void DeleteRegionCells(CellPlan& plan, int r)
{
    // Walking backwards means each erase shifts only cells that have already been visited, so no
    // matching cell is skipped.
    for (int i = plan.CellCount() - 1; i >= 0; --i)
        if (plan.Cells[size_t(i)].Region == r)
            DeleteCell(plan, i);
}

void TagCellRegions(CellPlan& plan, const CrackNetwork& net, float cellPlanScale)
{
    if (plan.CellCount() <= 0 || net.RegionCount() <= 0)
        return;
    for (TCell& c : plan.Cells)
        c.Region = RegionAt(net, {c.Pos.x * cellPlanScale, c.Pos.y * cellPlanScale});
}

// ---- file ----

namespace {

void WritePoint(ByteWriter& w, TPointF p)
{
    w.f32(p.x);
    w.f32(p.y);
}

TPointF ReadPoint(ByteReader& r)
{
    TPointF p;
    p.x = r.f32();
    p.y = r.f32();
    return p;
}

bool Finite(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The name of the first float field of the cell that is not finite, or nullptr.
const char* NonFiniteField(const TCell& c)
{
    if (!Finite(c.Pos))
        return "Pos";
    if (!std::isfinite(c.HalfSize))
        return "HalfSize";
    if (!std::isfinite(c.CellAngle))
        return "CellAngle";
    for (const TPointF& p : c.Outline)
        if (!Finite(p))
            return "Outline";
    if (!std::isfinite(c.WorldX))
        return "WorldX";
    if (!std::isfinite(c.WorldY))
        return "WorldY";
    if (!std::isfinite(c.WorldAngle))
        return "WorldAngle";
    for (const TPointF& p : c.LocalShape)
        if (!Finite(p))
            return "LocalShape";
    return nullptr;
}

} // namespace

// Every slot of Outline and LocalShape is written, not only the first OutlineCount or
// LocalShapeCount, so each record has the same length, which the assert checks against
// kCellRecordSize.
void WriteCell(ByteWriter& w, const TCell& c)
{
    const qsizetype start = w.size();
    WritePoint(w, c.Pos);
    w.f32(c.HalfSize);
    w.f32(c.CellAngle);
    for (const TPointF& p : c.Outline)
        WritePoint(w, p);
    w.i32(c.OutlineCount);
    w.f32(c.WorldX);
    w.f32(c.WorldY);
    w.f32(c.WorldAngle);
    for (const TPointF& p : c.LocalShape)
        WritePoint(w, p);
    w.i32(c.LocalShapeCount);
    w.i32(c.Reserved356);
    w.i32(c.Region);
    w.u32(c.FillColor);
    WriteColor5(w, c.SampleColor);
    WriteColor5(w, c.WorkColor);
    w.bytes(c.Pad378, 2);
    w.i32(c.Reserved380);
    for (std::int32_t v : c.Reserved384)
        w.i32(v);
    w.i32(c.Tile);
    w.i32(c.TileCopy);
    Q_ASSERT(w.size() - start == kCellRecordSize);
    (void)start;
}

// Reads the fields in exactly WriteCell's order; the values are not checked here, since
// CellPlanFromBytes validates each cell after reading it.
TCell ReadCell(ByteReader& r)
{
    TCell c;
    c.Pos = ReadPoint(r);
    c.HalfSize = r.f32();
    c.CellAngle = r.f32();
    for (TPointF& p : c.Outline)
        p = ReadPoint(r);
    c.OutlineCount = r.i32();
    c.WorldX = r.f32();
    c.WorldY = r.f32();
    c.WorldAngle = r.f32();
    for (TPointF& p : c.LocalShape)
        p = ReadPoint(r);
    c.LocalShapeCount = r.i32();
    c.Reserved356 = r.i32();
    c.Region = r.i32();
    c.FillColor = r.u32();
    c.SampleColor = ReadColor5(r);
    c.WorkColor = ReadColor5(r);
    r.bytes(c.Pad378, 2);
    c.Reserved380 = r.i32();
    for (std::int32_t& v : c.Reserved384)
        v = r.i32();
    c.Tile = r.i32();
    c.TileCopy = r.i32();
    return c;
}

QByteArray CellPlanToBytes(const CellPlan& plan)
{
    ByteWriter w;
    w.i32(plan.CellCount());
    for (const TCell& c : plan.Cells)
        WriteCell(w, c);
    return w.take();
}

std::vector<TCell> CellPlanFromBytes(const QByteArray& bytes, const QString& source)
{
    ByteReader r(bytes, source);
    const std::int32_t count = r.i32();
    // The count is checked before it is used in the size product, so a negative or huge value
    // fails at once.
    if (count < 0 || count > kMaxCells)
        r.fail(QStringLiteral("cell count %1 is outside 0..%2").arg(count).arg(kMaxCells));
    // The product is formed in 64 bits; bytes past the needed length are ignored, and a file that
    // is too short fails before any cell is read.
    const qint64 needed = qint64(kCellPlanHeaderSize) + qint64(kCellRecordSize) * count;
    if (qint64(bytes.size()) < needed)
        r.fail(QStringLiteral("holds %1 bytes; %2 cells need %3").arg(bytes.size()).arg(count).arg(needed));

    std::vector<TCell> cells;
    cells.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        TCell c = ReadCell(r);
        // Both counts must lie in 0..kCellShapePoints because drawing uses OutlineCount as the
        // number of Outline points to read.
        if (c.OutlineCount < 0 || c.OutlineCount > kCellShapePoints)
            r.fail(QStringLiteral("cell %1: OutlineCount %2 is outside 0..%3").arg(i).arg(c.OutlineCount).arg(kCellShapePoints));
        if (c.LocalShapeCount < 0 || c.LocalShapeCount > kCellShapePoints)
            r.fail(QStringLiteral("cell %1: LocalShapeCount %2 is outside 0..%3")
                       .arg(i)
                       .arg(c.LocalShapeCount)
                       .arg(kCellShapePoints));
        // A cell with a NaN or infinite float rejects the whole plan, and the message names the
        // first field that failed.
        if (const char* field = NonFiniteField(c))
            r.fail(QStringLiteral("cell %1: %2 holds a number that is not finite").arg(i).arg(QLatin1String(field)));
        cells.push_back(c);
    }
    return cells;
}

void SaveCellPlan(const CellPlan& plan, const QString& path)
{
    WriteFileAtomic(path, CellPlanToBytes(plan));
}

std::vector<TCell> ReadCellPlanFile(const QString& path)
{
    // Bytes past the largest plan are never used.
    CheckReadableFile(path, kAnyFileSize);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: cannot open for reading (%2)").arg(path, f.errorString()));
    // At most the size of a full plan is read, so a larger file cannot make this allocate more
    // than that.
    const QByteArray bytes = f.read(qint64(kCellPlanHeaderSize) + qint64(kCellRecordSize) * kMaxCells);
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1: read failed (%2)").arg(path, f.errorString()));
    return CellPlanFromBytes(bytes, path);
}

void LoadCellPlan(CellPlan& plan, const QString& path)
{
    plan.Cells = ReadCellPlanFile(path);
}

// ---- drawing ----

namespace {

// A tile picture is cut out at the size of the cell's box; a box this large cannot be a tile of a
// picture and would only allocate a huge bitmap, so such a cell is drawn flat.
constexpr int kMaxCellPictureSide = 8192;

// Only the first OutlineCount points are used, each scaled from plan units to image pixels.
QPolygonF PicturePolygon(const TCell& c, float scale)
{
    QPolygonF poly;
    poly.reserve(c.OutlineCount);
    for (int k = 0; k < c.OutlineCount; ++k)
        poly << QPointF(double(c.Outline[k].x * scale), double(c.Outline[k].y * scale));
    return poly;
}

void DrawFlat(QPainter& p, const QPolygonF& poly, AlphaColor fill)
{
    p.setBrush(QColor::fromRgba(fill));
    p.drawPolygon(poly);
}

// The tile picture cut to the outline; false when the cell has to be drawn flat instead.
bool DrawTilePicture(QPainter& p, const QPolygonF& poly, const QImage& sheet, const QRect& src)
{
    const QRectF box = poly.boundingRect();
    const double bw = std::trunc(box.width());
    const double bh = std::trunc(box.height());
    // The negated test also rejects NaN sizes, which fail every comparison, and with them boxes
    // under one pixel or over the limit.
    if (!(bw >= 1.0 && bh >= 1.0 && bw <= kMaxCellPictureSide && bh <= kMaxCellPictureSide))
        return false;
    const int w = int(bw);
    const int h = int(bh);

    // The tile's rectangle is cut from the sheet and stretched by ScaleToFill to the truncated box
    // size.
    QImage picture = sheet.copy(src);
    ScaleToFill(picture, picture, w, h);

    QImage mask(w, h, QImage::Format_ARGB32);
    mask.fill(0u);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.setPen(Qt::NoPen);
        mp.setBrush(QColor::fromRgba(0xFFFFFFFFu));
        // The outline is shifted so the box's top-left corner lands at the mask's origin, and is
        // painted white and antialiased on a transparent mask.
        mp.drawPolygon(poly.translated(-box.left(), -box.top()));
    }
    // The mask and the picture go to MaskToAlpha before the picture is drawn at the box's corner.
    MaskToAlpha(mask, picture);

    p.setOpacity(1.0);
    p.drawImage(QRectF(box.left(), box.top(), w, h), picture);
    p.setBrush(Qt::NoBrush);
    // The outline is stroked with the painter's current pen, the one-pixel black pen set in
    // DrawCellPlan.
    p.drawPolygon(poly);
    return true;
}

// A cut piece: the whole tile's picture, at the tile's size, place and angle, cut to the piece's
// outline; false when the piece has to be drawn flat instead.
bool DrawCutPicture(QPainter& p, const TCell& c, const QPolygonF& poly, const QImage& sheet, const QRect& src, float scale)
{
    // Without a box from CutPieceBox, or with a non-finite angle, the piece falls back to a flat
    // fill.
    const auto box = CutPieceBox(c);
    if (!box || !std::isfinite(c.CellAngle))
        return false;
    const double w = double(box->Width) * scale, h = double(box->Height) * scale;
    if (!(w >= 1.0 && h >= 1.0 && w <= kMaxCellPictureSide && h <= kMaxCellPictureSide))
        return false;
    // The box centre is given in the cell's own frame and is rotated by CellAngle about Pos; for
    // example, at 90 degrees a centre of (2, 0) lands at Pos + (0, 2).
    const double cs = std::cos(double(c.CellAngle)), sn = std::sin(double(c.CellAngle));
    const double cx = double(c.Pos.x) + cs * double(box->Centre.x) - sn * double(box->Centre.y);
    const double cy = double(c.Pos.y) + sn * double(box->Centre.x) + cs * double(box->Centre.y);
    QPainterPath clip;
    clip.addPolygon(poly);
    clip.closeSubpath();
    // Saving and restoring keeps the clip path and the transform from leaking into the next cell;
    // the outline below is stroked after the restore, so it is neither clipped nor rotated.
    p.save();
    p.setClipPath(clip);
    p.translate(cx * scale, cy * scale);
    p.rotate(double(c.CellAngle) * 180.0 / kPi);
    p.setOpacity(1.0);
    // The whole tile is drawn centred on the rotated origin at its full scaled size, and the clip
    // leaves only the piece's part of it visible.
    p.drawImage(QRectF(-w / 2, -h / 2, w, h), sheet, src);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(poly);
    return true;
}

} // namespace

void DrawCellPlan(const CellPlan& plan, QImage& target, CellDrawMode mode, const TileLibrary* library,
                  float cellPlanScale)
{
    if (plan.CellCount() == 0 || target.isNull())
        return;
    // Converting the format ensures that the fill to zero below gives a fully transparent
    // background.
    if (target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_ARGB32);
    target.fill(0u);

    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(QPen(QColor::fromRgba(0xFF000000u), 1.0));
    p.setOpacity(1.0);
    for (const TCell& c : plan.Cells) {
        const QPolygonF poly = PicturePolygon(c, cellPlanScale);
        bool drawn = false;
        // Pictures are used only in Tiles mode, for a cell with a tile index and when a library is
        // given; every other cell is filled flat.
        if (mode == CellDrawMode::Tiles && c.Tile >= 0 && library) {
            const QRect src = library->TileSourceRect(c.Tile);
            // An empty source rectangle for the tile, or a drawing helper returning false, leaves
            // the cell to be filled flat with its FillColor.
            if (!src.isEmpty())
                drawn = IsCutPiece(c) ? DrawCutPicture(p, c, poly, library->TileSheet(), src, cellPlanScale)
                                      : DrawTilePicture(p, poly, library->TileSheet(), src);
        }
        if (!drawn)
            DrawFlat(p, poly, c.FillColor);
    }
}

} // namespace tess
