/*
 * Tests reading HP-GL and the plotter loader. PltTextLines splits a file's bytes into lines, and
 * ImportPlt turns them into painting lines of sharp points, fitting the drawn strokes into the
 * project with the plotter's y axis turned over. HpglReader takes bytes in pieces and reports each
 * pen move through a callback. PlotterFileLoader reads files, counts pen moves and skipped
 * commands, and refuses files with no stroke or too many moves. The last test draws imported real
 * files as plain strokes and compares them pixel by pixel with reference images.
 */
#include "drawing/hpgl_reader.h"
#include "drawing/plotter_import.h"

#include "base/error.h"
#include "drawing/painting.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tess {
namespace {

// Splits the text as it would for a file named test.plt.
QStringList Lines(const char* text) { return PltTextLines(QByteArray(text), QStringLiteral("test.plt")); }

std::vector<TPointF> Points(const Tooline& line)
{
    std::vector<TPointF> points;
    for (int i = 0; i < line.data.cpcount; ++i)
        points.push_back(line.data.CP[i].P);
    return points;
}

std::vector<std::vector<TPointF>> AllPoints(const TooPainting& painting)
{
    std::vector<std::vector<TPointF>> all;
    for (const Tooline& line : painting.lines)
        all.push_back(Points(line));
    return all;
}

// Sizes are asserted before indexing, so a shorter result fails instead of reading past the end.
void ExpectNear(const std::vector<std::vector<TPointF>>& got, const std::vector<std::vector<TPointF>>& want,
                const char* what, float tol = 1e-3f)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << what << " line " << i;
        for (size_t k = 0; k < got[i].size(); ++k) {
            EXPECT_NEAR(got[i][k].x, want[i][k].x, tol) << what << " line " << i << " point " << k;
            EXPECT_NEAR(got[i][k].y, want[i][k].y, tol) << what << " line " << i << " point " << k;
        }
    }
}

// HP-GL as programs write it. The y axis points up: in a 1000 x 1000 project a 100 x 50 drawing
// is scaled by 10 and (x, y) lands on (10 x, 750 - 10 y).
TEST(HpglImport, ReadsCommandsAsPlottingProgramsWriteThem)
{
    // Every case writes the same two edges in a different form, and all must give this single
    // line.
    const std::vector<TPointF> L{{0, 750}, {1000, 750}, {1000, 250}}; // (0,0) (100,0) (100,50)
    const struct {
        const char* what;
        const char* text;
        std::vector<std::vector<TPointF>> lines;
    } cases[] = {
        {"several commands on one line keep the first edge", "IN;SP1;PU0 0;PD100 0;PD100 50;", {L}},
        {"commas and coordinate lists", "IN;PU0,0;PD100,0,100,50;PU;SP0;", {L}},
        {"pen commands without coordinates, PA moves", "IN;PA0,0;PD;PA100,0;PA100,50;PU;PA3,3;", {L}},
        {"relative moves are relative", "IN;PU0,0;PD;PR100,0,0,50;", {L}},
        {"PR then PA", "PU0,0;PR;PD100,0;PA100,50;", {L}},
        {"decimals, signs and spaces", "PU 0.0 , +0;PD 100.00 -0.0 100 50.;", {L}},
        {"newlines end commands; no terminators", "PU0,0\nPD100,0\nPD100,50\n", {L}},
        {"mnemonics without separators, lower case", "in;sp1pu0,0pd100,0,100,50pu", {L}},
        {"labels and strings are skipped", "PU0,0;LBPD5,5;\x03PD100,0;DT@;LBPR9,9@PD100,50;BP1,\"PD3,3\";", {L}},
        {"escape sequences are skipped", "\x1b.(;\x1b%-12345XIN;PU0,0;\x1b.@;0:PD100,0,100,50;\x1b%0A", {L}},
        {"pen-up moves alone draw nothing", "PU7,7;PU0,0;PD100,0,100,50;PU-500,900;PU;", {L}},
        {"a run longer than 100 points continues",
         "PU0,0;PD1,0,2,0,3,0,4,0,5,0,6,0,7,0,8,0,9,0,10,0,11,0,12,0,13,0,14,0,15,0,16,0,17,0,18,0,19,0,20,0,"
         "21,0,22,0,23,0,24,0,25,0,26,0,27,0,28,0,29,0,30,0,31,0,32,0,33,0,34,0,35,0,36,0,37,0,38,0,39,0,40,0,"
         "41,0,42,0,43,0,44,0,45,0,46,0,47,0,48,0,49,0,50,0,51,0,52,0,53,0,54,0,55,0,56,0,57,0,58,0,59,0,60,0,"
         "61,0,62,0,63,0,64,0,65,0,66,0,67,0,68,0,69,0,70,0,71,0,72,0,73,0,74,0,75,0,76,0,77,0,78,0,79,0,80,0,"
         "81,0,82,0,83,0,84,0,85,0,86,0,87,0,88,0,89,0,90,0,91,0,92,0,93,0,94,0,95,0,96,0,97,0,98,0,99,0,100,0,"
         "100,50;",
         {}},
    };
    for (const auto& c : cases) {
        TooPainting painting;
        const PltImportResult r = ImportPlt(painting, Lines(c.text), 1, 0.1f, 0.1f, false, 1000, 1000);
        EXPECT_TRUE(r.Hpgl) << c.what;
        // The run has 102 positions: the start, 100 along y 0, then (100, 50). These become a line
        // of 100 points and one of 3 whose first point repeats the first line's last, so the run
        // stays connected.
        if (c.lines.empty()) {
            ASSERT_EQ(painting.lines.size(), 2u) << c.what;
            EXPECT_EQ(painting.lines[0].data.cpcount, 100);
            EXPECT_EQ(painting.lines[1].data.cpcount, 3);
            EXPECT_EQ(painting.lines[1].data.CP[0].P, painting.lines[0].data.CP[99].P);
            EXPECT_EQ(painting.lines[1].data.CP[2].P, (TPointF{1000, 250}));
            continue;
        }
        ExpectNear(AllPoints(painting), c.lines, c.what);
        // Every imported point is sharp.
        for (const Tooline& line : painting.lines)
            for (int i = 0; i < line.data.cpcount; ++i)
                EXPECT_EQ(line.data.CP[i].PointType, kSharpPointType) << c.what;
    }
}

