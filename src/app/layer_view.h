#pragma once
// One picture layer of the editor canvas: a project-size bitmap shown unscaled at zoom 1 (one
// picture pixel per device pixel), scaled by the display zoom, with its own opacity. Layers never
// take the pointer; the paint surface on top of them does.

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace tess {

class LayerView : public QWidget {
    Q_OBJECT
public:
    explicit LayerView(const QString& name, QWidget* parent = nullptr);

    // The layer's pixels, Format_ARGB32. After changing them call BitmapChanged().
    QImage Bitmap;

    // Rebuilds the cached pixmap from Bitmap and repaints. Painting from a premultiplied cache
    // keeps repaints of the paint surface above cheap: the four layers below are repainted with it.
    void BitmapChanged();

    double Opacity() const { return opacity_; }
    void SetOpacity(double opacity);

    // Sizes the control to Bitmap's size / sceneScale x displayScale logical units.
    void SetLayerScale(double sceneScale, double displayScale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap cache_;
    double opacity_ = 1.0;
    double scale_ = 1.0; // logical units per picture pixel
};

} // namespace tess
