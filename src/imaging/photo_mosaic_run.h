#pragma once
// A photo mosaic of many regions in one run: every region's candidates are searched at once,
// spread over threads by region (the library packed once for the run), then photos are assigned
// to regions under the variety limits, and the pieces are cut and handed over in region order.
//
// Assignment. With no limit (MaxUses and MinDistance both 0) every region takes its own best
// choice, exactly as RenderRegionPhoto would. Otherwise every region keeps its 24 best photos (the
// best turn and window of each) and the photos are assigned globally: the assignment with the
// least total colour error (in the colour space searched) in which no photo serves more than
// MaxUses regions, every use of a photo after its first counting as a fifth of the regions' mean
// best error more (a minimum-cost flow, see photo_assignment.h): a region takes a photo not used
// yet when that costs it little, which doubles the photos used for a few per cent more error. Min distance is kept afterwards,
// region by region, those whose best choice beats their second best by the most first: a region
// whose photo is shown by a region centred closer than MinDistance (or that the flow left without
// a photo) takes its allowed candidate of least error, allowed meaning used fewer than MaxUses
// times and not shown closer than MinDistance; when none is, it searches the allowed photos; when
// the distance leaves no photo, it is dropped for that region; when the limit leaves none, the
// region takes its best. A limit too small for the regions to be filled (MaxUses x photos <
// regions) is raised to the smallest that fills them.

#include "base/geometry.h"
#include "imaging/photo_library.h"
#include "imaging/photo_mosaic.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tess {

// A region to render: its index in the region table and its outline points.
struct TRegionJob {
    int Index = 0;
    std::vector<TPointF> Outline;
};

struct TPhotoMosaicRunControl {
    int Threads = 0;                           // 0: one per processor core
    const std::atomic<bool>* Cancel = nullptr; // stops the run between regions
    // Called from worker threads (several may call at once) as regions are searched.
    std::function<void(int done, int total)> Searched;
    // Called on the calling thread for every region, in the order of the jobs.
    std::function<void(RegionRender& render)> Rendered;
    // Optional: called on the calling thread once the photos are chosen, before the first piece is
    // cut; from then on the run no longer reads the source, which the caller may release here (and
    // make its mosaic picture in its place). What the pieces need of each region is kept before
    // the call, one turned sample a region: the RegionRender then handed to Rendered holds no
    // display previews, and of Work.TurnSamples only the chosen turn's sample and the last turn's
    // Count (the rest blank). Choices, pieces, log lines and summary are those of a run without it.
    std::function<void()> Planned;
};

struct TPhotoMosaicSummary {
    bool Cancelled = false;
    int Regions = 0;          // regions that received a photo
    int Photos = 0;           // photos in the library
    int DistinctPhotos = 0;   // photos shown at least once
    int LargestRepeat = 0;    // regions showing the most used photo
    int LargestRepeatPhoto = -1;
    int MaxUses = 0;          // the limit applied (raised when too small to fill the regions)
    double MeanColourError = 0; // mean over the regions of the RMS RGB distance per sample pixel
    QStringList MissingPhotos;  // chosen photos that could not be read, each once, in order met
    int UndrawnRegions = 0;     // regions left white because their photo could not be read
};

// The choices of a run, one per job (none for a region that is not drawn: too small, an empty
// sample, or no photo large enough).
struct TPhotoMosaicPlan {
    bool Cancelled = false;
    std::vector<std::optional<PhotoChoice>> Choices;
    int MaxUses = 0; // the limit applied (see TPhotoMosaicSummary)
};
// The first two steps of RenderPhotoMosaic: the search and the assignment (Rendered is not called).
TPhotoMosaicPlan PlanPhotoMosaic(std::span<const TRegionJob> jobs, const QImage& source, const PhotoLibContent& library,
                                 const PhotoMosaicParams& params, const TPhotoMosaicRunControl& control = {});

// The colour error of a choice: the root mean square RGB distance between the region's turned
// sample and the photo's window, over the mask pixels (0 when there are none).
double ChoiceColourError(const TPattern& regionTurn, const TPattern& photo, const TMatchResult& match);

// Renders the jobs (see above). `library` must have passed CheckPhotoLibReady.
TPhotoMosaicSummary RenderPhotoMosaic(std::span<const TRegionJob> jobs, const QImage& source, const PhotoLibContent& library,
                                      QSize targetSize, const PhotoMosaicParams& params, const TPhotoMosaicRunControl& control = {});

// The closing lines of a run: "photos used D of P, largest repeat N (photo X), mean colour error E"
// and, when the limit was raised, a line saying so.
QStringList SummaryLines(const TPhotoMosaicSummary& summary, int requestedMaxUses);

} // namespace tess
