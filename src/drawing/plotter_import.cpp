#include "drawing/plotter_import.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "drawing/line.h"
#include "drawing/painting.h"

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
std::optional<PenCommand> CommandOf(const QString& text)
{
    if (text.size() <= 2)
        return std::nullopt;
    const QStringView command = QStringView(text).first(2);
    if (command.compare(QLatin1String("PU"), Qt::CaseInsensitive) == 0)
        return PenCommand::PenUp;
    if (command.compare(QLatin1String("PD"), Qt::CaseInsensitive) == 0)
        return PenCommand::PenDown;
    return std::nullopt;
}

// The pen command of one text line, or nothing for a line that is not one.
std::optional<PenStep> ParseLine(const QString& text, const QString& source, int lineNumber)
{
    const std::optional<PenCommand> pen = CommandOf(text);
    if (!pen)
        return std::nullopt;

    // x runs from the third character to the first space; y from after it up to the terminator.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    std::optional<std::int32_t> x, y;
    if (space > 2) {
        x = ParseWhole(QStringView(text).mid(2, space - 2));
        y = ParseWhole(QStringView(text).mid(space + 1, text.size() - space - 2));
    }
    if (!x || !y)
        throw Error(QStringLiteral("%1, line %2: %3 is not a pen command \"%4x y;\" with whole "
                                   "numbers x and y")
                        .arg(source, QString::number(lineNumber), Quoted(text),
                             *pen == PenCommand::PenUp ? QStringLiteral("PU") : QStringLiteral("PD")));
    return PenStep{*pen, TPointF{float(*x), float(*y)}};
}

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

void ImportPlt(TooPainting& Painting, const QStringList& list, float width, float head, float tail,
               bool spline, int WidthPx, int HeightPx, const QString& source)
{
    if (WidthPx <= 0 || HeightPx <= 0)
        throw Error(QStringLiteral("%1: cannot fit a plotter drawing into %2 x %3 pixels")
                        .arg(source, QString::number(WidthPx), QString::number(HeightPx)));

    // The lines are built aside and take the painting's place only once the whole text has been
    // read, so that a bad command leaves the previous drawing as it was.
    TooPainting staged;
    const int pointType = spline ? kSmoothPointType : kSharpPointType;
    Tooline L;
    int points = 0;
    for (qsizetype n = 0; n < list.size(); ++n) {
        const std::optional<PenStep> step = ParseLine(list[n], source, int(n + 1));
        if (!step)
            continue;
        if (++points > kMaxPltPoints)
            throw Error(QStringLiteral("%1, line %2: more than %3 pen commands; a plotter import "
                                       "takes at most %3")
                            .arg(source, QString::number(n + 1), QString::number(kMaxPltPoints)));
        if (step->Command == PenCommand::PenUp) {
            if (L.data.cpcount > 0) {
                staged.AddLine(L);
                L.clear();
            }
            L.AddCtrlPoint(step->Point, pointType);
        } else {
            L.AddCtrlPoint(step->Point, pointType);
            if (L.data.cpcount == kMaxCtrlPoints) {
                // A full line hands over to a new one that starts on the same point, so the run
                // goes on without a gap.
                staged.AddLine(L);
                L.clear();
                L.AddCtrlPoint(step->Point, pointType);
            }
        }
    }
    staged.AddLine(L);

    FitLines(staged.lines, WidthPx, HeightPx);
    for (Tooline& line : staged.lines) {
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

void TPltLoader::Import(const QString& file, TooPainting& Painting, int WidthPx, int HeightPx)
{
    PltLines.clear();
    const QFileInfo info(file);
    if (info.isFile() && info.size() > kMaxPltFileBytes)
        throw Error(QStringLiteral("%1: the file holds %2 bytes; a plotter file may hold at most %3")
                        .arg(file, QString::number(info.size()), QString::number(kMaxPltFileBytes)));
    const QByteArray bytes = ReadWholeFile(file, kMaxPltFileBytes);
    QStringList lines = PltTextLines(bytes, file);

    const bool hasPen = std::any_of(lines.cbegin(), lines.cend(),
                                    [](const QString& line) { return CommandOf(line).has_value(); });
    if (!hasPen)
        throw Error(QStringLiteral("%1: no pen command (PU or PD) found; is it a plotter file?").arg(file));

    PltLines = std::move(lines);
    ImportPlt(Painting, PltLines, DefaultWidth, DefaultHead, DefaultTail, SplineMode, WidthPx,
              HeightPx, file);
}

} // namespace tess