// Text the simple form refused now reads as HP-GL.
TEST(HpglImport, TextOutsideTheSimpleFormReadsAsHpgl)
{
    const struct {
        const char* text;
        size_t strokes;
    } cases[] = {
        {"PU0 0;\nPD10,20;\n", 1}, {"PU0 0;\nPD 10 20;\n", 1}, {"PU0 0;\nPD5\t5;\n", 1},
        {"PU;\n", 0},                // no coordinates: nothing drawn
        {"PUnan 0;\n", 0},           // PU, then an unknown command NA
    };
    // Each text gives exactly one line, with two points when a stroke is drawn and none otherwise.
    for (const auto& c : cases) {
        TooPainting painting;
        EXPECT_TRUE(ImportPlt(painting, Lines(c.text), 1, 0.1f, 0.1f, false, 100, 100).Hpgl) << c.text;
        ASSERT_EQ(painting.lines.size(), 1u) << c.text;
        EXPECT_EQ(painting.lines[0].data.cpcount, c.strokes ? 2 : 0) << c.text;
    }
}

TEST(HpglImport, CirclesArcsAndRectanglesAreDrawn)
{
    // A circle of radius 100 around (0,0), then an edged rectangle and a quarter arc.
    TooPainting painting;
    // EA draws from the pen position (300, 0) to the corner (400, 100). AA turns 90 degrees about
    // (500, 100) from the pen at (500, 0), drawn because PD lowered the pen.
    ImportPlt(painting, Lines("IN;PA0,0;CI100;PA300,0;EA400,100;PU500,0;PD;AA500,100,90;"), 1, 0.1f, 0.1f,
              false, 700, 300);
    ASSERT_EQ(painting.lines.size(), 3u);
    // Plotter box (-100,-100)-(600,100): scale 1, plotter (x, y) lands on (x + 100, 150 - y).
    const Tooline& circle = painting.lines[0];
    // 360 / 5 gives 72 chords, with the first point repeated at the end to close the circle.
    EXPECT_EQ(circle.data.cpcount, 73); // 5 degree chords
    for (int i = 0; i < circle.data.cpcount; ++i) {
        const TPointF p = circle.data.CP[i].P;
        EXPECT_NEAR(std::hypot(p.x - 100.0, p.y - 150.0), 100.0, 1e-3);
    }
    EXPECT_EQ(circle.data.CP[0].P, circle.data.CP[72].P);
    ExpectNear({Points(painting.lines[1])}, {{{400, 150}, {500, 150}, {500, 50}, {400, 50}, {400, 150}}}, "EA");
    const Tooline& arc = painting.lines[2];
    // 90 / 5 gives 18 chords, so 19 points.
    EXPECT_EQ(arc.data.cpcount, 19);
    // Starts from plotter (500, 0), which lands on (600, 150).
    EXPECT_NEAR(arc.data.CP[0].P.x, 600, 1e-3);
    EXPECT_NEAR(arc.data.CP[18].P.x, 700, 1e-3); // counter-clockwise on paper: to (600, 100)
    EXPECT_NEAR(arc.data.CP[18].P.y, 50, 1e-3);
}

