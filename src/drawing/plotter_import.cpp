#include "drawing/plotter_import.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "drawing/hpgl_reader.h"
#include "drawing/line.h"
#include "drawing/painting.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace tess {

namespace {

enum class PenCommand { PenUp, PenDown };

struct PenStep {
    PenCommand Command;
    TPointF Point;
};

// Longest piece of an offending text line quoted in a message.
constexpr int kQuotedTextLength = 60;

QString Quoted(const QString& text)
{
    if (text.size() <= kQuotedTextLength)
        return QStringLiteral("\"%1\"").arg(text);
    return QStringLiteral("\"%1...\"").arg(text.left(kQuotedTextLength));
}

// A decimal integer with an optional sign, nothing else, within 32 bits.
std::optional<std::int32_t> ParseWhole(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

// The command of a text line: its first two characters, in any case, on a line of three or more.
std::optional<PenCommand> CommandOf(QStringView text)
{
    if (text.size() <= 2)
        return std::nullopt;
    const QStringView command = text.first(2);
    if (command.compare(QLatin1String("PU"), Qt::CaseInsensitive) == 0)
        return PenCommand::PenUp;
    if (command.compare(QLatin1String("PD"), Qt::CaseInsensitive) == 0)
        return PenCommand::PenDown;
    return std::nullopt;
}

// The coordinates of a simple pen command line: x from the third character to the first space, y
// from after it up to the terminator.
std::optional<TPointF> ParseSimpleCoordinates(QStringView text)
{
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space <= 2)
        return std::nullopt;
    const std::optional<std::int32_t> x = ParseWhole(text.mid(2, space - 2));
    const std::optional<std::int32_t> y = ParseWhole(text.mid(space + 1, text.size() - space - 2));
    if (!x || !y)
        return std::nullopt;
    return TPointF{float(*x), float(*y)};
}

// The pen command of one text line, or nothing for a line that is not one.
std::optional<PenStep> ParseLine(const QString& text, const QString& source, int lineNumber)
{
    const std::optional<PenCommand> pen = CommandOf(text);
    if (!pen)
        return std::nullopt;
    const std::optional<TPointF> p = ParseSimpleCoordinates(text);
    if (!p)
        throw Error(QStringLiteral("%1, line %2: %3 is not a pen command \"%4x y;\" with whole "
                                   "numbers x and y")
                        .arg(source, QString::number(lineNumber), Quoted(text),
                             *pen == PenCommand::PenUp ? QStringLiteral("PU") : QStringLiteral("PD")));
    return PenStep{*pen, *p};
}

// True when a text line is in the simple form (see the header).
bool IsSimpleLine(QStringView text)
{
    if (text.size() > 2 && CommandOf(text))
        return ParseSimpleCoordinates(text).has_value();
    if (text.size() <= 2)
        return true; // too short to be read as anything
    // Any other line must not hold a drawing or moving command as a word of its own.
    static const char* const kMoves[] = {"PU", "PD", "PA", "PR", "CI", "AA", "AR", "EA", "ER"};
    auto letter = [&](qsizetype i) {
        return i >= 0 && i < text.size() && text[i].isLetter() && text[i].unicode() < 128;
    };
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (!letter(i) || !letter(i + 1) || letter(i - 1) || letter(i + 2))
            continue;
        for (const char* m : kMoves)
            if (text[i].toUpper() == QLatin1Char(m[0]) && text[i + 1].toUpper() == QLatin1Char(m[1]))
                return false;
    }
    return true;
}

// Collects pen moves into lines: a pen-up move ends the current line and starts a new one on its
// point; a pen-down move appends its point, a full line handing over to a new one that starts on
// the same point.
class LineBuilder {
public:
    LineBuilder(bool spline, bool keepLonePoints, const QString& source)
        : pointType_(spline ? kSmoothPointType : kSharpPointType), keepLonePoints_(keepLonePoints),
          source_(source)
    {
    }

