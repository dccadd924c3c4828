/*
 * Runs the tile filler's physics: one Box2D world holding a static boundary of two-sided edges
 * traced from a region outline, a static anchor with no fixtures, and tile bodies with one polygon
 * fixture each. SetupFillerRegion must come first, since it sets the region index that
 * LoadRegionCells, SaveFillerChanges and DeleteAll require and the scaled outline that tile
 * centres are tested against. Pointer calls add tiles or drag one through a single mouse joint,
 * whose pointer the destruction listener clears. Each tile carries its half size in body user data
 * and, for cut pieces, a 1-based index into cutBoxes_ in fixture user data.
 */
#include "tiles/filler_world.h"

#include "base/error.h"
#include "crack/regions.h"
#include "tiles/filler_shapes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace tess {

namespace {

constexpr float kTileDamping = 0.2f;
constexpr float kTileDensity = 0.1f;
constexpr float kTileFriction = 0.2f;
constexpr float kTileRestitution = 0.5f;
constexpr float kEdgeDensity = 1.0f;
constexpr float kEdgeFriction = 0.2f;
constexpr float kEdgeRestitution = 0.0f;
// The drag joint's force limit is this times the dragged body's mass, so the limit grows with the
// tile's mass.
constexpr float kDragForcePerMass = 1000.0f;
constexpr float kDragFrequency = 20.0f;
constexpr float kDragDampingRatio = 0.1f;

// A tile carries its HalfSize in its body's user data: the float's bits with a marker bit above
// them. The size thus travels with the body itself, with no side table that could go stale when
// bodies are destroyed.
static_assert(sizeof(std::uintptr_t) >= 8, "tile tags need 64-bit user data");
constexpr std::uintptr_t kTileMarker = std::uintptr_t(1) << 32;

// For halfSize 7.5f the tag has bit 32 set and 7.5's float bits below it; TileHalfSize masks the
// low 32 bits back to exactly 7.5.
std::uintptr_t TileTag(float halfSize)
{
    return kTileMarker | std::uintptr_t(std::bit_cast<std::uint32_t>(halfSize));
}

} // namespace

// ---- query callback ----

void TQueryCallback::Initizlize(const b2Vec2& point)
{
    m_point = point;
    // Clearing the hit means a query that finds nothing returns null, not the fixture of an
    // earlier query.
    m_fixture = nullptr;
}

bool TQueryCallback::ReportFixture(b2Fixture* fixture)
{
    // Kinematic bodies are passed over, and so is any fixture not containing the point; the first
    // fixture that does contain it ends the query by returning false.
    if (fixture->GetBody()->GetType() == b2_kinematicBody || !fixture->TestPoint(m_point))
        return true; // keep looking
    m_fixture = fixture;
    return false;
}

void TileFiller::JointListener::SayGoodbye(b2Joint* joint)
{
    // Box2D destroys the joints of a destroyed body; the drag must not outlive its joint.
    if (joint == owner_.dragJoint_)
        owner_.dragJoint_ = nullptr;
}

// ---- world ----

TileFiller::TileFiller(float fillerScale, float cellPlanScale) : fillerScale_(fillerScale), cellPlanScale_(cellPlanScale)
{
    CreateFillerWorld();
    gravity_ = {0.0f, kGravityStrength};
    gravityAngle_ = float(kPi / 2);
}

TileFiller::~TileFiller()
{
    dragJoint_ = nullptr;
    world_.reset();
}

void TileFiller::CreateFillerWorld()
{
    world_ = std::make_unique<b2World>(gravity_);
    // Registered so that any joint Box2D destroys along with a body clears dragJoint_ through
    // SayGoodbye.
    world_->SetDestructionListener(&listener_);
    dragJoint_ = nullptr;
    boundary_ = nullptr;
    // The mouse joint needs a static body A even when no region (and so no boundary) exists.
    b2BodyDef def;
    def.type = b2_staticBody;
    anchor_ = world_->CreateBody(&def);
}

void TileFiller::ResetFillerWorld()
{
    // The fixtures whose user data index cutBoxes_ die with the world, so the boxes go too; the
    // pointers are nulled before the reset so none points into the freed world.
    cutBoxes_.clear();
    dragJoint_ = nullptr;
    boundary_ = nullptr;
    anchor_ = nullptr;
    world_.reset();
    ForgetRegion();
    CreateFillerWorld();
}

