#pragma once
// Which tiles of the filler overlap another body: they are drawn red until they separate.
//
// The rule: body X overlaps when, for some other body Y and some pair of fixtures (a of X, b of Y),
// neither of them an edge, the distance query between a and b (with shape radii, X's shape first)
// gives closest points pA on a and pB on b such that a contains pB and b contains pA.
//
// BodyOverlapsAny applies the rule only to the bodies whose fixtures the broad phase reports near
// X's fixtures (overlapping shapes always have overlapping boxes, and the broad phase keeps a box
// around every fixture, static ones included, whether or not Box2D made a contact for the pair);
// BodyOverlapsAnyReference applies it to every other body. Both give the same answer.

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

namespace tess {

// The rule for one pair of fixtures, `a`'s shape first.
bool FixturesOverlap(const b2Fixture* a, const b2Fixture* b);

bool BodyOverlapsAny(const b2Body* body);
bool BodyOverlapsAnyReference(const b2Body* body);

// One frame's colouring: for every body in the world's list order, 1 when it overlaps.
std::vector<std::uint8_t> OverlapFlags(const b2World& world);
std::vector<std::uint8_t> OverlapFlagsReference(const b2World& world);

} // namespace tess
