#include "drawing/gcode.h"

#include "base/error.h"
#include "drawing/line.h"
#include "drawing/painting.h"
#include "drawing/smoothing.h"
#include "drawing/polyline_simplify.h"
#include "drawing/stroke.h"

#include <QSaveFile>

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

// Text lines written on to a device as they come, a megabyte at a time.
class DeviceSink final : public GcodeSink {
public:
    DeviceSink(QIODevice& device, const QString& name) : device_(device), name_(name) {}
    ~DeviceSink() override = default;
    void Add(std::string_view line) override
    {
        buffer_.append(line.data(), qsizetype(line.size()));
        buffer_.append('\n');
        ++lines;
        if (buffer_.size() >= (1 << 20))
            Flush();
    }
    void Flush()
    {
        if (!buffer_.isEmpty() && device_.write(buffer_) != buffer_.size())
            throw Error(QStringLiteral("%1: cannot write the file (%2)").arg(name_, device_.errorString()));
        bytes += buffer_.size();
        buffer_.clear();
    }
    qint64 lines = 0;
    qint64 bytes = 0;

private:
    QIODevice& device_;
    QString name_;
    QByteArray buffer_;
};

// What the drawing's walk produces: lifts, travels to the start of a line and drawn points, all
// in millimetres. Each dialect turns them into its own text.
class GcodeMoves {
public:
    virtual ~GcodeMoves() = default;
    virtual void Lift() = 0;
    virtual void Travel(double x, double y) = 0;
    virtual void Point(double x, double y, double z) = 0;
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

// The described dialect: every move a rapid "G00" line with its tool height.
class DescribedMoves final : public GcodeMoves {
public:
    explicit DescribedMoves(GcodeSink& out) : out_(out) {}
    void Lift() override { out_.Add(kGcodeLift); }
    void Travel(double x, double y) override { AddMove(out_, x, y, kGcodeTravelZ); }
    void Point(double x, double y, double z) override { AddMove(out_, x, y, z); }

private:
    GcodeSink& out_;
};

// The standard dialect: the drawn points of each block simplified and written as one plunge,
// feed moves and a lift.
class StandardMoves final : public GcodeMoves {
public:
    StandardMoves(GcodeSink& out, const GcodeOptions& options) : out_(out), o_(options) {}

    void Begin()
    {
        out_.Add("(Tessarine drawing: millimetres, absolute, Z up)");
        out_.Add("G21");
        out_.Add("G90");
        Line("G0 Z", o_.SafeZ);
    }
    void End()
    {
        Flush();
        out_.Add("M2");
    }
    void Lift() override { Flush(); }
    void Travel(double, double) override { Flush(); }
    void Point(double x, double y, double) override { path_.push_back(QPointF(x, y)); }

private:
    // Three decimals (a micrometre); no "-0.000".
    static void Put(std::string& text, double v)
    {
        if (std::fabs(v) < 0.0005)
            v = 0.0;
        char buffer[400];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
        text.append(buffer, r.ptr);
    }
    void Line(const char* head, double v)
    {
        std::string text(head);
        Put(text, v);
        out_.Add(text);
    }
    void Flush()
    {
        if (path_.empty())
            return;
        const std::vector<QPointF> kept = SimplifyPolyline(path_, o_.Tolerance);
        path_.clear();
        std::string text = "G0 X";
        Put(text, kept.front().x());
        text += " Y";
        Put(text, kept.front().y());
        out_.Add(text);
        text = "G1 Z";
        Put(text, o_.DrawZ);
        text += " F";
        Put(text, o_.PlungeFeed);
        out_.Add(text);
        for (size_t i = 1; i < kept.size(); ++i) {
            text = "G1 X";
            Put(text, kept[i].x());
            text += " Y";
            Put(text, kept[i].y());
            if (i == 1) {
                text += " F";
                Put(text, o_.Feed);
            }
            out_.Add(text);
        }
        Line("G0 Z", o_.SafeZ);
    }

    GcodeSink& out_;
    GcodeOptions o_;
    std::vector<QPointF> path_;
};

void WritePath(const Tcp200& points, GcodeMoves& out, TPointF PixelOffset, bool ShowZ, double k,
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
        out.Point(double(q.x) * k, double(q.y) * k, double(z));
    }
}

