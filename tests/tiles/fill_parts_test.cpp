// The parts of automatic filling on their own: rows along a round outline turn with it, rows of
// cut tiles fill a disc and a square within the rules, the cutting of the room left fills it
// with pieces that keep the spacing and stay in the room, and the passes after it (slivers
// absorbed, holes filled again, pieces settled) keep those rules while covering more; the grid's
// shift is the one whose slots cover most of the room.

#include "auto_fill_fixtures.h"

#include "tiles/band_packer.h"
#include "tiles/cut_boxes.h"
#include "tiles/cut_pieces.h"
#include "tiles/filler_shapes.h"
#include "tiles/grid_packer.h"
#include "tiles/piece_settle.h"
#include "tiles/row_packer.h"
#include "tiles/slot_phase.h"
#include "tiles/sliver_absorb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tess {
namespace {

using namespace fill;

// A disc of radius r (cell-plan units) around (r + 5, r + 5), as the packers see a region.
TcrackRegion Disc(double r, int n = 180)
{
    TcrackRegion d;
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * kPi * i / n;
        d.pn.push_back({float(r + 5 + r * std::cos(a)), float(r + 5 + r * std::sin(a))});
    }
    d.ct = int(d.pn.size());
    return d;
}

TEST(RowPacker, RowsTurnWithARoundOutline)
{
    AutoFillParams params;
    params.Width = params.Height = 10.0f;
    params.Spacing = 1.5f;
    const AutoFiller::Lattice lat = FindLattice(params);
    const TcrackRegion disc = Disc(60.0);
    const Polygons room = FillRoom(disc, {}, params.Spacing);
    std::vector<TileFrame> stations;
    const auto tiles = PackRows(lat, params, disc, {}, room, {}, &stations);
    ASSERT_TRUE(tiles);
    ASSERT_GT(tiles->size(), 45u);
    EXPECT_GT(stations.size(), tiles->size() / 2);
    // The outer row: tiles whose centre lies a half tile and half a spacing inside the rim are
    // turned along the rim (an edge square to the radius, modulo a quarter turn).
    int outer = 0;
    for (const PlacedTile& t : *tiles) {
        const Vec c = t.centre - Vec{65, 65};
        const double depth = 60.0 - Length(c);
        if (depth > 8.0)
            continue;
        ++outer;
        const double tangent = std::atan2(c.y, c.x) + kPi / 2;
        const double off = std::remainder(t.angle - tangent, kPi / 2);
        EXPECT_LT(std::fabs(off), 0.12) << "tile at " << t.centre.x << "," << t.centre.y;
    }
    EXPECT_GT(outer, 25);
    // Whole tiles keep the spacing from one another and from the rim.
    for (size_t i = 0; i < tiles->size(); ++i) {
        for (int k = 0; k < (*tiles)[i].poly.n; ++k)
            EXPECT_LE(Length((*tiles)[i].poly.v[size_t(k)] - Vec{65, 65}), 60.0 - params.Spacing / 2 + 1e-6);
        for (size_t j = i + 1; j < tiles->size(); ++j)
            EXPECT_GE(Separation((*tiles)[i].poly, (*tiles)[j].poly), params.Spacing - 1e-6);
    }
}