TEST(HpglImport, MalformedDrawingCommandsNameTheLine)
{
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"IN;PU0,0;\nPD10,20,30;", "line 2"},
        {"PU0,0;PD1.2.3,4;", "line 1"},
        {"PU0,0;\n\nPD5,5;PA1,1#;", "line 3"},
        {"PU0,0;PD1,2;\nP;", "line 2"},
        {"PU0,0;PR2147483000,0;PD2147483000,0;", "line 1"},
        {"PU0,0;CI;", "line 1"},
        {"PU0,0;AA1,1;", "line 1"},
        {"PU0,0;\n7;", "line 2"},
    };
    for (const auto& c : cases) {
        TooPainting painting;
        try {
            ImportPlt(painting, Lines(c.text), 1, 0.1f, 0.1f, false, 100, 100, QStringLiteral("art.plt"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("art.plt, ") + QLatin1String(c.where)))
                << e.what();
        }
        // A refused file adds nothing, not even lines read before the bad command.
        EXPECT_TRUE(painting.lines.empty());
    }
}

// The simple one-command-per-line form and the same drawing written as HP-GL give the same lines,
// mirrored: the simple form keeps the picture's y axis, HP-GL the plotter's.
TEST(HpglImport, TheSimpleFormAndHpglAgreeMirrored)
{
    // 300 points along a drifting curve, with the pen up at every 37th. The simple form puts one
    // command per line, and the HP-GL form puts them all on one line after IN;SP1;.
    QStringList simple, hpgl{QStringLiteral("IN;SP1;")};
    for (int i = 0; i < 300; ++i) {
        const double a = 0.05 * i;
        const int x = int(std::lround(3000 * std::cos(a) + 20.0 * i));
        const int y = int(std::lround(1500 * std::sin(1.3 * a)));
        const bool up = i % 37 == 0;
        simple << QStringLiteral("%1%2 %3;").arg(up ? "PU" : "PD").arg(x).arg(y);
        hpgl.last() += QStringLiteral("%1%2,%3;").arg(up ? "PU" : "PD").arg(x).arg(y);
    }
    // The same commands count as simple only when each stands alone on its line.
    ASSERT_TRUE(IsSimplePltText(simple));
    ASSERT_FALSE(IsSimplePltText(hpgl));
    TooPainting a, b;
    // Hpgl in the result tells which reader was used.
    EXPECT_FALSE(ImportPlt(a, simple, 1, 0.1f, 0.1f, false, 900, 700).Hpgl);
    EXPECT_TRUE(ImportPlt(b, hpgl, 1, 0.1f, 0.1f, false, 900, 700).Hpgl);
    std::vector<std::vector<TPointF>> mirrored = AllPoints(a);
    // Turning a's y over within the 700-high project must give b.
    for (auto& line : mirrored)
        for (TPointF& p : line)
            p.y = 700.0f - p.y;
    ExpectNear(AllPoints(b), mirrored, "mirrored", 2e-3f);
}

