/*
 * Converts a crack network to the flat little-endian record stream of the vector file, and back.
 * VectorFileBytes writes the path count, then each path's header and its ct + 1 point slots
 * through ByteWriter. ParseVectorFile reads the same layout through ByteReader and checks each
 * size before reading, so a short or malformed file fails with an Error instead of reading past
 * its end. It then recomputes the boxes, which are not stored. LoadVectorBytes parses the whole
 * file before it touches the network, so a failed load keeps the old paths.
 */
#include "crack/vector_file.h"

#include "base/binary_io.h"

#include <cmath>

namespace tess {

namespace {

// Bytes of one path record with ct points, counting the extra slot pn[ct]: a 2-point path takes 14
// + 16 * 3 = 62 bytes.
constexpr qsizetype PathBytes(int ct) { return kVectorPathHeaderBytes + qsizetype(kVectorPointBytes) * (ct + 1); }

} // namespace

QByteArray VectorFileBytes(const CrackNetwork& net)
{
    ByteWriter w;
    w.i32(net.CrackCount());
    for (int i = 0; i < net.CrackCount(); ++i) {
        const TcrackPathA& p = net.CrackPaths[i];
        // Refusing here means every record written is one that ParseVectorFile accepts when read
        // back.
        if (p.ct < 2 || p.ct > kMaxPathPointsInUse)
            throw Error(QStringLiteral("crack path %1 has %2 points; only paths of 2 to %3 points can be saved")
                            .arg(i)
                            .arg(p.ct)
                            .arg(kMaxPathPointsInUse));
        w.i32(p.ct);
        w.i32(p.Level);
        w.i32(p.cpid);
        w.u8(p.IsBorder);
        w.u8(p.IsSingle);
        // k runs to ct inclusive, so the first unused slot is written too, matching the ct + 1
        // slots the reader expects.
        for (int k = 0; k <= p.ct; ++k) {
            w.f32(p.pn[k].P.x);
            w.f32(p.pn[k].P.y);
            w.f32(p.pn[k].Angle);
            w.f32(p.pn[k].Step);
        }
    }
    return w.take();
}

std::vector<TcrackPathA> ParseVectorFile(const QByteArray& bytes, const QString& source)
{
    ByteReader r(bytes, source);
    if (!r.canRead(4))
        r.fail(QStringLiteral("%1 bytes are too few for a vector file (the path count takes 4)").arg(bytes.size()));
    const std::int32_t count = r.i32();
    if (count < 0)
        r.fail(QStringLiteral("the path count %1 is negative").arg(count));
    if (count > kMaxCrackPaths)
        r.fail(QStringLiteral("the file claims %1 paths; at most %2 fit").arg(count).arg(kMaxCrackPaths));
    // Every path takes at least the bytes of a 2-point record: check before reserving anything.
    if (r.remaining() / PathBytes(2) < count)
        r.fail(QStringLiteral("the file claims %1 paths but its %2 bytes cannot hold them").arg(count).arg(bytes.size()));

    std::vector<TcrackPathA> paths;
    paths.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        if (!r.canRead(kVectorPathHeaderBytes))
            r.fail(QStringLiteral("path %1 of %2 is cut off at byte %3").arg(i).arg(count).arg(r.pos()));
        TcrackPathA p;
        p.ct = r.i32();
        p.Level = r.i32();
        r.i32(); // the stored cpid; a path's cpid is its index
        p.cpid = i;
        p.IsBorder = r.u8();
        p.IsSingle = r.u8();
        if (p.ct < 2 || p.ct > kMaxPathPointsInUse)
            r.fail(QStringLiteral("path %1 claims %2 points; a path has 2 to %3").arg(i).arg(p.ct).arg(kMaxPathPointsInUse));
        // PathBytes includes the header, which is already consumed, so only the point slots are
        // left to check: for ct = 3 that is 16 * 4 = 64 bytes.
        if (!r.canRead(PathBytes(p.ct) - kVectorPathHeaderBytes))
            r.fail(QStringLiteral("path %1 of %2 points is cut off at byte %3").arg(i).arg(p.ct).arg(r.pos()));
        for (int k = 0; k <= p.ct; ++k) {
            TcrackPoint& pt = p.pn[k];
            pt.P.x = r.f32();
            pt.P.y = r.f32();
            pt.Angle = r.f32();
            pt.Step = r.f32();
            if (!std::isfinite(pt.P.x) || !std::isfinite(pt.P.y) || !std::isfinite(pt.Angle) || !std::isfinite(pt.Step))
                r.fail(QStringLiteral("point %1 of path %2 holds a number that is not finite").arg(k).arg(i));
        }
        // The boxes come from the points just read, because the file does not store them.
        p.bound = PathBounds(p);
        p.BoundEx = p.bound.Grown(kBoundExMargin);
        paths.push_back(p);
    }
    return paths;
}

void LoadVectorBytes(CrackNetwork& net, const QByteArray& bytes, const QString& source)
{
    // The file is parsed into a local vector first, so an Error thrown partway through leaves
    // net.CrackPaths unchanged; only a complete parse is moved in.
    std::vector<TcrackPathA> paths = ParseVectorFile(bytes, source);
    net.CrackPaths = std::move(paths);
}

void SaveVectorFile(const CrackNetwork& net, const QString& fileName) { WriteFileAtomic(fileName, VectorFileBytes(net)); }

// ReadWholeFile is capped at kMaxVectorFileBytes, the size of the largest file the format allows.
void LoadVectorFile(CrackNetwork& net, const QString& fileName) { LoadVectorBytes(net, ReadWholeFile(fileName, kMaxVectorFileBytes), fileName); }

} // namespace tess
