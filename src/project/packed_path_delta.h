#pragma once
// A difference of the crack path table (CrackPathDelta) held as packed bytes, so that an undo step
// costs about what changed rather than whole path records: a line handed over to a large network
// cuts hundreds of paths, and each cut piece repeats the points of the path it came from.
//
// Each removed and inserted record is written as a few small numbers (counts as variable-length
// integers; a box only when it is not the one its points give) and its point slots as runs that
// are either new points or copies of a run already written in the same step (found through a hash
// of the 16-byte points). Unpacking gives back exactly the records of the difference.

#include "project/design_change.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess {

class PackedPathDelta {
public:
    PackedPathDelta() = default;
    explicit PackedPathDelta(const CrackPathDelta& delta);

    bool Empty() const { return heads_.empty(); }
    // As CrackPathDelta::Undo and Redo: false (table unchanged) for a table of the wrong length.
    bool Undo(std::vector<TcrackPathA>& table) const { return Unpack().Undo(table); }
    bool Redo(std::vector<TcrackPathA>& table) const { return Unpack().Redo(table); }
    std::size_t Bytes() const;
    std::size_t RecordsHeld() const;

    // The difference as it was packed.
    CrackPathDelta Unpack() const;

private:
    struct Head {
        std::int32_t PosBefore = 0;
        std::int32_t PosAfter = 0;
        std::int32_t Removed = 0;
        std::int32_t Inserted = 0;
    };
    std::vector<Head> heads_;
    std::vector<std::uint8_t> bytes_;
    int sizeBefore_ = 0;
    int sizeAfter_ = 0;
};

} // namespace tess
