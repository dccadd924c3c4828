/*
 * Turns a crack region into tile placements and saves them into the cell plan. AutoFiller checks
 * the parameters and finds the lattice once; Pack scales the region into filler units, takes
 * nested regions as holes and chooses bands with cut passes, rows or a grid, returning centres,
 * angles and cut outlines. CommitPackings then replays each region's placements as Box2D bodies in
 * a TileFiller, drops any that leave the region or overlap, and swaps the region's old cells for
 * the saved ones in a copy of the plan. AutoFillRegion runs Pack and then CommitPackings for one
 * region.
 */
#include "tiles/auto_fill.h"

#include "base/error.h"
#include "base/random.h"
#include "crack/regions.h"
#include "tiles/band_packer.h"
#include "tiles/cut_boxes.h"
#include "tiles/filler_overlap.h"
#include "tiles/cut_pieces.h"
#include "tiles/sliver_absorb.h"
#include "tiles/filler_world.h"
#include "tiles/grid_packer.h"
#include "tiles/piece_settle.h"
#include "tiles/row_packer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

namespace tess {

using namespace fill;

// Throws Error at the first bad field; the !(lo <= x && x <= hi) form also rejects NaN, since
// every comparison with NaN is false.
void CheckAutoFillParams(const AutoFillParams& p)
{
    if (p.Shape < 0 || p.Shape >= kFillerShapeCount)
        throw Error(QStringLiteral("tile shape %1 does not exist: shapes are 0..%2").arg(p.Shape).arg(kFillerShapeCount - 1));
    for (float size : {p.Width, p.Height})
        if (!(size >= kMinTileSize && size <= kMaxTileSize))
            throw Error(QStringLiteral("tile size %1 x %2 is outside %3..%4")
                            .arg(double(p.Width))
                            .arg(double(p.Height))
                            .arg(double(kMinTileSize))
                            .arg(double(kMaxTileSize)));
    if (!(p.Spacing >= kMinAutoFillSpacing && p.Spacing <= kMaxAutoFillSpacing))
        throw Error(QStringLiteral("spacing %1 is outside %2..%3 (closer tiles count as overlapping)")
                        .arg(double(p.Spacing))
                        .arg(double(kMinAutoFillSpacing))
                        .arg(double(kMaxAutoFillSpacing)));
    if (p.Flow != FillFlow::Grid && p.Flow != FillFlow::Outline)
        throw Error(QStringLiteral("fill flow %1 does not exist").arg(int(p.Flow)));
    if (!(p.MinCutFraction >= 0.0f && p.MinCutFraction <= 1.0f))
        throw Error(QStringLiteral("smallest cut piece %1 is outside 0..1 of a tile").arg(double(p.MinCutFraction)));
    if (!(p.FillerScale > 0.0f && std::isfinite(p.FillerScale)) || !(p.CellPlanScale > 0.0f && std::isfinite(p.CellPlanScale)))
        throw Error(QStringLiteral("filler scale %1 and cell-plan scale %2 must be positive")
                        .arg(double(p.FillerScale))
                        .arg(double(p.CellPlanScale)));
}

// The parameters are checked before FindLattice, so a bad value throws from the constructor and no
// lattice is built from it.
AutoFiller::AutoFiller(const AutoFillParams& params) : params_(params)
{
    CheckAutoFillParams(params);
    lattice_ = std::make_unique<Lattice>(FindLattice(params));
}

AutoFiller::~AutoFiller() = default;

double AutoFiller::TileArea() const { return lattice_->TileArea; }
double AutoFiller::LatticeDensity() const { return lattice_->Density; }

// Shoelace area of the first ct outline points, with ct capped at the points stored; the absolute
// value makes winding irrelevant. The square (0,0), (2,0), (2,2), (0,2) sums to 8, giving 4; fewer
// than three points give 0.
double OutlineArea(const TcrackRegion& region)
{
    const int ct = std::min<int>(region.ct, int(region.pn.size()));
    double area2 = 0.0;
    for (int i = 0; i < ct; ++i) {
        const TPointF a = region.pn[size_t(i)], b = region.pn[size_t((i + 1) % ct)];
        area2 += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return std::fabs(area2) / 2.0;
}

namespace {

// A cut piece as the filler takes it: its centroid as the body position, the tile's angle, the
// corners in the body's own frame, and the whole tile's box relative to the piece.
TilePlacement PiecePlacement(const CutPiece& piece, const Poly& base, const AutoFillParams& params)
{
    const Polygon& o = piece.Outline;
    // The body sits at the outline's centroid, so its corners are stored around that point.
    const Vec middle = Centroid({o});
    TilePlacement t;
    t.Cut = true;
    t.X = float(middle.x / kCellUnitsPerWorld);
    t.Y = float(middle.y / kCellUnitsPerWorld);
    // std::remainder keeps the angle within [-pi, pi].
    t.Angle = float(std::remainder(piece.Frame.angle, 2 * kPi));
    // The centre is rebuilt from the float X and Y, so the corners are measured from exactly where
    // the body will be placed.
    const Vec centre{double(t.X) * kCellUnitsPerWorld, double(t.Y) * kCellUnitsPerWorld};
    const double c = std::cos(double(t.Angle)), s = std::sin(double(t.Angle));
    for (const PointD& v : o) {
        // Rotating by the negative angle (cosine c, sine -s) takes each corner from cell units
        // into the tile's own frame.
        const Vec local = Rotated(Vec{v.x, v.y} - centre, c, -s);
        t.Shape.push_back({float(local.x / kCellUnitsPerWorld), float(local.y / kCellUnitsPerWorld)});
    }
    // Box is the base tile's bounding box, moved by where the whole tile's centre lies relative to
    // the piece, in the same frame.
    const Vec tileFromPiece = Rotated(piece.Frame.centre - centre, c, -s);
    t.Box.Centre = {float(tileFromPiece.x + (base.lo.x + base.hi.x) / 2), float(tileFromPiece.y + (base.lo.y + base.hi.y) / 2)};
    t.Box.Width = float(base.hi.x - base.lo.x);
    t.Box.Height = float(base.hi.y - base.lo.y);
    // HalfSize is half the square root of the piece area, at least 1 and at most half the tile's
    // shorter side: a piece of area 36 in a 20 x 10 tile gives min(5, max(1, 3)) = 3.
    const double tileHalf = std::min(params.Width, params.Height) / 2.0;
    t.HalfSize = float(std::min(tileHalf, std::max(1.0, std::sqrt(piece.Area) / 2)));
    return t;
}

// Only centre and angle are set; PlacePackedTiles builds a whole tile's outline from the fill
// parameters.
TilePlacement WholePlacement(const PlacedTile& t)
{
    TilePlacement p;
    p.X = float(t.centre.x / kCellUnitsPerWorld);
    p.Y = float(t.centre.y / kCellUnitsPerWorld);
    p.Angle = float(std::remainder(t.angle, 2 * kPi));
    return p;
}

} // namespace

// Packs one region, with the given holes, into placements in filler world units. When a pass
// reports a stop the result is Cancelled and holds no tiles, whichever branch was running.
RegionPacking AutoFiller::Pack(const TcrackRegion& region, int k, const AutoFillProgress& progress,
                                const std::vector<TcrackRegion>& holes) const
{
    // The filler's own view of the region: scaled to cell-plan units and moved to FillerOrigin,
    // exactly as SetupFillerRegion does it; the holes go the same way.
    const TcrackRegion scaled = ScaleRegion(region, params_.FillerScale);
    // The scaled bound's top-left is moved to the origin, and the holes get the same offset so
    // they stay where they lie in the region.
    const TPointF offset{-scaled.bound.Left, -scaled.bound.Top};
    const TcrackRegion shape = OffsetRegion(scaled, offset);
    std::vector<TcrackRegion> holeShapes;
    for (const TcrackRegion& hole : holes)
        holeShapes.push_back(OffsetRegion(ScaleRegion(hole, params_.FillerScale), offset));
    RegionPacking packing;
    packing.Region = k;
    packing.RegionArea = OutlineArea(shape);

    const bool outline = params_.Flow == FillFlow::Outline;
    Polygons room;
    // The room is built only for outline flow or cutting; grid flow without cutting packs from the
    // shape and holes alone.
    if (outline || params_.Cut)
        room = FillRoom(shape, holeShapes, double(params_.Spacing));
    // The band path needs outline flow, cutting and a lattice BandsFit accepts; any other outline
    // case falls back to PackRows below.
    if (outline && params_.Cut && BandsFit(*lattice_)) {
        // Rows of cut tiles along the outline, then the gap pass over what they leave; slivers go
        // to the pieces beside them, holes are filled again with the tiles around them, and the
        // pieces settle into the grout left beside them.
        FillPoll poll(progress, 1);
        // The smallest piece kept is this fraction of a tile: a tile of area 400 with
        // MinCutFraction 0.25 gives 100.
        const double minArea = lattice_->TileArea * double(params_.MinCutFraction);
        BandPacking bands = PackBands(*lattice_, double(params_.Spacing), room, minArea, &poll);
        if (bands.Stopped || poll.Stopped()) {
            packing.Cancelled = true;
            return packing;
        }
        CutParams cp;
        cp.Base = lattice_->Base;
        cp.Spacing = double(params_.Spacing);
        cp.MinArea = minArea;
        // The gap pass is given the bands' whole tiles, stations and pieces, with the same room
        // and cut parameters.
        CutResult gaps = CutToRoom(room, bands.Whole, bands.Stations, cp, &poll, bands.Pieces);
        // Either the pass's own Stopped flag or the shared poll ends the packing as cancelled.
        if (gaps.Stopped || poll.Stopped()) {
            packing.Cancelled = true;
            return packing;
        }
        // The bands' lists are moved out and joined with the gap pass's, then the three later
        // passes work on the joined lists in this order.
        std::vector<PlacedTile> whole = std::move(bands.Whole);
        whole.insert(whole.end(), gaps.WholeTiles.begin(), gaps.WholeTiles.end());
        std::vector<CutPiece> pieces = std::move(bands.Pieces);
        pieces.insert(pieces.end(), gaps.Pieces.begin(), gaps.Pieces.end());
        AbsorbSlivers(room, whole, pieces, cp);
        RefillHoles(room, whole, pieces, cp);
        SettlePieces(room, whole, pieces, cp);
        // Whole tiles come before cut pieces in the result.
        for (const PlacedTile& t : whole)
            packing.Tiles.push_back(WholePlacement(t));
        for (const CutPiece& piece : pieces)
            packing.Tiles.push_back(PiecePlacement(piece, lattice_->Base, params_));
        return packing;
    }
    // The packer fills places only when cutting, for CutToRoom to use.
    std::vector<TileFrame> places;
    std::vector<TileFrame>* keep = params_.Cut ? &places : nullptr;
    // Outline flow packs rows along the outline; grid flow also gets the region index and, when
    // cutting, the room.
    const auto tiles = outline ? PackRows(*lattice_, params_, shape, holeShapes, room, progress, keep)
                               : PackGrid(*lattice_, params_, shape, holeShapes, k, progress, keep, params_.Cut ? &room : nullptr);
    // An empty result from the packer means it was stopped.
    if (!tiles) {
        packing.Cancelled = true;
        return packing;
    }
    packing.Tiles.reserve(tiles->size());
    for (const PlacedTile& t : *tiles)
        packing.Tiles.push_back(WholePlacement(t));
    if (params_.Cut) {
        FillPoll poll(progress, 1);
        CutParams cp;
        cp.Base = lattice_->Base;
        cp.Spacing = double(params_.Spacing);
        cp.MinArea = lattice_->TileArea * double(params_.MinCutFraction);
        // Grid flow cuts with PlacesApart; outline flow reaches here without it only when bands
        // did not fit.
        cp.PlacesApart = !outline;
        const CutResult cut = CutToRoom(room, *tiles, places, cp, &poll);
        if (cut.Stopped || poll.Stopped()) {
            // Whole tiles already added are dropped, so a cancelled packing stays empty.
            packing.Tiles.clear();
            packing.Cancelled = true;
            return packing;
        }
        for (const PlacedTile& t : cut.WholeTiles)
            packing.Tiles.push_back(WholePlacement(t));
        // Without PlacesApart the pieces go straight into the result; with it a second pass
        // without PlacesApart cuts into what the first left, given every whole tile so far and the
        // first pass's pieces.
        if (!cp.PlacesApart) {
            for (const CutPiece& piece : cut.Pieces)
                packing.Tiles.push_back(PiecePlacement(piece, lattice_->Base, params_));
        } else {
            // The gap pass over what the slots left (pockets a dropped sliver or a split left),
            // then the slivers still left go to the pieces beside them.
            std::vector<PlacedTile> whole = *tiles;
            whole.insert(whole.end(), cut.WholeTiles.begin(), cut.WholeTiles.end());
            CutParams gp = cp;
            gp.PlacesApart = false;
            const CutResult gaps = CutToRoom(room, whole, places, gp, &poll, cut.Pieces);
            if (gaps.Stopped || poll.Stopped()) {
                packing.Tiles.clear();
                packing.Cancelled = true;
                return packing;
            }
            for (const PlacedTile& t : gaps.WholeTiles)
                packing.Tiles.push_back(WholePlacement(t));
            // The gap tiles join whole only after being added to the result, so AbsorbSlivers sees
            // every whole tile.
            whole.insert(whole.end(), gaps.WholeTiles.begin(), gaps.WholeTiles.end());
            std::vector<CutPiece> pieces = cut.Pieces;
            pieces.insert(pieces.end(), gaps.Pieces.begin(), gaps.Pieces.end());
            // Here slivers are only absorbed; holes are not refilled and pieces not settled,
            // unlike the band path.
            AbsorbSlivers(room, whole, pieces, gp);
            for (const CutPiece& piece : pieces)
                packing.Tiles.push_back(PiecePlacement(piece, lattice_->Base, params_));
        }
    }
    return packing;
}

// Shoelace area of the cell's outline with the count clamped to 0..kCellShapePoints, so a bad
// count cannot read past Outline; fewer than three points give 0.
double CellArea(const TCell& cell)
{
    const int n = std::clamp<int>(cell.OutlineCount, 0, kCellShapePoints);
    double area2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const TPointF a = cell.Outline[i], b = cell.Outline[(i + 1) % n];
        area2 += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    }
    return std::fabs(area2) / 2.0;
}

// Any flow other than Outline is named grid.
QString FillFlowName(FillFlow flow) { return flow == FillFlow::Outline ? QStringLiteral("outline") : QStringLiteral("grid"); }

// Matching is exact and case-sensitive; any other text throws.
FillFlow ParseFillFlow(const QString& text)
{
    if (text == QLatin1String("grid"))
        return FillFlow::Grid;
    if (text == QLatin1String("outline"))
        return FillFlow::Outline;
    throw Error(QStringLiteral("flow \"%1\" is neither grid nor outline").arg(text));
}

// Regions wholly inside region k, which Pack takes as holes; an out-of-range k gives none.
std::vector<TcrackRegion> NestedRegions(const CrackNetwork& net, int k)
{
    std::vector<TcrackRegion> nested;
    if (k < 0 || k >= net.RegionCount())
        return nested;
    const TcrackRegion& outer = net.CrackRegions[size_t(k)];
    for (int j = 0; j < net.RegionCount(); ++j) {
        const TcrackRegion& r = net.CrackRegions[size_t(j)];
        // The bound test is a cheap filter before every point is tested; empty outlines are
        // skipped because all_of would accept them.
        if (j == k || r.pn.empty() || r.bound.Left < outer.bound.Left || r.bound.Top < outer.bound.Top ||
            r.bound.Right > outer.bound.Right || r.bound.Bottom > outer.bound.Bottom)
            continue;
        // A neighbour shares outline with this region and lies outside it; a nested region lies
        // wholly inside.
        if (std::all_of(r.pn.begin(), r.pn.end(), [&](TPointF p) { return PointInRegion(p, outer); }))
            nested.push_back(r);
    }
    return nested;
}

// ---- into the filler and the cell plan ----

namespace {

// The corners of the tile's outline as BodyToCell will save them, in picture pixels, all in the
// region (the same arithmetic as the cell's Outline, then times CellPlanScale).
bool SavedOutlineInside(const TileFiller& filler, b2Body* body)
{
    const auto* polygon = static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
    const b2Transform& xf = body->GetTransform();
    const TPointF origin = filler.FillerOrigin();
    const float scale = filler.CellPlanScale();
    for (int i = 0; i < polygon->m_count; ++i) {
        const b2Vec2 w = b2Mul(xf, polygon->m_vertices[i]);
        const TPointF cell{float(double(w.x) * kPixelsPerUnit + origin.x), float(double(w.y) * kPixelsPerUnit + origin.y)};
        // One corner outside the filler region rejects the whole body.
        if (!PointInRegion({cell.x * scale, cell.y * scale}, filler.FillerRegion()))
            return false;
    }
    return true;
}

} // namespace

// Replays a packing as bodies in a filler already set up for its region and returns how many
// placements were left out. DeleteAll first, so no earlier body remains to overlap.
int PlacePackedTiles(TileFiller& filler, const RegionPacking& packing, const AutoFillParams& params)
{
    filler.DeleteAll();
    std::vector<b2Body*> bodies;
    bodies.reserve(packing.Tiles.size());
    int dropped = 0;
    for (const TilePlacement& t : packing.Tiles) {
        if (t.Cut) {
            // A piece Box2D cannot take (too small, too thin once its corners are welded) is left out.
            std::vector<b2Vec2> v;
            for (TPointF p : t.Shape)
                v.push_back({p.x, p.y});
            const auto shape = MakeCheckedPolygon(v.data(), int(v.size()));
            // Pieces with more than kMaxCutPieceVertices corners are left out too.
            if (!shape || v.size() > size_t(kMaxCutPieceVertices)) {
                ++dropped;
                continue;
            }
            bodies.push_back(filler.AddPiece({t.X, t.Y}, t.Angle, *shape, t.HalfSize, &t.Box));
            continue;
        }
        b2Body* body = filler.AddTile(t.X, t.Y, params.Width, params.Height, params.Shape, true);
        // AddTile places the tile at its centre; SetTransform then gives it the packing's angle as
        // well.
        body->SetTransform({t.X, t.Y}, t.Angle);
        bodies.push_back(body);
    }
    // The packing keeps every gap at the spacing or more, so nothing should go here; the filler's
    // own rules are what the saved plan is judged by, so they have the last word.
    for (b2Body* body : bodies) {
        if (SavedOutlineInside(filler, body) && !BodyOverlapsAny(body))
            continue;
        filler.World()->DestroyBody(body);
        ++dropped;
    }
    return dropped;
}

AutoFillSummary CommitPackings(const CrackNetwork& net, const std::vector<RegionPacking>& packings, CellPlan& plan,
                               const AutoFillParams& params)
{
    // Every packing is checked before anything changes: a cancelled one returns a summary marked
    // Cancelled with plan untouched, and a bad region index throws.
    CheckAutoFillParams(params);
    AutoFillSummary summary;
    for (const RegionPacking& p : packings) {
        if (p.Cancelled) {
            summary.Cancelled = true;
            return summary;
        }
        if (p.Region < 0 || p.Region >= net.RegionCount())
            throw Error(QStringLiteral("region %1 does not exist: there are %2 regions").arg(p.Region).arg(net.RegionCount()));
    }

    // Work on a copy: the plan changes only once every region has been saved.
    CellPlan work = plan;
    // Tagging sets the Region of the plan's cells against the network, which the erase_if below
    // relies on.
    TagCellRegions(work, net, params.CellPlanScale);
    TileFiller filler(params.FillerScale, params.CellPlanScale);
    double tileTotal = 0.0, regionTotal = 0.0;
    for (const RegionPacking& p : packings) {
        // The world is reset and set up for each region, so bodies of one region never meet
        // another's.
        filler.ResetFillerWorld();
        filler.SetupFillerRegion(net.CrackRegions[size_t(p.Region)], p.Region);
        RegionFillResult r;
        r.Region = p.Region;
        r.Dropped = PlacePackedTiles(filler, p, params);
        // "Save Changes" into a plan of its own, then the region's cells replace the old ones at
        // the end of the plan, as SaveFillerChanges on the plan itself would leave them. (Deleting
        // one cell at a time from a full plan, region after region, moves megabytes per cell.)
        CellPlan saved;
        const FillerSaveResult s = filler.SaveFillerChanges(saved);
        // The region's own cells did not fit, so it throws and plan stays as it was.
        if (s.NotSaved > 0)
            throw Error(QStringLiteral("region %1 alone needs more than %2 cells").arg(p.Region).arg(kMaxCells));
        std::erase_if(work.Cells, [&](const TCell& c) { return c.Region == p.Region; });
        // The cap is checked after the region's old cells are removed, so refilling a region needs
        // room only for the new count.
        if (work.CellCount() + saved.CellCount() > kMaxCells)
            throw Error(QStringLiteral("the cell plan cannot hold the tiles of region %1: it would need %2 cells, at most %3 fit")
                            .arg(p.Region)
                            .arg(work.CellCount() + saved.CellCount())
                            .arg(kMaxCells));
        work.Cells.insert(work.Cells.end(), saved.Cells.begin(), saved.Cells.end());
        r.Tiles = saved.CellCount();
        for (const TCell& c : saved.Cells) {
            r.TileArea += CellArea(c);
            r.CutPieces += IsCutPiece(c) ? 1 : 0;
        }
        r.RegionArea = p.RegionArea;
        // Coverage is 0 for a region area of 0 rather than a division by it.
        r.Coverage = r.RegionArea > 0.0 ? r.TileArea / r.RegionArea : 0.0;
        tileTotal += r.TileArea;
        regionTotal += r.RegionArea;
        summary.TilesPlaced += r.Tiles;
        summary.CutPieces += r.CutPieces;
        // A region counts as filled when at least one cell was saved for it.
        summary.RegionsFilled += r.Tiles > 0 ? 1 : 0;
        summary.Regions.push_back(r);
    }
    summary.TileArea = tileTotal;
    summary.RegionArea = regionTotal;
    summary.Coverage = regionTotal > 0.0 ? tileTotal / regionTotal : 0.0;
    // The plan is replaced only here, after every region has been saved; a throw above leaves it
    // unchanged.
    plan = std::move(work);
    return summary;
}

// Packs and commits one region, with its nested regions as holes; each call builds a fresh
// AutoFiller and lattice.
RegionFillResult AutoFillRegion(const CrackNetwork& net, int k, CellPlan& plan, const AutoFillParams& params,
                                const AutoFillProgress& progress, bool* cancelled)
{
    if (k < 0 || k >= net.RegionCount())
        throw Error(QStringLiteral("region %1 does not exist: there are %2 regions").arg(k).arg(net.RegionCount()));
    const AutoFiller filler(params);
    const RegionPacking packing = filler.Pack(net.CrackRegions[size_t(k)], k, progress, NestedRegions(net, k));
    // When given, cancelled reports a stop; the result then holds only the region index and plan
    // is untouched.
    if (cancelled)
        *cancelled = packing.Cancelled;
    if (packing.Cancelled)
        return RegionFillResult{k};
    const AutoFillSummary summary = CommitPackings(net, {packing}, plan, params);
    // One packing that was not cancelled gives exactly one region result, so front() is this
    // region's.
    return summary.Regions.front();
}

} // namespace tess
