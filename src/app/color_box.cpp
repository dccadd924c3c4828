/*
 * A button showing a framed swatch of its colour. A click opens the colour chooser with alpha, and
 * every SetColor, whether from the constructor or a choice, redraws the swatch and emits
 * ColorChanged.
 */
#include "app/color_box.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace tess {

ColorBox::ColorBox(const QString& name, AlphaColor color, QWidget* parent) : QToolButton(parent), color_(color)
{
    setObjectName(name);
    setIconSize(QSize(48, 14));
    SetColor(color);
    connect(this, &QToolButton::clicked, this, &ColorBox::Choose);
}

void ColorBox::SetColor(AlphaColor color)
{
    color_ = color;
    QPixmap swatch(iconSize());
    swatch.fill(QColor::fromRgba(color));
    QPainter p(&swatch);
    p.setPen(Qt::darkGray);
    // Shrunk by one pixel so the frame's right and bottom edges fall inside the swatch.
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    p.end();
    setIcon(QIcon(swatch));
    setToolTip(QColor::fromRgba(color).name(QColor::HexArgb));
    emit ColorChanged(color);
}

void ColorBox::Choose()
{
    const QColor chosen = QColorDialog::getColor(QColor::fromRgba(color_), this, QString(),
                                                 QColorDialog::ShowAlphaChannel);
    if (chosen.isValid())
        SetColor(chosen.rgba());
}

} // namespace tess
