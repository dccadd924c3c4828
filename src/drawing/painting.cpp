/*
 * Implements the painting's and the element's line lists, and the element file's binary form.
 * ElementFileBytes writes a signed 64-bit line count followed by one record per line through
 * WriteLineData. LoadFromFile reads those records back through ReadLineData, in the same field
 * order, and checks the whole file before anything is appended. TooPainting keeps each line's ID
 * equal to its index through AddLine and SaveLine. ConvertToElement expands circular arrays into
 * rotated copies, and Draw clears the canvas, draws the lines, then frames the project.
 */
#include "drawing/painting.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "drawing/stroke.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace tess {

namespace {

void WriteLineData(ByteWriter& w, const ToolineData& d)
{
    // Every slot of CP is written, not only the first cpcount, so each record has the same length
    // whatever its point count; ReadLineData must keep this exact field order.
    w.i32(d.cpcount);
    for (const Tcpoint& cp : d.CP) {
        w.f32(cp.P.x);
        w.f32(cp.P.y);
        w.f32(cp.Width);
        w.f32(cp.Angle);
        w.f32(cp.Spare);
        w.u8(cp.PointType);
        w.bytes(cp.Pad, 3);
    }
    w.u32(d.Color);
    w.f32(d.BaseWidth);
    w.f32(d.HeadPct);
    w.f32(d.TailPct);
}

void ReadLineData(ByteReader& r, ToolineData& d)
{
    d.cpcount = r.i32();
    for (Tcpoint& cp : d.CP) {
        cp.P.x = r.f32();
        cp.P.y = r.f32();
        cp.Width = r.f32();
        cp.Angle = r.f32();
        cp.Spare = r.f32();
        cp.PointType = r.u8();
        r.bytes(cp.Pad, 3);
    }
    d.Color = r.u32();
    d.BaseWidth = r.f32();
    d.HeadPct = r.f32();
    d.TailPct = r.f32();
}

} // namespace

QByteArray ElementFileBytes(const std::vector<Tooline>& lines)
{
    ByteWriter w;
    w.i64(std::int64_t(lines.size()));
    for (const Tooline& line : lines)
        WriteLineData(w, line.data);
    return w.take();
}

// --- TooElement --------------------------------------------------------------------------------

void TooElement::LoadFromFile(const QString& f)
{
    const QByteArray bytes = ReadWholeFile(f, kMaxElementFileBytes);
    ByteReader r(bytes, f);
    const std::int64_t n = r.i64();
    if (n < 0)
        r.fail(QStringLiteral("the line count %1 is negative").arg(n));
    // A short file is refused rather than read in part: its last lines would be silently cut.
    const std::int64_t fits = r.remaining() / kElementRecordSize;
    // fits is the number of whole records left; e.g. 8 + 2444 * 3 + 100 bytes leaves 7432, so fits
    // is 3, and a count of 4 is refused.
    if (n > fits)
        r.fail(QStringLiteral("claims %1 lines, which need %2 bytes, but holds %3 bytes")
                   .arg(n)
                   .arg(double(kElementHeaderSize) + double(n) * kElementRecordSize, 0, 'f', 0)
                   .arg(bytes.size()));

    // Records are read into a separate vector, so a bad control-point count in any record throws
    // before Lines is touched.
    std::vector<ToolineData> read(static_cast<size_t>(n));
    for (std::int64_t k = 0; k < n; ++k) {
        ToolineData& d = read[size_t(k)];
        ReadLineData(r, d);
        if (d.cpcount < 0 || d.cpcount > kMaxCtrlPoints)
            r.fail(QStringLiteral("line %1 claims %2 control points; 0 to %3 are allowed")
                       .arg(k)
                       .arg(d.cpcount)
                       .arg(kMaxCtrlPoints));
    }

    Lines.reserve(Lines.size() + read.size());
    for (const ToolineData& d : read) {
        Tooline line;
        // IDs continue from the lines already held: with five held, the first line read gets ID 5.
        line.ID = std::int32_t(Lines.size());
        line.data = d;
        Lines.push_back(std::move(line));
    }
}

void TooElement::Assign(const TooElement& src)
{
    // Without this guard, Clear would empty src before it could be copied.
    if (&src == this)
        return;
    Clear();
    Lines.reserve(src.Lines.size());
    for (const Tooline& from : src.Lines) {
        Tooline line;
        line.assign(from);
        Lines.push_back(std::move(line));
    }
}

