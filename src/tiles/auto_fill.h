#pragma once
// Automatic tile filling: packs a region (or many) with tiles of one shape and size and saves them
// as cells through the tile filler's own "Save Changes", so an automatic cell cannot be told from
// one placed by hand.
//
// The packing is geometric, not simulated: a dropped heap settles into a loose random packing
// (and takes thousands of steps), while the tiles of a mosaic want to lie in rows. Two flows:
//   grid (tiles/grid_packer.h): the densest lattice of the tile (tiles/fill_lattice.h) turned to
//      the region's main edge directions and shifted row by row, the placement keeping the most
//      whole tiles winning; then tiles laid against the outline and in the gaps inside;
//   outline (tiles/row_packer.h): rows that follow the outline, the first half a spacing inside
//      it, each next one along the previous one, tiles turned with the row, inward until the
//      middle is filled; then tiles in the gaps inside.
// With cutting on (tiles/cut_pieces.h), wherever a whole tile did not fit a piece of a tile cut
// to the region is placed instead: the tile's polygon clipped to the room left, split into convex
// pieces the filler can take, each kept when it holds at least MinCutFraction of a tile.
// A tile fits when its centre lies in the region, no outline segment comes closer than half the
// spacing and the separating-axis gap to every kept tile is at least the spacing (never more than
// the true distance, so the test errs on the safe side).
//
// The tiles then go into a TileFiller world as frozen (static) tiles; a tile that the filler's
// exact overlap rule (FixturesOverlap) flags, or a corner of whose saved outline lies outside the
// region, is dropped before saving, so a saved plan never holds either.
//
// Units: tile sizes and spacing in cell-plan units (the filler's size boxes); areas in cell-plan
// units squared; tile positions in the filler's world units. Sizes at true scale come from
// tiles/true_scale.h.
//
// Determinism: a region's packing depends only on the region, its index, the parameters and the
// seed; regions are packed independently (in parallel when asked) and committed in region order,
// so the cell plan is the same byte for byte whatever the thread count.

#include "crack/crack_network.h"
#include "tiles/cell_plan.h"
#include "tiles/cut_piece_mark.h"
#include "tiles/filler_shapes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tess {

class TileFiller;

// The filler's overlap rule counts two tiles as overlapping while their polygons are closer than
// the Box2D polygon skin (b2_polygonRadius = 0.01 world units = 1 cell-plan unit). Automatic tiles
// keep at least this gap, a tenth of a unit above the skin: far above 32-bit rounding, and every
// saved tile is checked with the exact rule all the same.
inline constexpr float kMinAutoFillSpacing = 1.1f;
inline constexpr float kMaxAutoFillSpacing = 100.0f;
inline constexpr float kDefaultAutoFillSpacing = kMinAutoFillSpacing;
inline constexpr std::uint64_t kDefaultAutoFillSeed = 1;
// A cut piece is kept when it holds at least this share of a whole tile's area.
inline constexpr float kDefaultMinCutFraction = 0.15f;
// A cut piece has at most this many corners (a Box2D polygon) and fits the cell's outline slots.
inline constexpr int kMaxCutPieceVertices = b2_maxPolygonVertices;

// How the whole tiles are laid: today's lattice, or rows along the outline.
enum class FillFlow : int { Grid = 0, Outline = 1 };

struct AutoFillParams {
    int Shape = 0;                           // tile shape, the index of the filler's shape box (0..5)
    float Width = kDefaultTileSize;          // base size boxes, cell-plan units
    float Height = kDefaultTileSize;         // (unused by the shapes 2, 3 and 4, but it sets HalfSize)
    float Spacing = kDefaultAutoFillSpacing; // gap between tiles; half of it is kept from the outline
    std::uint64_t Seed = kDefaultAutoFillSeed;
    float FillerScale = 0.5f;                // Settings::FillerScale
    float CellPlanScale = kDefaultCellPlanScale;
    FillFlow Flow = FillFlow::Grid;          // how whole tiles are laid
    bool Cut = false;                        // fill what whole tiles leave with cut pieces
    float MinCutFraction = kDefaultMinCutFraction; // smallest cut piece kept, share of a tile's area
};

// Throws Error naming the first value out of range: shape outside 0..5, size outside
// kMinTileSize..kMaxTileSize, spacing outside kMinAutoFillSpacing..kMaxAutoFillSpacing, a scale
// that is not positive, a flow that is neither, a cut fraction outside 0..1.
void CheckAutoFillParams(const AutoFillParams& params);

// Progress of a long fill: work done out of total so far. Returning false asks the fill to stop;
// a stopped fill changes nothing. Called on the thread that runs the packing (for AutoFillRegions:
// the calling thread).
using AutoFillProgress = std::function<bool(int done, int total)>;

// One tile as handed to the filler: world position and angle (radians). A cut piece carries its
// own polygon (body-local, world units, convex, at most kMaxCutPieceVertices corners) and the box
// of the tile it was cut from; its position is the piece's centroid.
struct TilePlacement {
    float X = 0.0f;
    float Y = 0.0f;
    float Angle = 0.0f;
    bool Cut = false;
    std::vector<TPointF> Shape; // cut pieces only
    CutTileBox Box;             // cut pieces only
    float HalfSize = 0.0f;      // cut pieces only: half the side of the colour sample square
};

