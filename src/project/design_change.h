#pragma once
// A recorded change of the document's design, as one undo step: what a command did to the crack
// network, the cell plan and the two pictures, from copies taken before the command and compared
// with the document after it.
//
// The paths and the cells are kept as differences (sequence_delta.h): a line handed over to a
// network of thousands of paths stores the few paths it cut and the new pieces. The end table and
// the regions are derived data that few commands touch (Trim All rebuilds the end table, Clear
// empties both, a vector load rebuilds both); each is stored whole, before and after, only when
// the command changed it. Pictures are stored as shared QImage copies (no pixels are copied).

#include "crack/crack_network.h"
#include "drawing/line.h"
#include "project/sequence_delta.h"
#include "project/undo_history.h"
#include "tiles/cell_plan.h"

#include <QImage>

#include <optional>

namespace tess {

class Document;

// Comparison of crack paths for SequenceDelta: every stored byte, the path's own index (cpid)
// taken relative to its position (so paths that only moved down after a deletion are kept).
struct CrackPathTraits {
    static std::uint64_t Hash(const TcrackPathA& p);
    static bool Same(const TcrackPathA& a, int ia, const TcrackPathA& b, int ib);
    static void Moved(TcrackPathA& p, int from, int to) { p.cpid += to - from; }
};

struct CellTraits {
    static std::uint64_t Hash(const TCell& c);
    static bool Same(const TCell& a, int, const TCell& b, int);
    static void Moved(TCell&, int, int) {}
};

using CrackPathDelta = SequenceDelta<TcrackPathA, CrackPathTraits>;
using CellDelta = SequenceDelta<TCell, CellTraits>;

// Field by field, floats compared bit for bit (padding is not compared).
bool SamePath(const TcrackPathA& a, const TcrackPathA& b);
bool SameEnds(const std::vector<TcrackEnd>& a, const std::vector<TcrackEnd>& b);
bool SameRegions(const std::vector<TcrackRegion>& a, const std::vector<TcrackRegion>& b);
// The paths, the end table and the regions are the same (the end index is built from the table).
bool SameNetwork(const CrackNetwork& a, const CrackNetwork& b);
bool SameCells(const std::vector<TCell>& a, const std::vector<TCell>& b);

class DesignChange final : public UndoStep {
public:
    // Notes the parts of `doc` named by `parts` (kPartNetwork, kPartPlan, kPartReadyPicture,
    // kPartMosaicPicture, kPartPainting) as they are now. kPartNetwork covers the end table and regions too.
    DesignChange(Document& doc, unsigned parts);

    // Compares the noted parts with the document as it is now, keeps only what changed and lets go
    // of the copies. False when nothing changed (there is nothing to record).
    bool Finish();

    void Undo() override;
    void Redo() override;
    std::size_t Bytes() const override;
    unsigned Parts() const override { return changed_; }

    // The path difference, for tests of its size.
    const CrackPathDelta& Paths() const { return paths_; }

private:
    void Apply(bool redo);

    Document& doc_;
    unsigned watched_;
    unsigned changed_ = 0;

    // Copies taken by the constructor, released by Finish.
    std::optional<CrackNetwork> netBefore_;
    std::optional<std::vector<TCell>> cellsBefore_;

    CrackPathDelta paths_;
    bool endsChanged_ = false;
    bool regionsChanged_ = false;
    std::vector<TcrackEnd> endsBefore_, endsAfter_;
    std::vector<TcrackRegion> regionsBefore_, regionsAfter_;
    CellDelta cells_;
    QImage readyBefore_, readyAfter_;
    bool readyHadPictureBefore_ = false, readyHadPictureAfter_ = false;
    QImage mosaicBefore_, mosaicAfter_;
    // The painting's lines, whole: few, and replaced or appended in one piece.
    std::optional<std::vector<Tooline>> linesBefore_;
    std::vector<Tooline> linesAfter_;
};

} // namespace tess