// Rows of cut tiles: in a square the outer rows are whole tiles square to the sides; in a disc the
// outer row turns with the rim as keystones (a tile of 10 on a curve of radius 60 needs cutting). Every piece is convex, within its tile's square, in
// the room, the spacing from every other, and together they cover nearly a perfect grid's share.
TEST(BandPacker, RowsOfCutTilesFillWithinTheRules)
{
    AutoFillParams params;
    params.Width = params.Height = 10.0f;
    params.Spacing = 1.5f;
    const AutoFiller::Lattice lat = FindLattice(params);
    ASSERT_TRUE(BandsFit(lat));
    TcrackRegion square;
    square.pn = {{5, 5}, {125, 5}, {125, 125}, {5, 125}};
    square.ct = 4;
    struct Case {
        TcrackRegion shape;
        double centre;
        bool round;
        double share; // of (s / (s + g))^2 at least
    };
    const Case cases[] = {{square, 65.0, false, 0.96}, {Disc(60.0), 65.0, true, 0.90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round ? "disc" : "square");
        const Polygons room = FillRoom(c.shape, {}, params.Spacing);
        const double minArea = 0.15 * 100.0;
        const BandPacking bands = PackBands(lat, params.Spacing, room, minArea);
        ASSERT_FALSE(bands.Stopped);
        ASSERT_GT(bands.Whole.size() + bands.Pieces.size(), 80u);
        Polygons all;
        double covered = 0.0;
        int outerWhole = 0, outerTurned = 0;
        for (const PlacedTile& t : bands.Whole) {
            Polygon p;
            for (int k = 0; k < t.poly.n; ++k)
                p.push_back({t.poly.v[size_t(k)].x, t.poly.v[size_t(k)].y});
            all.push_back(p);
            covered += 100.0;
            const Vec d = t.centre - Vec{c.centre, c.centre};
            if (!c.round && std::max(std::fabs(d.x), std::fabs(d.y)) > 60.0 - 7.0) {
                ++outerWhole;
                EXPECT_LT(std::fabs(std::remainder(t.angle, kPi / 2)), 1e-6);
            }
        }
        for (const CutPiece& piece : bands.Pieces) {
            EXPECT_LE(int(piece.Outline.size()), kMaxCutPieceVertices);
            EXPECT_TRUE(IsConvex(piece.Outline));
            EXPECT_GE(piece.Area, minArea - 1e-9);
            EXPECT_NEAR(Area(Subtract({piece.Outline}, room)), 0.0, 1e-6);
            const Poly tile = Placed(lat.Base, piece.Frame.centre, piece.Frame.angle);
            Polygon t;
            for (int k = 0; k < tile.n; ++k)
                t.push_back({tile.v[size_t(k)].x, tile.v[size_t(k)].y});
            EXPECT_NEAR(Area(Subtract({piece.Outline}, {t})), 0.0, 1e-3);
            all.push_back(piece.Outline);
            covered += piece.Area;
            const Vec d = piece.Frame.centre - Vec{c.centre, c.centre};
            if (c.round && Length(d) > 60.0 - 7.0) {
                ++outerTurned;
                EXPECT_LT(std::fabs(std::remainder(piece.Frame.angle - std::atan2(d.y, d.x) - kPi / 2, kPi / 2)), 0.2);
            }
        }
        if (c.round)
            EXPECT_GT(outerTurned, 30);
        else
            EXPECT_GT(outerWhole, 30);
        // The spacing (parts of one cut tile a hair apart aside): grown by under half of it, nothing
        // meets more than those hairs.
        double grown = 0.0;
        for (const Polygon& p : all)
            grown += Area(Offset({p}, 0.74));
        EXPECT_NEAR(Area(Unite(Offset(all, 0.74))), grown, 0.02 * grown);
        double separate = 0.0;
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                separate = std::max(separate, Area(Intersect({all[i]}, {all[j]})));
        EXPECT_LT(separate, 1e-6);
        const double region = std::fabs(SignedArea([&] {
            Polygon p;
            for (const TPointF& q : c.shape.pn)
                p.push_back({double(q.x), double(q.y)});
            return p;
        }()));
        EXPECT_GE(covered / region, c.share * std::pow(10.0 / 11.5, 2.0)) << covered / region;
    }
}

