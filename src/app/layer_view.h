#pragma once
// One picture layer of the editor canvas: a project-size picture shown unscaled at zoom 1 (one
// picture pixel per device pixel), scaled by the display zoom, with its own opacity. Layers never
// take the pointer; the paint surface on top of them does.
//
// A layer keeps no copy of what it shows. Its pixels are made when something first draws into
// it: until then the layer is all one colour (its clear colour) and holds no bitmap. A picture
// handed over with SetBitmap is shared with its owner (Qt's implicit sharing), not copied; drawing
// into the layer afterwards gives the layer its own pixels and leaves the owner's alone. A paint
// reads only the picture pixels under the exposed part of the layer.

#include <QImage>
#include <QWidget>

namespace tess {

class LayerView : public QWidget {
    Q_OBJECT
public:
    explicit LayerView(const QString& name, QWidget* parent = nullptr);

    // The layer becomes `size` picture pixels, all of colour `clear`; no pixels are made yet.
    void Reset(QSize size, QRgb clear);
    // Shows `picture`, which should have the layer's size; shared, not copied. A null picture
    // brings back the clear colour.
    void SetBitmap(const QImage& picture);
    // The pixels to draw into (Format_ARGB32 when made here, or unpacked from Format_Indexed8),
    // made of the clear colour on first use. After drawing call BitmapChanged().
    QImage& Pixels();
    // The pixels as they are: null while the layer is all its clear colour.
    const QImage& Bitmap() const { return bitmap_; }
    // A copy of what the layer holds, made of the clear colour when it has no pixels yet.
    QImage Picture() const;
    // One pixel, whether or not the layer has its pixels yet.
    QRgb Pixel(int x, int y) const;
    QSize PictureSize() const { return size_; }
    QRgb ClearColor() const { return clear_; }

    // Repaints after the pixels changed.
    void BitmapChanged();

    double Opacity() const { return opacity_; }
    void SetOpacity(double opacity);

    // Sizes the control to the picture's size / sceneScale x displayScale logical units.
    void SetLayerScale(double sceneScale, double displayScale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmap_;
    QSize size_{1, 1};
    QRgb clear_ = 0x00000000u;
    double opacity_ = 1.0;
    double scale_ = 1.0; // logical units per picture pixel
};

} // namespace tess
