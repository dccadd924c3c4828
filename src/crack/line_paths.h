#pragma once
// Turning finished drawn lines into crack paths, and the tearer random walk.

#include "base/random.h"
#include "base/settings.h"
#include "crack/crack_network.h"
#include "drawing/line.h"

#include <vector>

namespace tess {

// Normal deviate with the given mean and deviation (polar method) drawn from rng.
double GaussRandom(Random& rng, double mean, double dev);

// The crack path of a spline, closed-spline, tearer or ellipse line: a 2-point spline keeps its
// two points, a longer one every second of its 200 smoothed points (100 points, the last being the
// last smoothed point); a tearer its control points with their headings; an ellipse its flattened
// outline. Any other type gives a path with ct = 0.
TcrackPathA PathFromLine(const Tooline& line);

// Fills a crack path with the flattened ellipse outline of `line` and its headings, each toward
// the next point (the last keeps the one before it).
void TCPAfromEllipse(const Tooline& line, TcrackPathA& result);

// The points of a polyline or polygon line, headed toward the next point; a polygon gets its first
// point again at the end.
std::vector<TcrackPoint> PolylinePoints(const Tooline& line);

// Rewrites `line` as a new random tearer walk from s toward t: s and up to 98 steps of about
// StepMean pixels whose heading drifts from the first direction; the walk ends once its length
// passes |t - s| (that last step is not kept), after 99 points, or when its random budget runs out.
void GenerateTearer(Tooline& line, TPointF s, TPointF t, const TearerSettings& params, Random& rng);

// A finished spline, closed-spline, tearer or ellipse line becomes one path cut at its crossings.
// A line of no length adds nothing. Throws Error (network unchanged) when the line gives fewer
// than 2 points or the table cannot take the pieces.
void AddLineAsPaths(CrackNetwork& net, const Tooline& line);

// A finished polyline or polygon line becomes one 2-point path per segment, each cut at its
// crossings; segments of no length are left out. All or nothing: on an Error the network is
// unchanged.
void AddPolylineAsPaths(CrackNetwork& net, const Tooline& line);

} // namespace tess
