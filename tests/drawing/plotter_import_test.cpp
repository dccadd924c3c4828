/*
 * Tests for importing plotter text made of PU and PD pen commands. PltTextLines splits raw bytes
 * into text lines. ImportPlt parses the pen commands, scales the drawing to fit the project's
 * width and height at one scale, centres it on the shorter side, and replaces the painting's lines
 * and default width, head and tail. PlotterFileLoader reads a file and imports it with its own
 * default values. Failures throw Error with the file name and line, leaving the painting
 * untouched, which Sentinel and ExpectSentinel check.
 */
#include "drawing/plotter_import.h"

#include "base/error.h"
#include "base/random.h"
#include "drawing/painting.h"
#include "drawing/stroke.h"

#include "line_fixtures.h"

#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tess {
namespace {

// Splits literal text as if read from a file called test.plt.
QStringList Lines(const char* text) { return PltTextLines(QByteArray(text), QStringLiteral("test.plt")); }

// A painting with one recognisable line, to see that a failed import leaves it alone.
TooPainting Sentinel()
{
    // Width 9 is used by no import here, so a changed dftWD shows an import got through.
    TooPainting painting;
    painting.AddLine(test::MakeLine(TLineType::LTpolyline, {{1, 2}, {3, 4}}));
    painting.dftWD = 9.0f;
    return painting;
}

void ExpectSentinel(const TooPainting& painting)
{
    ASSERT_EQ(painting.lines.size(), 1u);
    EXPECT_EQ(painting.lines[0].LineType, TLineType::LTpolyline);
    EXPECT_EQ(painting.lines[0].data.cpcount, 2);
    EXPECT_EQ(painting.lines[0].data.CP[1].P, (TPointF{3, 4}));
    EXPECT_EQ(painting.dftWD, 9.0f);
}

// The control points of a line as a list, for comparisons.
std::vector<TPointF> Points(const Tooline& line)
{
    std::vector<TPointF> points;
    for (int i = 0; i < line.data.cpcount; ++i)
        points.push_back(line.data.CP[i].P);
    return points;
}

TEST(ImportPlt, ScalesToFitAndCentres)
{
    TooPainting painting = Sentinel();
    // The 100×50 drawing fits 1000 wide at scale 10, making it 500 tall. It is centred down the
    // 1000 height at offset 250, so (0,0) becomes (0,250).
    ImportPlt(painting, Lines("PU0 0;\nPD100 0;\nPD100 50;\n"), 1.5f, 0.1f, 0.15f, false, 1000, 1000);
    ASSERT_EQ(painting.lines.size(), 1u);
    const Tooline& line = painting.lines[0];
    EXPECT_EQ(Points(line), (std::vector<TPointF>{{0, 250}, {1000, 250}, {1000, 750}}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(line.data.CP[i].PointType, kSharpPointType);
    EXPECT_EQ(line.LineType, TLineType::LTpolyline) << "straight between the plotter's points";
    EXPECT_EQ(line.data.Color, 0xFF000000u);
    EXPECT_EQ(line.data.BaseWidth, 1.5f);
    EXPECT_EQ(line.data.HeadPct, 0.1f);
    EXPECT_EQ(line.data.TailPct, 0.15f);
    EXPECT_EQ(painting.dftWD, 1.5f);
    EXPECT_EQ(painting.dftheadpct, 0.1f);
    EXPECT_EQ(painting.dftTailPct, 0.15f);

    // Spline mode keeps smooth points; a tall drawing is centred across.
    ImportPlt(painting, Lines("PU0 0;\nPD10 40;\n"), 1, 0.1f, 0.1f, true, 400, 200);
    // The 10×40 drawing is limited by height 200, scale 5, making it 50 wide. Centring across 400
    // gives offset 175, hence (175,0) and (225,200). The earlier line is gone, replaced.
    ASSERT_EQ(painting.lines.size(), 1u);
    EXPECT_EQ(Points(painting.lines[0]), (std::vector<TPointF>{{175, 0}, {225, 200}}));
    EXPECT_EQ(painting.lines[0].data.CP[0].PointType, kSmoothPointType);
    EXPECT_EQ(painting.lines[0].LineType, TLineType::LTbSPLine);
}

// A five-point star without spline mode is drawn with sharp tips: no stroke reaches beyond its
// points (a curve through them loops round every tip).
TEST(ImportPlt, AStarWithoutSplineModeKeepsItsCorners)
{
    // Stepping 4pi/5 each time visits every second vertex of a pentagon of radius 500 around
    // (500,500), tracing a star.
    QStringList star{QStringLiteral("PU500 0;")};
    for (int k = 1; k <= 5; ++k) {
        const double a = -kPi / 2 + 4 * kPi / 5 * k;
        star << QStringLiteral("PD%1 %2;").arg(std::lround(500 + 500 * std::cos(a))).arg(std::lround(500 + 500 * std::sin(a)));
    }
    // The opening pen-up moves to the last point (minus its PD), so the path closes on itself.
    star.first() = QStringLiteral("PU%1").arg(star.last().mid(2));
    for (bool spline : {false, true}) {
        TooPainting painting;
        painting.BgColor = 0x00FFFFFF;
        ImportPlt(painting, star, 1, 0.1f, 0.1f, spline, 300, 300);
        ASSERT_EQ(painting.lines.size(), 1u);
        painting.lines[0].Offset(TPointF{50, 50}); // the star spans (50,50)-(350,350)
        painting.Prj.WidthPx = painting.Prj.HeightPx = 400;
        QImage image(400, 400, QImage::Format_ARGB32);
        // Renders the whole painting into a 400×400 image.
        painting.PaintToBitmap(image, LineDrawContext{400, 400, 50.8f});
        // Set this environment variable to keep each rendered star for inspection.
        if (qEnvironmentVariableIsSet("TESS_DEBUG_STAR"))
            image.save(QStringLiteral("/tmp/star%1.png").arg(spline));
        // Points a quarter and a half along each straight edge between the star's points.
        auto inked = [&](QPointF p) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb c = image.pixel(int(std::lround(p.x())) + dx, int(std::lround(p.y())) + dy);
                    if (qAlpha(c) > 128 && qRed(c) < 128)
                        return true;
                }
            return false;
        };
        int onEdges = 0, tested = 0;
        const Tooline& line = painting.lines[0];
        // Five edges, each tested at a quarter and a half: 10 probes.
        for (int i = 0; i + 1 < line.data.cpcount; ++i)
            for (double t : {0.25, 0.5}) {
                const TPointF a = line.data.CP[i].P, b = line.data.CP[i + 1].P;
                onEdges += inked(QPointF(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
                ++tested;
            }
        if (spline)
            EXPECT_LT(onEdges, tested / 2) << "a spline rounds the tips off";
        else
            EXPECT_EQ(onEdges, tested) << "straight edges from tip to tip";
    }
}

TEST(ImportPlt, PenUpStartsLinesAndLongRunsContinue)
{
    TooPainting painting;
    // Other commands and short or blank lines are ignored; case does not matter. (A line with a
    // moving command such as PA makes the file HP-GL: hpgl_import_test.cpp.)
    ImportPlt(painting,
              Lines("IN;\nSP1;\n\nPU0 0;\npd10 0;\nPD10 10;\nPU20 20;\npu30 30;\nPD40 40;\r\n"
                    "Pu50 50;\nP\nPD\n"),
              1, 0.1f, 0.1f, false, 50, 50);
    // Each pen-up starts a new line, so two in a row leave the first holding one point. Lower and
    // mixed case and a trailing \r are accepted, while "P" and "PD" alone are skipped. The drawing
    // spans 50×50 into 50×50, so points keep their values.
    ASSERT_EQ(painting.lines.size(), 4u);
    EXPECT_EQ(Points(painting.lines[0]), (std::vector<TPointF>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(Points(painting.lines[1]), (std::vector<TPointF>{{20, 20}})) << "two pen-ups in a row";
    EXPECT_EQ(Points(painting.lines[2]), (std::vector<TPointF>{{30, 30}, {40, 40}}));
    EXPECT_EQ(Points(painting.lines[3]), (std::vector<TPointF>{{50, 50}}));
    for (size_t i = 0; i < painting.lines.size(); ++i)
        EXPECT_EQ(painting.lines[i].ID, int(i));

    // 250 pen-down points: 100, 100 and 52 control points, each line starting on the last point
    // of the one before.
    QStringList run{QStringLiteral("PU0 0;")};
    // Each line holds at most 100 points and each continuation repeats the previous last point.
    // That gives points 0–99, 99–198 and 198–249: 100, 100 and 52.
    for (int i = 1; i < 250; ++i)
        run << QStringLiteral("PD%1 %2;").arg(i).arg(i % 7);
    ImportPlt(painting, run, 1, 0.1f, 0.1f, false, 249, 6);
    ASSERT_EQ(painting.lines.size(), 3u);
    EXPECT_EQ(painting.lines[0].data.cpcount, 100);
    EXPECT_EQ(painting.lines[1].data.cpcount, 100);
    EXPECT_EQ(painting.lines[2].data.cpcount, 52);
    EXPECT_EQ(painting.lines[1].data.CP[0].P, painting.lines[0].data.CP[99].P);
    EXPECT_EQ(painting.lines[2].data.CP[0].P, painting.lines[1].data.CP[99].P);
    EXPECT_EQ(painting.lines[2].data.CP[51].P, (TPointF{249, float(249 % 7)}));
}

TEST(ImportPlt, DrawingsWithoutWidthOrHeightAndExtremeCoordinates)
{
    const struct {
        const char* text;
        int w, h;
        std::vector<TPointF> points;
    } cases[] = {
        {"PU0 7;\nPD50 7;\n", 200, 100, {{0, 50}, {200, 50}}},        // horizontal: fitted by its length
        {"PU3 -10;\nPD3 30;\n", 200, 100, {{100, 0}, {100, 100}}},    // vertical
        {"PU-123 456;\nPD-123 456;\n", 200, 100, {{100, 50}, {100, 50}}}, // one point, unscaled
        {"PU-2147483648 -2147483648;\nPD2147483647 2147483647;\n", 100, 100, {{0, 0}, {100, 100}}},
        {"PU+5 -5;\nPD-5 +5;\n", 10, 10, {{10, 0}, {0, 10}}},
    };
    // A zero-size side is left out of the fit: 50 long into 200 wide scales by 4 and is centred at
    // y 50. A single point lands at the centre. The full 32-bit range maps onto the corners, and a
    // leading + is accepted.
    for (const auto& c : cases) {
        TooPainting painting;
        ImportPlt(painting, Lines(c.text), 1, 0.1f, 0.1f, false, c.w, c.h);
        ASSERT_EQ(painting.lines.size(), 1u) << c.text;
        const std::vector<TPointF> got = Points(painting.lines[0]);
        ASSERT_EQ(got.size(), c.points.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.points[i].x, 1e-3) << c.text;
            EXPECT_NEAR(got[i].y, c.points[i].y, 1e-3) << c.text;
        }
    }

    // No pen command at all leaves one empty line.
    TooPainting painting = Sentinel();
    // Without pen commands the lines are still replaced, by one empty line, and the defaults still
    // change.
    ImportPlt(painting, Lines("IN;\nSP1;\n"), 2, 0.2f, 0.3f, false, 100, 100);
    ASSERT_EQ(painting.lines.size(), 1u);
    EXPECT_EQ(painting.lines[0].data.cpcount, 0);
    EXPECT_EQ(painting.dftWD, 2.0f);
}

TEST(ImportPlt, BadCommandsStopTheImportNamingTheLineAndChangeNothing)
{
    // A pen command outside the simple form makes the text HP-GL, where these are still errors.
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {"PU0 0;\nPD1020;\n", "line 2"},           // no space
        {"PU0 0;\n\nPD10 2x;\n", "line 3"},
        {"PU0 0;\nPD10 ;\n", "line 2"},            // y missing
        {"PU2147483648 0;\n", "line 1"},           // beyond 32 bits
        {"PU-2147483649 0;\n", "line 1"},
        {"PU99999999999999999999999 0;\n", "line 1"},
        {"PU0 inf;\n", "line 1"},
        {"PU1e3 0;\n", "line 1"},
        {"PU0x10 0;\n", "line 1"},
        {"PU- 0;\n", "line 1"},
    };
    for (const auto& c : cases) {
        TooPainting painting = Sentinel();
        try {
            ImportPlt(painting, Lines(c.text), 1, 0.1f, 0.1f, false, 100, 100, QStringLiteral("art.plt"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Error& e) {
            const QString message = e.message();
            EXPECT_TRUE(message.startsWith(QLatin1String("art.plt, ") + QLatin1String(c.where)))
                << message.toStdString();
        }
        ExpectSentinel(painting);
    }

    // A project without size cannot take a drawing.
    TooPainting painting = Sentinel();
    // A width of 0 is refused before anything changes.
    EXPECT_THROW(ImportPlt(painting, Lines("PU0 0;\nPD1 1;\n"), 1, 0.1f, 0.1f, false, 0, 100), Error);
    ExpectSentinel(painting);
}

TEST(ImportPlt, RefusesMorePenCommandsThanItTakes)
{
    QStringList many;
    // kMaxPltPoints + 1 pen-down commands, one more than allowed.
    for (int i = 0; i <= kMaxPltPoints; ++i)
        many << QStringLiteral("PD%1 0;").arg(i);
    TooPainting painting = Sentinel();
    EXPECT_THROW(ImportPlt(painting, many, 1, 0.1f, 0.1f, false, 100, 100), Error);
    ExpectSentinel(painting);
    many.removeLast();
    ImportPlt(painting, many, 1, 0.1f, 0.1f, false, 100, 100);
    // After the first line, each further one adds 99 new points, hence (n−1)/99 + 1 lines; the 250
    // points of the earlier test give 3.
    EXPECT_EQ(painting.lines.size(), size_t((kMaxPltPoints - 1) / (kMaxCtrlPoints - 1) + 1));
}

TEST(PltTextLines, SplitsAtEveryLineEndAndDropsAByteOrderMark)
{
    // Splits at \r\n, lone \r and \n. A blank line and an unterminated final line are kept, with
    // no empty entry after the last break.
    EXPECT_EQ(PltTextLines(QByteArray("\xEF\xBB\xBFPU1 2;\r\nPD3 4;\rPD5 6;\n\nx"), QStringLiteral("f")),
              (QStringList{"PU1 2;", "PD3 4;", "PD5 6;", "", "x"}));
    EXPECT_TRUE(PltTextLines(QByteArray(), QStringLiteral("f")).isEmpty());
    // A byte that is not valid UTF-8 here becomes the character with the same code rather than
    // failing.
    EXPECT_EQ(PltTextLines(QByteArray("a\xff\n", 3), QStringLiteral("f")), QStringList{QString(QChar(0xFF)).prepend(u'a')});
}

// Writes files into a temporary directory that disappears with the fixture.
class PltLoaderFile : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        // A failed open is recorded as a test failure, but the path is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(PltLoaderFile, ImportsAFileWithTheDialogValues)
{
    const QString path = Write(QStringLiteral("drawing.plt"), "IN;\r\nPU0 0;\r\nPD0 10;\r\nPD20 10;\r\nPU5 5;\r\nPD6 6;\r\n");
    PlotterFileLoader loader;
    // The loader starts with width 1.5, head 0.1, tail 0.15 and spline mode off.
    EXPECT_EQ(loader.DefaultWidth, 1.5f);
    EXPECT_EQ(loader.DefaultHead, 0.1f);
    EXPECT_EQ(loader.DefaultTail, 0.15f);
    EXPECT_FALSE(loader.SplineMode);
    loader.SplineMode = true;
    TooPainting painting;
    loader.Import(path, painting, 200, 200);
    EXPECT_EQ(loader.PltLines.size(), 6);
    ASSERT_EQ(painting.lines.size(), 2u);
    // The 20×10 drawing scales by 10 into 200×200 and is centred at y offset 50: (0,10) becomes
    // (0,150).
    EXPECT_EQ(Points(painting.lines[0]), (std::vector<TPointF>{{0, 50}, {0, 150}, {200, 150}}));
    EXPECT_EQ(painting.lines[0].data.CP[1].PointType, kSmoothPointType);
    EXPECT_EQ(painting.lines[1].data.BaseWidth, 1.5f);
    EXPECT_EQ(painting.lines[1].data.TailPct, 0.15f);
}

TEST_F(PltLoaderFile, BadFilesAreRefusedNamingTheFile)
{
    // The loader refuses empty files and files with no pen commands, where ImportPlt alone would
    // leave one empty line.
    const struct {
        const char* name;
        QByteArray bytes;
        bool create;
    } cases[] = {
        {"missing.plt", {}, false},
        {"empty.plt", {}, true},
        {"words.plt", "IN;\nSP1;\nhello\n", true},
        {"binary.plt", QByteArray("\x00\x01\xfe\xff\x89PNG\r\n\x1a\n", 12), true},
        {"bad.plt", "PU0 0;\nPD1;2;\n", true},
    };
    for (const auto& c : cases) {
        const QString path = c.create ? Write(QString::fromLatin1(c.name), c.bytes) : dir_.filePath(QString::fromLatin1(c.name));
        TooPainting painting = Sentinel();
        PlotterFileLoader loader;
        try {
            loader.Import(path, painting, 100, 100);
            ADD_FAILURE() << "accepted " << c.name;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.name))) << e.what();
        }
        ExpectSentinel(painting);
    }
}

// Mutated plotter text: every import either succeeds with finite points inside the project, or
// fails with an Error and leaves the painting as it was.
TEST(ImportPlt, SurvivesMutatedText)
{
    // The seed mixes negative values, lower case, other commands and coordinates near the 32-bit
    // edge.
    const QByteArray seed =
        "IN;\nPU10 10;\nPD200 10;\nPD200 -150;\nPD-35 80;\nPU7 7;\npd8 9;\nPD2147483000 -2147483000;\nSP2;\n";
    // sizeof minus 1 leaves out the terminating null but keeps the explicit one.
    const char alphabet[] = "PUDpud0123456789 -+;,\n\r\t.eE\x00\xff";
    // A fixed seed makes every run try the same mutations.
    Random random(20260101);
    int accepted = 0;
    for (int round = 0; round < 10000; ++round) {
        QByteArray text = seed;
        const int edits = 1 + int(random.Below(6));
        for (int e = 0; e < edits; ++e) {
            // at may equal the size, so inserts can land at the end; overwrites check it first.
            const qsizetype at = qsizetype(random.Below(quint64(text.size()) + 1));
            const char c = alphabet[random.Below(sizeof alphabet - 1)];
            // Insert, overwrite, remove up to 3 bytes, or append a copied chunk of up to 39 bytes.
            switch (random.Below(4)) {
            case 0:
                text.insert(at, c);
                break;
            case 1:
                if (at < text.size())
                    text[at] = c;
                break;
            case 2:
                text.remove(at, qsizetype(random.Below(4)));
                break;
            default:
                text.append(text.mid(at, qsizetype(random.Below(40))));
                break;
            }
        }
        TooPainting painting = Sentinel();
        // Project sides from 1 to 300, never 0, so size alone never causes a refusal.
        const int w = 1 + int(random.Below(300)), h = 1 + int(random.Below(300));
        try {
            ImportPlt(painting, PltTextLines(text, QStringLiteral("fuzz.plt")), 1, 0.1f, 0.1f, false, w, h);
        } catch (const Error&) {
            ExpectSentinel(painting);
            continue;
        }
        ++accepted;
        // A successful import always leaves at least one line, even if empty.
        ASSERT_FALSE(painting.lines.empty());
        for (const Tooline& line : painting.lines) {
            ASSERT_GE(line.data.cpcount, 0);
            ASSERT_LE(line.data.cpcount, kMaxCtrlPoints);
            for (int i = 0; i < line.data.cpcount; ++i) {
                const TPointF p = line.data.CP[i].P;
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << text.toStdString();
                // Points must lie in the project, allowing 0.01 for float rounding.
                EXPECT_GE(p.x, -0.01f);
                EXPECT_LE(p.x, w + 0.01f);
                EXPECT_GE(p.y, -0.01f);
                EXPECT_LE(p.y, h + 0.01f);
            }
        }
    }
    EXPECT_GT(accepted, 100) << "the mutations should leave many texts importable";
}

} // namespace
} // namespace tess
