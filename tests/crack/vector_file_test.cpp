// The vector file: exact bytes, round trips, and refusal of damaged files without touching the
// network.

#include "base/error.h"
#include "base/random.h"
#include "crack/crossings.h"
#include "crack/vector_file.h"
#include "network_fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace tess {
namespace {

using test::MakePath;
using test::SamePaths;

// Little-endian encoder written out here, independent of the program's writer.
struct Le {
    // The bytes pile up in call order, so a test writes the fields in exactly the order the file
    // is expected to hold them.
    QByteArray b;
    // Writes the lowest byte first. Going through uint32_t keeps the shift defined for negative
    // values, so -1 comes out as four 0xFF bytes.
    void i32(std::int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            b.append(char((std::uint32_t(v) >> (8 * k)) & 0xFF));
    }
    void f32(float v)
    {
        std::uint32_t u;
        // The float's bit pattern is copied unchanged, so NaN and infinity keep their exact bits.
        // It is then written like an int.
        std::memcpy(&u, &v, 4);
        i32(std::int32_t(u));
    }
    void u8(std::uint8_t v) { b.append(char(v)); }
};

// A border-like 2-point path and a 100-point drawn path, with recognisable leftover slots.
CrackNetwork KnownNetwork()
{
    CrackNetwork net;
    TcrackPathA a = MakePath({{10, 20}, {30.5f, 40}});
    a.pn[0].Angle = 0.25f;
    a.pn[1].Step = 1000;
    // This slot lies past ct = 2. The file carries ct + 1 point records, so these four values must
    // reach the bytes.
    a.pn[2] = {{7, 8}, 9, 10}; // the slot after the last point
    a.Level = 100;
    a.IsBorder = 1;
    AddCrackPath(net, a);
    TcrackPathA b;
    for (int k = 0; k < 100; ++k)
        b.pn[b.ct++] = {{float(k), float(2 * k) + 0.5f}, float(k) / 100, 1000};
    b.Level = 2;
    b.IsSingle = 1;
    AddCrackPath(net, b);
    return net;
}

TEST(VectorFile, BytesFollowTheLayout)
{
    const CrackNetwork net = KnownNetwork();
    Le e;
    // The file starts with the path count.
    e.i32(2);
    // Each path header is 14 bytes: ct, Level and cpid as int32, then IsBorder and IsSingle as one
    // byte each.
    e.i32(2), e.i32(100), e.i32(0), e.u8(1), e.u8(0);
    // Three point records of x, y, Angle and Step. The untouched Angle and Step fields of the two
    // real points write as 0.
    const float a[3][4] = {{10, 20, 0.25f, 0}, {30.5f, 40, 0, 1000}, {7, 8, 9, 10}};
    for (const auto& p : a)
        for (float f : p)
            e.f32(f);
    e.i32(100), e.i32(2), e.i32(1), e.u8(0), e.u8(1);
    for (int k = 0; k <= 100; ++k) {
        if (k < 100) {
            e.f32(float(k)), e.f32(float(2 * k) + 0.5f), e.f32(float(k) / 100), e.f32(1000);
        } else {
            for (int f = 0; f < 4; ++f)
                e.f32(0); // a fresh record's unused slot
        }
    }
    const QByteArray bytes = VectorFileBytes(net);
    // Total is 4 + (14 + 3 × 16) + (14 + 101 × 16) = 1696 bytes.
    EXPECT_EQ(bytes.size(), 4 + (14 + 48) + (14 + 1616));
    EXPECT_EQ(bytes, e.b);
}

TEST(VectorFile, RoundTripRestoresEveryStoredFieldAndBothBoxes)
{
    const CrackNetwork saved = KnownNetwork();
    QByteArray bytes = VectorFileBytes(saved);
    // A stored cpid that is not the path's index becomes the index.
    bytes[4 + 62 + 8] = char(55);

    CrackNetwork net;
    ResetCrackNetwork(net, 500, 500);
    // A flag set on the old network shows that loading replaces the paths and that Selected comes
    // back as 0.
    net.CrackPaths[1].Selected = 1;
    LoadVectorBytes(net, bytes, "known.VLdata");
    ASSERT_EQ(net.CrackCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const TcrackPathA& p = net.CrackPaths[i];
        const TcrackPathA& q = saved.CrackPaths[i];
        EXPECT_EQ(p.cpid, i);
        EXPECT_EQ(p.ct, q.ct);
        EXPECT_EQ(p.Level, q.Level);
        EXPECT_EQ(p.IsBorder, q.IsBorder);
        EXPECT_EQ(p.IsSingle, q.IsSingle);
        EXPECT_EQ(p.Selected, 0);
        // The bound k <= ct includes the slot after the last point, which round-trips too.
        for (int k = 0; k <= p.ct; ++k) {
            EXPECT_EQ(p.pn[k].P, q.pn[k].P);
            EXPECT_EQ(p.pn[k].Angle, q.pn[k].Angle);
            EXPECT_EQ(p.pn[k].Step, q.pn[k].Step);
        }
        // The bounds are not stored: they are rebuilt from the points, with BoundEx grown by 20.
        EXPECT_EQ(p.bound, PathBounds(q));
        EXPECT_EQ(p.BoundEx, PathBounds(q).Grown(20));
    }
    EXPECT_EQ(VectorFileBytes(net), VectorFileBytes(saved));

    // Through a real file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("vector.VLdata");
    SaveVectorFile(saved, file);
    CrackNetwork loaded;
    LoadVectorFile(loaded, file);
    EXPECT_EQ(VectorFileBytes(loaded), VectorFileBytes(saved));
    // The snapshot checks that the failed load below leaves the network as it was and that the
    // error names the file.
    const CrackNetwork before = loaded;
    try {
        LoadVectorFile(loaded, dir.filePath("missing.VLdata"));
        ADD_FAILURE() << "a missing file loaded";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("missing.VLdata"));
    }
    EXPECT_TRUE(SamePaths(loaded, before));
}

