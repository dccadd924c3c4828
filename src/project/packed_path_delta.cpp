/*
 * Packs a crack path difference into bytes and unpacks it again. The constructor walks the hunks
 * in order and writes each hunk's removed records, then its inserted ones, through a single
 * Packer; Unpack reads them back in that same order through a single Unpacker. Both sides keep a
 * running list of every point slot written so far, and copy runs point back into that list. A
 * reader that skipped or reordered a record would therefore resolve copies against the wrong
 * points. Unsigned numbers take seven bits per byte; signed ones are zigzag-coded first.
 */
#include "project/packed_path_delta.h"

#include "base/error.h"

#include <cstring>
#include <unordered_map>

namespace tess {

namespace {

// One flags byte opens each record: a set literal bit means the box follows in the stream, and a
// clear one means the reader rebuilds it from the points.
constexpr std::uint8_t kBoundLiteral = 1 << 0;   // bound is stored (else PathBounds of the points)
constexpr std::uint8_t kBoundExLiteral = 1 << 1; // BoundEx is stored (else bound grown by 20)
constexpr std::uint8_t kFlagsPacked = 1 << 2;    // IsBorder, IsSingle, Selected are 0/1, in bits 3..5
constexpr std::uint8_t kBorderBit = 1 << 3, kSingleBit = 1 << 4, kSelectedBit = 1 << 5;

// A point's 16 bytes as two 64-bit words, so that a hash map finds points that match bit for bit.
struct PointKey {
    std::uint64_t a, b;
    friend bool operator==(const PointKey&, const PointKey&) = default;
};

struct PointKeyHash {
    std::size_t operator()(const PointKey& k) const
    {
        // Mixes both words, so points that differ in only one word still spread over the buckets.
        std::uint64_t h = (k.a ^ (k.b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
        return std::size_t(h ^ (h >> 31));
    }
};

PointKey KeyOf(const TcrackPoint& p)
{
    PointKey k;
    std::memcpy(&k, &p, sizeof(k));
    return k;
}

// Byte comparison, in line with the rule that stored floats count as equal only when identical bit
// for bit.
bool SameBits(const TcrackPoint& a, const TcrackPoint& b) { return std::memcmp(&a, &b, sizeof(TcrackPoint)) == 0; }
bool SameBits(const TRectF& a, const TRectF& b) { return std::memcmp(&a, &b, sizeof(TRectF)) == 0; }

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    // Low seven bits first, with the high bit set while more bytes follow. Example: 300 is written
    // as 0xAC then 0x02.
    void U(std::uint64_t v)
    {
        while (v >= 0x80) {
            out_.push_back(std::uint8_t(v | 0x80));
            v >>= 7;
        }
        out_.push_back(std::uint8_t(v));
    }
    // Zigzag: 0, -1, 1, -2 become 0, 1, 2, 3, so small negative numbers still fit one byte.
    void S(std::int64_t v) { U((std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63)); }
    void Raw(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    void Byte(std::uint8_t b) { out_.push_back(b); }

private:
    std::vector<std::uint8_t>& out_;
};

class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& in) : in_(in) {}
    // Stops after the tenth byte (shift 63) even when its continuation bit is set, so damaged
    // input cannot read on without end.
    std::uint64_t U()
    {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint8_t b = Byte();
            v |= std::uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80) || shift > 56)
                return v;
        }
    }
    std::int64_t S()
    {
        const std::uint64_t u = U();
        // Reverses the zigzag: 3 gives 1 ^ -1 = -2.
        return std::int64_t(u >> 1) ^ -std::int64_t(u & 1);
    }
    void Raw(void* p, std::size_t n)
    {
        // Throws rather than reading past the end, so a cut-off stream surfaces as an Error.
        if (at_ + n > in_.size())
            throw Error(QStringLiteral("an undo step's path data is cut off"));
        std::memcpy(p, in_.data() + at_, n);
        at_ += n;
    }
    std::uint8_t Byte()
    {
        if (at_ >= in_.size())
            throw Error(QStringLiteral("an undo step's path data is cut off"));
        return in_[at_++];
    }

private:
    const std::vector<std::uint8_t>& in_;
    std::size_t at_ = 0;
};

// Writes records, remembering every point slot written so far for the copies.
class Packer {
public:
    explicit Packer(std::vector<std::uint8_t>& out) : w_(out) {}

