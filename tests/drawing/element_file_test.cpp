/*
 * Checks that a painting's lines are saved as raw element records and loaded back, that malformed
 * files are refused with nothing changed, that ConvertToElement expands circular arrays, and what
 * PaintToBitmap draws. The golden bytes are assembled by hand and compared with the saved file. A
 * fixture supplies a temporary directory and writes raw bytes into it. Loaded lines come back as
 * plain spline lines, whatever their type was when saved.
 */
#include "drawing/painting.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "drawing/stroke.h"

#include "line_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace tess {
namespace {

using test::MakeLine;

// Little-endian pieces for golden images, written out by hand rather than through ByteWriter.
void PutBytes(QByteArray& out, const void* p, int n) { out.append(static_cast<const char*>(p), n); }
// Each helper appends the in-memory bytes of the value, 8 or 4 of them.
void PutI64(QByteArray& out, std::int64_t v) { PutBytes(out, &v, 8); }
void PutI32(QByteArray& out, std::int32_t v) { PutBytes(out, &v, 4); }
void PutF32(QByteArray& out, float v) { PutBytes(out, &v, 4); }

// Each test gets its own QTemporaryDir, which is removed together with its files when the fixture
// is destroyed.
class ElementFile : public ::testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Uses ASSERT inside a void helper, so a failed write stops only this helper; the test then
    // goes on to check the file.
    void Write(const QString& path, const QByteArray& bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QTemporaryDir dir;
};

TEST_F(ElementFile, SavedBytesFollowTheRecordLayout)
{
    TooPainting painting;
    Tooline line = MakeLine(TLineType::LTpolyline, {{1.5f, -2.0f}});
    line.AddCtrlPoint({3.0f, 4.0f}, kSharpPointType);
    line.data.CP[0].Width = 0.25f;
    line.data.CP[0].Angle = -1.0f;
    line.data.CP[0].Spare = 2.0f;
    line.data.Color = 0xFF336699;
    line.data.BaseWidth = 2.5f;
    line.data.HeadPct = 0.125f;
    line.data.TailPct = 0.5f;
    painting.AddLine(line);

    // Expected layout: an int64 line count, then one record per line. A record holds the int32
    // cpcount, 101 slots of 24 bytes (five floats: x, y, Width, Angle, Spare, then a PointType
    // byte and three padding bytes), the colour word, BaseWidth, HeadPct and TailPct.
    QByteArray want;
    PutI64(want, 1);
    PutI32(want, 2); // cpcount
    const float slot0[5] = {1.5f, -2.0f, 0.25f, -1.0f, 2.0f};
    for (float v : slot0)
        PutF32(want, v);
    want.append("\x00\x00\x00\x00", 4); // PointType 0 and padding
    const float slot1[5] = {3.0f, 4.0f, 0, 0, 0};
    for (float v : slot1)
        PutF32(want, v);
    want.append("\x0A\x00\x00\x00", 4); // sharp point
    want.append(99 * 24, '\0');          // unused slots of a new line
    want.append("\x99\x66\x33\xFF", 4); // colour, little-endian ARGB word
    PutF32(want, 2.5f);
    PutF32(want, 0.125f);
    PutF32(want, 0.5f);
    // One record is 4 + 101·24 + 4 + 3·4 = 2444 bytes, and the 8-byte count comes before it.
    ASSERT_EQ(want.size(), 8 + 2444);

    const QString path = Path("one.element");
    painting.SaveAsElement(path);
    EXPECT_EQ(ReadWholeFile(path), want);
}

TEST_F(ElementFile, RoundTripGivesBackEveryRecordAsNewSplineLines)
{
    TooPainting painting;
    for (int i = 0; i < 3; ++i) {
        Tooline line = MakeLine(TLineType::LTEllipse, {{float(i), 1}, {2, float(i) * 3}, {5, 5}});
        line.data.CP[1].PointType = kSharpPointType;
        // Content in a slot beyond cpcount, and in padding bytes, must survive the round trip byte
        // for byte.
        line.data.CP[50].P = {123.0f, 456.0f}; // an unused slot travels as it is held
        line.data.CP[2].Pad[1] = 0x7E;
        line.data.Color = 0xFF000000u + std::uint32_t(i);
        line.data.HeadPct = 0.1f * float(i);
        line.IsArrayed = true;
        line.Ainfo.Amode = kCircularArrayMode;
        line.AddTile(TtilePoly{});
        painting.AddLine(line);
    }
    const QString path = Path("three.element");
    painting.SaveAsElement(path);
    const QByteArray saved = ReadWholeFile(path);
    EXPECT_EQ(saved.size(), 8 + 3 * 2444);

    TooElement element;
    element.LoadFromFile(path);
    ASSERT_EQ(element.Lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Tooline& got = element.Lines[size_t(i)];
        EXPECT_EQ(std::memcmp(&got.data, &painting.lines[size_t(i)].data, sizeof(ToolineData)), 0);
        EXPECT_EQ(got.ID, i);
        // Type, array settings and tiles are not part of the record. Every loaded line is
        // therefore a spline line with no array and no tiles.
        EXPECT_EQ(got.LineType, TLineType::LTbSPLine);
        EXPECT_FALSE(got.IsArrayed);
        EXPECT_EQ(got.Tilecount(), 0);
    }
    // Saving the loaded lines reproduces the original file exactly.
    EXPECT_EQ(ElementFileBytes(element.Lines), saved);

    // A second load appends; the IDs go on from the lines already held.
    element.LoadFromFile(path);
    ASSERT_EQ(element.Lines.size(), 6u);
    EXPECT_EQ(element.Lines[4].ID, 4);
}

TEST_F(ElementFile, ZeroLinesLoadNothingAndAnEmptyPaintingWritesNoFile)
{
    const QString path = Path("none.element");
    // A painting with no lines creates no file at all.
    TooPainting().SaveAsElement(path);
    EXPECT_FALSE(QFile::exists(path));

    QByteArray zero;
    PutI64(zero, 0);
    Write(path, zero);
    TooElement element;
    element.LoadFromFile(path);
    EXPECT_TRUE(element.Lines.empty());
}

TEST_F(ElementFile, BadFilesAreRefusedWholeAndLeaveTheElementAsItWas)
{
    TooPainting painting;
    painting.AddLine(MakeLine(TLineType::LTbSPLine, {{1, 1}, {2, 2}}));
    painting.AddLine(MakeLine(TLineType::LTbSPLine, {{3, 3}}));
    const QByteArray good = ElementFileBytes(painting.lines);

    auto withCount = [&](std::int64_t n) {
        QByteArray b = good;
        std::memcpy(b.data(), &n, 8);
        return b;
    };
    auto withCpcount = [&](int line, std::int32_t cpcount) {
        QByteArray b = good;
        // Each record starts at 8 + line·2444, where the cpcount field lies.
        std::memcpy(b.data() + 8 + line * 2444, &cpcount, 4);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason; // part of the message
    };
    const Case cases[] = {
        {"truncated", good.left(good.size() - 1), "claims 2 lines"},
        {"header only", good.left(8), "claims 2 lines"},
        {"shorter than N", good.left(5), "more bytes needed"},
        {"one more line claimed", withCount(3), "claims 3 lines"},
        {"negative N", withCount(-1), "negative"},
        {"huge N", withCount(std::numeric_limits<std::int64_t>::max()), "claims"},
        {"cpcount 101", withCpcount(1, 101), "line 1 claims 101 control points"},
        {"cpcount -1", withCpcount(0, -1), "line 0 claims -1 control points"},
    };

    for (const Case& c : cases) {
        const QString path = Path("bad.element");
        Write(path, c.bytes);
        TooElement element;
        // A line held before the load, used to check that a refused file appends nothing and
        // leaves existing data intact.
        element.AddLine(MakeLine(TLineType::LTpolyline, {{9, 9}}));
        const ToolineData before = element.Lines[0].data;
        try {
            element.LoadFromFile(path);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const Error& e) {
            // Every refusal names the file path and the reason.
            EXPECT_TRUE(e.message().contains(path)) << c.name << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << c.name << ": " << e.what();
        }
        ASSERT_EQ(element.Lines.size(), 1u) << c.name;
        EXPECT_EQ(std::memcmp(&element.Lines[0].data, &before, sizeof before), 0) << c.name;
    }

    TooElement element;
    EXPECT_THROW(element.LoadFromFile(Path("missing.element")), Error);
    EXPECT_TRUE(element.Lines.empty());
}

TEST(ConvertToElement, CircularArrayLineIsFollowedByItsRotatedCopies)
{
    TooPainting painting;
    painting.Prj.WidthPx = 200;
    // Rotation is about the centre of the project, (200/2, 100/2) = (100, 50).
    painting.Prj.HeightPx = 100; // copies turn about (100, 50)
    Tooline arrayed = MakeLine(TLineType::LTbSPLine, {{150, 50}, {200, 50}});
    arrayed.IsArrayed = true;
    arrayed.Ainfo.Amode = kCircularArrayMode;
    arrayed.Ainfo.CA_Count = 4;
    arrayed.Ainfo.CA_Step = 90.0f;
    painting.AddLine(arrayed);
    Tooline otherKind = arrayed; // an array kind that is not acted on
    otherKind.Ainfo.Amode = 1;
    painting.AddLine(otherKind);

    TooElement element;
    element.AddLine(MakeLine(TLineType::LTbSPLine, {{0, 0}})); // cleared first
    painting.ConvertToElement(element);
    ASSERT_EQ(element.Lines.size(), 5u);

    // The offset (50,0) of the first point from the centre becomes (0,50), (−50,0) and (0,−50) in
    // 90° steps. The original line comes first, followed by its three copies.
    const TPointF want[4][2] = {
        {{150, 50}, {200, 50}}, {{100, 100}, {100, 150}}, {{50, 50}, {0, 50}}, {{100, 0}, {100, -50}}};
    for (int k = 0; k < 4; ++k) {
        const Tooline& line = element.Lines[size_t(k)];
        EXPECT_EQ(line.ID, k);
        EXPECT_FALSE(line.IsArrayed);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(line.data.CP[i].P.x, want[k][i].x, 1e-4) << "copy " << k;
            EXPECT_NEAR(line.data.CP[i].P.y, want[k][i].y, 1e-4) << "copy " << k;
        }
    }
    // The line with the other Amode is copied once, unchanged, and numbered after the copies.
    EXPECT_EQ(element.Lines[4].ID, 4);
    EXPECT_EQ(element.Lines[4].data.CP[0].P, (TPointF{150, 50}));

