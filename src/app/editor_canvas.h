#pragma once
// The editor canvas: four picture layers of project size stacked under the paint surface, inside a
// scroll view with a ruler above and a ruler to the left that follow its scrolling.
//
// Units: the layers hold picture pixels. A layer control is W / SceneScale x DisplayScale logical
// units wide, so at zoom 1 one picture pixel covers one device pixel whatever the device-pixel
// scale. The paint surface turns its logical pointer positions into picture pixels with the same
// factor and paints in picture pixels, so a point placed under the pointer lands on the picture
// pixel under it.

#include "base/geometry.h"

#include <QWidget>

class QScrollArea;

namespace tess {

class LayerView;
class RulerStrip;
class RulerView;

// What the paint surface reports; positions are picture pixels.
class CanvasClient {
public:
    virtual ~CanvasClient() = default;
    virtual void CanvasPointerDown(TPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) = 0;
    virtual void CanvasPointerMove(TPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) = 0;
    virtual void CanvasPointerUp(TPointF pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) = 0;
    virtual void CanvasWheel(float delta) = 0;
    // Paints the overlay; the painter is set up in picture pixels.
    virtual void CanvasPaint(QPainter& painter) = 0;
};

// The interactive top of the canvas ("PaintBox1"): forwards the pointer and paints the overlay.
// Qt grabs the pointer for the pressed widget, so a drag that leaves the surface still ends here.
// A drag with the middle button, or with the left button while Space is held, pans the view and
// reaches no tool; Ctrl with the wheel asks for a zoom about the pointer; the plain wheel goes to
// the client.
class PaintSurface : public QWidget {
    Q_OBJECT
public:
    explicit PaintSurface(QWidget* parent = nullptr);
    void SetClient(CanvasClient* client) { client_ = client; }
    // Logical units per picture pixel (DisplayScale / SceneScale).
    void SetScale(double scale) { scale_ = scale; }
    double Scale() const { return scale_; }

    TPointF PictureFromSurface(QPointF local) const;
    QPointF SurfaceFromPicture(TPointF picture) const;

    bool Panning() const { return panning_; }

signals:
    // The view is to move by `delta` logical pixels (the picture follows the pointer).
    void PanBy(QPoint delta);
    // Zoom in (steps > 0) or out about the surface point `local`.
    void ZoomAt(double steps, QPointF local);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CanvasClient* client_ = nullptr;
    double scale_ = 1.0;
    bool spaceHeld_ = false;
    bool panning_ = false;
    QPoint panLast_; // global position of the last pan step
};

class EditorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit EditorCanvas(QWidget* parent = nullptr);

    LayerView* RefLayer() const { return ref_; }
    LayerView* EdgeLayer() const { return edge_; }
    LayerView* MosaicLayer() const { return mosaic_; }
    LayerView* VectorLayer() const { return vector_; }
    PaintSurface* Surface() const { return surface_; }
    RulerView* RulerX() const { return rulerX_; }
    RulerView* RulerY() const { return rulerY_; }
    RulerStrip* RulerStripX() const { return stripX_; }
    RulerStrip* RulerStripY() const { return stripY_; }
    QScrollArea* ScrollView() const { return scroll_; }

    // Sizes the four layers, the paint surface and the rulers' controls for their bitmaps, the
    // device-pixel scale and the zoom.
    void SetScales(double sceneScale, double displayScale);
    // Scrolls the view by `delta` logical pixels.
    void ScrollBy(QPoint delta);

private:
    QScrollArea* scroll_;
    QWidget* stack_;
    LayerView* ref_;
    LayerView* edge_;
    LayerView* mosaic_;
    LayerView* vector_;
    PaintSurface* surface_;
    RulerView* rulerX_;
    RulerView* rulerY_;
    RulerStrip* stripX_;
    RulerStrip* stripY_;
};

} // namespace tess
