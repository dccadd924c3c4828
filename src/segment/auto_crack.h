#pragma once
// Auto Crack: the source picture cut into about N pieces whose borders follow its shapes, and
// those borders handed to the crack network like drawn lines, so that crossings, Trim All and the
// regions come out as for any drawing and every line stays editable.
//
// The work is split in two: PlanAutoCrack does the slow part (superpixels, merging, tracing,
// shaping) on copies and may run on a worker thread with progress and cancel; ApplyAutoCrack
// hands the planned lines over to a network, all or nothing.

#include "crack/crack_network.h"
#include "segment/label_map.h"
#include "segment/superpixels.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tess {

inline constexpr float kAutoCrackMaxCompactness = 100.0f;
inline constexpr float kAutoCrackMaxSmooth = 20.0f;

struct AutoCrackParams {
    int Regions = 200; // pieces wanted, 1..kMaxRegions
    float Compactness = 10.0f; // 0..kAutoCrackMaxCompactness: higher gives rounder pieces
    float Smooth = 2.0f; // 0..kAutoCrackMaxSmooth pixels a line may leave the traced border
    std::uint64_t Seed = 0; // the same seed (and picture, and settings) gives the same lines
    bool KeepLines = false; // lines already drawn stay and bound the pieces
    SuperpixelMethod Method = SuperpixelMethod::SLIC;
};

// Throws Error naming the first setting out of range.
void CheckAutoCrackParams(const AutoCrackParams& params);

// Seconds spent in each step.
struct AutoCrackTimes {
    double Superpixels = 0; // colour conversion and superpixels
    double Merge = 0; // connected pieces, minimum size, merging to the count, clean-up
    double Trace = 0; // borders along the pixel edges, split at junctions
    double Shape = 0; // smoothing, simplifying, keeping borders apart, splitting long ones
    double HandOver = 0; // inserting the lines with their crossings, Trim All
    double Regions = 0; // the region rebuild
};

struct AutoCrackPlan {
    std::vector<TcrackPathA> Paths; // the borders as drawn polylines (Step 1000, headed to the next point)
    LabelMap Pieces; // the final pieces, pixel (x, y) at Area.topLeft() + (x, y)
    QRect Area; // the picture pixels inside the frame
    bool KeepLines = false;
    int Width = 0; // picture (project) size: the frame of a replaced network
    int Height = 0;
    AutoCrackTimes Times;
};

// Called with the share done (0..1) and the name of the step under way; false cancels.
using AutoCrackProgress = std::function<bool(double done, const QString& step)>;

// What a plan keeps of the final pieces: their label map (AutoCrackPlan::Pieces), or only their
// count and size (for callers that need no more, so that the map need not be widened at the end).
enum class PlanLabels { Keep, CountOnly };

// Plans the lines for `picture` (the project's source at project size) over `net` (only read: its
// frame, and with KeepLines its regions as the zones the pieces may not leave). Returns nothing
// when cancelled. Throws Error for bad settings or a picture too small for a frame.
std::optional<AutoCrackPlan> PlanAutoCrack(const QImage& picture, const CrackNetwork& net,
                                           const AutoCrackParams& params, const AutoCrackProgress& progress = {},
                                           PlanLabels labels = PlanLabels::Keep);

// The same from pieces already cut (tests and the benchmark cut a blind pattern this way): the
// pieces are cleaned up (no pinches, no enclosed pieces, merged to at most `params.Regions`),
// traced and shaped. `pieces` covers the area inside the frame of `net` (or of a reset network).
// With two-byte labels the work takes less memory and gives the same plan (it goes on with four
// bytes when the clean-up finds more connected parts than two can number).
std::optional<AutoCrackPlan> PlanFromPieces(const QImage& picture, const CrackNetwork& net,
                                            const AutoCrackParams& params, LabelMap pieces,
                                            const AutoCrackProgress& progress = {});
std::optional<AutoCrackPlan> PlanFromPieces(const QImage& picture, const CrackNetwork& net,
                                            const AutoCrackParams& params, SmallLabelMap pieces,
                                            const AutoCrackProgress& progress = {});

// Hands the planned lines over: without KeepLines the network is first reset to its four border
// paths; the lines are inserted with their crossings, Trim All runs and the regions are rebuilt
// (listing lines appended to `listing`). All or nothing: on an Error `net` is unchanged.
void ApplyAutoCrack(CrackNetwork& net, const AutoCrackPlan& plan, QStringList& listing,
                    AutoCrackTimes* times = nullptr);

// Which pieces a blind cut makes: the Voronoi cells of `count` random points, as a label map of
// width x height.
LabelMap VoronoiPieces(int width, int height, int count, std::uint64_t seed);

// How well the regions of `net` fit `picture` inside `area`.
struct RegionFit {
    double Unassigned = 0; // share of the area's pixels in no region
    double ColourDistance = 0; // mean RGB distance of a pixel to its region's mean colour
    int Regions = 0;
};
// The region index is painted two bytes a pixel (four when there are 65535 regions or more).
RegionFit MeasureRegionFit(const QImage& picture, const CrackNetwork& net, const QRect& area);
// The same the straightforward way, from an index painted four bytes a pixel.
RegionFit MeasureRegionFitReference(const QImage& picture, const CrackNetwork& net, const QRect& area);
// The region index + 1 of each pixel of `area` (0 for none), row by row, painted two bytes a pixel
// as for the zones of kept lines (MeasureRegionFit paints it the same way), or as the reference
// does.
std::vector<std::int32_t> RegionIndexMap(const CrackNetwork& net, const QRect& area, bool reference);

// The zones the pieces may not leave when the lines are kept: where the regions of `net` (rebuilt)
// meet over `area`. The region index is painted two bytes a pixel, `bandRows` rows at a time; with
// `bandRows` 0 the reference way, the whole index at once (the same edges).
ZoneEdges KeptLineZones(const CrackNetwork& net, const QRect& area, int bandRows);

// The picture pixels inside the frame of `net` (the box of its border paths, whole pixels).
QRect FrameArea(const CrackNetwork& net, const QSize& picture);

} // namespace tess