// The packing of one region.
struct RegionPacking {
    int Region = -1;
    std::vector<TilePlacement> Tiles;
    double RegionArea = 0.0; // area of the outline, cell-plan units squared
    bool Cancelled = false;  // stopped by the progress callback; Tiles is then empty
};

// The lattice of a tile shape and the packing of regions with it. Immutable once made, so one
// AutoFiller may pack regions on several threads at once.
class AutoFiller {
public:
    // Checks the parameters (CheckAutoFillParams) and works out the densest lattice.
    explicit AutoFiller(const AutoFillParams& params);
    ~AutoFiller();
    AutoFiller(const AutoFiller&) = delete;
    AutoFiller& operator=(const AutoFiller&) = delete;

    const AutoFillParams& Params() const { return params_; }
    // Area of one tile, cell-plan units squared.
    double TileArea() const;
    // Tile area over lattice cell area: the coverage of an endless region.
    double LatticeDensity() const;

    // Packs `region` (picture pixels, index k, as the region table holds it), leaving out the
    // `holes` (regions lying inside it, see NestedRegions). Touches nothing but its own data.
    RegionPacking Pack(const TcrackRegion& region, int k, const AutoFillProgress& progress = {},
                       const std::vector<TcrackRegion>& holes = {}) const;

    struct Lattice; // the tile's lattice, defined where it is worked out

private:
    AutoFillParams params_;
    std::unique_ptr<Lattice> lattice_;
};

// What filling one region did.
struct RegionFillResult {
    int Region = -1;
    int Tiles = 0;           // tiles and cut pieces saved as cells
    int CutPieces = 0;       // of which cut pieces
    int Dropped = 0;         // packed tiles left out by the final overlap and outline checks
    double TileArea = 0.0;   // total area of the saved cells' outlines, cell-plan units squared
    double RegionArea = 0.0; // cell-plan units squared
    double Coverage = 0.0;   // TileArea / RegionArea (0 for a region without area)
};

struct AutoFillSummary {
    std::vector<RegionFillResult> Regions; // in fill order
    int RegionsFilled = 0;                 // regions that received at least one tile
    int TilesPlaced = 0;                   // cells saved, cut pieces included
    int CutPieces = 0;
    double TileArea = 0.0;                 // cell-plan units squared
    double RegionArea = 0.0;
    double Coverage = 0.0;                 // total tile area / total area of the regions handled
    bool Cancelled = false;                // stopped by the progress callback: nothing changed
};

// Puts a packing into `filler`, which must be set up on the packed region: empties the world
// ("Delete All") and adds every tile as a frozen (static) tile with the parameters' shape and
// size. Tiles the exact overlap rule flags, or with a saved-outline corner outside the region, are
// destroyed again. Returns the number of tiles dropped so.
// The regions lying wholly inside region k (a closed line drawn inside it): a region holds no
// holes of its own, so its tiles have to be kept out of these.
std::vector<TcrackRegion> NestedRegions(const CrackNetwork& net, int k);

int PlacePackedTiles(TileFiller& filler, const RegionPacking& packing, const AutoFillParams& params);

// Packs each listed region (empty list: every region, in index order; a repeated index counts
// once) on up to `threads` worker threads (0: one per processor core; 1: on the calling thread
// alone) through ParallelFor. Progress counts finished regions and is asked on the calling thread
// only. Throws Error (nothing done) for an index outside the region table, and rethrows the first
// error of a worker.
std::vector<RegionPacking> PackRegions(const AutoFiller& filler, const CrackNetwork& net, const std::vector<int>& regions,
                                       const AutoFillProgress& progress = {}, int threads = 0);

// Saves packings as cells, in their order, as "Tile Planner" then "Save Changes" would for each
// region: the plan's cells are tagged with their regions (TagCellRegions), each region's old cells
// are deleted and its tiles appended through TileFiller::SaveFillerChanges. All or nothing: when
// the plan cannot hold the result, Error and the plan stays as it was. A cancelled packing in the
// list makes the summary cancelled and changes nothing.
AutoFillSummary CommitPackings(const CrackNetwork& net, const std::vector<RegionPacking>& packings, CellPlan& plan,
                               const AutoFillParams& params);

// Fills region k: PackRegions then CommitPackings for that one region.
RegionFillResult AutoFillRegion(const CrackNetwork& net, int k, CellPlan& plan, const AutoFillParams& params,
                                const AutoFillProgress& progress = {}, bool* cancelled = nullptr);

// Fills the listed regions (empty: all) region after region. Cancelled summaries leave the plan
// exactly as it was.
AutoFillSummary AutoFillRegions(const CrackNetwork& net, const std::vector<int>& regions, CellPlan& plan,
                                const AutoFillParams& params, const AutoFillProgress& progress = {}, int threads = 0);

// Area enclosed by an outline (absolute shoelace sum), in its own units squared.
double OutlineArea(const TcrackRegion& region);

// Area of a cell's outline, cell-plan units squared.
double CellArea(const TCell& cell);

// "grid" or "outline"; and back (Error for any other text).
QString FillFlowName(FillFlow flow);
FillFlow ParseFillFlow(const QString& text);

} // namespace tess
