#pragma once
// The tile mosaic: every cell of the cell plan gets the tile of the current library whose colour
// best matches the source picture under it, optionally spreading each cell's colour error over the
// later cells near it, and the plan is drawn with the tiles' pictures.
//
// Two steps, as the Tile Mosaic Maker runs them: ReadCellColors samples the source picture under
// every cell ("ReadColor"); RenderTileMosaic chooses the tiles and draws ("Render Mosaic >>").

#include "imaging/color.h"
#include "tiles/cell_plan.h"
#include "tiles/tilelib_format.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace tess {

class TileLibrary;

inline constexpr float kDefaultDitherDistance = 30.0f; // the "Dither Distance" box at start

// What a render spreads: copied from the window at the start of each render.
struct DitherSettings {
    bool DitherOn = false;
    float DitherDistance = kDefaultDitherDistance; // cell-plan units
};

// ---- reading colours ----

// The point the colour sample square is centred on: the area centroid of the cell's Outline. For a
// symmetric tile that is Pos; a triangle's body origin lies on its hypotenuse, so a square around
// Pos would sample mostly outside the tile. A cell without an outline (or a degenerate one) uses
// the mean of its outline points, and failing that Pos.
TPointF CellSampleCentre(const TCell& cell);

// The sample square of a cell in picture pixels, before it is cut to the picture: with (x, y) the
// sample centre and s = HalfSize, each product formed in double precision and stored as a single,
// left = ceil((x - s) * scale), top = ceil((y - s) * scale), right = floor((x + s) * scale),
// bottom = floor((y + s) * scale). Returned as left, top, right, bottom (right and bottom
// exclusive), clamped to a range that keeps every later sum inside int.
struct SampleRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};
SampleRect CellSampleRect(const TCell& cell, float cellPlanScale = kDefaultCellPlanScale);

// The sample square cut to a picture of `pictureSize`; empty when no pixel of the picture lies in it.
QRect CellSampleRectIn(const TCell& cell, QSize pictureSize, float cellPlanScale = kDefaultCellPlanScale);

struct ReadColorsReport {
    int Read = 0;              // cells whose colours were read
    std::vector<int> Unread;   // cells with no picture pixel under their sample square, in slot order
};

// "ReadColor": for every cell in slot order, the part of its sample square that lies in `source`
// is averaged (AverageColor of the centre: reduced to 8 x 8, the inner 6 x 6 averaged) and becomes
// SampleColor and WorkColor, its ARGB word FillColor. A cell whose square holds no pixel of the
// picture (it lies wholly outside, or is empty) keeps its colours and is listed in Unread.
ReadColorsReport ReadCellColors(CellPlan& plan, const QImage& source, float cellPlanScale = kDefaultCellPlanScale);

// Lines for the message box about the cells ReadCellColors could not read (none when all were read).
QStringList ReadColorsMessages(const ReadColorsReport& report);

// ---- choosing tiles and spreading the error ----

// Every cell: Tile := -1 and WorkColor := SampleColor.
void ResetCellTiles(CellPlan& plan);

// The enabled tile whose Color is nearest to w by ColorDistance; equal distances keep the lower
// index. 0 when the library has tiles but none is enabled; -1 when it has no tiles at all (there is
// no tile 0 to give).
int ChooseTile(const ColorTables& tables, const TTileLib& lib, TColor5 w);

// The distance between two cell positions as the error spreading measures it: computed in double
// precision and stored as a single.
float CellDistance(TPointF a, TPointF b);

// Shares the difference between what cell n wanted (its WorkColor in the plan) and what it got
// (`got`, the colour of its tile) among the cells i != n that still have no tile (Tile < 0) and lie
// strictly within distance r of it (CellDistance compared with r in double precision): with k of
// them, each one's WorkColor := DiffuseColor(wanted, got, WorkColor, k), in slot order. Every
// qualifying cell takes part, however many there are. Throws Error for n outside the plan.
void SpreadError(const ColorTables& tables, CellPlan& plan, int n, float r, TColor5 got);

// How a cell's tile is chosen: the least RGB distance (ColorDistance, as the format's program does),
// or the least CIEDE2000 difference between the cell's colour and the tile's, both in CIELAB.
enum class TileMatch : int { Rgb = 0, Perceptual = 1 };

// "rgb" or "perceptual"; and back (Error for any other text).
QString TileMatchName(TileMatch match);
TileMatch ParseTileMatch(const QString& text);

// The enabled tile whose Color has the least CIEDE2000 difference from w; equal differences keep
// the lower index; 0 when none is enabled, -1 for a library without tiles (as ChooseTile).
int ChooseTilePerceptual(const TTileLib& lib, TColor5 w);

// How RenderCells finds the cells that share an error. Literal scans the whole plan for every cell
// (quadratic, as SpreadError does); Grid looks only into the buckets of a uniform grid over Pos
// that can hold a cell within the distance. Both give the same tiles and colours.
enum class NeighbourSearch { Literal, Grid };

// For every cell in slot order: its tile := ChooseTile(WorkColor) (Tile and TileCopy); with
// dithering on, the cell's error is then spread over the later cells near it. A cell that gets no
// tile (a library without tiles) spreads nothing.
void RenderCells(const ColorTables& tables, CellPlan& plan, const TTileLib& lib, const DitherSettings& dither,
                 NeighbourSearch search = NeighbourSearch::Grid, TileMatch match = TileMatch::Rgb);

// "Render Mosaic >>": ResetCellTiles, RenderCells, then DrawCellPlan(target, Tiles) with the
// library's tile pictures. Colours are not read here: ReadCellColors has to run first. An empty
// plan changes nothing, the target included.
void RenderTileMosaic(const ColorTables& tables, CellPlan& plan, const TileLibrary& library,
                      const DitherSettings& dither, QImage& target, float cellPlanScale = kDefaultCellPlanScale,
                      NeighbourSearch search = NeighbourSearch::Grid, TileMatch match = TileMatch::Rgb);

} // namespace tess