class HpglFile : public ::testing::Test {
protected:
    // Writes the bytes to a file in the fixture's temporary directory, which goes with the
    // fixture, and returns the file's path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

// The reader keeps its state between pieces of input: any split gives the same drawing.
TEST(HpglReader, PiecesOfAnySizeReadAlike)
{
    // The text mixes labels, escapes, CR LF and LF, PR and PA switches and arcs, so a split can
    // fall inside any of them.
    const QByteArray text = "IN;SP1;PW0.3;LBlabel\x03PU10,10;PD20,10,20,20;PR;PD-5,0;PA;CI4;"
                            "\x1b.@;0:AA0,0,-45;EA3.5,7.25;SC0,100,0,100;PU;PA1,1\r\nPD2,2\n";
    // Feeds the text in slices of `piece` bytes, the last one shorter, and records each callback
    // as x, y and 1 for pen down.
    auto read = [&](int piece) {
        std::vector<std::array<double, 3>> moves;
        HpglReader reader(QStringLiteral("x"), [&](double x, double y, bool d) { moves.push_back({x, y, d ? 1.0 : 0.0}); });
        for (qsizetype at = 0; at < text.size(); at += piece)
            reader.Feed(QByteArrayView(text).sliced(at, std::min<qsizetype>(piece, text.size() - at)));
        reader.Finish();
        EXPECT_EQ(reader.Skipped().value(QStringLiteral("IN")), 1);
        EXPECT_EQ(reader.Skipped().value(QStringLiteral("SC")), 1);
        // Five distinct names, with IN and SC each counted once.
        EXPECT_EQ(reader.Skipped().size(), 5); // IN SP PW LB SC
        return moves;
    };
    const auto whole = read(int(text.size()));
    EXPECT_GT(whole.size(), 20u);
    // Splits of 1, 2, 3 and 7 bytes must give exactly the moves of one whole feed.
    for (int piece : {1, 2, 3, 7})
        EXPECT_EQ(read(piece), whole) << piece;
}

TEST_F(HpglFile, TheLoaderCountsSkippedCommandsAndRefusesFilesWithoutStrokes)
{
    PlotterFileLoader loader;
    TooPainting painting;
    // PU0,0 and the two PD points make three pen moves.
    loader.Import(Write(QStringLiteral("a.plt"), "IN;SP1;PW0.5;PU0,0;PD10,0,10,10;SP0;"), painting, 100, 100);
    EXPECT_TRUE(loader.LastImport.Hpgl);
    EXPECT_EQ(loader.LastImport.PenMoves, 3);
    // Counts are given by name in alphabetical order; SP appears twice.
    EXPECT_EQ(PltSkippedSummary(loader.LastImport), QStringLiteral("4 other commands skipped (IN 1, PW 1, SP 2)"));
    // The HP-GL path leaves PltLines empty.
    EXPECT_TRUE(loader.PltLines.isEmpty());
    ASSERT_EQ(painting.lines.size(), 1u);

    // The first file has only pen-up moves. In the second, the PD commands sit inside a label that
    // runs to \x03.
    for (const char* text : {"IN;SP1;PU0,0;PU5,5;SP0;", "IN;SP1;\nLBPD1,1;PD2,2;\x03"}) {
        try {
            loader.Import(Write(QStringLiteral("b.plt"), text), painting, 100, 100);
            ADD_FAILURE() << text;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("b.plt: no stroke found"))) << e.what();
        }
        // The refusal leaves the line from the first import in place.
        ASSERT_EQ(painting.lines.size(), 1u);
    }
}

// A million pen moves import; one more is refused and changes nothing.
TEST_F(HpglFile, ReadsAMillionPenMoves)
{
    // PU at the origin plus kMaxPltPoints - 1 PD points make exactly kMaxPltPoints pen moves. x
    // runs 0..999 on each row, and y follows it up or down by row, zigzagging along the two
    // diagonals of a 1000 square.
    QByteArray text = "IN;PU0,0;PD";
    text.reserve(12 * kMaxPltPoints);
    for (int i = 1; i < kMaxPltPoints; ++i) {
        text += QByteArray::number(i % 1000);
        text += ',';
        text += QByteArray::number((i / 1000) % 2 ? 999 - i % 1000 : i % 1000);
        text += i + 1 < kMaxPltPoints ? ',' : ';';
    }
    PlotterFileLoader loader;
    TooPainting painting;
    loader.Import(Write(QStringLiteral("big.plt"), text), painting, 1000, 1000);
    EXPECT_EQ(loader.LastImport.PenMoves, kMaxPltPoints);
    // Lines hold 100 points and each later line repeats the previous line's last point, so past
    // the first point each line adds 99: ceil((kMaxPltPoints - 1) / 99) lines.
    EXPECT_EQ(painting.lines.size(), size_t((kMaxPltPoints - 1 + 98) / 99));

    // One more pen move goes past the limit.
    text += "PD1,1;";
    EXPECT_THROW(loader.Import(Write(QStringLiteral("big.plt"), text), painting, 1000, 1000), Error);
    // After the refusal the painting is left as the first import made it.
    EXPECT_EQ(painting.lines.size(), size_t((kMaxPltPoints - 1 + 98) / 99));
}

// --- real files against an independent rasteriser -----------------------------------------------

// Pixels darker than mid-grey.
std::vector<bool> Ink(const QImage& image)
{
    // Ink is any pixel whose grey value is under 128.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<bool> ink(size_t(gray.width() * gray.height()));
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x)
            ink[size_t(y * gray.width() + x)] = gray.constScanLine(y)[x] < 128;
    return ink;
}

QRectF InkBox(const std::vector<bool>& ink, int w, int h)
{
    // The box of all ink pixels, with its right and bottom edges exclusive.
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink[size_t(y * w + x)]) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    return QRectF(QPointF(l, t), QPointF(r + 1, b + 1));
}

