#include "drawing/gcode.h"

#include "drawing/line.h"
#include "drawing/painting.h"
#include "drawing/smoothing.h"
#include "drawing/stroke.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tess {

namespace {

// Where the text lines go: the caller's string list, or the bytes of a file.
class GcodeSink {
public:
    virtual ~GcodeSink() = default;
    virtual void Add(std::string_view line) = 0;
};

class ListSink final : public GcodeSink {
public:
    explicit ListSink(QStringList& list) : list_(list) {}
    void Add(std::string_view line) override { list_.append(QString::fromLatin1(line.data(), qsizetype(line.size()))); }

private:
    QStringList& list_;
};

class BytesSink final : public GcodeSink {
public:
    void Add(std::string_view line) override
    {
        bytes.append(line.data(), qsizetype(line.size()));
        bytes.append('\n');
    }
    QByteArray bytes;
};

// Appends v with four decimals. std::to_chars ignores the C locale, which a Qt application sets
// from the environment (and so might make printf write a decimal comma).
char* PutNumber(char* at, char* end, double v)
{
    return std::to_chars(at, end, v, std::chars_format::fixed, 4).ptr;
}

// The move line. A double has at most 309 digits before the point, so even the largest three
// numbers fit the buffer.
struct MoveText {
    char text[3 * 320 + 16];
    std::string_view view;

    MoveText(double x, double y, double z)
    {
        char* at = text;
        char* const end = text + sizeof text;
        auto put = [&](std::string_view s) {
            for (char c : s)
                if (at != end)
                    *at++ = c;
        };
        put("G00 X");
        at = PutNumber(at, end, x);
        put(" Y");
        at = PutNumber(at, end, y);
        put(" Z");
        at = PutNumber(at, end, z);
        view = std::string_view(text, size_t(at - text));
    }
};

void AddMove(GcodeSink& out, double x, double y, double z) { out.Add(MoveText(x, y, z).view); }

void WritePath(const Tcp200& points, GcodeSink& out, TPointF PixelOffset, bool ShowZ, double k,
               float& PaintedLength)
{
    for (int i = 0; i < kSmoothPoints; ++i) {
        const Tcpoint& p = points.p[i];
        const TPointF q{p.P.x + PixelOffset.x, p.P.y + PixelOffset.y};
        const float z = ShowZ ? p.Width + kGcodeWidthZ : kGcodeFlatZ;
        if (i > 0) {
            const TPointF& prev = points.p[i - 1].P;
            PaintedLength += float(std::hypot(double(p.P.x) * k - double(prev.x) * k,
                                              double(p.P.y) * k - double(prev.y) * k));
        }
        AddMove(out, double(q.x) * k, double(q.y) * k, double(z));
    }
}

void WriteLine(Tooline& line, GcodeSink& out, TPointF PixelOffset, bool ShowZ,
               const LineDrawContext& context, float& PaintedLength)
{
    const int n = line.data.cpcount;
    if (n <= 0)
        return;
    const double k = GcodeScale(context.DrawingPPI);
    AddMove(out, double(line.data.CP[0].P.x) * k, double(line.data.CP[0].P.y) * k, kGcodeTravelZ);

    line.updatelength();
    const float head = line.LineLength * line.data.HeadPct;
    const float tail = line.LineLength * line.data.TailPct;

    if (n >= 2) {
        // Pieces end at sharp points, exactly as the line is measured; each continues the taper
        // from the length the earlier pieces covered.
        Tcp200 piece;
        float done = 0.0f;
        int start = 0;
        for (int i = 1; i <= n - 1; ++i) {
            if (line.data.CP[i].PointType == kSharpPointType) {
                SmoothPiece(line, start, i, double(done), double(head), double(tail), piece);
                done += piece.Length;
                WritePath(piece, out, PixelOffset, ShowZ, k, PaintedLength);
                start = i;
            }
        }
        if (start != n - 1) {
            SmoothPiece(line, start, n - 1, double(done), double(head), double(tail), piece);
            WritePath(piece, out, PixelOffset, ShowZ, k, PaintedLength);
        }
    }

    if (line.IsArrayed && line.Ainfo.Amode == kCircularArrayMode) {
        const TPointF centre{float(context.ProjectWidthPx / 2.0), float(context.ProjectHeightPx / 2.0)};
        for (int c = 1; c < line.Ainfo.CA_Count; ++c) {
            Tooline copy;
            copy.assign(line);
            copy.data.Color = line.data.Color >> 1;
            copy.IsArrayed = false;
            copy.rotate(centre, float(double(c) * double(line.Ainfo.CA_Step) * kPi / 180.0));
            WriteLine(copy, out, PixelOffset, ShowZ, context, PaintedLength);
        }
    }
    out.Add(kGcodeLift);
}

void WritePainting(TooPainting& painting, GcodeSink& out, const LineDrawContext& context)
{
    painting.PaintedLength = 0.0f;
    out.Add(kGcodeLift);
    const double k = GcodeScale(context.DrawingPPI);
    for (Tooline& line : painting.lines) {
        // Slot 0 is read even for a line without control points: a cleared line holds (0,0) there.
        const TPointF start = line.data.CP[0].P;
        AddMove(out, double(start.x) * k, double(start.y) * k, kGcodeTravelZ);
        WriteLine(line, out, TPointF{0.0f, 0.0f}, true, context, painting.PaintedLength);
    }
}

} // namespace

double GcodeScale(float drawingPPI) { return 1.0 / (double(drawingPPI) / 25.4); }

QString GcodeMove(double x, double y, double z)
{
    const MoveText move(x, y, z);
    return QString::fromLatin1(move.view.data(), qsizetype(move.view.size()));
}

void SmoothPiece(const Tooline& line, int startid, int endid, double CurrentL, double FullHL,
                 double FullTL, Tcp200& result)
{
    if (line.data.cpcount != 2 || startid != 0 || endid != 1) {
        line.GetSmoothPoints(startid, endid, CurrentL, FullHL, FullTL, result);
        return;
    }
    // The smoothing samples only lines of three or more control points. A two-point line is
    // smoothed as the first piece of a line with one more (unread) control point: the very same
    // two-point curve, widths and headings, and the same taper over the line's own length.
    Tooline padded;
    padded.LineType = line.LineType;
    padded.data = line.data;
    padded.data.cpcount = 3;
    padded.data.CP[2] = line.data.CP[1];
    padded.LineLength = line.LineLength;
    padded.GetSmoothPoints(0, 1, CurrentL, FullHL, FullTL, result);
}

void DrawGcode(TooPainting& painting, QStringList& CodeS, const LineDrawContext& context)
{
    ListSink out(CodeS);
    WritePainting(painting, out, context);
}

void DrawGcode(Tooline& line, QStringList& codes, TPointF PixelOffset, bool ShowZ,
               const LineDrawContext& context, float& PaintedLength)
{
    ListSink out(codes);
    WriteLine(line, out, PixelOffset, ShowZ, context, PaintedLength);
}

void WriteGcodePath(const Tcp200& points, QStringList& list, TPointF PixelOffset, bool ShowZ,
                    float drawingPPI, float& PaintedLength)
{
    ListSink out(list);
    WritePath(points, out, PixelOffset, ShowZ, GcodeScale(drawingPPI), PaintedLength);
}

QByteArray GcodeText(TooPainting& painting, const LineDrawContext& context)
{
    BytesSink out;
    WritePainting(painting, out, context);
    return std::move(out.bytes);
}

} // namespace tess