void TileFiller::ForgetRegion()
{
    // -1 makes LoadRegionCells, SaveFillerChanges and DeleteAll do nothing.
    regionIndex_ = -1;
    region_ = TcrackRegion{};
    shape_ = TcrackRegion{};
    origin_ = {};
}

float TileFiller::SetupFillerRegion(const TcrackRegion& region, int k)
{
    if (boundary_)
        DestroyBody(boundary_);
    boundary_ = nullptr;

    regionIndex_ = k;
    region_ = region;
    const TcrackRegion scaled = ScaleRegion(region, fillerScale_);
    // shape_ is the outline scaled and moved so that its bounding box starts at (0,0); origin_
    // keeps the shift so TileCell can move cells back.
    origin_ = {scaled.bound.Left, scaled.bound.Top};
    shape_ = OffsetRegion(scaled, {-origin_.x, -origin_.y});

    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(0.0f, 0.0f);
    def.angle = 0.0f;
    def.linearDamping = 0.0f;
    def.angularDamping = 0.0f;
    def.gravityScale = 1.0f;
    def.fixedRotation = false;
    boundary_ = world_->CreateBody(&def);

    const double f = double(fillerScale_) * kWorldPerCellUnit;
    // Maps an outline point to world units relative to the region's top-left corner, the mapping
    // CellWorldPosition also applies after its cellPlanScale_ factor.
    auto v = [&](TPointF p) {
        return b2Vec2(float((double(p.x) - region.bound.Left) * f), float((double(p.y) - region.bound.Top) * f));
    };
    // Junction points repeat in every outline; a zero-length edge would give Box2D a collision
    // normal of no length. Points closer than b2_linearSlop to the last edge end are merged into
    // the next edge instead, so the wall stays closed.
    const int n = std::min<int>(region.ct, int(region.pn.size()));
    if (n >= 2) {
        b2Vec2 last = v(region.pn[0]);
        for (int i = 1; i < n; ++i) {
            const b2Vec2 next = v(region.pn[size_t(i)]);
            // Written as a negated >= so that a NaN distance is skipped too; a skipped point
            // leaves last unchanged, so the next edge starts at the last point kept.
            if (!(b2Distance(last, next) >= b2_linearSlop))
                continue;
            b2EdgeShape edge;
            edge.SetTwoSided(last, next);
            b2FixtureDef fd;
            fd.shape = &edge;
            fd.density = kEdgeDensity;
            fd.friction = kEdgeFriction;
            fd.restitution = kEdgeRestitution;
            boundary_->CreateFixture(&fd);
            last = next;
        }
    }

    const double w = shape_.bound.Width();
    const double h = shape_.bound.Height();
    double maxScale = kMaxViewScale;
    if (w > 0.0)
        maxScale = std::min(maxScale, double(kMaxViewSide) / w);
    if (h > 0.0)
        maxScale = std::min(maxScale, double(kMaxViewSide) / h);
    return float(maxScale);
}

void TileFiller::Step()
{
    world_->Step(kFillerTimeStep, kFillerVelocityIterations, kFillerPositionIterations);
}

// ---- tiles ----

b2Body* TileFiller::CreateTileBody(b2Vec2 position, float angle, const b2PolygonShape& shape, bool isStatic, float halfSize,
                                   const CutTileBox* cut)
{
    b2BodyDef def;
    def.type = isStatic ? b2_staticBody : b2_dynamicBody;
    def.position = position;
    def.angle = angle;
    def.linearDamping = kTileDamping;
    def.angularDamping = kTileDamping;
    def.gravityScale = 1.0f;
    def.fixedRotation = false;
    def.userData.pointer = TileTag(halfSize);
    b2Body* body = world_->CreateBody(&def);

    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = kTileDensity;
    fd.friction = kTileFriction;
    fd.restitution = kTileRestitution;
    if (cut) {
        cutBoxes_.push_back(*cut);
        // Stored 1-based so that 0, Box2D's default fixture user data, means no cut: the first cut
        // tile stores 1 and reads cutBoxes_[0].
        fd.userData.pointer = std::uintptr_t(cutBoxes_.size());
    }
    body->CreateFixture(&fd);
    return body;
}

b2Body* TileFiller::AddPiece(b2Vec2 position, float angle, const b2PolygonShape& shape, float halfSize,
                             const CutTileBox* cut)
{
    return CreateTileBody(position, angle, shape, true, halfSize, cut);
}