void TooElement::AddLine(const Tooline& L)
{
    Tooline line;
    line.assign(L);
    line.ID = std::int32_t(Lines.size());
    line.IsArrayed = false;
    Lines.push_back(std::move(line));
}

// --- TooPainting -------------------------------------------------------------------------------

void TooPainting::clearSelection()
{
    for (Tooline& line : lines)
        line.Selected = false;
}

void TooPainting::AddLine(const Tooline& L)
{
    Tooline line;
    line.assign(L);
    line.ID = std::int32_t(lines.size());
    lines.push_back(std::move(line));
}

void TooPainting::SaveLine(Tooline& L)
{
    if (L.IsNew) {
        // IsNew is cleared before the copy is made, so the stored line is not marked new; L.ID is
        // set afterwards because AddLine renumbers only the copy.
        L.IsNew = false;
        AddLine(L);
        L.ID = std::int32_t(lines.size()) - 1;
        return;
    }
    if (L.ID >= 0 && size_t(L.ID) < lines.size())
        lines[size_t(L.ID)].assign(L);
}

int TooPainting::FindLine(TPointF p1, float distance) const
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].Selected && lines[i].findCtrlPoint(p1, distance) >= 0)
            return int(i);
    return -1;
}

QPoint TooPainting::FindCtrlPoint(TPointF p1, float distance) const
{
    const int line = FindLine(p1, distance);
    if (line < 0)
        return QPoint(-1, -1);
    return QPoint(line, lines[size_t(line)].findCtrlPoint(p1, distance));
}

void TooPainting::Draw(QPainter& CVS, const LineDrawContext& context) const
{
    if (CVS.device()) {
        CVS.save();
        // The transform is reset and the Source mode is used so the fill covers the whole device
        // and BgColor's alpha replaces the pixels instead of blending; save and restore keep the
        // caller's painter state.
        CVS.resetTransform();
        CVS.setCompositionMode(QPainter::CompositionMode_Source);
        CVS.fillRect(QRect(0, 0, CVS.device()->width(), CVS.device()->height()), QColor::fromRgba(BgColor));
        CVS.restore();
    }
    for (const Tooline& line : lines)
        line.Draw(CVS, TPointF{0.0f, 0.0f}, false, false, false, context);

    const qreal kept = CVS.opacity();
    // The frame is always drawn opaque; the caller's opacity is restored once it is done.
    CVS.setOpacity(1.0);
    QPen frame(QColor::fromRgba(0xFFFF0000u));
    frame.setWidthF(3.0);
    frame.setJoinStyle(Qt::MiterJoin);
    frame.setCapStyle(Qt::SquareCap);
    // The last pixel row and column are framed; e.g. a width of 800 puts the right edge at x =
    // 799.
    const double r = double(Prj.WidthPx) - 1.0;
    const double b = double(Prj.HeightPx) - 1.0;
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(r, 0);
    path.lineTo(r, b);
    path.lineTo(0, b);
    path.closeSubpath();
    CVS.strokePath(path, frame);
    CVS.setOpacity(kept);
}

void TooPainting::PaintToBitmap(QImage& bitmap, const LineDrawContext& context) const
{
    QPainter painter(&bitmap);
    // When the painter cannot begin on the bitmap, nothing is drawn.
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, context);
    painter.end();
}

void TooPainting::ConvertToElement(TooElement& Element) const
{
    Element.Clear();
    // Halved in double, so an odd size keeps its half pixel; e.g. 801 gives 400.5.
    const TPointF centre{float(Prj.WidthPx / 2.0), float(Prj.HeightPx / 2.0)};
    for (const Tooline& line : lines) {
        Element.AddLine(line);
        if (line.IsArrayed && line.Ainfo.Amode == kCircularArrayMode) {
            // k starts at 1 because the unrotated line was added just above; e.g. CA_Count 4 and
            // CA_Step 90 add copies turned 90, 180 and 270 degrees, converted to radians.
            // Element.AddLine marks every copy as not arrayed.
            for (int k = 1; k < line.Ainfo.CA_Count; ++k) {
                Tooline copy;
                copy.assign(line);
                copy.rotate(centre, float(double(k) * double(line.Ainfo.CA_Step) * kPi / 180.0));
                Element.AddLine(copy);
            }
        }
    }
}

void TooPainting::SaveAsElement(const QString& f) const
{
    // With no lines the call returns early, so an existing file is left as it is.
    if (lines.empty())
        return;
    WriteFileAtomic(f, ElementFileBytes(lines));
}

} // namespace tess
