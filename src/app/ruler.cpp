/*
 * Draws ruler bitmaps and shows them. DrawRulerBitmap paints ticks and labels at display scale
 * into a bitmap. RulerView paints that bitmap shrunk by its scene scale along its length and at
 * kRulerThickness across it. RulerStrip holds one RulerView at a fixed thickness and moves it
 * against the canvas scroll, while its own bounds clip it. A caller draws into Bitmap, then calls
 * SetSceneScale to size the view and BitmapChanged to repaint.
 */
#include "app/ruler.h"

#include <QFont>
#include <QPainter>

#include <cmath>

namespace tess {

namespace {

QFont RulerFont()
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

} // namespace

void DrawRulerBitmap(QImage& bitmap, Qt::Orientation orientation, int count, int spacePx, float displayScale)
{
    // The whole bitmap is cleared first, so ticks from a previous zoom never remain.
    bitmap.fill(QColor::fromRgba(0xFF00FF00));
    QPainter p(&bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFF000000), 1.0));
    p.setBrush(Qt::NoBrush);
    p.setFont(RulerFont());
    // c is the distance in bitmap pixels between marks. For example, spacePx 50 at displayScale 2
    // gives c = 100: ticks at 0, 100, 200 and labels 50, 100 and so on.
    const double c = double(displayScale) * spacePx;
    const bool horizontal = orientation == Qt::Horizontal;
    for (int e = 0; e <= count; ++e) {
        const double t = e * c;
        if (horizontal)
            p.drawLine(QPointF(t, 0), QPointF(t, 31));
        else
            p.drawLine(QPointF(0, t), QPointF(31, t));
    }
    // Labels start at e = 1, so the 0 tick has none. Each white box is 18 units wide, centred on
    // its tick, and the text may spread over 0.8 c around it.
    for (int e = 1; e <= count; ++e) {
        const double t = e * c;
        const QRectF box = horizontal ? QRectF(QPointF(t - 9, 0), QPointF(t + 9, 19))
                                      : QRectF(QPointF(0, t - 9), QPointF(19, t + 9));
        p.fillRect(box, Qt::white);
        const QRectF textRect = horizontal ? QRectF(QPointF((e - 0.4) * c, 1), QPointF((e + 0.4) * c - 2, 18))
                                           : QRectF(QPointF(1, (e - 0.4) * c + 2), QPointF(18, (e + 0.4) * c - 2));
        // Unwrapped and unclipped: at small zooms the number is wider than its box and must still
        // read as a whole.
        p.drawText(textRect, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, QString::number(e * spacePx));
    }
}

RulerView::RulerView(const QString& name, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation)
{
    setObjectName(name);
    // Mouse events pass through to whatever lies under the ruler.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // This is a one-pixel-long placeholder until the first drawing. Its fill matches
    // DrawRulerBitmap's clear colour.
    Bitmap = orientation == Qt::Horizontal ? QImage(1, kRulerThickness, QImage::Format_ARGB32)
                                           : QImage(kRulerThickness, 1, QImage::Format_ARGB32);
    Bitmap.fill(QColor::fromRgba(0xFF00FF00));
}

void RulerView::SetSceneScale(double sceneScale)
{
    sceneScale_ = sceneScale;
    if (orientation_ == Qt::Horizontal)
        resize(int(std::ceil(Bitmap.width() / sceneScale)), kRulerThickness);
    else
        resize(kRulerThickness, int(std::ceil(Bitmap.height() / sceneScale)));
}

void RulerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is in logical units, the bitmap length divided by the scale.
    // SmoothPixmapTransform filters the image when the scale is not 1.
    const QRectF target = orientation_ == Qt::Horizontal
                              ? QRectF(0, 0, Bitmap.width() / sceneScale_, kRulerThickness)
                              : QRectF(0, 0, kRulerThickness, Bitmap.height() / sceneScale_);
    p.drawImage(target, Bitmap);
}

RulerStrip::RulerStrip(RulerView* ruler, QWidget* parent) : QWidget(parent), ruler_(ruler)
{
    // Making the ruler the strip's child is what lets the strip clip it to its own size.
    ruler_->setParent(this);
    ruler_->move(0, 0);
    if (ruler->Orientation() == Qt::Horizontal)
        setFixedHeight(kRulerThickness);
    else
        setFixedWidth(kRulerThickness);
    // Where the moved ruler leaves the strip uncovered, the palette background is painted.
    setAutoFillBackground(true);
}

void RulerStrip::SetScroll(int position)
{
    if (ruler_->Orientation() == Qt::Horizontal)
        ruler_->move(-position, 0);
    else
        ruler_->move(0, -position);
}

} // namespace tess