    void Move(TPointF p, bool penDown, qint64 textLine)
    {
        if (++moves_ > kMaxPltPoints)
            throw Error(QStringLiteral("%1, line %2: more than %3 pen moves; a plotter import "
                                       "takes at most %3")
                            .arg(source_, QString::number(textLine), QString::number(kMaxPltPoints)));
        if (!penDown) {
            if (L_.data.cpcount > 0)
                Flush(textLine);
            L_.AddCtrlPoint(p, pointType_);
            return;
        }
        L_.AddCtrlPoint(p, pointType_);
        if (L_.data.cpcount == kMaxCtrlPoints) {
            Flush(textLine);
            L_.AddCtrlPoint(p, pointType_);
        }
    }

    // The last line; a lone point or an empty line is kept only in the simple form.
    void Finish()
    {
        if (keepLonePoints_ || L_.data.cpcount >= 2)
            staged.AddLine(L_);
        L_.clear();
    }

    qint64 Moves() const { return moves_; }
    TooPainting staged;

private:
    void Flush(qint64 textLine)
    {
        if (keepLonePoints_ || L_.data.cpcount >= 2) {
            if (staged.lines.size() >= size_t(kMaxPltLines))
                throw Error(QStringLiteral("%1, line %2: more than %3 lines; a plotter import takes at most %3")
                                .arg(source_, QString::number(textLine), QString::number(kMaxPltLines)));
            staged.AddLine(L_);
        }
        L_.clear();
    }

    int pointType_;
    bool keepLonePoints_;
    QString source_;
    Tooline L_;
    qint64 moves_ = 0;
};

// Scales the control points of every line uniformly into width x height and centres them.
void FitLines(std::vector<Tooline>& lines, int width, int height)
{
    bool any = false;
    TPointF lo, hi;
    for (const Tooline& line : lines) {
        for (int i = 0; i < line.data.cpcount; ++i) {
            const TPointF p = line.data.CP[i].P;
            if (!any) {
                lo = hi = p;
                any = true;
            }
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    }
    if (!any)
        return;

    const float boxW = hi.x - lo.x;
    const float boxH = hi.y - lo.y;
    const float sx = float(width) / boxW;
    const float sy = float(height) / boxH;
    // A side of no extent says nothing about the scale: a straight horizontal or vertical drawing
    // is fitted by its length, and a single point keeps its scale.
    float s = 1.0f;
    if (boxW > 0.0f && boxH > 0.0f)
        s = std::min(sx, sy);
    else if (boxW > 0.0f)
        s = sx;
    else if (boxH > 0.0f)
        s = sy;
    const TPointF margin{(float(width) - boxW * s) / 2, (float(height) - boxH * s) / 2};
    for (Tooline& line : lines) {
        for (int i = 0; i < line.data.cpcount; ++i) {
            TPointF& p = line.data.CP[i].P;
            p = {(p.x - lo.x) * s + margin.x, (p.y - lo.y) * s + margin.y};
        }
    }
}

} // namespace

QStringList PltTextLines(const QByteArray& bytes, const QString& source)
{
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    QStringList lines;
    while (!rest.isEmpty()) {
        if (lines.size() >= kMaxPltTextLines)
            throw Error(QStringLiteral("%1: more than %2 text lines; a plotter file may hold at most %2")
                            .arg(source, QString::number(kMaxPltTextLines)));
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != '\n' && rest[end] != '\r')
            ++end;
        lines.append(QString::fromLatin1(rest.first(end)));
        qsizetype next = end;
        if (next < rest.size()) {
            if (rest[next] == '\r' && next + 1 < rest.size() && rest[next + 1] == '\n')
                ++next;
            ++next;
        }
        rest = rest.sliced(next);
    }
    return lines;
}

