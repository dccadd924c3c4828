#pragma once
// The tile filler without widgets: a Box2D world in which one region's outline is a fixed wall,
// tiles are dropped, dragged, shaken, frozen and unfrozen, and "Save Changes" turns the tiles into
// cells of that region in the cell plan. The "Tile Filler" window (app/tile_filler_window.h) only
// forwards its controls and pointer events here and paints the world (tiles/filler_draw.h).
//
// Coordinate spaces:
//   picture pixels     the region outline;
//   cell-plan units    picture pixels x FillerScale (0.5); CellPlanScale (2.0) converts back;
//   world units        (cell-plan units - FillerOrigin) x 0.01;
//   view pixels        world x PixelsPerUnit (100) x s + (50, 50), s the "Scale" box.
//
// The world advances only by Step(): a fixed time step of 1/60 s with 6 velocity and 5 position
// iterations, so the same inputs always give the same result.

#include "crack/crack_network.h"
#include "tiles/cell_plan.h"
#include "tiles/cut_piece_mark.h"

#include <box2d/box2d.h>

#include <QPointF>
#include <QSize>
#include <QString>

#include <deque>
#include <memory>

namespace tess {

inline constexpr float kPixelsPerUnit = 100.0f;       // view pixels per world unit at scale 1
inline constexpr double kWorldPerCellUnit = 0.01;     // world units per cell-plan unit
inline constexpr float kViewMargin = 50.0f;           // view pixels around the world
inline constexpr float kFillerTimeStep = 1.0f / 60.0f;
inline constexpr int kFillerVelocityIterations = 6;
inline constexpr int kFillerPositionIterations = 5;
inline constexpr float kGravityStrength = 9.8f;       // world units per second squared
inline constexpr float kPickHalfSize = 0.001f;        // half side of the picking box, world units
inline constexpr float kDragTorque = 0.001f;          // torque of one wheel step on a dragged tile
inline constexpr float kMaxViewSide = 8000.0f;        // the scale limit keeps the view near this size
inline constexpr float kMinViewScale = 0.1f;
inline constexpr float kMaxViewScale = 5.0f;
inline constexpr int kIndicatorSize = 128;            // the gravity indicator's bitmap side

// FillerMode values.
inline constexpr int kFillerMove = 1;
inline constexpr int kFillerAdd = 2;

// Box2D query callback that finds the fixture containing a point: kinematic bodies are passed
// over, static and dynamic bodies accepted (edge fixtures never contain a point).
class TQueryCallback : public b2QueryCallback {
public:
    b2Vec2 m_point{0.0f, 0.0f};
    b2Fixture* m_fixture = nullptr;

    void Initizlize(const b2Vec2& point);
    bool ReportFixture(b2Fixture* fixture) override;
};

// What "Save Changes" did.
struct FillerSaveResult {
    bool Done = false;  // false while no region is being filled: then nothing was changed
    int Deleted = 0;    // cells of the region removed before saving
    int Saved = 0;      // tiles appended as cells
    int Outside = 0;    // tiles skipped because their centre lies outside the region
    int NotSaved = 0;   // tiles left out because the cell plan was full
};

class TileFiller {
public:
    // Creates the world as the window's creation step does: the world is created while the
    // gravity is still (0, 0); the gravity then becomes (0, 9.8) pointing down, taking effect with
    // the next ResetFillerWorld.
    explicit TileFiller(float fillerScale = 0.5f, float cellPlanScale = kDefaultCellPlanScale);
    ~TileFiller();
    TileFiller(const TileFiller&) = delete;
    TileFiller& operator=(const TileFiller&) = delete;

    // ---- world ----

    // A new world with the current gravity and its anchor body.
    void CreateFillerWorld();
    // Destroys the world with all its bodies and joints and creates a new one. Forgets the region:
    // FillerRegionIndex becomes -1 (so "Save Changes" and "Delete All" do nothing until the next
    // SetupFillerRegion).
    void ResetFillerWorld();
    // Makes `region` (picture pixels, index k) the one being filled and puts its outline into the
    // world as the edges of BoundaryBody; segments shorter than b2_linearSlop are merged into the
    // next one rather than handed to Box2D. Returns the "Scale" box maximum,
    // min(8000 / W, 8000 / H, 5) for the outline's size W x H in cell-plan units.
    float SetupFillerRegion(const TcrackRegion& region, int k);

    // One simulation step.
    void Step();

    // ---- tiles ----

    // A tile at world (x, y), angle 0: dynamic (or static), damping 0.2, one polygon fixture of
    // density 0.1, friction 0.2, restitution 0.5. The tile remembers min(w, h) / 2 as its
    // HalfSize. Throws Error for a base size outside kMinTileSize..kMaxTileSize.
    b2Body* AddTile(float x, float y, float w, float h, int shapeIndex, bool isStatic);

    // A frozen (static) tile of any polygon at world `position` and `angle`, carrying `halfSize`;
    // with `cut` it is a cut piece of a tile with that box and is saved marked so
    // (tiles/cut_piece_mark.h). The polygon must come from MakeCheckedPolygon or the shape table.
    b2Body* AddPiece(b2Vec2 position, float angle, const b2PolygonShape& shape, float halfSize,
                     const CutTileBox* cut = nullptr);

    // The box of the whole tile a body was cut from, or nullptr for a whole tile.
    const CutTileBox* CutBoxOf(const b2Body* body) const;