    // `position` is the record's index in its table, and cpid is stored relative to it: a path
    // whose cpid equals its index costs one zero byte.
    void Add(const TcrackPathA& p, int position)
    {
        const TRectF bounds = PathBounds(p);
        std::uint8_t flags = 0;
        if (!SameBits(bounds, p.bound))
            flags |= kBoundLiteral;
        // Compared with the stored bound grown, not with the computed box, because the unpacker
        // grows the bound it has just restored.
        if (!SameBits(p.bound.Grown(kBoundExMargin), p.BoundEx))
            flags |= kBoundExLiteral;
        // Flag values other than 0 or 1 cannot fit in one bit, so they follow the flags byte as
        // three whole bytes.
        const bool packed = p.IsBorder <= 1 && p.IsSingle <= 1 && p.Selected <= 1;
        if (packed)
            flags |= kFlagsPacked | (p.IsBorder ? kBorderBit : 0) | (p.IsSingle ? kSingleBit : 0) |
                     (p.Selected ? kSelectedBit : 0);
        w_.Byte(flags);
        if (!packed) {
            w_.Byte(p.IsBorder);
            w_.Byte(p.IsSingle);
            w_.Byte(p.Selected);
        }
        if (flags & kBoundLiteral)
            w_.Raw(&p.bound, sizeof(TRectF));
        if (flags & kBoundExLiteral)
            w_.Raw(&p.BoundEx, sizeof(TRectF));
        w_.S(p.ct);
        w_.S(p.Level);
        w_.S(std::int64_t(p.cpid) - position);

        const int n = p.pn.Stored();
        w_.U(std::uint64_t(n));
        int k = 0;
        while (k < n) {
            // The longest copy of an earlier run starting at the last place this point was seen.
            int len = 0;
            std::size_t from = 0;
            // Only this one start is tried. The run may extend past the end of the earlier path
            // into whatever slots were written after it.
            if (auto it = seen_.find(KeyOf(p.pn[k])); it != seen_.end()) {
                from = it->second;
                while (k + len < n && from + std::size_t(len) < all_.size() &&
                       SameBits(all_[from + std::size_t(len)], p.pn[k + len]))
                    ++len;
            }
            if (len > 0) {
                // Copy head: the length shifted left with low bit 1, then the distance back from
                // the current end of all_. Example: 3 points matching from slot 10 while all_
                // holds 25 give 7 and 15.
                w_.U((std::uint64_t(len) << 1) | 1);
                w_.U(all_.size() - from);
                // Copied points are remembered as well, so all_ grows exactly as the unpacker's
                // list does and later distances agree.
                for (int m = 0; m < len; ++m)
                    Remember(p.pn[k + m]);
                k += len;
                continue;
            }
            // New points up to the next one seen before.
            int lit = 1;
            while (k + lit < n && seen_.find(KeyOf(p.pn[k + lit])) == seen_.end())
                ++lit;
            // Literal head: the length shifted left with low bit 0, followed by the raw point
            // bytes.
            w_.U(std::uint64_t(lit) << 1);
            w_.Raw(p.pn.data() + k, std::size_t(lit) * sizeof(TcrackPoint));
            for (int m = 0; m < lit; ++m)
                Remember(p.pn[k + m]);
            k += lit;
        }
    }

private:
    // Overwrites the slot of a repeated point, so copies start from its most recent occurrence.
    void Remember(const TcrackPoint& pt)
    {
        seen_[KeyOf(pt)] = all_.size();
        all_.push_back(pt);
    }

    Writer w_;
    std::vector<TcrackPoint> all_;
    std::unordered_map<PointKey, std::size_t, PointKeyHash> seen_;
};

class Unpacker {
public:
    explicit Unpacker(const std::vector<std::uint8_t>& in) : r_(in) {}