TEST(VectorFile, DamagedFilesAreRefusedAndChangeNothing)
{
    const QByteArray good = VectorFileBytes(KnownNetwork());
    // Each case damages a copy of the good bytes by overwriting four bytes at one offset.
    auto withInt = [&](int offset, std::int32_t v) {
        QByteArray b = good;
        std::memcpy(b.data() + offset, &v, 4);
        return b;
    };
    auto withFloat = [&](int offset, float v) {
        QByteArray b = good;
        std::memcpy(b.data() + offset, &v, 4);
        return b;
    };
    // 66 = the 4-byte count + 14 header bytes + 48 point bytes of the first path. Offset 4 is the
    // first path's ct, 4 + 14 its first x, second + 22 the second path's first Angle, and the last
    // four bytes are the Step of its trailing slot.
    const int second = 4 + 62; // offset of the second path
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"three bytes", good.left(3)},
        {"negative count", withInt(0, -1)},
        {"most negative count", withInt(0, INT_MIN)},
        {"count above the table", withInt(0, 10001)},
        {"huge count", withInt(0, INT_MAX)},
        {"count above the paths present", withInt(0, 3)},
        {"path of one point", withInt(4, 1)},
        {"path of no points", withInt(4, 0)},
        {"negative point count", withInt(second, -5)},
        {"200 points", withInt(second, 200)},
        {"huge point count", withInt(second, INT_MAX)},
        {"cut inside the points", good.left(good.size() - 1)},
        {"cut inside a path header", good.left(second + 6)},
        {"not a number", withFloat(4 + 14, std::numeric_limits<float>::quiet_NaN())},
        {"infinite angle", withFloat(second + 14 + 8, std::numeric_limits<float>::infinity())},
        {"infinite unused slot", withFloat(good.size() - 4, -std::numeric_limits<float>::infinity())},
    };
    CrackNetwork net;
    ResetCrackNetwork(net, 800, 600);
    // A non-empty network is loaded over, so a refused file that touched anything would show in
    // SamePaths.
    InsertWithCrossings(net, MakePath({{10, 300}, {790, 310}}));
    const CrackNetwork before = net;
    for (const Case& c : cases) {
        try {
            LoadVectorBytes(net, c.bytes, "bad.VLdata");
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("bad.VLdata: ")) << c.what << ": " << e.what();
        }
        EXPECT_TRUE(SamePaths(net, before)) << c.what;
    }

    // Bytes after the last path are not part of any record.
    LoadVectorBytes(net, good + QByteArray(7, 'x'), "long.VLdata");
    // Seven extra bytes at the end are ignored and both paths load.
    EXPECT_EQ(net.CrackCount(), 2);
    // A lone count of zero is a valid file; it empties the network.
    LoadVectorBytes(net, withInt(0, 0).left(4), "empty.VLdata");
    EXPECT_EQ(net.CrackCount(), 0);
}

