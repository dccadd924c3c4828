#pragma once
// Cut pieces: what whole tiles leave of a region's room is filled with pieces of tiles cut to it.
// The room left is the room (the region shrunk by half the spacing, holes out) less every whole
// tile grown by the spacing. Lattice slots (which lie apart by the spacing) are each clipped to it
// once. With row stations (which overlap) each connected part of it gets the tile that covers most
// of it, from the stations and from a small lattice turned like the nearest station and started at
// the part's corner; the part less the kept pieces grown by the spacing is filled again, and so on.
// A clipped tile is split into convex pieces of at most kMaxCutPieceVertices corners, kept the
// spacing apart (pieces that touched would overlap by the filler's rule); pieces holding at least
// the minimum share of a tile are kept. A place whose clipped tile is the whole tile gives a whole tile. Pieces thus keep the spacing from
// each other, from whole tiles and (half of it) from the outline.
//
// All in cell-plan units relative to FillerOrigin, clipping through geometry/polygon_clip.h.

#include "geometry/polygon_clip.h"
#include "tiles/fill_indexes.h"

#include <vector>

namespace tess::fill {

struct CutPiece {
    Polygon Outline;   // convex, counter-clockwise, at most kMaxCutPieceVertices corners
    TileFrame Frame;   // where the whole tile it was cut from lies
    double Area = 0.0;
};

struct CutResult {
    std::vector<CutPiece> Pieces;
    std::vector<PlacedTile> WholeTiles; // places where the whole tile fitted after all
    bool Stopped = false;               // the progress callback asked to stop
};

struct CutParams {
    Poly Base;               // the tile at angle 0
    // The places lie apart by the spacing (lattice slots): each is cut once, straight from the
    // room left. Otherwise (row stations, which overlap) the parts of the room left are filled one
    // by one with the place that covers most of each.
    bool PlacesApart = false;
    double Spacing = 0.0;    // gap kept between pieces and tiles
    double MinArea = 0.0;    // smallest piece kept
    bool KeepOneIfEmpty = true; // a region that would get nothing keeps its largest piece all the same
};

// `laid` are cut pieces laid before (rows of cut tiles): kept clear of like the whole tiles.
CutResult CutToRoom(const Polygons& room, const std::vector<PlacedTile>& whole, const std::vector<TileFrame>& places,
                    const CutParams& params, FillPoll* poll = nullptr, const std::vector<CutPiece>& laid = {});

// A cut counts as the whole tile when it holds this share of the tile's area or more (what the
// clipping's rounding takes off a tile lying along an edge is far less).
inline constexpr double kWholeCutShare = 1.0 - 1e-4;

// Splits the cut of the tile at `frame` into convex pieces of at most kMaxCutPieceVertices corners
// (the parts of a concave cut a hair apart) and appends those of at least `minArea` to `out`; the
// largest smaller one replaces `*small` when it is larger. Returns the polygons appended.
Polygons SplitCut(const Polygons& cut, const TileFrame& frame, double tileArea, double minArea,
                  std::vector<CutPiece>& out, CutPiece* small = nullptr);

} // namespace tess::fill