    // Must be called in the packer's order with the same positions, since copies index all_ as
    // built so far and cpid is restored relative to `position`.
    TcrackPathA Next(int position)
    {
        TcrackPathA p;
        const std::uint8_t flags = r_.Byte();
        if (flags & kFlagsPacked) {
            p.IsBorder = (flags & kBorderBit) ? 1 : 0;
            p.IsSingle = (flags & kSingleBit) ? 1 : 0;
            p.Selected = (flags & kSelectedBit) ? 1 : 0;
        } else {
            p.IsBorder = r_.Byte();
            p.IsSingle = r_.Byte();
            p.Selected = r_.Byte();
        }
        TRectF bound, boundEx;
        if (flags & kBoundLiteral)
            r_.Raw(&bound, sizeof(TRectF));
        if (flags & kBoundExLiteral)
            r_.Raw(&boundEx, sizeof(TRectF));
        p.ct = std::int32_t(r_.S());
        p.Level = std::int32_t(r_.S());
        p.cpid = std::int32_t(r_.S() + position);
        const int n = int(r_.U());
        // The count is checked before reserving, so a damaged count cannot request a huge
        // allocation or go negative.
        if (n < 0 || n > kMaxPathPoints)
            throw Error(QStringLiteral("an undo step's path data is damaged"));
        std::vector<TcrackPoint> points;
        points.reserve(std::size_t(n));
        while (int(points.size()) < n) {
            const std::uint64_t head = r_.U();
            const int len = int(head >> 1);
            // Each run must be non-empty and end within n, so the loop always advances and stops
            // exactly at n.
            if (len <= 0 || int(points.size()) + len > n)
                throw Error(QStringLiteral("an undo step's path data is damaged"));
            if (head & 1) {
                const std::uint64_t back = r_.U();
                // A distance of 0 would point at the end of all_, and one above its size before
                // its start.
                if (back == 0 || back > all_.size())
                    throw Error(QStringLiteral("an undo step's path data is damaged"));
                const std::size_t from = all_.size() - back;
                for (int m = 0; m < len; ++m) {
                    // Copied into pt before push_back, since push_back may move all_'s storage. A
                    // run longer than its distance reads points that the same run has just
                    // appended.
                    const TcrackPoint pt = all_[from + std::size_t(m)];
                    points.push_back(pt);
                    all_.push_back(pt);
                }
            } else {
                for (int m = 0; m < len; ++m) {
                    TcrackPoint pt;
                    r_.Raw(&pt, sizeof(pt));
                    points.push_back(pt);
                    all_.push_back(pt);
                }
            }
        }
        p.pn.Assign(points.data(), n);
        // Boxes are restored after the points, so PathBounds sees the finished path.
        p.bound = (flags & kBoundLiteral) ? bound : PathBounds(p);
        p.BoundEx = (flags & kBoundExLiteral) ? boundEx : p.bound.Grown(kBoundExMargin);
        return p;
    }

private:
    Reader r_;
    std::vector<TcrackPoint> all_;
};

} // namespace

// A single packer spans all hunks, so an inserted piece can copy the points of a removed path
// written earlier in the same step. Positions count from each hunk's PosBefore and PosAfter.
PackedPathDelta::PackedPathDelta(const CrackPathDelta& delta)
    : sizeBefore_(delta.SizeBefore()), sizeAfter_(delta.SizeAfter())
{
    Packer packer(bytes_);
    for (const CrackPathDelta::Hunk& h : delta.Hunks()) {
        heads_.push_back({h.PosBefore, h.PosAfter, std::int32_t(h.Removed.size()), std::int32_t(h.Inserted.size())});
        for (std::size_t i = 0; i < h.Removed.size(); ++i)
            packer.Add(h.Removed[i], h.PosBefore + int(i));
        for (std::size_t i = 0; i < h.Inserted.size(); ++i)
            packer.Add(h.Inserted[i], h.PosAfter + int(i));
    }
    // Trims spare capacity, since Bytes counts capacity.
    bytes_.shrink_to_fit();
    heads_.shrink_to_fit();
}

// Decodes the whole byte stream on every call and throws Error on damaged bytes. Undo and Redo
// therefore pay a full unpack each time.
CrackPathDelta PackedPathDelta::Unpack() const
{
    Unpacker unpacker(bytes_);
    std::vector<CrackPathDelta::Hunk> hunks;
    hunks.reserve(heads_.size());
    for (const Head& head : heads_) {
        CrackPathDelta::Hunk h;
        h.PosBefore = head.PosBefore;
        h.PosAfter = head.PosAfter;
        for (int i = 0; i < head.Removed; ++i)
            h.Removed.push_back(unpacker.Next(head.PosBefore + i));
        for (int i = 0; i < head.Inserted; ++i)
            h.Inserted.push_back(unpacker.Next(head.PosAfter + i));
        hunks.push_back(std::move(h));
    }
    return CrackPathDelta::FromHunks(std::move(hunks), sizeBefore_, sizeAfter_);
}

// Counts capacities rather than sizes, so the result reflects the memory held.
std::size_t PackedPathDelta::Bytes() const
{
    return sizeof(*this) + bytes_.capacity() + heads_.capacity() * sizeof(Head);
}

std::size_t PackedPathDelta::RecordsHeld() const
{
    std::size_t n = 0;
    for (const Head& h : heads_)
        n += std::size_t(h.Removed) + std::size_t(h.Inserted);
    return n;
}

} // namespace tess