TEST(CutPieces, TheRoomLeftIsFilledWithinTheRules)
{
    // A 100 x 60 room with one whole tile of 20 in it, cut by a lattice of 20 + 2.
    const Poly base = BasePoly(TileShape(0, 20.0f, 20.0f));
    const Polygons room{{{0, 0}, {100, 0}, {100, 60}, {0, 60}}};
    std::vector<PlacedTile> whole{{Placed(base, {33, 33}, 0.0), {33, 33}, 0.0}};
    std::vector<TileFrame> places;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i)
            places.push_back({{11.0 + 22 * i, 11.0 + 22 * j}, 0.0});
    for (bool apart : {true, false}) {
        CutParams cp;
        cp.Base = base;
        cp.Spacing = 2.0;
        cp.MinArea = 0.15 * 400;
        cp.PlacesApart = apart;
        const CutResult r = CutToRoom(room, whole, places, cp);
        ASSERT_FALSE(r.Stopped);
        Polygons all{{{23, 23}, {43, 23}, {43, 43}, {23, 43}}};
        std::vector<Polygons> tiles{all}; // the convex parts of one cut tile together
        double area = 400.0;
        for (const PlacedTile& t : r.WholeTiles) {
            Polygon p;
            for (int k = 0; k < t.poly.n; ++k)
                p.push_back({t.poly.v[size_t(k)].x, t.poly.v[size_t(k)].y});
            all.push_back(p);
            tiles.push_back({p});
            area += 400.0;
        }
        for (size_t i = 0; i < r.Pieces.size(); ++i) {
            const CutPiece& piece = r.Pieces[i];
            EXPECT_LE(int(piece.Outline.size()), kMaxCutPieceVertices);
            EXPECT_TRUE(IsConvex(piece.Outline));
            EXPECT_GE(piece.Area, cp.MinArea - 1e-9);
            EXPECT_NEAR(Area(Subtract({piece.Outline}, room)), 0.0, 1e-6);
            all.push_back(piece.Outline);
            const bool sameTile = i > 0 && r.Pieces[i - 1].Frame.centre.x == piece.Frame.centre.x &&
                                  r.Pieces[i - 1].Frame.centre.y == piece.Frame.centre.y &&
                                  r.Pieces[i - 1].Frame.angle == piece.Frame.angle;
            if (sameTile)
                tiles.back().push_back(piece.Outline);
            else
                tiles.push_back({piece.Outline});
            area += piece.Area;
        }
        // Everything keeps the spacing (the parts of one cut tile lie a hair apart): grown by
        // just under half of it, nothing meets.
        double grown = 0.0;
        for (const Polygons& t : tiles)
            grown += Area(Unite(Offset(t, 0.99)));
        EXPECT_NEAR(Area(Unite(Offset(all, 0.99))), grown, 1e-3) << "apart " << apart;
        // Most of the room is covered: the lattice of 22 over 100 x 60 leaves rows of 12 and 16.
        EXPECT_GT(area, 0.7 * 6000) << "apart " << apart;
    }
}

// An L-shaped cut of a tile of 15: split one way both parts hold the minimum (15 % of the tile),
// split the other way one part falls below it. Turned and mirrored, the split keeps both parts.
TEST(CutPieces, AConcaveCutIsSplitToKeepTheMost)
{
    const Polygon ell{{0, 0}, {15, 0}, {15, 2.5}, {4, 2.5}, {4, 15}, {0, 15}};
    const double minArea = 0.15 * 225.0;
    for (bool mirror : {false, true})
        for (int turn = 0; turn < 4; ++turn) {
            SCOPED_TRACE(std::to_string(turn) + (mirror ? " mirrored" : ""));
            Polygon cut;
            for (const PointD& p : ell) {
                Vec q{mirror ? -p.x : p.x, p.y};
                for (int t = 0; t < turn; ++t)
                    q = {-q.y, q.x};
                cut.push_back({q.x, q.y});
            }
            if (SignedArea(cut) < 0.0)
                std::reverse(cut.begin(), cut.end());
            std::vector<CutPiece> out;
            const Polygons kept = SplitCut({cut}, {{7.5, 7.5}, 0.0}, 225.0, minArea, out);
            ASSERT_EQ(out.size(), 2u);
            double area = 0.0;
            for (const CutPiece& piece : out) {
                EXPECT_TRUE(IsConvex(piece.Outline));
                EXPECT_GE(piece.Area, minArea);
                EXPECT_NEAR(Area(Subtract({piece.Outline}, {cut})), 0.0, 1e-6);
                area += piece.Area;
            }
            // All of the 87.5 but the hair each part is shrunk by (the other way keeps 60).
            EXPECT_GT(area, 85.0);
            EXPECT_EQ(kept.size(), 2u);
        }
}

