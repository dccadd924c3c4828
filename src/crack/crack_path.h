#pragma once
// The crack path record: one polyline of the crack network, in picture pixels.

#include "base/geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tess {

inline constexpr int kMaxPathPoints = 200; // point slots of one path
inline constexpr int kMaxCrackPaths = 10000;

struct TcrackPoint {
    TPointF P;
    float Angle = 0.0f; // direction in radians
    float Step = 0.0f;  // 1000 for points of spline, closed-spline, polyline and polygon lines
};
static_assert(sizeof(TcrackPoint) == 16);

// The kMaxPathPoints point slots of a path, holding in memory only the slots up to the last one
// written: a slot that was never written reads as a zero point, as in a fresh record, and writing
// slot k makes room for slots 0..k. A path made of 100 points takes 100 slots, not 200.
// The slot just past the points in use (pn[ct]) is part of the vector file; it keeps whatever was
// written there, so saved files stay the same byte for byte.
// A record being filled slot by slot gets room for all kMaxPathPoints slots at its first growth, and
// the buffer it outgrew stays alive until the record is trimmed or copied: a statement such as
// `p.pn[p.ct++].P = p.pn[0].P` reads a slot and grows the store in one go, and its reference must
// stay good. Copies (a path stored in the network) hold exactly their slots.
class TcrackPoints {
public:
    TcrackPoints() = default;
    // Copies hold exactly the stored slots (no spare capacity).
    TcrackPoints(const TcrackPoints& o) : slots_(o.slots_.begin(), o.slots_.end()) {}
    TcrackPoints(TcrackPoints&&) noexcept = default;
    ~TcrackPoints() = default;
    TcrackPoints& operator=(const TcrackPoints& o)
    {
        if (this != &o) {
            slots_.assign(o.slots_.begin(), o.slots_.end());
            slots_.shrink_to_fit();
            retired_ = {};
        }
        return *this;
    }
    TcrackPoints& operator=(TcrackPoints&&) noexcept = default;

    // Slot k for writing (0 <= k < kMaxPathPoints; anything else throws std::out_of_range).
    TcrackPoint& operator[](std::ptrdiff_t k)
    {
        if (std::size_t(k) >= slots_.size())
            Grow(k);
        return slots_[std::size_t(k)];
    }
    // Slot k for reading: a zero point beyond the stored slots.
    const TcrackPoint& operator[](std::ptrdiff_t k) const
    {
        if (std::size_t(k) < slots_.size())
            return slots_[std::size_t(k)];
        if (k < 0 || k >= kMaxPathPoints)
            throw std::out_of_range("crack path point slot out of range");
        return Zero();
    }

    // Slots held in memory (all later slots read as zero).
    int Stored() const { return int(slots_.size()); }
    // Keeps the first n stored slots (fewer when fewer are stored) and lets go of the rest.
    void KeepFirst(int n)
    {
        retired_ = {};
        if (n < 0)
            n = 0;
        if (std::size_t(n) < slots_.size()) {
            slots_.resize(std::size_t(n));
            slots_.shrink_to_fit();
        }
    }
    // Writes slots 0..count-1 from `from` (count <= kMaxPathPoints).
    void Assign(const TcrackPoint* from, int count)
    {
        if (count < 0 || count > kMaxPathPoints)
            throw std::out_of_range("crack path point count out of range");
        if (std::size_t(count) > slots_.size())
            slots_.resize(std::size_t(count));
        std::copy(from, from + count, slots_.begin());
    }
    // Reverses slots 0..count-1.
    void Reverse(int count)
    {
        if (count > 0)
            (*this)[count - 1];
        std::reverse(slots_.begin(), slots_.begin() + std::max(count, 0));
    }
    const TcrackPoint* data() const { return slots_.data(); }
    std::size_t HeapBytes() const { return (slots_.capacity() + retired_.capacity()) * sizeof(TcrackPoint); }

    // Equal when every one of the kMaxPathPoints slots holds the same bytes (missing slots are zero).
    friend bool operator==(const TcrackPoints& a, const TcrackPoints& b)
    {
        const std::size_t n = std::min(a.slots_.size(), b.slots_.size());
        if (n && std::memcmp(a.slots_.data(), b.slots_.data(), n * sizeof(TcrackPoint)) != 0)
            return false;
        const std::vector<TcrackPoint>& longer = a.slots_.size() > n ? a.slots_ : b.slots_;
        for (std::size_t k = n; k < longer.size(); ++k)
            if (!IsZero(longer[k]))
                return false;
        return true;
    }

private:
    static const TcrackPoint& Zero()
    {
        static const TcrackPoint zero{};
        return zero;
    }
    static bool IsZero(const TcrackPoint& p)
    {
        static const TcrackPoint zero{};
        return std::memcmp(&p, &zero, sizeof(TcrackPoint)) == 0;
    }
    void Grow(std::ptrdiff_t k)
    {
        if (k < 0 || k >= kMaxPathPoints)
            throw std::out_of_range("crack path point slot out of range");
        if (slots_.capacity() < std::size_t(kMaxPathPoints)) {
            std::vector<TcrackPoint> room;
            room.reserve(std::size_t(kMaxPathPoints));
            room.assign(slots_.begin(), slots_.end());
            retired_ = std::move(slots_); // references into it stay good (see above)
            slots_ = std::move(room);
        }
        slots_.resize(std::size_t(k) + 1);
    }

    std::vector<TcrackPoint> slots_;
    std::vector<TcrackPoint> retired_; // the buffer slots_ outgrew, kept until the next trim or copy
};

struct TcrackPathA {
    TcrackPoints pn;        // point slots; pn[0]..pn[ct-1] are the points
    std::int32_t ct = 0;    // points in use, pn[0]..pn[ct-1]
    std::int32_t Level = 0; // split generation; 100 for border paths
    std::int32_t cpid = 0;  // own index in the path table
    std::uint8_t IsBorder = 0;
    std::uint8_t IsSingle = 0;
    TRectF BoundEx; // hit-test box: bound grown by 20
    TRectF bound;   // exact bounding box of pn[0..ct-1]
    std::uint8_t Selected = 0;

    // Clearing sets the counts and flags to 0 and leaves the point slots as they are.
    void Clear()
    {
        ct = 0;
        Level = 0;
        cpid = 0;
        IsBorder = 0;
        IsSingle = 0;
        Selected = 0;
    }
    // Lets go of the slots past pn[ct] (the vector file keeps pn[ct]; nothing reads further).
    void Trim() { pn.KeepFirst(ct + 1); }
    // Memory the record takes, its points included.
    std::size_t Bytes() const { return sizeof(TcrackPathA) + pn.HeapBytes(); }
};

} // namespace tess