void WriteLine(Tooline& line, GcodeMoves& out, TPointF PixelOffset, bool ShowZ,
               const LineDrawContext& context, float& PaintedLength)
{
    const int n = line.data.cpcount;
    if (n <= 0)
        return;
    const double k = GcodeScale(context.DrawingPPI);
    out.Travel(double(line.data.CP[0].P.x) * k, double(line.data.CP[0].P.y) * k);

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
    out.Lift();
}

void WritePainting(TooPainting& painting, GcodeMoves& out, const LineDrawContext& context)
{
    painting.PaintedLength = 0.0f;
    out.Lift();
    const double k = GcodeScale(context.DrawingPPI);
    for (Tooline& line : painting.lines) {
        // Slot 0 is read even for a line without control points: a cleared line holds (0,0) there.
        const TPointF start = line.data.CP[0].P;
        out.Travel(double(start.x) * k, double(start.y) * k);
        WriteLine(line, out, TPointF{0.0f, 0.0f}, true, context, painting.PaintedLength);
    }
}

// The whole drawing in the dialect of `options` into `sink`.
void WriteDialect(TooPainting& painting, GcodeSink& sink, const LineDrawContext& context,
                  const GcodeOptions& options)
{
    CheckGcodeOptions(options);
    if (options.Dialect == GcodeDialect::Described) {
        DescribedMoves out(sink);
        WritePainting(painting, out, context);
        return;
    }
    StandardMoves out(sink, options);
    out.Begin();
    WritePainting(painting, out, context);
    out.End();
}

} // namespace

void CheckGcodeOptions(const GcodeOptions& o)
{
    const struct {
        const char* name;
        double value;
    } values[] = {{"safe Z", o.SafeZ}, {"draw Z", o.DrawZ}, {"feed", o.Feed}, {"plunge feed", o.PlungeFeed}, {"tolerance", o.Tolerance}};
    for (const auto& v : values)
        if (!std::isfinite(v.value) || std::fabs(v.value) > 1e6)
            throw Error(QStringLiteral("G-code %1: %2 is not a usable number").arg(QLatin1String(v.name)).arg(v.value));
    if (o.Feed <= 0.0 || o.PlungeFeed <= 0.0)
        throw Error(QStringLiteral("G-code feeds must be above 0 mm/min (feed %1, plunge feed %2)").arg(o.Feed).arg(o.PlungeFeed));
    if (o.Tolerance < 0.0)
        throw Error(QStringLiteral("G-code tolerance must not be negative (got %1)").arg(o.Tolerance));
    if (!(o.DrawZ < o.SafeZ))
        throw Error(QStringLiteral("G-code draw Z (%1) must lie below safe Z (%2)").arg(o.DrawZ).arg(o.SafeZ));
}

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
    ListSink sink(CodeS);
    DescribedMoves out(sink);
    WritePainting(painting, out, context);
}

void DrawGcode(Tooline& line, QStringList& codes, TPointF PixelOffset, bool ShowZ,
               const LineDrawContext& context, float& PaintedLength)
{
    ListSink sink(codes);
    DescribedMoves out(sink);
    WriteLine(line, out, PixelOffset, ShowZ, context, PaintedLength);
}

void WriteGcodePath(const Tcp200& points, QStringList& list, TPointF PixelOffset, bool ShowZ,
                    float drawingPPI, float& PaintedLength)
{
    ListSink sink(list);
    DescribedMoves out(sink);
    WritePath(points, out, PixelOffset, ShowZ, GcodeScale(drawingPPI), PaintedLength);
}

QByteArray GcodeText(TooPainting& painting, const LineDrawContext& context)
{
    BytesSink sink;
    DescribedMoves out(sink);
    WritePainting(painting, out, context);
    return std::move(sink.bytes);
}

QByteArray GcodeText(TooPainting& painting, const LineDrawContext& context, const GcodeOptions& options)
{
    BytesSink sink;
    WriteDialect(painting, sink, context, options);
    return std::move(sink.bytes);
}

GcodeFileStats WriteGcodeFile(TooPainting& painting, const LineDrawContext& context,
                              const GcodeOptions& options, const QString& file)
{
    CheckGcodeOptions(options);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("%1: cannot write the file (%2)").arg(file, out.errorString()));
    DeviceSink sink(out, file);
    WriteDialect(painting, sink, context, options);
    sink.Flush();
    if (!out.commit())
        throw Error(QStringLiteral("%1: cannot write the file (%2)").arg(file, out.errorString()));
    return GcodeFileStats{sink.lines, sink.bytes};
}

} // namespace tess
