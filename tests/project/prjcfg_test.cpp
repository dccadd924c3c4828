/*
 * Tests the project record Tprjcfg: NewProject derives the centre, cell counts and millimetre size
 * from width, height and resolution, and PrjcfgToBytes/PrjcfgFromBytes convert the record to and
 * from a 292-byte image. That image holds a length-prefixed name, then ten 4-byte fields starting
 * at offset 252. SavePrjcfg and LoadPrjcfg write and read that image as a file. Every refused
 * input throws Error and leaves the record exactly as it was.
 */
#include "project/prjcfg.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "../support/file_size_limit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace tess {
namespace {

// Inputs (w, h, ppi) followed by the values NewProject must derive from them: centre, HCC/VCC
// counts and millimetre size.
struct NewProjectCase {
    int w, h;
    float ppi;
    float cx, cy;
    int hcc, vcc;
    float wmm, hmm;
};

TEST(NewProject, FillsEveryDerivedField)
{
    // Worked case: 3000 px at 150 ppi gives 3000 / 150 * 25.4 = 508 mm and a centre of (1500,
    // 750). The counts in this table follow size / 100 rounded up, so 1050 gives 11 and 1001 gives
    // 11. The second row computes its millimetres in float to match the code's own arithmetic.
    const NewProjectCase cases[] = {
        {3000, 1500, 150.0f, 1500, 750, 30, 15, 508.0f, 254.0f},
        {1050, 1001, 50.8f, 525, 500.5f, 11, 11, float(1050 / 50.8f * 25.4), float(1001 / 50.8f * 25.4)},
        {2000, 2000, 50.8f, 1000, 1000, 20, 20, 1000.0f, 1000.0f},
    };
    for (const auto& c : cases) {
        Tprjcfg cfg;
        NewProject(cfg, QStringLiteral("untitled"), c.w, c.h, c.ppi);
        EXPECT_EQ(cfg.WidthPx, c.w);
        EXPECT_EQ(cfg.HeightPx, c.h);
        // The centre is half the size and may be fractional: 1001 / 2 = 500.5.
        EXPECT_EQ(cfg.Centerpx, (TPointF{c.cx, c.cy}));
        EXPECT_EQ(cfg.HCC, c.hcc);
        EXPECT_EQ(cfg.VCC, c.vcc);
        EXPECT_EQ(cfg.RulerSpacepx, 100);
        // A float comparison within a few ulps, because the millimetre size is derived through a
        // division.
        EXPECT_FLOAT_EQ(cfg.WidthMM, c.wmm);
        EXPECT_FLOAT_EQ(cfg.HeightMM, c.hmm);
        EXPECT_EQ(cfg.ppi, c.ppi);
        EXPECT_EQ(cfg.Name(), QStringLiteral("untitled"));
    }
}

TEST(NewProject, NameIsLatin1CutTo250Bytes)
{
    Tprjcfg cfg;
    NewProject(cfg, QString(300, QChar('a')), 1000, 1000, 100.0f);
    // name[0] holds the byte count, so a 300-character name is cut to 250.
    EXPECT_EQ(cfg.name[0], 250);
    EXPECT_EQ(cfg.Name(), QString(250, QChar('a')));

    NewProject(cfg, QStringLiteral("Caf\u00e9 \u65e5\U0001F600"), 1000, 1000, 100.0f);
    EXPECT_EQ(cfg.name[0], 7);
    EXPECT_EQ(cfg.name[4], 0xE9);
    EXPECT_EQ(cfg.Name(), QStringLiteral("Caf\u00e9 ??"));
}

TEST(NewProject, RefusesResolutionOfZeroOrBelowAndKeepsTheRecord)
{
    Tprjcfg cfg;
    NewProject(cfg, QStringLiteral("keep"), 2000, 1500, 50.8f);
    // A copy to compare against after each refused call.
    const Tprjcfg before = cfg;
    // Zero, negatives, NaN, infinity, a denormal, 0.99, 10001 and 1e30 must all be refused.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e-45f,
                      0.99f, 10001.0f, 1e30f}) {
        EXPECT_THROW(NewProject(cfg, QStringLiteral("x"), 1000, 1000, bad), Error);
        // The record must match the copy, so a check failed before any field was written.
        EXPECT_EQ(cfg, before);
    }
    EXPECT_THROW(NewProject(cfg, QStringLiteral("x"), 0, 1000, 50.0f), Error);
    EXPECT_EQ(cfg, before);
}

