/*
 * Tests the gcode command, which reads a plotter drawing of PU/PD pen moves and writes a G-code
 * file in millimetres. The fixture writes a small three-point drawing into a temporary folder. Run
 * calls RunGcode through RunCommand and requires status 0, and Output reads the written file back
 * as lines. The tests work out expected line counts and coordinates from the fitted size and
 * resolution. They cover the default output and a standard dialect, and check that every refusal
 * throws Error without touching an existing output file or leaving another file behind.
 */
#include "cli/gcode_command.h"
#include "cli_test_support.h"

#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace tess::cli {
namespace {

class GcodeCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The drawing is an L shape: right 100, then up 50, in plotter units, which each test fits
        // to its own --size.
        plt_ = Write(QStringLiteral("drawing.plt"), "IN;\nPU0 0;\nPD100 0;\nPD100 50;\n");
        // Only a path: the file is not created here, so the refusal test can check that no run
        // made it.
        nc_ = dir_.filePath(QStringLiteral("drawing.nc"));
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Runs the command; returns what it printed.
    QString Run(const QStringList& args)
    {
        const CommandResult r = RunCommand(RunGcode, args);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return r.out;
    }

    QStringList Output() const
    {
        QFile f(nc_);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
        // Splitting on line feeds leaves one empty item after the final line feed; removing it and
        // checking that it is empty also proves the last line was terminated.
        EXPECT_EQ(lines.takeLast(), QString()) << "every line ends with a line feed";
        return lines;
    }

    QTemporaryDir dir_;
    QString plt_, nc_;
};

TEST_F(GcodeCommand, WritesTheFittedDrawingsGcode)
{
    const QString printed =
        Run({plt_, QStringLiteral("--out"), nc_, QStringLiteral("--size"), QStringLiteral("1000x1000")});
    // Fitted into 1000 x 1000: (0,250), (1000,250), (1000,750); two pieces at 2 pixels per mm.
    const QStringList lines = Output();
    // 404 lines: a lift, the start move twice, 200 moves for each of the two pieces, and a final
    // lift; the printed summary reports the same 404.
    ASSERT_EQ(lines.size(), 1 + 1 + 1 + 2 * 200 + 1);
    EXPECT_EQ(lines[0], QLatin1String("G00 z-3"));
    // The 100 x 50 drawing scales by 10 to 1000 x 500 and is centred in 1000 x 1000, so y runs
    // from 250 to 750 pixels; at 2 pixels per mm the start is (0, 125) mm.
    EXPECT_EQ(lines[1], QLatin1String("G00 X0.0000 Y125.0000 Z-3.0000"));
    EXPECT_EQ(lines[2], lines[1]);
    // The head tapers over 150 pixels; the first point takes the width of the second, 5 pixels on.
    EXPECT_EQ(lines[3], QLatin1String("G00 X0.0000 Y125.0000 Z0.2503"));
    // lines[202] is the 200th move of the first piece, its end at (500, 125) mm. Z in these
    // expectations is the width plus 0.2: 1.5 mm gives 1.7 here, 3 mm gives 3.2 in the next test,
    // and the tapered end on lines[402] gives 0.2.
    EXPECT_EQ(lines[202], QLatin1String("G00 X500.0000 Y125.0000 Z1.7000")) << "full width 1.5 mm";
    EXPECT_EQ(lines[402], QLatin1String("G00 X500.0000 Y375.0000 Z0.2000"));
    EXPECT_EQ(lines[403], QLatin1String("G00 z-3"));
    EXPECT_TRUE(printed.startsWith(QLatin1String("lines: 1\ngcode lines: 404\npainted length: 7")))
        << printed.toStdString();
}