// Thousands of mutated files: each one loads into a sound network or is refused with an Error and
// changes nothing; nothing else may happen (this also runs under the sanitizers).
TEST(VectorFile, MutatedFilesNeverBreakTheReader)
{
    CrackNetwork base;
    ResetCrackNetwork(base, 1200, 900);
    TcrackPathA curve;
    for (int k = 0; k < 60; ++k)
        curve.pn[curve.ct++].P = {float(20 + 19 * k), float(450 + 300 * std::sin(k * 0.2))};
    InsertWithCrossings(base, curve);
    InsertWithCrossings(base, MakePath({{600, 10}, {610, 890}}));
    const QByteArray good = VectorFileBytes(base);

    // The chosen values sit on either side of the limits the damaged-file cases use: 2 points, 200
    // points, 10001 paths and the int extremes.
    const std::int32_t interesting[] = {-1, 0, 1, 2, 3, 199, 200, 10000, 10001, INT_MAX, INT_MIN};
    // A fixed seed makes every run mutate the same files.
    Random rng(0xF022);
    CrackNetwork net = base;
    int loaded = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray b;
        // One round in twenty is pure noise of 0 to 2999 bytes. The rest apply one to four edits
        // to the good file.
        if (rng.Below(20) == 0) {
            b.resize(qsizetype(rng.Below(3000)));
            for (char& c : b)
                c = char(rng.Below(256));
        } else {
            b = good;
            const int edits = 1 + int(rng.Below(4));
            // A truncation can empty the array, and each edit then picks a position below its
            // size, so editing stops once it is empty.
            for (int e = 0; e < edits && !b.isEmpty(); ++e) {
                switch (rng.Below(5)) {
                case 0:
                    b[qsizetype(rng.Below(b.size()))] = char(rng.Below(256));
                    break;
                case 1:
                    b.truncate(qsizetype(rng.Below(b.size())));
                    break;
                case 2: {
                    const std::int32_t v = interesting[rng.Below(std::size(interesting))];
                    const qsizetype at = qsizetype(rng.Below(b.size()));
                    // The int is written little-endian and clipped where it would run past the
                    // end.
                    for (int k = 0; k < 4 && at + k < b.size(); ++k)
                        b[at + k] = char((std::uint32_t(v) >> (8 * k)) & 0xFF);
                    break;
                }
                case 3:
                    // Inserts 1 to 40 copies of one byte value.
                    b.insert(qsizetype(rng.Below(b.size())), QByteArray(1 + int(rng.Below(40)), char(rng.Below(256))));
                    break;
                default:
                    b.remove(qsizetype(rng.Below(b.size())), 1 + qsizetype(rng.Below(40)));
                    break;
                }
            }
        }
        // The copy is taken each round because net carries over from the previous load.
        const CrackNetwork before = net;
        try {
            LoadVectorBytes(net, b, "fuzz.VLdata");
        } catch (const Error&) {
            ++refused;
            ASSERT_TRUE(SamePaths(net, before)) << "round " << round;
            continue;
        }
        ++loaded;
        // Any accepted file must give indices equal to cpid, 2 to kMaxPathPointsInUse points and
        // finite coordinates, including the slot after the last point.
        for (int i = 0; i < net.CrackCount(); ++i) {
            const TcrackPathA& p = net.CrackPaths[i];
            ASSERT_EQ(p.cpid, i);
            ASSERT_GE(p.ct, 2);
            ASSERT_LE(p.ct, kMaxPathPointsInUse);
            for (int k = 0; k <= p.ct; ++k)
                ASSERT_TRUE(std::isfinite(p.pn[k].P.x) && std::isfinite(p.pn[k].P.y));
        }
        // What loaded saves and loads again unchanged.
        CrackNetwork again;
        // Saving what was loaded and loading it again must give the same paths.
        LoadVectorBytes(again, VectorFileBytes(net), "again.VLdata");
        ASSERT_TRUE(SamePaths(again, net)) << "round " << round;
        // Every seventh round resets to the base network, so the rounds do not all start from
        // whatever small network the last accepted file left.
        if (round % 7 == 0)
            net = base;
    }
    // Both lower bounds make sure the fuzzing really exercised both outcomes.
    EXPECT_GT(loaded, 100);
    EXPECT_GT(refused, 1000);
}

} // namespace
} // namespace tess
