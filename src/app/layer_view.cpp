/*
 * Keeps one canvas layer as an optional bitmap plus a size and a clear colour. Reset drops the
 * pixels, SetBitmap shares a picture, and Pixels makes or unpacks pixels for drawing. paintEvent
 * hands only the exposed region to the layer_paint functions, at the scale that SetLayerScale set.
 */
#include "app/layer_view.h"

#include "app/layer_paint.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace tess {

LayerView::LayerView(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No background is filled before painting, so parts the layer leaves transparent show what
    // lies beneath it.
    setAttribute(Qt::WA_NoSystemBackground);
}

void LayerView::Reset(QSize size, QRgb clear)
{
    bitmap_ = QImage();
    size_ = size;
    clear_ = clear;
    update();
}

void LayerView::SetBitmap(const QImage& picture)
{
    bitmap_ = picture;
    // A null picture keeps the previous size, so the layer falls back to its clear colour at that
    // size.
    if (!picture.isNull())
        size_ = picture.size();
    update();
}

QImage& LayerView::Pixels()
{
    if (bitmap_.isNull()) {
        bitmap_ = QImage(size_, QImage::Format_ARGB32);
        bitmap_.fill(QColor::fromRgba(clear_));
    } else if (bitmap_.format() == QImage::Format_Indexed8) {
        bitmap_ = bitmap_.convertToFormat(QImage::Format_ARGB32); // a packed picture cannot be drawn into
    }
    return bitmap_;
}

QImage LayerView::Picture() const
{
    if (!bitmap_.isNull())
        return bitmap_;
    QImage picture(size_, QImage::Format_ARGB32);
    picture.fill(QColor::fromRgba(clear_));
    return picture;
}

QRgb LayerView::Pixel(int x, int y) const
{
    if (!bitmap_.isNull())
        return bitmap_.pixel(x, y);
    // Without a bitmap nothing checks the coordinates except this assert; the clear colour is
    // returned for any point.
    Q_ASSERT(QRect(QPoint(0, 0), size_).contains(x, y));
    return clear_;
}

void LayerView::BitmapChanged() { update(); }

void LayerView::SetOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

void LayerView::SetLayerScale(double sceneScale, double displayScale)
{
    // For example, sceneScale 2 and displayScale 1 give 0.5 units per pixel, and a 1000 x 801
    // layer becomes 500 x 401 units after rounding up.
    scale_ = displayScale / sceneScale;
    resize(int(std::ceil(size_.width() * scale_)), int(std::ceil(size_.height() * scale_)));
}

void LayerView::paintEvent(QPaintEvent* event)
{
    if (opacity_ <= 0.0)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity_);
    // At zoom 1 one picture pixel covers one device pixel; below 1 the picture is resampled
    // smoothly.
    const bool smooth = std::abs(scale_ * devicePixelRatioF() - 1.0) >= 1e-9;
    if (bitmap_.isNull())
        PaintClearLayerPart(painter, clear_, size_, event->region(), scale_, smooth);
    else
        PaintLayerPart(painter, bitmap_, event->region(), scale_, smooth);
}

} // namespace tess
