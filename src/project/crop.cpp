#include "project/crop.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tess {

void FitBitmap(const QImage& src, QImage& dst, int mw, int mh)
{
    if (src.width() <= 0 || src.height() <= 0)
        return;
    const qint64 w = src.width();
    const qint64 h = src.height();
    mw = std::max(mw, 1);
    mh = std::max(mh, 1);
    // r = min(mw / w, mh / h) in whole numbers, so the limiting side is exactly the view's.
    qint64 tw;
    qint64 th;
    if (qint64(mw) * h <= qint64(mh) * w) {
        tw = mw;
        th = h * mw / w;
    } else {
        th = mh;
        tw = w * mh / h;
    }
    const QSize size(int(std::max<qint64>(tw, 1)), int(std::max<qint64>(th, 1)));
    QImage out(size, QImage::Format_ARGB32);
    out.fill(0xFFFFFFFFu);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // QImage::scaled averages over the source pixels when shrinking, which keeps a large photo
    // free of aliasing in the small view.
    p.drawImage(QPoint(0, 0), src.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    p.end();
    dst = std::move(out);
}

TRectF LockAspect(TRectF rect, int anchor, int W, int H)
{
    double dx = double(rect.Right) - rect.Left;
    double dy = double(rect.Bottom) - rect.Top;
    if (dx * H > dy * W)
        dx = std::trunc(dy * W / H);
    else
        dy = std::trunc(dx * H / W);
    const double l = rect.Left, t = rect.Top, r = rect.Right, b = rect.Bottom;
    switch (anchor) {
    case 0: return {float(l), float(t), float(l + dx), float(t + dy)};
    case 1: return {float(r - dx), float(t), float(r), float(t + dy)};
    case 2: return {float(r - dx), float(b - dy), float(r), float(b)};
    default: return {float(l), float(b - dy), float(l + dx), float(b)};
    }
}

TRectF CentredShapeRect(float vw, float vh, float f, int W, int H)
{
    const double k = std::min(double(f) * vw / W, double(f) * vh / H);
    const double w = W * k;
    const double h = H * k;
    const double left = (vw - w) / 2.0;
    const double top = (vh - h) / 2.0;
    return {float(left), float(top), float(left + w), float(top + h)};
}

std::array<TPointF, 4> RectCorners(TRectF r)
{
    return {TPointF{r.Left, r.Top}, TPointF{r.Right, r.Top}, TPointF{r.Right, r.Bottom}, TPointF{r.Left, r.Bottom}};
}

namespace {

// The whole-pixel rectangle `source` names when it is exactly W x H pixels at whole coordinates.
std::optional<QRect> WholePixelRect(TRectF source, int W, int H)
{
    const auto whole = [](float v) { return std::floor(v) == v && std::abs(v) < float(1 << 24); };
    if (!whole(source.Left) || !whole(source.Top) || !whole(source.Right) || !whole(source.Bottom))
        return std::nullopt;
    const QRect r(int(source.Left), int(source.Top), int(source.Right) - int(source.Left),
                  int(source.Bottom) - int(source.Top));
    if (r.width() != W || r.height() != H)
        return std::nullopt;
    return r;
}

bool IsOpaque(const QImage& picture, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y)) + r.left();
        QRgb all = 0xFF000000u;
        for (int x = 0; x < r.width(); ++x)
            all &= line[x];
        if ((all & 0xFF000000u) != 0xFF000000u)
            return false;
    }
    return true;
}

} // namespace

QImage CropToProject(const QImage& picture, TRectF source, int W, int H)
{
    // A crop of W x H whole pixels of an opaque picture draws those pixels unchanged: they are
    // taken as they are (the whole picture is shared, not copied), which saves a full-size
    // picture's memory and the drawing.
    if (picture.format() == QImage::Format_ARGB32) {
        if (const std::optional<QRect> r = WholePixelRect(source, W, H);
            r && picture.rect().contains(*r) && IsOpaque(picture, *r))
            return *r == picture.rect() ? picture : picture.copy(*r);
    }
    return CropToProjectReference(picture, source, W, H);
}

QImage CropToProjectReference(const QImage& picture, TRectF source, int W, int H)
{
    QImage out(W, H, QImage::Format_ARGB32);
    out.fill(0xFFFFFFFFu);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, W, H), picture,
                QRectF(source.Left, source.Top, double(source.Right) - source.Left, double(source.Bottom) - source.Top));
    p.end();
    return out;
}

TPointF CropEditor::ViewSize(float sceneScale) const
{
    return {float(CropViewBitmap.width() / double(sceneScale)), float(CropViewBitmap.height() / double(sceneScale))};
}

void CropEditor::FitPicture(const QImage& picture, int viewW, int viewH)
{
    FitBitmap(picture, CropViewBitmap, viewW, viewH);
}

