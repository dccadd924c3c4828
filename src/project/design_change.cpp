/*
 * Records one edit of a document for undo and redo. The constructor copies the parts named in its
 * mask and must run before the edit. Finish runs after the edit: it compares each copy with the
 * document and keeps only what changed, dropping the unchanged copies. What it keeps is path and
 * cell deltas, the whole ends and regions tables, before and after pictures, and painted lines.
 * Undo and Redo then write the before or after state back through Apply. The traits classes pair a
 * quick hash with an exact comparison for one path or one cell.
 */
#include "project/design_change.h"

#include "project/document.h"

#include <algorithm>
#include <cstring>

namespace tess {

namespace {

// A fast 64-bit hash over bytes, eight at a time; only used to skip unequal records quickly (equal
// hashes are always confirmed by a full comparison).
class Hasher {
public:
    // Whole 8-byte words are mixed first. The 0–7 tail bytes are then zero-padded and mixed with
    // their count in the top byte, so 13 bytes mix one word and then 5 bytes tagged 5 << 56. An
    // input whose length is a multiple of 8 still mixes one final word that holds just 0.
    void Add(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; n -= 8, p += 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            Mix(w);
        }
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        Mix(w ^ (std::uint64_t(n) << 56));
    }
    template <typename V>
    void AddValue(const V& v)
    {
        Add(&v, sizeof(v));
    }
    std::uint64_t Value() const { return h_ ^ (h_ >> 29); }

private:
    void Mix(std::uint64_t w)
    {
        h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 32;
    }
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

template <typename V>
bool SameBits(const V& a, const V& b)
{
    // Compares raw bytes, so floats count as equal only with identical bits: −0.0 and +0.0 differ,
    // and a NaN equals a NaN with the same bits.
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

// Every path field but cpid.
bool SamePathBody(const TcrackPathA& a, const TcrackPathA& b)
{
    // All slots are compared, including those past ct.
    static_assert(sizeof(a.pn) == kMaxPathPoints * sizeof(TcrackPoint)); // no padding in the slots
    return a.ct == b.ct && a.Level == b.Level && a.IsBorder == b.IsBorder && a.IsSingle == b.IsSingle &&
           a.Selected == b.Selected && SameBits(a.BoundEx, b.BoundEx) && SameBits(a.bound, b.bound) &&
           std::memcmp(a.pn, b.pn, sizeof(a.pn)) == 0;
}

bool SameEnd(const TcrackEnd& a, const TcrackEnd& b)
{
    return SameBits(a.P0, b.P0) && SameBits(a.P1, b.P1) && SameBits(a.Pn, b.Pn) && SameBits(a.Pn1, b.Pn1) &&
           a.IsBorder == b.IsBorder && a.Keep == b.Keep && a.Dangling == b.Dangling && a.StartFree == b.StartFree &&
           a.EndFree == b.EndFree;
}

bool SameRegion(const TcrackRegion& a, const TcrackRegion& b)
{
    return a.ct == b.ct && a.Selected == b.Selected && SameBits(a.bound, b.bound) && SameBits(a.BoundEx, b.BoundEx) &&
           a.pn.size() == b.pn.size() &&
           (a.pn.empty() || std::memcmp(a.pn.data(), b.pn.data(), a.pn.size() * sizeof(TPointF)) == 0);
}

std::size_t RegionBytes(const std::vector<TcrackRegion>& regions)
{
    std::size_t n = regions.capacity() * sizeof(TcrackRegion);
    for (const TcrackRegion& r : regions)
        n += r.pn.capacity() * sizeof(TPointF);
    return n;
}

std::size_t PictureBytes(const QImage& image) { return image.isNull() ? 0 : std::size_t(image.sizeInBytes()); }

} // namespace

// cpid is left out because Same accepts paths whose cpid moved with their index. ct is clamped to
// 0..kMaxPathPoints, so a negative count hashes no points.
std::uint64_t CrackPathTraits::Hash(const TcrackPathA& p)
{
    Hasher h;
    h.AddValue(p.ct);
    h.AddValue(p.Level);
    h.AddValue(p.IsBorder);
    h.AddValue(p.IsSingle);
    h.AddValue(p.Selected);
    h.AddValue(p.BoundEx);
    h.AddValue(p.bound);
    // The points in use only: equal paths have equal points in use, and Same still compares every
    // slot. Hashing the 200 slots would make recording a step on a large network ten times slower.
    h.Add(p.pn, std::size_t(std::clamp(p.ct, 0, kMaxPathPoints)) * sizeof(TcrackPoint));
    return h.Value();
}

bool CrackPathTraits::Same(const TcrackPathA& a, int ia, const TcrackPathA& b, int ib)
{
    // Paths match when cpid minus index is equal. cpid 7 at index 7 before and cpid 5 at index 5
    // after both give 0, so a renumbered path still matches; the 64-bit subtraction cannot
    // overflow.
    return std::int64_t(a.cpid) - ia == std::int64_t(b.cpid) - ib && SamePathBody(a, b);
}

std::uint64_t CellTraits::Hash(const TCell& c)
{
    Hasher h;
    h.Add(&c, sizeof(TCell));
    return h.Value();
}

// A cell has no padding (every byte is a named field), so its bytes are its value.
bool CellTraits::Same(const TCell& a, int, const TCell& b, int) { return SameBits(a, b); }

// Unlike CrackPathTraits::Same, this requires cpid to match exactly.
bool SamePath(const TcrackPathA& a, const TcrackPathA& b) { return a.cpid == b.cpid && SamePathBody(a, b); }

bool SameEnds(const std::vector<TcrackEnd>& a, const std::vector<TcrackEnd>& b)
{
    // The four-iterator std::equal returns false when the lengths differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameEnd);
}

bool SameRegions(const std::vector<TcrackRegion>& a, const std::vector<TcrackRegion>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameRegion);
}

bool SameNetwork(const CrackNetwork& a, const CrackNetwork& b)
{
    return std::equal(a.CrackPaths.begin(), a.CrackPaths.end(), b.CrackPaths.begin(), b.CrackPaths.end(), SamePath) &&
           SameEnds(a.CrackEnds, b.CrackEnds) && SameRegions(a.CrackRegions, b.CrackRegions);
}

bool SameCells(const std::vector<TCell>& a, const std::vector<TCell>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TCell& x, const TCell& y) { return SameBits(x, y); });
}