namespace {

void CheckProjectSize(int WidthPx, int HeightPx, const QString& source)
{
    if (WidthPx <= 0 || HeightPx <= 0)
        throw Error(QStringLiteral("%1: cannot fit a plotter drawing into %2 x %3 pixels")
                        .arg(source, QString::number(WidthPx), QString::number(HeightPx)));
}

// Reads simple-form text lines into the builder; the other lines are counted by their first two
// letters (their command), when they start with two.
void ReadSimple(LineBuilder& builder, const QStringList& list, const QString& source,
                QMap<QString, qint64>& skipped)
{
    for (qsizetype n = 0; n < list.size(); ++n) {
        const std::optional<PenStep> step = ParseLine(list[n], source, int(n + 1));
        if (step)
            builder.Move(step->Point, step->Command == PenCommand::PenDown, n + 1);
        else if (list[n].size() >= 2 && list[n][0].isLetter() && list[n][1].isLetter() &&
                 list[n][0].unicode() < 128 && list[n][1].unicode() < 128)
            ++skipped[list[n].left(2).toUpper()];
    }
}

// An HP-GL reader whose moves go into the builder.
struct HpglToLines {
    HpglToLines(LineBuilder& builder, const QString& source)
        : reader(source, [this, &builder](double x, double y, bool down) {
              builder.Move(TPointF{float(x), float(y)}, down, reader.Line());
          })
    {
    }
    HpglReader reader;
};

// Fits, styles and puts the staged lines in the painting's place. HP-GL's y axis points up: the
// drawing is mirrored so that it stands as on paper.
void Commit(TooPainting& Painting, TooPainting& staged, bool flipY, bool spline, float width, float head,
            float tail, int WidthPx, int HeightPx)
{
    if (flipY)
        for (Tooline& line : staged.lines)
            for (int i = 0; i < line.data.cpcount; ++i)
                line.data.CP[i].P.y = -line.data.CP[i].P.y;
    FitLines(staged.lines, WidthPx, HeightPx);
    for (Tooline& line : staged.lines) {
        // Without spline mode the plotter's strokes are straight between its points: the lines
        // are polylines, drawn and handed over to the crack network with their corners (a curve
        // through a star's points loops round every tip).
        line.LineType = spline ? TLineType::LTbSPLine : TLineType::LTpolyline;
        line.data.BaseWidth = width;
        line.data.HeadPct = head;
        line.data.TailPct = tail;
    }
    Painting.clear();
    Painting.dftWD = width;
    Painting.dftheadpct = head;
    Painting.dftTailPct = tail;
    Painting.lines.swap(staged.lines);
}

} // namespace

QString PltSkippedSummary(const PltImportResult& result)
{
    qint64 total = 0;
    QStringList parts;
    for (auto it = result.Skipped.cbegin(); it != result.Skipped.cend(); ++it) {
        total += it.value();
        parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    }
    if (total == 0)
        return {};
    return QStringLiteral("%1 other command%2 skipped (%3)")
        .arg(total)
        .arg(total == 1 ? QString() : QStringLiteral("s"), parts.join(QStringLiteral(", ")));
}

bool IsSimplePltText(const QStringList& lines)
{
    return std::all_of(lines.cbegin(), lines.cend(), [](const QString& l) { return IsSimpleLine(l); });
}

PltImportResult ImportPlt(TooPainting& Painting, const QStringList& list, float width, float head,
                          float tail, bool spline, int WidthPx, int HeightPx, const QString& source)
{
    CheckProjectSize(WidthPx, HeightPx, source);
    // The lines are built aside and take the painting's place only once the whole text has been
    // read, so that a bad command leaves the previous drawing as it was.
    PltImportResult result;
    result.Hpgl = !IsSimplePltText(list);
    LineBuilder builder(spline, !result.Hpgl, source);
    if (result.Hpgl) {
        HpglToLines hpgl(builder, source);
        for (const QString& line : list) {
            hpgl.reader.Feed(line.toLatin1());
            hpgl.reader.Feed("\n");
        }
        hpgl.reader.Finish();
        result.Skipped = hpgl.reader.Skipped();
    } else {
        ReadSimple(builder, list, source, result.Skipped);
    }
    builder.Finish();
    if (builder.staged.lines.empty())
        builder.staged.AddLine(Tooline()); // nothing drawn: one empty line, as in the simple form
    result.PenMoves = builder.Moves();
    Commit(Painting, builder.staged, result.Hpgl, spline, width, head, tail, WidthPx, HeightPx);
    return result;
}

