#include "app/layer_view.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace tess {

LayerView::LayerView(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    Bitmap = QImage(1, 1, QImage::Format_ARGB32);
    Bitmap.fill(Qt::transparent);
}

void LayerView::BitmapChanged()
{
    cache_ = QPixmap::fromImage(Bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    update();
}

void LayerView::SetOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

void LayerView::SetLayerScale(double sceneScale, double displayScale)
{
    scale_ = displayScale / sceneScale;
    resize(int(std::ceil(Bitmap.width() * scale_)), int(std::ceil(Bitmap.height() * scale_)));
}

void LayerView::paintEvent(QPaintEvent* event)
{
    if (opacity_ <= 0.0 || cache_.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.setClipRegion(event->region());
    // At zoom 1 one picture pixel covers one device pixel; below 1 the picture is resampled
    // smoothly.
    const bool unscaled = std::abs(scale_ * devicePixelRatioF() - 1.0) < 1e-9;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !unscaled);
    painter.scale(scale_, scale_);
    painter.drawPixmap(QPointF(0, 0), cache_);
}

} // namespace tess