const CutTileBox* TileFiller::CutBoxOf(const b2Body* body) const
{
    // Box2D 2.4 reads user data through non-const fixtures only.
    b2Fixture* f = const_cast<b2Body*>(body)->GetFixtureList();
    if (!f)
        return nullptr;
    const std::uintptr_t i = f->GetUserData().pointer;
    // Only the first fixture is read; an index of 0 or past the list gives null. The returned
    // pointer stays valid only until cutBoxes_ next grows or is cleared.
    return i > 0 && i <= cutBoxes_.size() ? &cutBoxes_[size_t(i - 1)] : nullptr;
}

b2Body* TileFiller::AddTile(float x, float y, float w, float h, int shapeIndex, bool isStatic)
{
    const b2PolygonShape shape = TileShape(shapeIndex, w, h); // throws for a size it cannot make
    // The half size is half the smaller base side in cell-plan units, so 15 by 10 gives 5.
    return CreateTileBody({x, y}, 0.0f, shape, isStatic, std::min(w, h) / 2);
}

b2Vec2 TileFiller::CellWorldPosition(const TCell& cell) const
{
    const double f = double(fillerScale_) * kWorldPerCellUnit;
    return {float((double(cell.Pos.x) * cellPlanScale_ - region_.bound.Left) * f),
            float((double(cell.Pos.y) * cellPlanScale_ - region_.bound.Top) * f)};
}

b2Body* TileFiller::CellToStaticBody(const TCell& cell)
{
    if (cell.LocalShapeCount < 0 || cell.LocalShapeCount > kCellShapePoints)
        return nullptr;
    b2Vec2 v[kCellShapePoints];
    for (int i = 0; i < cell.LocalShapeCount; ++i)
        v[i] = {cell.LocalShape[i].x, cell.LocalShape[i].y};
    const auto shape = MakeCheckedPolygon(v, cell.LocalShapeCount);
    const b2Vec2 position = CellWorldPosition(cell);
    // Any refusal returns null, which LoadRegionCells counts as skipped; no body is created for
    // it.
    if (!shape || !position.IsValid() || !std::isfinite(cell.WorldAngle))
        return nullptr;
    const auto cut = CutPieceBox(cell);
    return CreateTileBody(position, cell.WorldAngle, *shape, true, cell.HalfSize, cut ? &*cut : nullptr);
}

int TileFiller::LoadRegionCells(const CellPlan& plan)
{
    if (regionIndex_ < 0)
        return 0;
    int skipped = 0;
    for (const TCell& cell : plan.Cells)
        if (cell.Region == regionIndex_ && !CellToStaticBody(cell))
            ++skipped;
    return skipped;
}

namespace {

// The cell of a tile of the region being filled, or nothing for a body that is no tile or whose
// centre lies outside the region's outline.
std::optional<TCell> TileCell(b2Body* body, const TcrackRegion& shape, TPointF origin, int regionIndex,
                              const CutTileBox* cut)
{
    if (!TileFiller::IsTile(body))
        return std::nullopt;
    const b2Vec2 p = body->GetPosition();
    const TPointF c{float(double(p.x) / kWorldPerCellUnit), float(double(p.y) / kWorldPerCellUnit)};
    if (!PointInRegion(c, shape))
        return std::nullopt;

    TCell cell = EmptyCell();
    cell.Pos = {c.x + origin.x, c.y + origin.y};
    cell.HalfSize = TileFiller::TileHalfSize(body);
    cell.CellAngle = body->GetAngle();
    // IsTile has checked that the first fixture is a polygon, so the cast matches the shape.
    const auto* polygon = static_cast<const b2PolygonShape*>(body->GetFixtureList()->GetShape());
    const b2Transform& xf = body->GetTransform();
    // At most kCellShapePoints vertices are copied; Outline gets each vertex moved into the world,
    // scaled by kPixelsPerUnit and shifted by origin, while LocalShape keeps the body-local
    // vertex.
    const int n = std::min<int>(polygon->m_count, kCellShapePoints);
    for (int i = 0; i < n; ++i) {
        const b2Vec2 w = b2Mul(xf, polygon->m_vertices[i]);
        cell.Outline[i] = {float(double(w.x) * kPixelsPerUnit + origin.x), float(double(w.y) * kPixelsPerUnit + origin.y)};
        cell.LocalShape[i] = {polygon->m_vertices[i].x, polygon->m_vertices[i].y};
    }
    cell.OutlineCount = n;
    cell.LocalShapeCount = n;
    cell.WorldX = p.x;
    cell.WorldY = p.y;
    cell.WorldAngle = body->GetAngle();
    cell.Region = regionIndex;
    if (cut)
        MarkCutPiece(cell, *cut);
    return cell;
}

} // namespace