void CropEditor::ResetCropRect(float f, float sceneScale, int W, int H)
{
    f = std::max(std::min(f, 1.0f), 0.1f);
    const TPointF v = ViewSize(sceneScale);
    CropRect = CentredShapeRect(v.x, v.y, f, W, H);
    SetCorners();
}

void CropEditor::PointerDown(TPointF p)
{
    CornerDrag = false;
    CropMove = false;
    int hit = -1;
    for (int i = 0; i < 4; ++i)
        if (Distance(CropCorner[size_t(i)], p) < kCropCornerHitRadius)
            hit = i;
    if (hit >= 0) {
        CornerDrag = true;
        CornerIndex = hit;
        return;
    }
    if (CropRect.Width() > kCropMoveMinSide && CropRect.Height() > kCropMoveMinSide && CropRect.Contains(p)) {
        CropMove = true;
        LastCropPoint = p;
    }
}

namespace {

bool InsideView(TRectF r, TPointF v)
{
    // A little slack for the float rounding of coordinates that were computed in double.
    constexpr float kSlack = 1e-3f;
    return r.Left >= -kSlack && r.Top >= -kSlack && r.Right <= v.x + kSlack && r.Bottom <= v.y + kSlack;
}

} // namespace

void CropEditor::PointerMove(TPointF p, float sceneScale, int W, int H)
{
    // The view's limits are in view units, like the pointer and the rectangle.
    const TPointF view = ViewSize(sceneScale);
    const double bw = view.x;
    const double bh = view.y;
    const double L = CropRect.Left, T = CropRect.Top, R = CropRect.Right, B = CropRect.Bottom;

    if (CornerDrag) {
        // The smallest W : H rectangle with both sides at least kCropMinSide; whole units, so the
        // truncation of LockAspect cannot take a side below the minimum again.
        double minW = kCropMinSide;
        double minH = kCropMinSide;
        if (W >= H)
            minW = std::ceil(double(kCropMinSide) * W / H);
        else
            minH = std::ceil(double(kCropMinSide) * H / W);
        const double x = p.x;
        const double y = p.y;
        double l = L, t = T, r = R, b = B;
        int anchor = 0;
        switch (CornerIndex) {
        case 0:
            l = std::min(std::max(x, 0.0), R - minW);
            t = std::min(std::max(y, 0.0), B - minH);
            anchor = 2;
            break;
        case 1:
            t = std::min(std::max(y, 0.0), B - minH);
            r = std::max(std::min(x, bw), L + minW);
            anchor = 3;
            break;
        case 2:
            r = std::max(std::min(x, bw), L + minW);
            b = std::max(std::min(y, bh), T + minH);
            anchor = 0;
            break;
        default:
            l = std::min(std::max(x, 0.0), R - minW);
            b = std::max(std::min(y, bh), T + minH);
            anchor = 1;
            break;
        }
        const TRectF locked = LockAspect({float(l), float(t), float(r), float(b)}, anchor, W, H);
        // Near a view edge the smallest rectangle may not fit beside the fixed corner: keep the
        // previous rectangle then.
        if (InsideView(locked, view))
            CropRect = locked;
    } else if (CropMove) {
        const double sx = double(p.x) - LastCropPoint.x;
        const TRectF h{float(L + sx), float(T), float(R + sx), float(B)};
        if (h.Left >= 0 && h.Right <= bw && h.Top >= 0 && h.Bottom <= bh)
            CropRect = h;
        LastCropPoint.x = p.x;
        const double sy = double(p.y) - LastCropPoint.y;
        const TRectF c = CropRect;
        const TRectF v{c.Left, float(c.Top + sy), c.Right, float(c.Bottom + sy)};
        if (v.Left >= 0 && v.Right <= bw && v.Top >= 0 && v.Bottom <= bh)
            CropRect = v;
        LastCropPoint.y = p.y;
    }
    SetCorners();
}

QImage CropEditor::CropRectPicture(float sceneScale) const
{
    if (CropViewBitmap.isNull())
        return {};
    const int w = int(RoundHalfEven(double(CropRect.Width()) * sceneScale));
    const int h = int(RoundHalfEven(double(CropRect.Height()) * sceneScale));
    if (w <= 0 || h <= 0)
        return {};
    QImage out(w, h, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, w, h), CropViewBitmap,
                QRectF(double(CropRect.Left) * sceneScale, double(CropRect.Top) * sceneScale,
                       double(CropRect.Width()) * sceneScale, double(CropRect.Height()) * sceneScale));
    p.end();
    return out;
}

TRectF CropEditor::SourceRect(int pictureWidth, float sceneScale) const
{
    if (CropViewBitmap.width() <= 0)
        return {};
    const double c = double(pictureWidth) / CropViewBitmap.width() * sceneScale;
    return {float(CropRect.Left * c), float(CropRect.Top * c), float(CropRect.Right * c), float(CropRect.Bottom * c)};
}

} // namespace tess
