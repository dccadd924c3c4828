#pragma once
// The crop of the image loader: the source picture fitted into the loader's view, a crop rectangle
// that always keeps the project's shape, its corner and move drags, and the cut of the crop out of
// the full-resolution picture at project size. No widgets: the loader window forwards its pointer
// events here, and the command line crops with the same arithmetic.
//
// Units: the view shows CropViewBitmap one bitmap pixel per device pixel, so one view unit (the
// widget's logical unit, in which the pointer arrives) is sceneScale bitmap pixels. CropRect and
// the pointer are in view units; bitmaps are cut in pixels (units x sceneScale).

#include "base/geometry.h"

#include <QImage>

#include <array>

namespace tess {

// A corner press hits when the pointer is closer than this to the corner (view units).
inline constexpr float kCropCornerHitRadius = 20.0f;
// A move drag starts only inside a rectangle wider and higher than this (view units).
inline constexpr float kCropMoveMinSide = 20.0f;
// A dragged corner keeps at least this distance from the fixed corner on each axis (view units),
// so the rectangle can neither collapse nor turn inside out.
inline constexpr float kCropMinSide = 20.0f;
// The fill factor of the rectangle placed when a picture is loaded.
inline constexpr float kCropResetFill = 0.999f;
// Side of the round corner handles drawn over the view, and their offset from the corner.
inline constexpr int kCropHandleSize = 25;
inline constexpr int kCropHandleOffset = 13;

// Fills dst with src scaled to fit mw x mh pixels keeping its shape: r = min(mw / w, mh / h), the
// target is trunc(r w) x trunc(r h) pixels (at least 1 x 1, so a very thin picture still has a
// view), cleared to opaque white with the source drawn over it smoothly. Smaller pictures are
// enlarged. Does nothing when src has no pixels.
void FitBitmap(const QImage& src, QImage& dst, int mw, int mh);

// The rectangle shrunk to the W : H shape about the anchor corner (0 top-left, 1 top-right,
// 2 bottom-right, 3 bottom-left stay where they are): when dx H > dy W the width becomes
// trunc(dy W / H), otherwise the height becomes trunc(dx H / W).
TRectF LockAspect(TRectF rect, int anchor, int W, int H);

// The largest W : H rectangle that fits in f x (vw, vh), centred in (0, 0, vw, vh).
TRectF CentredShapeRect(float vw, float vh, float f, int W, int H);

// The four corners of a rectangle: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
std::array<TPointF, 4> RectCorners(TRectF r);

// The part `source` (pixels of picture, fractional) of picture, drawn smoothly into a W x H picture
// cleared to opaque white first. Format_ARGB32. A crop of exactly W x H whole pixels of an opaque
// Format_ARGB32 picture returns those pixels without drawing (sharing the picture's memory when the
// crop is all of it); the result is the same.
QImage CropToProject(const QImage& picture, TRectF source, int W, int H);
// CropToProject always by drawing: the reference the shortcut is tested against.
QImage CropToProjectReference(const QImage& picture, TRectF source, int W, int H);

// The crop state of the image loader; it lives as long as the loader and is kept across projects.
class CropEditor {
public:
    QImage CropViewBitmap;              // the source picture fitted into the view, pixels
    TRectF CropRect;                    // view units
    std::array<TPointF, 4> CropCorner{}; // corners of CropRect
    bool CornerDrag = false;
    int CornerIndex = 0;
    bool CropMove = false;
    TPointF LastCropPoint;

    // The view bitmap's size in view units: its pixel size divided by sceneScale.
    TPointF ViewSize(float sceneScale) const;

    // Fits picture into a view of viewW x viewH pixels (FitBitmap into CropViewBitmap).
    void FitPicture(const QImage& picture, int viewW, int viewH);

    // Places the largest W x H-shaped rectangle, scaled to f (limited to 0.1 .. 1) of the view,
    // centred in the view, and sets the corners.
    void ResetCropRect(float f, float sceneScale, int W, int H);

    void SetCorners() { CropCorner = RectCorners(CropRect); }

    // Pointer handlers of the picture view; positions in view units. A press picks the corner
    // handle last in index order closer than 20 units (a corner drag), otherwise starts a move when
    // the press lies in a rectangle wider and higher than 20 units. A corner drag is clamped to the
    // view, keeps kCropMinSide from the fixed corner on each axis and is then locked to the W : H
    // shape about the fixed corner; a step whose result would leave the view is not taken. A move
    // is tried per axis and refused on an axis where it would leave the view.
    void PointerDown(TPointF p);
    void PointerMove(TPointF p, float sceneScale, int W, int H);
    void PointerUp() { CornerDrag = CropMove = false; }
    void PointerLeave() { CornerDrag = CropMove = false; }

    // The view-bitmap pixels under CropRect (CropRect x sceneScale): the loader's crop preview and
    // the main window's "Cropped" thumbnail. Null while there is no view bitmap or the rectangle
    // covers no pixel.
    QImage CropRectPicture(float sceneScale) const;

    // CropRect in pixels of a picture `pictureWidth` wide that the view bitmap shows.
    TRectF SourceRect(int pictureWidth, float sceneScale) const;

    // True when CropRect covers at least one view unit in each direction.
    bool HasUsableCrop() const { return CropRect.Width() >= 1.0f && CropRect.Height() >= 1.0f; }
};

} // namespace tess
