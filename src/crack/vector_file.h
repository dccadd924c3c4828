#pragma once
// The vector file ("*.VLdata"): the crack network as raw little-endian records, no header.
//
//   offset  size            content
//   0       4               path count (int32)
//   then per path:
//   +0      4               ct (int32)
//   +4      4               Level (int32)
//   +8      4               cpid (int32)
//   +12     1               IsBorder
//   +13     1               IsSingle
//   +14     16 x (ct + 1)   pn[0]..pn[ct]: P.x, P.y, Angle, Step (float32 each)
//
// pn[ct] is the first unused slot, written and read back as it is; BoundEx, bound and Selected
// are not stored.

#include "crack/crack_network.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tess {

inline constexpr int kVectorPathHeaderBytes = 14;
inline constexpr int kVectorPointBytes = 16;
// The largest file the format allows: the count and kMaxCrackPaths paths of kMaxPathPoints slots.
inline constexpr qint64 kMaxVectorFileBytes =
    4 + qint64(kMaxCrackPaths) * (kVectorPathHeaderBytes + qint64(kVectorPointBytes) * kMaxPathPoints);

// The whole file for the network. Throws Error when a path's point count cannot be stored
// (outside 2..199).
QByteArray VectorFileBytes(const CrackNetwork& net);

// Reads and checks a whole vector file: the count (0..10000), every path's ct (2..199), the bytes
// each record needs and every number (finite). A stored cpid is replaced by the path's index;
// bound and BoundEx are computed. Throws an Error naming `source` on the first fault.
std::vector<TcrackPathA> ParseVectorFile(const QByteArray& bytes, const QString& source);

// Replaces the paths of the network with those of the file; on an Error nothing changes. The
// end table and the regions are left for the caller to rebuild.
void LoadVectorBytes(CrackNetwork& net, const QByteArray& bytes, const QString& source);

void SaveVectorFile(const CrackNetwork& net, const QString& fileName);
void LoadVectorFile(CrackNetwork& net, const QString& fileName);

} // namespace tess