TEST_F(GcodeCommand, OptionsSetSizeResolutionWidthsAndSplineMode)
{
    // --size 200x100 fits the 100 x 50 drawing with a scale of 2, and --ppi 25.4 is one pixel per
    // mm, so the millimetre coordinates equal the pixel ones.
    Run({plt_, QStringLiteral("--out=") + nc_, QStringLiteral("--size"), QStringLiteral("200x100"),
         QStringLiteral("--ppi"), QStringLiteral("25.4"), QStringLiteral("--width"), QStringLiteral("3"),
         QStringLiteral("--head"), QStringLiteral("0.01"), QStringLiteral("--tail"), QStringLiteral("0.5"),
         QStringLiteral("--spline")});
    // One smooth piece through (0,0), (200,0), (200,100) at one pixel per millimetre.
    const QStringList lines = Output();
    // With --spline the whole line is one piece: a lift, two start moves, 200 moves and a final
    // lift.
    ASSERT_EQ(lines.size(), 1 + 1 + 1 + 200 + 1);
    EXPECT_EQ(lines[1], QLatin1String("G00 X0.0000 Y0.0000 Z-3.0000"));
    // section(u' ', 3) takes the fourth space-separated field, the Z value; 20 moves in, the 0.01
    // head is already past, so Z is the full 3 mm width plus 0.2.
    EXPECT_EQ(lines[3 + 20].section(u' ', 3), QLatin1String("Z3.2000")) << "full width past the short head";
    // The last move ends at the final drawing point, (200, 100).
    EXPECT_EQ(lines[202], QLatin1String("G00 X200.0000 Y100.0000 Z0.2000"));
}

TEST_F(GcodeCommand, ADrawingOfSeveralLongStrokes)
{
    // Three circles of 120 pen-down points: each becomes a line of 100 control points and one of
    // 22 that carries on from its last point.
    QByteArray text = "IN;\nSP1;\n";
    // Each circle is a pen-up start and then 120 pen-down points back round to it, radius 400,
    // shifted 1000 units per circle and rounded to whole units.
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i <= 120; ++i) {
            const double a = 2 * 3.14159265358979 * i / 120;
            text += QStringLiteral("%1%2 %3;\n")
                        .arg(i == 0 ? QStringLiteral("PU") : QStringLiteral("PD"))
                        .arg(qRound(1000 * c + 400 * std::cos(a)))
                        .arg(qRound(400 * std::sin(a)))
                        .toLatin1();
        }
    }
    text += "SP0;\n";
    const QString circles = Write(QStringLiteral("circles.plt"), text);

    // Sharp points: a piece per segment, 200 moves each.
    const QString printed = Run({circles, QStringLiteral("--out"), nc_});
    // Six lines, two per circle; 1 + 3 x ((3 + 200 x 99) + (3 + 200 x 21)) = 72019 G-code lines,
    // from the 99 and 21 segments of each circle's two lines.
    EXPECT_TRUE(printed.startsWith(QLatin1String("lines: 6\ngcode lines: 72019\n"))) << printed.toStdString();
    EXPECT_EQ(Output().size(), 1 + 3 * ((3 + 200 * 99) + (3 + 200 * 21)));

    // Spline mode: one piece per line.
    Run({circles, QStringLiteral("--out"), nc_, QStringLiteral("--spline")});
    const QStringList lines = Output();
    // 1 + 6 x (3 + 200) = 1219 lines: each of the six lines is one piece with its own lift, two
    // start moves and 200 moves.
    EXPECT_EQ(lines.size(), 1 + 6 * (3 + 200));
    // In this dialect every line is either the lift or a G00 move with coordinates.
    for (const QString& line : lines)
        ASSERT_TRUE(line == QLatin1String("G00 z-3") || line.startsWith(QLatin1String("G00 X"))) << line.toStdString();
}

TEST_F(GcodeCommand, StandardDialectAndRealHpgl)
{
    // pstoedit's HP-GL: commas, several commands a line; y up on paper.
    const QString hpgl = Write(QStringLiteral("real.plt"), "IN;SC;PU;SP1;LT;\nPW1;PU0,0;PD100,0;PD100,50;\nPU;SP;EC;PG1;EC1;OE\n");
    // --feed sets the drawing feed and --draw-z the cutting depth; with no --plunge-feed given,
    // the plunge to depth is expected at F300.
    const QString printed = Run({hpgl, QStringLiteral("--out"), nc_, QStringLiteral("--size"), QStringLiteral("1000x1000"),
                                 QStringLiteral("--dialect"), QStringLiteral("standard"), QStringLiteral("--feed"),
                                 QStringLiteral("600"), QStringLiteral("--draw-z"), QStringLiteral("-1.5")});
    // Only PU and PD are drawn; the ten others are counted by name in alphabetical order, e.g. SP
    // twice for "SP1" and "SP".
    EXPECT_TRUE(printed.contains(QLatin1String("10 other commands skipped (EC 2, IN 1, LT 1, OE 1, PG 1, PW 1, SC 1, SP 2)\n"))) << printed.toStdString();
    // 1000 px at 50.8 ppi is 500 mm: the drawing spans (0,125)-(500,375) mm, the first edge at the
    // bottom.
    EXPECT_EQ(Output(), (QStringList{"(Tessarine drawing: millimetres, absolute, Z up)", "G21", "G90", "G0 Z5.000",
                                     "G0 X0.000 Y375.000", "G1 Z-1.500 F300.000", "G1 X500.000 Y375.000 F600.000",
                                     "G1 X500.000 Y125.000", "G0 Z5.000", "M2"}));
}