DesignChange::DesignChange(Document& doc, unsigned parts) : doc_(doc), watched_(parts)
{
    if (parts & kPartNetwork)
        netBefore_ = doc.Network;
    if (parts & kPartPlan)
        cellsBefore_ = doc.Plan.Cells;
    if (parts & kPartReadyPicture) {
        // A QImage copy shares pixels until one side changes, so this copy keeps the cacheKey that
        // Finish compares against.
        readyBefore_ = doc.SrcReadyBitmap;
        readyHadPictureBefore_ = doc.ReadyHasPicture;
    }
    if (parts & kPartMosaicPicture)
        mosaicBefore_ = doc.MosaicBitmap;
    if (parts & kPartPainting)
        linesBefore_ = doc.Painting.lines;
}

bool DesignChange::Finish()
{
    changed_ = 0;
    if (netBefore_) {
        const CrackNetwork& now = doc_.Network;
        paths_ = CrackPathDelta::Between(netBefore_->CrackPaths, now.CrackPaths);
        if (!paths_.Empty())
            changed_ |= kPartNetwork;
        // Each stored only when it changed, so that an undo does not bring back an older copy of
        // a table the step never touched (the regions of a later "Rebuild" stay).
        if (!SameEnds(netBefore_->CrackEnds, now.CrackEnds)) {
            endsChanged_ = true;
            // Moved rather than copied, because netBefore_ is dropped a few lines below.
            endsBefore_ = std::move(netBefore_->CrackEnds);
            endsAfter_ = now.CrackEnds;
        }
        if (!SameRegions(netBefore_->CrackRegions, now.CrackRegions)) {
            regionsChanged_ = true;
            regionsBefore_ = std::move(netBefore_->CrackRegions);
            regionsAfter_ = now.CrackRegions;
        }
        // Ends and regions report as the single part kPartRegions, while Apply restores each by
        // its own flag.
        if (endsChanged_ || regionsChanged_)
            changed_ |= kPartRegions;
        netBefore_.reset();
    }
    if (cellsBefore_) {
        cells_ = CellDelta::Between(*cellsBefore_, doc_.Plan.Cells);
        if (!cells_.Empty())
            changed_ |= kPartPlan;
        cellsBefore_.reset();
    }
    if (watched_ & kPartReadyPicture) {
        if (readyBefore_.cacheKey() != doc_.SrcReadyBitmap.cacheKey() ||
            readyHadPictureBefore_ != doc_.ReadyHasPicture) {
            changed_ |= kPartReadyPicture;
            readyAfter_ = doc_.SrcReadyBitmap;
            readyHadPictureAfter_ = doc_.ReadyHasPicture;
        } else {
            // An unchanged picture drops its before copy, so Bytes does not count it and Apply
            // never restores it.
            readyBefore_ = QImage();
        }
    }
    if (watched_ & kPartMosaicPicture) {
        if (mosaicBefore_.cacheKey() != doc_.MosaicBitmap.cacheKey())
            changed_ |= kPartMosaicPicture;
        else
            mosaicBefore_ = QImage();
        if (changed_ & kPartMosaicPicture)
            mosaicAfter_ = doc_.MosaicBitmap;
    }
    if (linesBefore_) {
        const std::vector<Tooline>& now = doc_.Painting.lines;
        // Lines match on their data bytes, their type and their number of tiles; the tiles
        // themselves are not compared.
        const auto same = [](const Tooline& a, const Tooline& b) {
            return std::memcmp(&a.data, &b.data, sizeof(ToolineData)) == 0 && a.LineType == b.LineType &&
                   a.Tiles.size() == b.Tiles.size();
        };
        if (!std::equal(linesBefore_->begin(), linesBefore_->end(), now.begin(), now.end(), same)) {
            changed_ |= kPartPainting;
            linesAfter_ = now;
        } else {
            // The before copy is kept only when painting changed, so Apply's dereference of
            // linesBefore_ for kPartPainting always finds it.
            linesBefore_.reset();
        }
    }
    return changed_ != 0;
}

