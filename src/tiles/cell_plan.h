#pragma once
// The cell plan: every tile placed in the picture, with its outline, the tile filler's physics
// state for it, the region it lies in, the colours read under it and the library tile chosen for
// it. Cells use cell-plan units: picture coordinates = cell-plan coordinates x CellPlanScale (2.0).
//
// The plan is stored in "*.Celldata" files (and "cellplan.Celldata" in a project folder): an int32
// cell count n followed by n TCell records of 408 bytes, nothing else.

#include "base/binary_io.h"
#include "base/geometry.h"
#include "imaging/color.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess {

struct CrackNetwork;
class TileLibrary;

inline constexpr int kMaxCells = 10000;       // cells of one plan
inline constexpr int kCellShapePoints = 20;   // Outline and LocalShape slots of a cell
inline constexpr int kCellRecordSize = 408;   // bytes of one TCell in the file
inline constexpr int kCellPlanHeaderSize = 4; // the int32 cell count
inline constexpr AlphaColor kCellWhite = 0xFFFFFFFFu;
inline constexpr float kDefaultCellPlanScale = 2.0f;

// One tile of the plan. Field order, sizes and offsets are those of the file record.
struct TCell {
    TPointF Pos;                            // 0: centre of the tile, cell-plan units
    float HalfSize = 0.0f;                  // 8: half the smaller base side; half the colour sample square
    float CellAngle = 0.0f;                 // 12: rotation of the tile, radians
    TPointF Outline[kCellShapePoints];      // 16: tile outline, cell-plan units
    std::int32_t OutlineCount = 0;          // 176: Outline points in use, 0..20
    float WorldX = 0.0f;                    // 180: position in the tile filler's world
    float WorldY = 0.0f;                    // 184
    float WorldAngle = 0.0f;                // 188: angle in that world
    TPointF LocalShape[kCellShapePoints];   // 192: body-local polygon, world units
    std::int32_t LocalShapeCount = 0;       // 352: LocalShape vertices in use, 0..20
    std::int32_t Reserved356 = 0;           // 356: 0; not used
    std::int32_t Region = 0;                // 360: region holding Pos at the last tagging, -1 for none
    AlphaColor FillColor = 0;              // 364: colour of flat drawing; white until colours are read
    TColor5 SampleColor;                    // 368: average source colour under the cell
    TColor5 WorkColor;                      // 373: SampleColor plus the diffused error
    std::uint8_t Pad378[2] = {};            // 378
    std::int32_t Reserved380 = 0;           // 380: not used
    std::int32_t Reserved384[4] = {};       // 384: zero; not used
    std::int32_t Tile = 0;                  // 400: tile of the current library chosen by the last render, -1 none
    std::int32_t TileCopy = 0;              // 404: written together with Tile; not read
};
static_assert(sizeof(TCell) == kCellRecordSize);
static_assert(offsetof(TCell, Pos) == 0 && offsetof(TCell, HalfSize) == 8 && offsetof(TCell, CellAngle) == 12);
static_assert(offsetof(TCell, Outline) == 16 && offsetof(TCell, OutlineCount) == 176);
static_assert(offsetof(TCell, WorldX) == 180 && offsetof(TCell, WorldY) == 184 && offsetof(TCell, WorldAngle) == 188);
static_assert(offsetof(TCell, LocalShape) == 192 && offsetof(TCell, LocalShapeCount) == 352);
static_assert(offsetof(TCell, Reserved356) == 356 && offsetof(TCell, Region) == 360);
static_assert(offsetof(TCell, FillColor) == 364 && offsetof(TCell, SampleColor) == 368);
static_assert(offsetof(TCell, WorkColor) == 373 && offsetof(TCell, Pad378) == 378);
static_assert(offsetof(TCell, Reserved380) == 380 && offsetof(TCell, Reserved384) == 384);
static_assert(offsetof(TCell, Tile) == 400 && offsetof(TCell, TileCopy) == 404);

// The plan: Cells[0..CellCount-1] are the cells in use, in slot order. Never holds more than
// kMaxCells cells (the operations below keep that).
struct CellPlan {
    std::vector<TCell> Cells;

    int CellCount() const { return int(Cells.size()); }
};

// How DrawCellPlan draws each cell: flat coloured polygons, or the chosen tiles' pictures.
enum class CellDrawMode : int { Flat = 0, Tiles = 10 };

// Every byte zero except FillColor = 0xFFFFFFFF, Tile = -1 and TileCopy = -1.
TCell EmptyCell();

// Empties the plan.
void ClearCellPlan(CellPlan& plan);

// Appends the cell and returns its slot index. A full plan (kMaxCells cells) refuses the cell with
// an Error and stays as it was.
int AppendCell(CellPlan& plan, const TCell& cell);

// Removes cell i; later cells move down one slot, order kept. Does nothing on an empty plan;
// throws Error for an index outside 0..CellCount-1 (nothing changes).
void DeleteCell(CellPlan& plan, int i);

// Deletes every cell whose Region equals r (walking the slots from the last to the first).
void DeleteRegionCells(CellPlan& plan, int r);

// Region := RegionAt(Pos x cellPlanScale) for every cell (-1 outside every region), but only when
// the plan holds cells and the network holds at least one region; otherwise nothing changes.
void TagCellRegions(CellPlan& plan, const CrackNetwork& net, float cellPlanScale = kDefaultCellPlanScale);

// Field-by-field record I/O (every field, reserved ones included, as it is held).
void WriteCell(ByteWriter& w, const TCell& cell);
TCell ReadCell(ByteReader& r);

// The file image: the count and the cells in slot order; 4 + 408 x CellCount bytes.
QByteArray CellPlanToBytes(const CellPlan& plan);

// Parses a file image into cells. Refused with an Error naming `source` (and nothing returned):
// a count above kMaxCells or below 0, fewer bytes than the count needs, a cell whose
// OutlineCount or LocalShapeCount lies outside 0..20, or a float field (in use or not) that is not
// a finite number. Bytes after the last record are ignored.
std::vector<TCell> CellPlanFromBytes(const QByteArray& bytes, const QString& source);

// Reads and checks the cell plan file `path` (see CellPlanFromBytes) without touching any plan.
// Only the bytes the largest plan needs are read, so a huge file costs no more than a full plan.
std::vector<TCell> ReadCellPlanFile(const QString& path);

// Writes the plan to `path` atomically (replacing the file).
void SaveCellPlan(const CellPlan& plan, const QString& path);

// Replaces the plan with the file's cells. A file that cannot be read or is refused (see
// CellPlanFromBytes) throws an Error and leaves the plan unchanged. Tile indices are not checked
// here: DrawCellPlan draws a cell whose Tile the current library lacks flat.
void LoadCellPlan(CellPlan& plan, const QString& path);

// Draws the plan into `target` (Format_ARGB32). Nothing at all happens while the plan is empty (the
// target is not even cleared). Otherwise the target is cleared to transparent and every cell is
// drawn in slot order with its outline x cellPlanScale in picture pixels: flat (filled with its
// FillColor, stroked black) in Flat mode, for Tile < 0, and where `library` has no picture for the
// cell's Tile (no library, no sheet, an index outside the library); otherwise the tile's picture
// cut to the outline, stroked black.
void DrawCellPlan(const CellPlan& plan, QImage& target, CellDrawMode mode, const TileLibrary* library = nullptr,
                  float cellPlanScale = kDefaultCellPlanScale);

} // namespace tess