    painting.clear();
    painting.ConvertToElement(element);
    EXPECT_TRUE(element.Lines.empty());
}

TEST(TooPaintingDraw, ClearsWithTheBackgroundAndFramesTheProjectInRed)
{
    TooPainting painting;
    painting.BgColor = 0x00FFFFFFu;
    painting.Prj.WidthPx = 50;
    painting.Prj.HeightPx = 40;
    painting.AddLine(MakeLine(TLineType::LTpolyline, {{10, 20.5f}, {40, 20.5f}}));

    QImage img = test::BlankImage(60, 50);
    img.fill(0xFF0000FFu);
    // The whole image is cleared to the background colour, which has alpha 0 here, including the
    // part outside the 50×40 project. The project frame is drawn in red.
    painting.PaintToBitmap(img, LineDrawContext{});
    EXPECT_TRUE(test::ColorNear(img.pixel(25, 0), 0xFFFF0000u));  // frame along the top
    // The right edge of the frame lies at x = 49, the last column inside the width of 50.
    EXPECT_TRUE(test::ColorNear(img.pixel(49, 20), 0xFFFF0000u)); // and the right side at x = 49
    // The line lies on the row y = 20.5, so pixel row 20 carries its colour.
    EXPECT_TRUE(test::ColorNear(img.pixel(25, 20), 0xFF000000u)); // the line, in its own colour
    EXPECT_EQ(test::Alpha(img, 25, 10), 0); // transparent background
    EXPECT_EQ(test::Alpha(img, 55, 45), 0);
}

} // namespace
} // namespace tess