TEST(SliverAbsorb, SliversGoToThePieceBesideThemWithinTheRules)
{
    // Rooms 20 high: a whole tile of 20 at the left, a piece cut to 22..34 of the tile at 22..42,
    // spacing 2. Right edges: 36 leaves nothing, 38.5 a sliver of 2.5 x 20 (under 15 % of a tile),
    // which the piece takes by growing to the room's edge.
    const Poly base = BasePoly(TileShape(0, 20.0f, 20.0f));
    struct Case {
        double right;
        int replaced;
        double area; // of the piece afterwards
    };
    for (const Case& c : {Case{36.0, 0, 240.0}, Case{38.5, 1, 330.0}}) {
        SCOPED_TRACE(c.right);
        const Polygons room{{{0, 0}, {c.right, 0}, {c.right, 20}, {0, 20}}};
        const std::vector<PlacedTile> whole{{Placed(base, {10, 10}, 0.0), {10, 10}, 0.0}};
        std::vector<CutPiece> pieces{{{{22, 0}, {34, 0}, {34, 20}, {22, 20}}, {{32, 10}, 0.0}, 240.0}};
        CutParams cp;
        cp.Base = base;
        cp.Spacing = 2.0;
        cp.MinArea = 0.15 * 400;
        EXPECT_EQ(AbsorbSlivers(room, whole, pieces, cp), c.replaced);
        ASSERT_EQ(pieces.size(), 1u);
        const CutPiece& piece = pieces.front();
        EXPECT_NEAR(piece.Area, c.area, 0.05);
        EXPECT_NEAR(std::fabs(SignedArea(piece.Outline)), piece.Area, 1e-9);
        EXPECT_LE(int(piece.Outline.size()), kMaxCutPieceVertices);
        EXPECT_TRUE(IsConvex(piece.Outline));
        EXPECT_NEAR(Area(Subtract({piece.Outline}, room)), 0.0, 1e-6);
        const double cx = piece.Frame.centre.x, cy = piece.Frame.centre.y;
        const Polygons tile{{{cx - 10, cy - 10}, {cx + 10, cy - 10}, {cx + 10, cy + 10}, {cx - 10, cy + 10}}};
        EXPECT_NEAR(Area(Subtract({piece.Outline}, tile)), 0.0, 1e-6) << "the piece lies in its tile";
        // The whole tile and the piece keep the spacing.
        const Polygons w{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
        EXPECT_NEAR(Area(Intersect(Offset(w, 0.99), Offset({piece.Outline}, 0.99))), 0.0, 1e-6);
    }
}

// The rules every piece keeps: convex, at most kMaxCutPieceVertices corners, in the room, in its
// own tile, and the spacing from every other piece and whole tile.
void ExpectWithinTheRules(const Polygons& room, const Poly& base, const std::vector<PlacedTile>& whole,
                          const std::vector<CutPiece>& pieces, double g, double minArea)
{
    Polygons all;
    for (const PlacedTile& t : whole)
        all.push_back(PolyLoop(t.poly));
    for (const CutPiece& p : pieces) {
        EXPECT_TRUE(IsConvex(p.Outline));
        EXPECT_LE(int(p.Outline.size()), kMaxCutPieceVertices);
        EXPECT_NEAR(std::fabs(SignedArea(p.Outline)), p.Area, 1e-9);
        EXPECT_GE(p.Area, minArea);
        EXPECT_NEAR(Area(Subtract({p.Outline}, room)), 0.0, 1e-6);
        const Polygon tile = PolyLoop(Placed(base, p.Frame.centre, p.Frame.angle));
        EXPECT_NEAR(Area(Subtract({p.Outline}, {tile})), 0.0, 1e-6) << "the piece lies in its tile";
        all.push_back(p.Outline);
    }
    for (const PlacedTile& t : whole)
        EXPECT_NEAR(Area(Subtract({PolyLoop(t.poly)}, room)), 0.0, 1e-6);
    // Grown by just under half the spacing, no two touch.
    double grown = 0.0;
    for (const Polygon& p : all)
        grown += Area(Offset({p}, g / 2 - 0.01));
    EXPECT_NEAR(Area(Unite(Offset(all, g / 2 - 0.01))), grown, 1e-3);
}

TEST(PieceSettle, AreaInsideIsTheClippedArea)
{
    // Loops with a hole and a notch against tiles turned and moved over them: the exact area by
    // half-plane clipping agrees with Clipper's to its rounding, and the prepared set with it.
    const Polygons sets[] = {
        {{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}},
        {{{0, 0}, {40, 0}, {40, 25}, {22, 10}, {18, 10}, {0, 25}}},
        {{{5, 5}, {8, 5}, {8, 40}, {5, 40}}, {{12, 0}, {30, 2}, {28, 20}}},
    };
    const Poly base = BasePoly(TileShape(0, 15.0f, 15.0f));
    for (const Polygons& set : sets)
        for (double angle : {0.0, 0.3, -1.1, 2.0})
            for (const Vec at : {Vec{10, 10}, Vec{20, 12}, Vec{3, 28}, Vec{60, 60}}) {
                const Poly tile = Placed(base, at, angle);
                const double area = AreaInside(set, tile);
                EXPECT_NEAR(area, Area(Intersect(set, {PolyLoop(tile)})), 1e-3) << angle << " at " << at.x << "," << at.y;
                // The prepared set (loops far from the tile passed over) gives the same.
                EXPECT_NEAR(AreaSet(set).Inside(tile), area, 1e-9);
            }
}

TEST(PieceSettle, PiecesTakeTheGroutBesideThemWithinTheRules)
{
    const Poly base = BasePoly(TileShape(0, 20.0f, 20.0f));
    CutParams cp;
    cp.Base = base;
    cp.Spacing = 1.0;
    cp.MinArea = 0.15 * 400;
    {
        // A room a little larger than the tile, turned by 0.2 rad: the tile laid square in its
        // middle loses its corners; turned with the room it takes all of itself.
        const double c = std::cos(0.2), s = std::sin(0.2);
        Polygon r;
        for (const Vec v : {Vec{0, 0}, Vec{21, 0}, Vec{21, 21}, Vec{0, 21}})
            r.push_back({Rotated(v, c, s).x + 10, Rotated(v, c, s).y + 5});
        const Polygons room{r};
        const Vec mid = Rotated({10.5, 10.5}, c, s) + Vec{10, 5};
        std::vector<CutPiece> pieces;
        SplitCut(Intersect(room, {PolyLoop(Placed(base, mid, 0.0))}), {mid, 0.0}, 400, cp.MinArea, pieces);
        ASSERT_EQ(pieces.size(), 1u);
        const double before = pieces[0].Area;
        EXPECT_LT(before, 385.0);
        EXPECT_GE(SettlePieces(room, {}, pieces, cp), 1);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_GT(pieces[0].Area, 398.0);
        EXPECT_GT(pieces[0].Frame.angle, 0.1) << "turned with the room";
        ExpectWithinTheRules(room, base, {}, pieces, cp.Spacing, cp.MinArea);
    }
    cp.Spacing = 2.0;
    {
        // Two pieces of two tiles side by side in the room of one tile: one tile takes both and
        // the grout between them.
        const Polygons room{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}};
        std::vector<CutPiece> pieces{{{{0, 0}, {8, 0}, {8, 20}, {0, 20}}, {{10, 10}, 0.0}, 160.0},
                                     {{{10, 0}, {20, 0}, {20, 20}, {10, 20}}, {{20, 10}, 0.0}, 200.0}};
        EXPECT_GE(SettlePieces(room, {}, pieces, cp), 1);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_NEAR(pieces[0].Area, 400.0, 0.01);
        ExpectWithinTheRules(room, base, {}, pieces, cp.Spacing, cp.MinArea);
    }
    {
        // Two whole tiles leave strips of 2 beside them (room 50 long, tiles at 0 and 26): laid
        // again, they close up and a piece of 6 x 20 fits at the end.
        const Polygons room{{{0, 0}, {50, 0}, {50, 20}, {0, 20}}};
        std::vector<PlacedTile> whole{{Placed(base, {10, 10}, 0.0), {10, 10}, 0.0}, {Placed(base, {36, 10}, 0.0), {36, 10}, 0.0}};
        std::vector<CutPiece> pieces;
        EXPECT_EQ(RefillHoles(room, whole, pieces, cp), 1);
        EXPECT_EQ(whole.size(), 2u);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_NEAR(pieces[0].Area, 120.0, 0.01);
        ExpectWithinTheRules(room, base, whole, pieces, cp.Spacing, cp.MinArea);
        // Nothing is left to fill: a second pass changes nothing.
        EXPECT_EQ(RefillHoles(room, whole, pieces, cp), 0);
    }
}

} // namespace
} // namespace tess

