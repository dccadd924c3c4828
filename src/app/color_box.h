#pragma once
// A colour box: a button showing a colour swatch that opens the colour chooser when clicked.

#include "base/geometry.h"

#include <QToolButton>

namespace tess {

class ColorBox : public QToolButton {
    Q_OBJECT
public:
    ColorBox(const QString& name, AlphaColor color, QWidget* parent = nullptr);

    AlphaColor Color() const { return color_; }
    void SetColor(AlphaColor color);

signals:
    void ColorChanged(tess::AlphaColor color);

private:
    void Choose();
    AlphaColor color_;
};

} // namespace tess