namespace {

// Reads a file in pieces, giving each to `take`.
void StreamFile(const QString& file, const std::function<void(QByteArrayView)>& take)
{
    CheckReadableFile(file, kMaxPltFileBytes); // devices and pipes never end
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: cannot open the file (%2)").arg(file, f.errorString()));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = f.read(chunk.data(), std::min<qint64>(chunk.size(), kMaxPltFileBytes + 1 - total));
        total += std::max<qint64>(n, 0);
        if (total > kMaxPltFileBytes)
            throw Error(QStringLiteral("%1: the file grew past %2 bytes while it was read").arg(file).arg(kMaxPltFileBytes));
        if (n < 0)
            throw Error(QStringLiteral("%1: cannot read the file (%2)").arg(file, f.errorString()));
        if (n == 0)
            break;
        take(QByteArrayView(chunk.constData(), n));
    }
}

// Finds out, line by line over a stream, whether the text is in the simple form.
class SimpleFormProbe {
public:
    void Feed(QByteArrayView bytes)
    {
        for (char c : bytes) {
            if (!simple_)
                return;
            if (c == '\n' || c == '\r') {
                EndLine();
                continue;
            }
            if (line_.size() < kLongest)
                line_.append(c);
            else
                overlong_ = true;
        }
    }
    bool Finish()
    {
        EndLine();
        return simple_;
    }
    bool HasPenCommand() const { return pen_; }

private:
    // A simple pen command is far shorter; a longer line is taken for HP-GL (plotting programs
    // write whole drawings on one line).
    static constexpr qsizetype kLongest = 4096;

    void EndLine()
    {
        if (!simple_)
            return;
        if (bom_ && line_.startsWith("\xEF\xBB\xBF"))
            line_.remove(0, 3);
        bom_ = false;
        const QString text = QString::fromLatin1(line_);
        const bool penLine = text.size() > 2 && CommandOf(text).has_value();
        pen_ = pen_ || penLine;
        if (overlong_ || !IsSimpleLine(text))
            simple_ = false;
        line_.clear();
        overlong_ = false;
    }

    QByteArray line_;
    bool overlong_ = false;
    bool bom_ = true;
    bool simple_ = true;
    bool pen_ = false;
};

} // namespace

void PlotterFileLoader::Import(const QString& file, TooPainting& Painting, int WidthPx, int HeightPx)
{
    PltLines.clear();
    const QFileInfo info(file);
    if (info.isFile() && info.size() > kMaxPltFileBytes)
        throw Error(QStringLiteral("%1: the file holds %2 bytes; a plotter file may hold at most %3")
                        .arg(file, QString::number(info.size()), QString::number(kMaxPltFileBytes)));
    CheckProjectSize(WidthPx, HeightPx, file);

    // First pass: which form the file is in.
    SimpleFormProbe probe;
    StreamFile(file, [&](QByteArrayView bytes) { probe.Feed(bytes); });
    const bool simple = probe.Finish();

    if (simple) {
        const QByteArray bytes = ReadWholeFile(file, kMaxPltFileBytes);
        QStringList lines = PltTextLines(bytes, file);
        if (!probe.HasPenCommand())
            throw Error(QStringLiteral("%1: no pen command (PU or PD) found; is it a plotter file?").arg(file));
        PltLines = std::move(lines);
        LastImport = ImportPlt(Painting, PltLines, DefaultWidth, DefaultHead, DefaultTail, SplineMode,
                               WidthPx, HeightPx, file);
        return;
    }

    // HP-GL, streamed: memory grows with the drawing only.
    PltImportResult result;
    result.Hpgl = true;
    LineBuilder builder(SplineMode, false, file);
    HpglToLines hpgl(builder, file);
    bool bom = true;
    StreamFile(file, [&](QByteArrayView bytes) {
        if (bom && bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        bom = false;
        hpgl.reader.Feed(bytes);
    });
    hpgl.reader.Finish();
    builder.Finish();
    result.Skipped = hpgl.reader.Skipped();
    result.PenMoves = builder.Moves();
    if (builder.staged.lines.empty())
        throw Error(QStringLiteral("%1: no stroke found (%2 drawing commands, %3); is it a plotter file?")
                        .arg(file)
                        .arg(hpgl.reader.DrawingCommands())
                        .arg(PltSkippedSummary(result).isEmpty() ? QStringLiteral("nothing else")
                                                                  : PltSkippedSummary(result)));
    Commit(Painting, builder.staged, true, SplineMode, DefaultWidth, DefaultHead, DefaultTail, WidthPx, HeightPx);
    LastImport = result;
}

} // namespace tess