    // A static tile from a cell of the plan, at the world position of its Pos and at its
    // WorldAngle, with its LocalShape; it keeps the cell's HalfSize. nullptr (nothing added) when
    // the cell's shape is one Box2D cannot take (see MakeCheckedPolygon).
    b2Body* CellToStaticBody(const TCell& cell);

    // CellToStaticBody for every cell of the region being filled; returns the number of cells
    // skipped because of their shape. Does nothing while no region is being filled.
    int LoadRegionCells(const CellPlan& plan);

    // Appends the tile as a cell of the region being filled and returns its index, or -1 when the
    // body is no tile or its centre lies outside the region. Throws Error when the plan is full.
    int BodyToCell(b2Body* body, CellPlan& plan);

    // "Save Changes": deletes the region's cells, then appends every tile (frozen or not) whose
    // centre lies in the region, as far as the plan has room. Nothing happens while no region is
    // being filled.
    FillerSaveResult SaveFillerChanges(CellPlan& plan);

    // ---- commands ----

    void PressMove();                // "Move": FillerMode := 1
    void PressAdd();                 // "Add 1": add mode; pressed again in add mode, 1 -> 10 -> 50 -> 1
    QString AddCaption() const;      // "Add " + AddCount
    void Shake();                    // wake everything and reverse the world's gravity
    void Freeze();                   // every tile static
    void Unfreeze();                 // every tile dynamic
    void DeleteAll();                // empty world, same region; nothing while no region is filled
    void DeleteFree();               // destroy every dynamic body
    // The indicator clicked at (x, y) of its 128 x 128 bitmap: gravity 9.8 toward that point seen
    // from the centre.
    void IndicatorDown(float x, float y);

    // ---- pointer, in world units (see ViewToWorld) ----

    // Move mode: picks the tile under q and drags it with a mouse joint. Add mode: AddCount tiles
    // of the shape and size at q, static with Ctrl.
    void PointerDown(b2Vec2 q, bool ctrl, int shapeIndex, float w, float h);
    // Shift: unfreeze the tile under q; Ctrl: freeze it; otherwise in move mode: drag to q.
    void PointerMove(b2Vec2 q, bool ctrl, bool shift);
    void PointerUp();
    // A wheel step on the dragged tile (move action only): torque +-0.001.
    void Wheel(int delta, bool ctrl, bool shift);

    // The fixture at q (box q +- 0.001), or nullptr.
    b2Fixture* QueryAt(b2Vec2 q);

    static b2Vec2 ViewToWorld(QPointF view, float s);
    static QPointF WorldToView(b2Vec2 world, float s);
    // trunc(W x 0.01 x 100 x s + 100) by trunc(H x ... + 100), W x H the outline's cell-plan size.
    QSize ViewSize(float s) const;

    // ---- state ----

    b2World* World() const { return world_.get(); }
    b2Body* BoundaryBody() const { return boundary_; }
    b2Body* AnchorBody() const { return anchor_; }
    b2MouseJoint* DragJoint() const { return dragJoint_; }
    int FillerRegionIndex() const { return regionIndex_; }
    const TcrackRegion& FillerRegion() const { return region_; }
    const TcrackRegion& FillerShape() const { return shape_; }
    TPointF FillerOrigin() const { return origin_; }
    b2Vec2 Gravity() const { return gravity_; }
    float GravityAngle() const { return gravityAngle_; }
    int FillerMode() const { return fillerMode_; }
    int AddCount() const { return addCount_; }
    float FillerScale() const { return fillerScale_; }
    float CellPlanScale() const { return cellPlanScale_; }

    // A tile is a body whose first fixture is a polygon.
    static bool IsTile(const b2Body* body);
    // The HalfSize a tile carries (cell-plan units); 0 for other bodies.
    static float TileHalfSize(b2Body* body);
    // Number of tiles in the world.
    int TileCount() const;
    // True when no tile is awake.
    bool AllTilesAsleep() const;

private:
    class JointListener : public b2DestructionListener {
    public:
        explicit JointListener(TileFiller& owner) : owner_(owner) {}
        void SayGoodbye(b2Joint* joint) override;
        void SayGoodbye(b2Fixture*) override {}

    private:
        TileFiller& owner_;
    };

    b2Body* CreateTileBody(b2Vec2 position, float angle, const b2PolygonShape& shape, bool isStatic, float halfSize,
                           const CutTileBox* cut = nullptr);
    void DestroyBody(b2Body* body);
    void ForgetRegion();
    b2Vec2 CellWorldPosition(const TCell& cell) const;

    float fillerScale_;
    float cellPlanScale_;

    std::unique_ptr<b2World> world_;
    JointListener listener_{*this};
    TQueryCallback query_;
    b2Body* boundary_ = nullptr;
    b2Body* anchor_ = nullptr;
    // Boxes of the cut pieces in the world; a piece's fixture holds its index + 1. Kept until the
    // world goes, so a destroyed piece leaves nothing that could be read by mistake.
    std::deque<CutTileBox> cutBoxes_;
    b2MouseJoint* dragJoint_ = nullptr;

    int fillerMode_ = kFillerMove;
    int addCount_ = 1;
    int regionIndex_ = -1;
    TcrackRegion region_;
    TcrackRegion shape_;
    TPointF origin_;
    b2Vec2 gravity_{0.0f, 0.0f};
    float gravityAngle_ = 0.0f;
};

} // namespace tess
