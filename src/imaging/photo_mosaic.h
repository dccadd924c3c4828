#pragma once
// The photo mosaic: each region of the crack network receives the piece of a library photo,
// turned by a multiple of 60 degrees, whose colours best match the source picture under the
// region.
//
// PrepareRegion samples the source under the region six times, turned by t x 60 degrees, at
// RegionSampleSize x RegionSampleSize; SearchPhotoLib finds the photo, turn and window with the
// smallest mean score; RenderRegionPhoto cuts the photo piece to the region's outline, turned
// back, at the scale where one sample pixel of the photo covers as many picture pixels as one
// sample pixel of the region. Every picture is drawn at the size finally used, straight from the
// source picture or the photo file by one affine drawing, so a region spanning most of a large
// project needs no picture larger than its own bounding box.

#include "base/geometry.h"
#include "imaging/color.h"
#include "imaging/pattern.h"
#include "imaging/pattern_match.h"
#include "imaging/photo_library.h"
#include "imaging/photo_search.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tess {

inline constexpr int kRegionPreviewSide = 200;      // side of the frame pictures kept for display
inline constexpr double kMaxFrameSide = 1 << 20;    // regions larger than this are not prepared

// The square frame that holds a region under any turn: its side is the truncated diagonal of the
// region's bounding box.
std::int32_t FrameSide(const TRectF& bounds);
// The side A of the photo square a region's piece is cut from: ceil(g x photoSide / regionSide).
std::int32_t PhotoSquareSide(std::int32_t frameSide, int photoSampleSide, int regionSampleSide);

// The region prepared for matching and rendering (the last one prepared).
struct TRegionWork {
    std::int32_t RegionIndex = -1;
    std::vector<TPointF> Outline; // the region's outline points, pn[0] .. pn[ct - 1]
    QPainterPath OutlinePath;     // move to point 0, lines to the others, closed
    QPainterPath FramedPath;      // OutlinePath moved so that the bounds' centre is the frame's centre
    TRectF Bounds;                // bounding box of OutlinePath, picture pixels
    bool Valid = false;           // Bounds is wider and taller than 1 pixel
    std::int32_t FrameSize = 0;   // g
    std::int32_t SampleSize = 0;  // s, the side of the turned samples
    // For display: the source under the region on white and the region in white on black, both the
    // g x g frame reduced to at most kRegionPreviewSide pixels a side, and turn 0's sample.
    QImage SourcePicture;
    QImage MaskPicture;
    QImage SamplePicture;
    std::vector<TPattern> TurnSamples; // the region turned by t x 60 degrees, t = 0 .. 5
    // The largest picture, in pixels, made while preparing (the check that nothing grows with g).
    qint64 LargestPicture = 0;

    // The last sample built (turn 5), whose Count decides whether the region is rendered.
    const TPattern& CurrentSample() const { return TurnSamples.at(kTurnCount - 1); }
};

// PrepareRegion: the region with index k and outline points `outline` over `source` (the ready
// source picture), turned samples of side s (1..100). Adds "Org Bound ..." and "pxcount ..." lines
// to `log`. A region no larger than 1 pixel in either direction (or absurdly large) is not Valid
// and gets no samples. Without `previews` the display pictures (SourcePicture, MaskPicture,
// SamplePicture) stay null: a search needs only the samples, and drawing the previews hands work
// to Qt's shared thread pool, which many regions prepared at once would queue on.
TRegionWork PrepareRegion(int k, const std::vector<TPointF>& outline, const QImage& source, int s, QStringList& log,
                          bool previews = true);

std::optional<PhotoChoice> SearchPhotoLib(const TRegionWork& work, const PhotoLibContent& library,
                                           const PhotoSearchOptions& options = {});

// A region's photo piece, ready to be laid onto the mosaic: its pixels are target pixels from
// Origin, transparent outside the region's outline.
struct PhotoPiece {
    QImage Picture;
    QPoint Origin;
    QRectF Clip; // the piece's pixels, within the frame: nothing outside them is drawn
};

// The piece of `photoSquare` for the chosen match. photoSquare is the photo's centre square at any
// resolution (a null picture stands for a photo that could not be read and leaves the piece white);
// photoSample is the library sample of the chosen photo, photoSampleSide its side (50). adjust in
// 0..1 moves the photo's colours toward the region's (below 0.01 nothing changes). The piece is
// limited to the target's `targetSize`.
PhotoPiece MakePhotoPiece(const TRegionWork& work, const PhotoChoice& choice, const TPattern& photoSample,
                           const QImage& photoSquare, int photoSampleSide, double adjust, QSize targetSize);

// Lays the piece onto the target (the mosaic picture).
void DrawPhotoPiece(QImage& target, const PhotoPiece& piece);

// Everything that rendering one region produced, for the caller to lay down and show.
struct RegionRender {
    TRegionWork Work;
    std::optional<PhotoChoice> Choice;
    std::optional<PhotoPiece> Piece;
    QStringList Log;    // progress-box lines
    QString PhotoError; // why the chosen photo could not be read (the region stays white)
};

// The colours the search compares: RGB and luma, as the samples hold them, or CIE L*a*b*.
enum class MatchColourSpace { Rgb, Lab };

// The defaults of the Photo Mosaic Maker and of photo-mosaic: at most this many regions show one
// photo (5 % of a 200-region mosaic), and no minimum distance.
inline constexpr int kDefaultMaxUses = 10;
inline constexpr double kDefaultMinDistance = 0.0;

struct PhotoMosaicParams {
    int RegionSampleSize = 30;
    int PhotoSampleSize = 50;
    double Adjust = 0.0; // "RGBAdj"
    PhotoSearchOptions Search;
    // Variety over a whole run (RenderPhotoMosaic): the most regions one photo may fill (0 = no
    // limit) and the least distance in pixels between the centres of two regions that show the
    // same photo (0 = none). With both 0 every region gets its own best choice.
    int MaxUses = 0;
    double MinDistance = 0.0;
    MatchColourSpace ColourSpace = MatchColourSpace::Rgb;
    // The frame the regions fill (the box of the border paths): no piece shows outside it, even
    // when a region reaches beyond. Empty: no frame.
    QRectF Frame;
};

// PrepareRegion, then (when the region is valid and its last sample has a mask pixel)
// RenderRegionPhoto: search the library, read the chosen photo's file and cut its piece. A photo
// file that cannot be read is reported in the log and leaves the region white with its outline
// drawn. `library` must have passed CheckPhotoLibReady.
RegionRender RenderRegionPhoto(int k, const std::vector<TPointF>& outline, const QImage& source,
                                const PhotoLibContent& library, QSize targetSize, const PhotoMosaicParams& params);

// The rest of RenderRegionPhoto once `r.Work` is prepared and `r.Choice` made: adds the choice's
// log line, reads the chosen photo's file and cuts its piece.
void CutChosenPiece(RegionRender& r, const PhotoLibContent& library, QSize targetSize, const PhotoMosaicParams& params);

// The progress-box line of a choice: "region K photo P turn T score S" with S the mean score.
QString ChoiceLine(int k, const PhotoChoice& choice);

} // namespace tess