int TileFiller::BodyToCell(b2Body* body, CellPlan& plan)
{
    const auto cell = TileCell(body, shape_, origin_, regionIndex_, CutBoxOf(body));
    if (!cell)
        return -1;
    return AppendCell(plan, *cell);
}

FillerSaveResult TileFiller::SaveFillerChanges(CellPlan& plan)
{
    FillerSaveResult result;
    // Without a region the index would be -1, and the cells of region -1 are those lying outside
    // every region: deleting them would lose cells that belong to no filler session.
    if (regionIndex_ < 0)
        return result;
    result.Done = true;
    const int before = plan.CellCount();
    // Every cell of the region is deleted first and each tile inside the outline is written anew,
    // so the region's cells are replaced by the current tiles; Deleted is the drop in cell count.
    DeleteRegionCells(plan, regionIndex_);
    result.Deleted = before - plan.CellCount();
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        if (!IsTile(b))
            continue;
        const auto cell = TileCell(b, shape_, origin_, regionIndex_, CutBoxOf(b));
        if (!cell)
            ++result.Outside;
        else if (plan.CellCount() >= kMaxCells)
            ++result.NotSaved;
        else {
            AppendCell(plan, *cell);
            ++result.Saved;
        }
    }
    return result;
}

// ---- commands ----

void TileFiller::PressMove()
{
    fillerMode_ = kFillerMove;
}

void TileFiller::PressAdd()
{
    if (fillerMode_ != kFillerAdd) {
        fillerMode_ = kFillerAdd;
        return;
    }
    // A first press only switches mode; each further press cycles 1, 10, 50 and back to 1, and any
    // other count restarts at 1.
    addCount_ = addCount_ == 1 ? 10 : addCount_ == 10 ? 50 : 1;
}

QString TileFiller::AddCaption() const
{
    return QStringLiteral("Add %1").arg(addCount_);
}

void TileFiller::Shake()
{
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        b->SetAwake(true);
    // Every body is woken so the change acts at once; gravity_ is left as it was, so a second
    // Shake restores gravity and IndicatorDown overrides it.
    world_->SetGravity(-world_->GetGravity());
}

void TileFiller::Freeze()
{
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        // The boundary and anchor stay static; every other body, tile or not, changes type.
        if (b == boundary_ || b == anchor_)
            continue;
        b->SetAwake(true);
        b->SetType(b2_staticBody);
    }
}

void TileFiller::Unfreeze()
{
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        if (b == boundary_ || b == anchor_)
            continue;
        b->SetAwake(true);
        b->SetType(b2_dynamicBody);
    }
}

void TileFiller::DeleteAll()
{
    if (regionIndex_ < 0)
        return;
    // Copied because ResetFillerWorld calls ForgetRegion, which clears region_ and regionIndex_.
    const TcrackRegion region = region_;
    const int k = regionIndex_;
    ResetFillerWorld();
    SetupFillerRegion(region, k);
}

void TileFiller::DestroyBody(b2Body* body)
{
    world_->DestroyBody(body); // the listener forgets the drag joint if it was attached
    if (body == boundary_)
        boundary_ = nullptr;
}

void TileFiller::DeleteFree()
{
    // Collected first: destroying a body while walking the list would leave b->GetNext() reading a
    // freed body.
    std::vector<b2Body*> doomed;
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody)
            doomed.push_back(b);
    for (b2Body* b : doomed)
        DestroyBody(b);
}

void TileFiller::IndicatorDown(float x, float y)
{
    const float half = kIndicatorSize / 2.0f;
    // The angle runs from the indicator's centre to the press: a press straight right of centre
    // gives angle 0 and gravity (kGravityStrength, 0).
    gravityAngle_ = float(std::atan2(double(y) - half, double(x) - half));
    gravity_ = {float(kGravityStrength * std::cos(double(gravityAngle_))),
                float(kGravityStrength * std::sin(double(gravityAngle_)))};
    world_->SetGravity(gravity_);
}

// ---- pointer ----

b2Fixture* TileFiller::QueryAt(b2Vec2 q)
{
    query_.Initizlize(q);
    b2AABB box;
    // A square of kPickHalfSize each way around the point; ReportFixture then requires the fixture
    // to contain the point itself.
    box.lowerBound = q - b2Vec2(kPickHalfSize, kPickHalfSize);
    box.upperBound = q + b2Vec2(kPickHalfSize, kPickHalfSize);
    world_->QueryAABB(&query_, box);
    return query_.m_fixture;
}