TEST_F(GcodeCommand, RefusesBadArgumentsAndFilesWithoutWriting)
{
    // Two inputs to refuse: an empty drawing and a malformed one.
    Write(QStringLiteral("empty.plt"), QByteArray());
    Write(QStringLiteral("bad.plt"), "PU0 0;\nPD10,10,5;\n"); // an odd number of coordinates
    // An existing output file whose contents every refused run must leave as "keep".
    const QString keep = Write(QStringLiteral("kept.nc"), "keep");
    const QString out = QStringLiteral("--out");
    // Bad runs: no --out, a zero, oversized or non-numeric size, zero or NaN ppi, widths and
    // tapers out of range, an extra input, an unknown dialect, options the chosen dialect does not
    // take or rejects, missing, empty or malformed inputs, and an output folder that does not
    // exist.
    const QStringList cases[] = {
        {plt_},
        {plt_, out, keep, QStringLiteral("--size"), QStringLiteral("10x0")},
        {plt_, out, keep, QStringLiteral("--size"), QStringLiteral("9000x100")},
        {plt_, out, keep, QStringLiteral("--size"), QStringLiteral("big")},
        {plt_, out, keep, QStringLiteral("--ppi"), QStringLiteral("0")},
        {plt_, out, keep, QStringLiteral("--ppi"), QStringLiteral("nan")},
        {plt_, out, keep, QStringLiteral("--width"), QStringLiteral("6")},
        {plt_, out, keep, QStringLiteral("--width"), QStringLiteral("0.05")},
        {plt_, out, keep, QStringLiteral("--head"), QStringLiteral("0.6")},
        {plt_, out, keep, QStringLiteral("--tail"), QStringLiteral("inf")},
        {plt_, out, keep, QStringLiteral("--speed"), QStringLiteral("3")},
        {plt_, plt_, out, keep},
        {plt_, out, keep, QStringLiteral("--dialect"), QStringLiteral("fanuc")},
        {plt_, out, keep, QStringLiteral("--feed"), QStringLiteral("500")}, // described has no feed
        {plt_, out, keep, QStringLiteral("--dialect"), QStringLiteral("standard"), QStringLiteral("--draw-z"), QStringLiteral("6")},
        {plt_, out, keep, QStringLiteral("--dialect"), QStringLiteral("standard"), QStringLiteral("--tolerance"), QStringLiteral("-1")},
        {plt_, out, keep, QStringLiteral("--dialect"), QStringLiteral("standard"), QStringLiteral("--plunge-feed"), QStringLiteral("0")},
        {dir_.filePath(QStringLiteral("missing.plt")), out, keep},
        {dir_.filePath(QStringLiteral("empty.plt")), out, keep},
        {dir_.filePath(QStringLiteral("bad.plt")), out, keep},
        {plt_, out, dir_.filePath(QStringLiteral("no/such/folder/x.nc"))},
    };
    for (const QStringList& args : cases) {
        // RunGcode is called directly, so refusals surface as a thrown Error rather than as an
        // exit status.
        EXPECT_THROW(RunGcode(args, stdout), Error) << args.join(u' ').toStdString();
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep")) << args.join(u' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(nc_));
    // The folder must hold just the four files written here (drawing.plt, empty.plt, bad.plt,
    // kept.nc), so no refused run left output or a temporary file behind.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 4) << "no stray temporary files";
}

} // namespace
} // namespace tess::cli
