/*
 * Tests the described G-code form. GcodeMove prints one "G00 X Y Z" line with four decimals and a
 * point in any locale. DrawGcode turns a painting, or one line with an offset, into such lines and
 * reports the painted length in millimetres. In the expected lists, a painting starts with the
 * lift "G00 z-3". Each line gets a travel at Z -3, then a block of that travel, 200 moves per
 * smooth piece and a lift; a move's Z is the width plus 0.2, or 1 without heights. GcodeText is
 * the same list joined into text.
 */
#include "drawing/gcode.h"

#include "drawing/painting.h"
#include "drawing/smoothing.h"
#include "drawing/stroke.h"

#include "line_fixtures.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>

namespace tess {
namespace {

using test::MakeLine;

// 50.8 pixels per inch: two pixels to the millimetre.
const LineDrawContext kContext{1000, 800, 50.8f};

// One parsed move, in millimetres.
struct Move {
    double x, y, z;
};

// The numbers of a move line; fails the test for any other text.
Move ParseMove(const QString& text)
{
    // A wrong word count still returns a zero move, so the caller's loop goes on with the failure
    // recorded.
    const QStringList parts = text.split(QLatin1Char(' '));
    EXPECT_EQ(parts.size(), 4) << text.toStdString();
    if (parts.size() != 4)
        return {};
    EXPECT_EQ(parts[0], QLatin1String("G00"));
    EXPECT_TRUE(parts[1].startsWith(u'X') && parts[2].startsWith(u'Y') && parts[3].startsWith(u'Z'));
    return {parts[1].mid(1).toDouble(), parts[2].mid(1).toDouble(), parts[3].mid(1).toDouble()};
}

TEST(GcodeMove, FourDecimalsWithAPointWhateverTheLocale)
{
    // Values are rounded to four places (1.23456 to 1.2346, 0.00004 to 0.0000), and the float Z
    // values 0.2f and 1.2f must still print as 0.2000 and 1.2000.
    const struct {
        double x, y, z;
        const char* text;
    } cases[] = {
        {50, 25, -3, "G00 X50.0000 Y25.0000 Z-3.0000"},
        {0, 0, 1, "G00 X0.0000 Y0.0000 Z1.0000"},
        {1.23456, -7.5, 0.2f, "G00 X1.2346 Y-7.5000 Z0.2000"},
        {123456.25, 0.00004, 1.2f, "G00 X123456.2500 Y0.0000 Z1.2000"},
    };
    const QLocale kept;
    // A German locale writes a decimal comma. Both the Qt default and the C numeric locale are
    // switched so neither can reach the output, and both are restored afterwards.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // where installed; the Qt default is German anyway
    for (const auto& c : cases)
        EXPECT_EQ(GcodeMove(c.x, c.y, c.z), QLatin1String(c.text));
    std::setlocale(LC_NUMERIC, numeric.c_str());
    QLocale::setDefault(kept);
}

TEST(DrawGcode, EmptyDrawingIsASingleLift)
{
    TooPainting painting;
    // A stale value, to show that DrawGcode resets the length rather than adding to it.
    painting.PaintedLength = 42.0f;
    QStringList codes;
    DrawGcode(painting, codes, kContext);
    EXPECT_EQ(codes, QStringList{QStringLiteral("G00 z-3")});
    EXPECT_EQ(painting.PaintedLength, 0.0f);
}

TEST(DrawGcode, TwoPointLineLineByLine)
{
    // 398 pixels in 199 steps of 2: the moves run 1 mm apart, at the full width plus 0.2.
    TooPainting painting;
    // Pixels 100..498 at y 50 halve to millimetres 50..249 at y 25.
    painting.AddLine(MakeLine(TLineType::LTbSPLine, {{100, 50}, {498, 50}}));
    QStringList codes;
    DrawGcode(painting, codes, kContext);

    // The travel appears twice: once as the drawing's move to the line and once as the start of
    // the line's block.
    QStringList want{QStringLiteral("G00 z-3"), QStringLiteral("G00 X50.0000 Y25.0000 Z-3.0000"),
                     QStringLiteral("G00 X50.0000 Y25.0000 Z-3.0000")};
    for (int i = 0; i < 200; ++i)
        want << QStringLiteral("G00 X%1.0000 Y25.0000 Z1.2000").arg(50 + i);
    want << QStringLiteral("G00 z-3");
    EXPECT_EQ(codes, want);
    // PaintedLength is in millimetres (398 / 2), while the line's LineLength, set during the call,
    // stays in pixels.
    EXPECT_NEAR(painting.PaintedLength, 199.0f, 1e-3);
    EXPECT_NEAR(painting.lines[0].LineLength, 398.0f, 1e-3) << "the line is measured on the way";
}

TEST(DrawGcode, TwoPointLineAtAnAngleIsEvenlySpacedWithItsTaper)
{
    // A 300 by 400 pixel run is 500 long, so the 0.1 head tapers over the first 50 pixels and the
    // 0.15 tail over the last 75.
    Tooline line = MakeLine(TLineType::LTbSPLine, {{10, 20}, {310, 420}});
    line.data.BaseWidth = 1.5f;
    line.data.HeadPct = 0.1f;
    line.data.TailPct = 0.15f;
    QStringList codes;
    float painted = 0.0f;
    DrawGcode(line, codes, {0, 0}, true, kContext, painted);
    // Single-line output starts with its travel, not with the drawing's lift.
    ASSERT_EQ(codes.size(), 1 + 200 + 1);
    for (int i = 0; i < 200; ++i) {
        const Move m = ParseMove(codes[1 + i]);
        const double t = i / 199.0;
        EXPECT_NEAR(m.x, (10 + 300 * t) / 2, 2e-4) << i;
        EXPECT_NEAR(m.y, (20 + 400 * t) / 2, 2e-4) << i;
        const double s = 500 * std::max(i, 1) / 199.0; // the first point takes the second's width
        // For example, at i = 190, s = 477.4 lies in the tail, so the width is 1.5 * (1 - 52.4 /
        // 75) = 0.452 and Z is 0.652.
        const double width = s >= 425 ? 1.5 * (1 - (s - 425) / 75) : s <= 50 ? 1.5 * s / 50 : 1.5;
        EXPECT_NEAR(m.z, width + 0.2, 1e-3) << i;
    }
    EXPECT_NEAR(painted, 250.0f, 1e-3);
}

TEST(DrawGcode, SharpPointsSplitTheLineAndTheTaperRunsOn)
{
    // Tail over the second half: the first piece stays at full width, the second tapers to 0.
    Tooline line = MakeLine(TLineType::LTbSPLine, {{0, 0}, {100, 0}, {100, 100}});
    // The polyline is 200 pixels long, so the 0.5 tail covers exactly the second 100-pixel leg.
    line.data.BaseWidth = 2.0f;
    line.data.HeadPct = 0.0f;
    line.data.TailPct = 0.5f;

    QStringList smooth;
    float painted = 0.0f;
    DrawGcode(line, smooth, {0, 0}, true, kContext, painted);
    EXPECT_EQ(smooth.size(), 1 + 200 + 1) << "one piece without sharp points";

    // A sharp corner splits the line into two pieces of 200 moves in one block, with no lift
    // between them.
    line.data.CP[1].PointType = kSharpPointType;
    QStringList sharp;
    painted = 0.0f;
    DrawGcode(line, sharp, {0, 0}, true, kContext, painted);
    ASSERT_EQ(sharp.size(), 1 + 400 + 1);
    EXPECT_EQ(sharp.front(), QLatin1String("G00 X0.0000 Y0.0000 Z-3.0000"));
    EXPECT_EQ(sharp.back(), QLatin1String("G00 z-3"));
    for (int i = 0; i < 200; ++i) {
        const Move first = ParseMove(sharp[1 + i]);
        const Move second = ParseMove(sharp[201 + i]);
        // The first piece runs along y 0 at full width (Z 2.2). The second runs up x 50 with its
        // width falling from 2 to 0, so the tail begins at the shared corner.
        const double t = i / 199.0;
        EXPECT_NEAR(first.x, 50 * t, 2e-4);
        EXPECT_NEAR(first.y, 0, 2e-4);
        EXPECT_NEAR(first.z, 2.2, 1e-4) << i;
        EXPECT_NEAR(second.x, 50, 2e-4);
        EXPECT_NEAR(second.y, 50 * t, 2e-4);
        EXPECT_NEAR(second.z, 2 * (1 - std::max(i, 1) / 199.0) + 0.2, 1e-3) << i;
    }
    EXPECT_NEAR(painted, 100.0f, 1e-3);
}

TEST(DrawGcode, WithoutHeightsEveryMoveIsAtOneAndOffsetShiftsOnlyThePath)
{
    Tooline line = MakeLine(TLineType::LTbSPLine, {{0, 0}, {40, 30}, {80, 0}});
    line.data.BaseWidth = 3.0f;
    QStringList plain, shifted;
    float a = 0.0f, b = 0.0f;
    DrawGcode(line, plain, {0, 0}, false, kContext, a);
    // The offset is in pixels: (20, -10) moves each drawn point by (10, -5) millimetres.
    DrawGcode(line, shifted, {20, -10}, false, kContext, b);
    ASSERT_EQ(plain.size(), 202);
    ASSERT_EQ(shifted.size(), 202);
    EXPECT_EQ(shifted[0], plain[0]) << "the opening move is not shifted";
    for (int i = 1; i <= 200; ++i) {
        const Move p = ParseMove(plain[i]), s = ParseMove(shifted[i]);
        EXPECT_EQ(plain[i].section(u' ', 3), QLatin1String("Z1.0000"));
        EXPECT_NEAR(s.x - p.x, 10, 2e-4);
        EXPECT_NEAR(s.y - p.y, -5, 2e-4);
    }
    EXPECT_EQ(a, b) << "the painted length is measured unshifted";
}

TEST(DrawGcode, PaintedLengthIsTheSumOfThePiecesInMillimetres)
{
    TooPainting painting;
    // The sharp point at CP[2] splits the curve into pieces 0..2 and 2..3. The second line runs 30
    // by 40, so it is 50 pixels long.
    Tooline curve = MakeLine(TLineType::LTbSPLine, {{10, 10}, {200, 300}, {400, 50}, {600, 380}});
    curve.data.CP[2].PointType = kSharpPointType;
    painting.AddLine(curve);
    painting.AddLine(MakeLine(TLineType::LTbSPLine, {{0, 0}, {30, 40}}));
    QStringList codes;
    DrawGcode(painting, codes, kContext);
    // lift + (move + block) per line; a block is a move, 200 per piece and a lift.
    EXPECT_EQ(codes.size(), 1 + (1 + 1 + 400 + 1) + (1 + 1 + 200 + 1));

    // Measures each piece with the same smoothing call, then converts the summed pixels to
    // millimetres with GcodeScale.
    Tcp200 piece;
    double sum = 0.0;
    curve.updatelength();
    curve.GetSmoothPoints(0, 2, 0, 0, 0, piece);
    sum += piece.Length;
    curve.GetSmoothPoints(2, 3, 0, 0, 0, piece);
    sum += piece.Length;
    sum += 50.0;
    const double k = GcodeScale(50.8f);
    // Summed step by step in single precision.
    EXPECT_NEAR(painting.PaintedLength, sum * k, sum * k * 3e-5);
}

TEST(DrawGcode, LinesWithoutPiecesAndArrayedLines)
{
    // An empty line still gets the drawing's opening move (to its cleared slot 0); a single
    // control point gets its own opening move and lift.
    TooPainting painting;
    painting.AddLine(Tooline());
    painting.AddLine(MakeLine(TLineType::LTbSPLine, {{8, 6}}));
    QStringList codes;
    DrawGcode(painting, codes, kContext);
    // The empty line gets only the drawing's travel to (0, 0). The one-point line gets its travel
    // to (4, 3), then a block made of that travel and a lift, with no moves.
    EXPECT_EQ(codes, (QStringList{"G00 z-3", "G00 X0.0000 Y0.0000 Z-3.0000", "G00 X4.0000 Y3.0000 Z-3.0000",
                                  "G00 X4.0000 Y3.0000 Z-3.0000", "G00 z-3"}));

    // A circular array writes a block per copy, turned about the project centre (500, 400).
    Tooline arrayed = MakeLine(TLineType::LTbSPLine, {{600, 400}, {700, 400}});
    arrayed.IsArrayed = true;
    arrayed.Ainfo.Amode = kCircularArrayMode;
    arrayed.Ainfo.CA_Count = 3;
    arrayed.Ainfo.CA_Step = 90;
    QStringList block;
    float painted = 0.0f;
    DrawGcode(arrayed, block, {0, 0}, true, kContext, painted);
    // The line itself comes first, then two turned copies, each with a travel, 200 moves and a
    // lift, then the final lift. The first copy's travel follows the original's last move with no
    // lift between them.
    ASSERT_EQ(block.size(), 1 + 200 + 2 * (1 + 200 + 1) + 1);
    // Turned 90 degrees about (500, 400), the start (600, 400) goes to pixel (500, 500), which is
    // (250, 250) in millimetres.
    EXPECT_EQ(block[201], QLatin1String("G00 X250.0000 Y250.0000 Z-3.0000"));
    // Turned 180 degrees, it goes to pixel (400, 400), which is (200, 200) in millimetres.
    EXPECT_EQ(block[403], QLatin1String("G00 X200.0000 Y200.0000 Z-3.0000"));
    EXPECT_EQ(block[402], QLatin1String("G00 z-3"));
    // Three copies of a 50-millimetre line.
    EXPECT_NEAR(painted, 150.0f, 1e-3);
}

TEST(GcodeText, IsTheStringListAsLines)
{
    TooPainting painting;
    painting.AddLine(MakeLine(TLineType::LTbSPLine, {{10, 10}, {90, 40}, {200, 10}}));
    painting.AddLine(MakeLine(TLineType::LTbSPLine, {{5, 5}, {50, 50}}));
    QStringList codes;
    DrawGcode(painting, codes, kContext);
    const float listLength = painting.PaintedLength;
    const QByteArray text = GcodeText(painting, kContext);
    // One newline after every line, the last included, in Latin-1.
    EXPECT_EQ(text, (codes.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
    // Building the text measures the same length as building the list.
    EXPECT_EQ(painting.PaintedLength, listLength);
}

} // namespace
} // namespace tess