void TileFiller::PointerDown(b2Vec2 q, bool ctrl, int shapeIndex, float w, float h)
{
    if (fillerMode_ == kFillerMove) {
        if (dragJoint_)
            return;
        b2Fixture* found = QueryAt(q);
        if (!found)
            return;
        b2Body* body = found->GetBody();
        b2MouseJointDef def;
        // The boundary is preferred as body A; the anchor is used only when no region has been set
        // up.
        def.bodyA = boundary_ ? boundary_ : anchor_;
        def.bodyB = body;
        def.target = q;
        def.maxForce = kDragForcePerMass * body->GetMass();
        // Stiffness and damping are derived from the frequency and damping ratio using the two
        // bodies' masses.
        b2LinearStiffness(def.stiffness, def.damping, kDragFrequency, kDragDampingRatio, def.bodyA, def.bodyB);
        dragJoint_ = static_cast<b2MouseJoint*>(world_->CreateJoint(&def));
        body->SetAwake(true);
    } else if (fillerMode_ == kFillerAdd) {
        // addCount_ tiles are created at the same point, static when ctrl is held; a size that
        // TileShape refuses throws on the first pass, before any tile is added.
        for (int i = 0; i < addCount_; ++i)
            AddTile(q.x, q.y, w, h, shapeIndex, ctrl);
    }
}

void TileFiller::PointerMove(b2Vec2 q, bool ctrl, bool shift)
{
    if (shift || ctrl) {
        // Shift turns the body under the pointer dynamic and ctrl turns it static; with both held,
        // shift wins.
        if (b2Fixture* found = QueryAt(q))
            found->GetBody()->SetType(shift ? b2_dynamicBody : b2_staticBody);
    } else if (fillerMode_ == kFillerMove && dragJoint_) {
        dragJoint_->SetTarget(q);
    }
}

void TileFiller::PointerUp()
{
    if (dragJoint_) {
        world_->DestroyJoint(dragJoint_);
        dragJoint_ = nullptr;
    }
}

void TileFiller::Wheel(int delta, bool ctrl, bool shift)
{
    if (fillerMode_ != kFillerMove || ctrl || shift || !dragJoint_ || delta == 0)
        return;
    // The sign of the wheel step sets the torque direction; the magnitude is always kDragTorque,
    // and the body is woken.
    dragJoint_->GetBodyB()->ApplyTorque(delta > 0 ? kDragTorque : -kDragTorque, true);
}

b2Vec2 TileFiller::ViewToWorld(QPointF view, float s)
{
    const double k = double(kPixelsPerUnit) * s;
    // Inverse of WorldToView: both use k = kPixelsPerUnit times the view scale and a kViewMargin
    // offset, so a point mapped out and back returns to itself up to rounding.
    return {float((view.x() - kViewMargin) / k), float((view.y() - kViewMargin) / k)};
}

QPointF TileFiller::WorldToView(b2Vec2 world, float s)
{
    const double k = double(kPixelsPerUnit) * s;
    return {double(world.x) * k + kViewMargin, double(world.y) * k + kViewMargin};
}

QSize TileFiller::ViewSize(float s) const
{
    const double k = kWorldPerCellUnit * kPixelsPerUnit * s;
    const double w = std::trunc(double(shape_.bound.Width()) * k + 2 * kViewMargin);
    const double h = std::trunc(double(shape_.bound.Height()) * k + 2 * kViewMargin);
    return {int(std::clamp(w, 0.0, 1e6)), int(std::clamp(h, 0.0, 1e6))};
}

// ---- state ----

bool TileFiller::IsTile(const b2Body* body)
{
    const b2Fixture* f = body->GetFixtureList();
    // The boundary has only edge fixtures and the anchor none, so neither counts as a tile.
    return f && f->GetType() == b2Shape::e_polygon;
}

float TileFiller::TileHalfSize(b2Body* body)
{
    const std::uintptr_t tag = body->GetUserData().pointer;
    // Any body whose high bits are not exactly the marker, such as one with zero user data, reads
    // as 0.
    if ((tag & ~std::uintptr_t(0xFFFFFFFFu)) != kTileMarker)
        return 0.0f;
    return std::bit_cast<float>(std::uint32_t(tag & 0xFFFFFFFFu));
}

int TileFiller::TileCount() const
{
    int n = 0;
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (IsTile(b))
            ++n;
    return n;
}

bool TileFiller::AllTilesAsleep() const
{
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (IsTile(b) && b->IsAwake())
            return false;
    return true;
}

} // namespace tess