void DesignChange::Apply(bool redo)
{
    CrackNetwork& net = doc_.Network;
    if (changed_ & kPartNetwork)
        redo ? paths_.Redo(net.CrackPaths) : paths_.Undo(net.CrackPaths);
    if (endsChanged_) {
        net.CrackEnds = redo ? endsAfter_ : endsBefore_;
        // The end index is built from the restored table, so it must come after the assignment.
        net.EndIndex.Build(net.CrackEnds);
    }
    if (regionsChanged_)
        net.CrackRegions = redo ? regionsAfter_ : regionsBefore_;
    if (changed_ & kPartPlan)
        redo ? cells_.Redo(doc_.Plan.Cells) : cells_.Undo(doc_.Plan.Cells);
    if (changed_ & kPartReadyPicture) {
        doc_.SrcReadyBitmap = redo ? readyAfter_ : readyBefore_;
        doc_.ReadyHasPicture = redo ? readyHadPictureAfter_ : readyHadPictureBefore_;
    }
    if (changed_ & kPartMosaicPicture)
        doc_.MosaicBitmap = redo ? mosaicAfter_ : mosaicBefore_;
    if (changed_ & kPartPainting)
        doc_.Painting.lines = redo ? linesAfter_ : *linesBefore_;
}

void DesignChange::Undo() { Apply(false); }
void DesignChange::Redo() { Apply(true); }

std::size_t DesignChange::Bytes() const
{
    // An estimate from capacities: reserved but unused slots count too, and a picture counts its
    // full size even while it shares pixels with the document.
    std::size_t n = sizeof(*this) + paths_.Bytes() + cells_.Bytes();
    n += (endsBefore_.capacity() + endsAfter_.capacity()) * sizeof(TcrackEnd);
    n += RegionBytes(regionsBefore_) + RegionBytes(regionsAfter_);
    n += PictureBytes(readyBefore_) + PictureBytes(readyAfter_) + PictureBytes(mosaicBefore_) + PictureBytes(mosaicAfter_);
    // Lines count sizeof(Tooline) each; their tile vectors are not counted.
    n += ((linesBefore_ ? linesBefore_->size() : 0) + linesAfter_.size()) * sizeof(Tooline);
    return n;
}

} // namespace tess
