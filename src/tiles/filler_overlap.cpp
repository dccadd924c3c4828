#include "tiles/filler_overlap.h"

#include <box2d/b2_distance.h>

namespace tess {

bool FixturesOverlap(const b2Fixture* a, const b2Fixture* b)
{
    b2DistanceInput input;
    input.proxyA.Set(a->GetShape(), 0);
    input.proxyB.Set(b->GetShape(), 0);
    input.transformA = a->GetBody()->GetTransform();
    input.transformB = b->GetBody()->GetTransform();
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return a->GetShape()->TestPoint(input.transformA, output.pointB) &&
           b->GetShape()->TestPoint(input.transformB, output.pointA);
}

namespace {

bool IsEdge(const b2Fixture* f) { return f->GetType() == b2Shape::e_edge; }

// Broad-phase query for one fixture of the body: stops at the first fixture of another body that
// passes the rule.
class OverlapQuery : public b2QueryCallback {
public:
    OverlapQuery(const b2Body* body, const b2Fixture* fixture, const b2AABB& box)
        : body_(body), fixture_(fixture), box_(box)
    {
    }

    bool ReportFixture(b2Fixture* other) override
    {
        if (other->GetBody() == body_ || IsEdge(other))
            return true;
        // The broad phase reports boxes grown by a margin. Shapes whose exact boxes (which include
        // the polygon skin) are apart have cores at least two skins apart, so the closest points
        // lie outside each other's core and the rule cannot hold: skip the distance query.
        b2AABB otherBox;
        other->GetShape()->ComputeAABB(&otherBox, other->GetBody()->GetTransform(), 0);
        if (!b2TestOverlap(box_, otherBox))
            return true;
        if (FixturesOverlap(fixture_, other)) {
            found = true;
            return false;
        }
        return true;
    }

    bool found = false;

private:
    const b2Body* body_;
    const b2Fixture* fixture_;
    b2AABB box_;
};

} // namespace

bool BodyOverlapsAny(const b2Body* body)
{
    const b2World* world = body->GetWorld();
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (IsEdge(f))
            continue;
        // The fixture's exact box at the body's present transform: the broad phase holds a box
        // around every other fixture that contains its exact box, so every fixture whose shape
        // could meet this one is reported.
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
        OverlapQuery query(body, f, box);
        world->QueryAABB(&query, box);
        if (query.found)
            return true;
    }
    return false;
}

bool BodyOverlapsAnyReference(const b2Body* body)
{
    for (const b2Body* other = body->GetWorld()->GetBodyList(); other; other = other->GetNext()) {
        if (other == body)
            continue;
        for (const b2Fixture* a = body->GetFixtureList(); a; a = a->GetNext()) {
            if (IsEdge(a))
                continue;
            for (const b2Fixture* b = other->GetFixtureList(); b; b = b->GetNext())
                if (!IsEdge(b) && FixturesOverlap(a, b))
                    return true;
        }
    }
    return false;
}

std::vector<std::uint8_t> OverlapFlags(const b2World& world)
{
    std::vector<std::uint8_t> flags;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        flags.push_back(BodyOverlapsAny(b) ? 1 : 0);
    return flags;
}

std::vector<std::uint8_t> OverlapFlagsReference(const b2World& world)
{
    std::vector<std::uint8_t> flags;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        flags.push_back(BodyOverlapsAnyReference(b) ? 1 : 0);
    return flags;
}

} // namespace tess
