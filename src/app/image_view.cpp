/*
 * Paints the bitmap over the window colour, either unscaled from the top left or scaled by one
 * factor to fit, centred and smoothly resampled.
 */
#include "app/image_view.h"

#include <QPainter>

#include <algorithm>

namespace tess {

ImageView::ImageView(const QString& name, Mode mode, QWidget* parent) : QWidget(parent), mode_(mode)
{
    setObjectName(name);
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (Bitmap.isNull())
        return;
    if (mode_ == Mode::Unscaled) {
        p.drawImage(QRectF(0, 0, Bitmap.width(), Bitmap.height()), Bitmap);
        return;
    }
    // The smaller ratio keeps the whole bitmap inside: a 400 x 200 bitmap in a 200 x 200 view
    // gives f = 0.5, drawn 200 x 100 and 50 units down.
    const double f = std::min(double(width()) / Bitmap.width(), double(height()) / Bitmap.height());
    const QSizeF size(Bitmap.width() * f, Bitmap.height() * f);
    const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, Bitmap);
}

} // namespace tess