namespace tess {
namespace {

using namespace fill;

Polygon RectLoop(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Squares of 15 a gap of 1.1 apart; a cut below 15 % of a tile counts for nothing.
SlotGrid Squares15()
{
    SlotGrid g;
    g.Step = g.Pitch = 16.1;
    g.TileLo = {-7.5, -7.5};
    g.TileHi = {7.5, 7.5};
    g.MinArea = 0.15 * 225.0;
    return g;
}

TEST(SlotPhase, CoverCountsWholeTilesCutsAndNothingBelowTheSmallestPiece)
{
    const SlotGrid grid = Squares15();
    // One tile and a strip of 1 x 15 beside it, beyond the gap: the strip is below the minimum.
    const Polygons tileAndStrip{RectLoop(0.0, 0.0, 17.1, 15.0)};
    EXPECT_DOUBLE_EQ(SlotCover(tileAndStrip, grid, {7.5, 7.5}), 225.0);
    SlotGrid small = grid;
    small.MinArea = 10.0;
    EXPECT_NEAR(SlotCover(tileAndStrip, small, {7.5, 7.5}), 240.0, 1e-9);
    // Clockwise loops and a hole count the same.
    Polygon clockwise = RectLoop(0.0, 0.0, 17.1, 15.0);
    std::reverse(clockwise.begin(), clockwise.end());
    EXPECT_NEAR(SlotCover({clockwise}, small, {7.5, 7.5}), 240.0, 1e-9);
    Polygon hole = RectLoop(2.0, 2.0, 4.0, 4.0);
    std::reverse(hole.begin(), hole.end());
    EXPECT_NEAR(SlotCover({RectLoop(0.0, 0.0, 15.0, 15.0), hole}, grid, {7.5, 7.5}), 221.0, 1e-9);

    // The fast form and the reference agree exactly, on turned irregular rooms with holes and
    // shifts anywhere (outside the cell of shifts too).
    const Polygons rooms[] = {
        {RectLoop(0.0, 0.0, 64.4, 48.3)},
        {{{3.0, 1.0}, {70.0, 8.0}, {81.0, 40.0}, {52.0, 33.0}, {40.0, 71.0}, {5.0, 55.0}, {12.0, 30.0}}, hole},
        Offset({{{0.0, 0.0}, {90.0, 20.0}, {40.0, 25.0}, {30.0, 80.0}}}, -0.55),
    };
    for (const Polygons& room : rooms)
        for (double turn : {0.0, 0.3, 1.9})
            for (const Vec phase : {Vec{0.0, 0.0}, Vec{3.7, 11.2}, Vec{15.9, 0.01}, Vec{-40.0, 123.4}}) {
                Polygons turned = room;
                for (Polygon& loop : turned)
                    for (PointD& p : loop) {
                        const Vec r = Rotated({p.x, p.y}, std::cos(turn), std::sin(turn));
                        p = {r.x, r.y};
                    }
                const double fast = SlotCover(turned, grid, phase);
                EXPECT_EQ(fast, SlotCoverReference(turned, grid, phase)) << turn << " " << phase.x << " " << phase.y;
                EXPECT_GT(fast, 0.0);
                EXPECT_LE(fast, Area(turned) + 1e-9);
            }
}

TEST(SlotPhase, TheSearchFindsTheShiftThatCoversMost)
{
    const SlotGrid grid = Squares15();
    // Four by four tiles exactly: only the shift that lays them whole covers it all.
    const Polygons exact{RectLoop(10.0, 20.0, 10.0 + 4 * 16.1 - 1.1, 20.0 + 4 * 16.1 - 1.1)};
    const SlotPhase found = BestSlotPhase(exact, grid);
    EXPECT_GE(found.Covered, 0.99 * 16 * 225.0);
    EXPECT_GE(found.Phase.x, 0.0);
    EXPECT_LT(found.Phase.x, grid.Step);
    EXPECT_GE(found.Phase.y, 0.0);
    EXPECT_LT(found.Phase.y, grid.Pitch);
    EXPECT_EQ(found.Covered, SlotCover(exact, grid, found.Phase));

    // On irregular rooms the search comes within a hair of the best of a fine scan of shifts.
    const Polygons rooms[] = {
        {{{3.0, 1.0}, {70.0, 8.0}, {81.0, 40.0}, {52.0, 33.0}, {40.0, 71.0}, {5.0, 55.0}, {12.0, 30.0}}},
        Offset({{{0.0, 0.0}, {90.0, 20.0}, {40.0, 25.0}, {30.0, 80.0}}}, -0.55),
    };
    for (const Polygons& room : rooms) {
        double scanned = 0.0;
        constexpr int kScan = 96;
        for (int j = 0; j < kScan; ++j)
            for (int i = 0; i < kScan; ++i)
                scanned = std::max(scanned, SlotCoverReference(room, grid, {grid.Step * i / kScan, grid.Pitch * j / kScan}));
        const SlotPhase best = BestSlotPhase(room, grid);
        EXPECT_GE(best.Covered, scanned - 0.03 * 225.0);
        EXPECT_NEAR(best.Covered, SlotCover(room, grid, best.Phase), 1e-6);
    }
}

} // namespace
} // namespace tess