// The imported lines as straight 2-pixel strokes, their box fitted onto `box` (the reference's
// strokes, less half a stroke on every side); mirrored upside down when `mirror`.
QImage StrokeImport(const TooPainting& painting, QRectF box, QSize size, bool mirror = false)
{
    // Each point is added as a tiny rectangle because QRectF union skips null, zero-size
    // rectangles; the empty starting box is skipped the same way.
    QRectF own;
    for (const Tooline& line : painting.lines)
        for (int i = 0; i < line.data.cpcount; ++i)
            own |= QRectF(QPointF(line.data.CP[i].P.x, line.data.CP[i].P.y), QSizeF(1e-6, 1e-6));
    // x and y are scaled separately, so the import's box fills `box` exactly.
    const double sx = box.width() / own.width(), sy = box.height() / own.height();
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setPen(QPen(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const Tooline& line : painting.lines) {
        QPolygonF poly;
        for (int i = 0; i < line.data.cpcount; ++i) {
            // With mirror set, y is measured up from the box's bottom instead of down from its
            // top.
            const double v = (line.data.CP[i].P.y - own.top()) * sy;
            poly << QPointF(box.left() + (line.data.CP[i].P.x - own.left()) * sx,
                            mirror ? box.bottom() - v : box.top() + v);
        }
        p.drawPolyline(poly);
    }
    return out;
}

// Intersection over union of two stroke masks. Two rasterisers place a thin stroke a pixel apart
// here and there, so a stroke pixel counts as shared when the other mask has ink within one pixel
// (the intersection is the mean of the two matched counts).
double StrokeIoU(const std::vector<bool>& a, const std::vector<bool>& b, int w, int h)
{
    // True when mask m has ink at (x, y) or any of its eight neighbours; pixels outside the image
    // are ignored.
    auto near = [&](const std::vector<bool>& m, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < w && v < h && m[size_t(v * w + u)])
                    return true;
            }
        return false;
    };
    double inA = 0, inB = 0, matched = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y * w + x);
            inA += a[i];
            inB += b[i];
            // A pixel can add one for a's ink matched in b and one for b's ink matched in a.
            matched += (a[i] && near(b, x, y)) + (b[i] && near(a, x, y));
        }
    const double both = matched / 2.0;
    // For example, two identical 100-pixel masks give matched 200, both 100 and IoU 100 / (100 +
    // 100 - 100) = 1; disjoint masks give 0.
    return both / (inA + inB - both);
}

TEST(HpglImport, RealFilesHaveTheShapeOfAnIndependentRendering)
{
    const struct {
        const char* plt;
        const char* reference;
    } files[] = {
        {"shapes_pstoedit.plt", "shapes_pstoedit_ref.png"}, // pstoedit; Ghostscript renders the PostScript
        {"house_plot.plt", "house_plot_ref.png"},           // plotutils' plot -T hpgl and -T png
    };
    const QDir data(QStringLiteral(TESS_TEST_DATA "/hpgl"));
    for (const auto& f : files) {
        const QImage reference(data.filePath(QLatin1String(f.reference)));
        ASSERT_FALSE(reference.isNull()) << f.reference;
        const int w = reference.width(), h = reference.height();
        const std::vector<bool> want = Ink(reference);

        PlotterFileLoader loader;
        TooPainting painting;
        loader.Import(data.filePath(QLatin1String(f.plt)), painting, 2000, 2000);
        EXPECT_TRUE(loader.LastImport.Hpgl) << f.plt;
        // Both real files contain commands the reader skips.
        EXPECT_FALSE(PltSkippedSummary(loader.LastImport).isEmpty()) << f.plt;

        // The reference's ink box less one pixel on each side is where the centre line of a
        // 2-pixel stroke runs.
        const QRectF box = InkBox(want, w, h).adjusted(1, 1, -1, -1);
        const QImage drawn = StrokeImport(painting, box, reference.size());
        // Setting TESS_DEBUG_HPGL saves the drawn image to /tmp for inspection.
        if (qEnvironmentVariableIsSet("TESS_DEBUG_HPGL"))
            drawn.save(QStringLiteral("/tmp/%1.png").arg(QLatin1String(f.plt)));
        const double iou = StrokeIoU(Ink(drawn), want, w, h);
        EXPECT_GE(iou, 0.9) << f.plt;
        // The measure tells shapes apart: the same strokes upside down share little.
        const double mirrored = StrokeIoU(Ink(StrokeImport(painting, box, reference.size(), true)), want, w, h);
        EXPECT_LT(mirrored, 0.5) << f.plt;
        std::printf("%s: IoU %.3f (upside down %.3f)\n", f.plt, iou, mirrored);
    }
}

} // namespace
} // namespace tess