// The file image of a known project, built from the layout table.
TEST(Prjcfg, FileBytesOfAKnownProject)
{
    Tprjcfg cfg;
    NewProject(cfg, QStringLiteral("Rose"), 3000, 1500, 150.0f);
    const QByteArray bytes = PrjcfgToBytes(cfg);
    ASSERT_EQ(bytes.size(), 292);

    QByteArray expected(292, '\0');
    // Copies one 4-byte value into the expected image at the given offset.
    auto put32 = [&](int off, const void* v) { std::memcpy(expected.data() + off, v, 4); };
    // Length byte 4, then "Rose"; the rest of the name field stays zero.
    expected[0] = 4;
    std::memcpy(expected.data() + 1, "Rose", 4);
    // The file order puts VCC (15) at 268 before HCC (30) at 272.
    const int w = 3000, h = 1500, vcc = 15, hcc = 30, ruler = 100;
    const float cx = 1500, cy = 750, ppi = 150, wmm = 508, hmm = 254;
    put32(252, &w);
    put32(256, &h);
    put32(260, &cx);
    put32(264, &cy);
    put32(268, &vcc);
    put32(272, &hcc);
    put32(276, &ruler);
    put32(280, &ppi);
    put32(284, &wmm);
    put32(288, &hmm);
    // Hex strings are compared so that a failure shows the differing bytes.
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(Prjcfg, RoundTripAndShortFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Prjcfg.dat"));
    Tprjcfg saved;
    NewProject(saved, QStringLiteral("Round trip"), 2400, 1800, 72.0f);
    SavePrjcfg(saved, path);

    Tprjcfg loaded;
    // `loaded` starts as another project, so the equality proves that every field was overwritten.
    NewProject(loaded, QStringLiteral("other"), 1000, 1000, 10.0f);
    LoadPrjcfg(loaded, path);
    EXPECT_EQ(loaded, saved);

    // A file that stops after HeightPx fills name, width and height and leaves the rest.
    Tprjcfg current;
    NewProject(current, QStringLiteral("current"), 1000, 1000, 10.0f);
    Tprjcfg expected = current;
    std::memcpy(expected.name, saved.name, sizeof expected.name);
    expected.WidthPx = saved.WidthPx;
    expected.HeightPx = saved.HeightPx;
    // left(260) keeps bytes 0–259: the name, WidthPx at 252 and HeightPx at 256.
    PrjcfgFromBytes(PrjcfgToBytes(saved).left(260), current, path);
    EXPECT_EQ(current, expected);
}

// The record is smaller than the write buffer, so a full disk shows only when the buffer is
// flushed: the save must fail and leave the earlier file, not rename a truncated one over it.
TEST(Prjcfg, ASaveOntoAFullDiskFailsAndKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Prjcfg.dat"));
    Tprjcfg earlier;
    NewProject(earlier, QStringLiteral("earlier"), 2000, 1500, 50.8f);
    SavePrjcfg(earlier, path);
    const QByteArray before = ReadWholeFile(path);
    Tprjcfg next;
    NewProject(next, QStringLiteral("next"), 3000, 1000, 72.0f);
    // Both limits are below the 292-byte record. The limit is lifted when the inner block ends,
    // before the checks run.
    for (rlim_t room : {rlim_t(0), rlim_t(100)}) {
        bool refused = false;
        {
            const testing::FileSizeLimit full(room);
            try {
                SavePrjcfg(next, path);
            } catch (const Error&) {
                refused = true;
            }
        }
        EXPECT_TRUE(refused) << room << " bytes of room";
        EXPECT_EQ(ReadWholeFile(path), before) << room << " bytes of room";
    }
}

TEST(Prjcfg, RefusesImpossibleValuesAndKeepsTheRecord)
{
    Tprjcfg good;
    NewProject(good, QStringLiteral("good"), 2000, 2000, 50.8f);
    // Returns the good record's bytes with one field at `offset` overwritten by the raw bytes of
    // `value`.
    const auto patched = [&](int offset, auto value) {
        QByteArray bytes = PrjcfgToBytes(good);
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    // Width 0, height -5, width 100000, ppi 0, ppi NaN, and an infinite WidthMM at 284.
    const QByteArray bad[] = {
        patched(252, std::int32_t(0)),         patched(256, std::int32_t(-5)),
        patched(252, std::int32_t(100000)),    patched(280, 0.0f),
        patched(280, std::numeric_limits<float>::quiet_NaN()), patched(284, std::numeric_limits<float>::infinity()),
    };
    for (const QByteArray& bytes : bad) {
        Tprjcfg cfg = good;
        try {
            PrjcfgFromBytes(bytes, cfg, QStringLiteral("/p/Prjcfg.dat"));
            ADD_FAILURE() << "accepted a bad record";
        } catch (const Error& e) {
            // The error message must begin with the file path given, followed by ": ".
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("/p/Prjcfg.dat: "))) << e.what();
        }
        EXPECT_EQ(cfg, good);
    }
    // An oversized length byte is clamped to the field.
    QByteArray bytes = PrjcfgToBytes(good);
    // The length byte says 255, but the name field holds 250 bytes, so the loader clamps it.
    bytes[0] = char(255);
    Tprjcfg cfg = good;
    PrjcfgFromBytes(bytes, cfg, QStringLiteral("x"));
    EXPECT_EQ(cfg.Name().size(), 250);
}

} // namespace
} // namespace tess
