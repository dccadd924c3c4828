#pragma once
// A colour box: a button showing a colour swatch that opens the colour chooser when clicked.

#include "base/geometry.h"

#include <QToolButton>

namespace tess {

class ColorBox : public QToolButton {
    Q_OBJECT
public:
    ColorBox(const QString& name, TAlphaColor color, QWidget* parent = nullptr);

    TAlphaColor Color() const { return color_; }
    void SetColor(TAlphaColor color);

signals:
    void ColorChanged(tess::TAlphaColor color);

private:
    void Choose();
    TAlphaColor color_;
};

} // namespace tess
