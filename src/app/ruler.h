#pragma once
// The rulers above and left of the editor canvas. Their bitmaps are drawn for the current zoom
// (marks every RulerSpacepx picture pixels, labelled in picture pixels whatever the zoom) and are
// themselves never scaled; each sits in a strip that clips it and follows the canvas scrolling.

#include <QImage>
#include <QWidget>

namespace tess {

inline constexpr int kRulerThickness = 20; // strip height (horizontal) or width (vertical)

// Clears `bitmap` to lime and draws ticks at e * c for e = 0..count, c = displayScale * spacePx,
// and for e = 1..count a white label box with the number e * spacePx. Horizontal rulers run
// along x, vertical rulers along y.
void DrawRulerBitmap(QImage& bitmap, Qt::Orientation orientation, int count, int spacePx, float displayScale);

// Shows a ruler bitmap: its picture pixels along the ruler map onto bitmap size / SceneScale
// logical units, across it onto kRulerThickness units.
class RulerView : public QWidget {
    Q_OBJECT
public:
    RulerView(const QString& name, Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation Orientation() const { return orientation_; }
    QImage Bitmap; // Format_ARGB32; call BitmapChanged() after drawing into it
    void BitmapChanged() { update(); }
    // Sizes the control for the bitmap and the device-pixel scale.
    void SetSceneScale(double sceneScale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
    double sceneScale_ = 1.0;
};

// The clipping strip of one ruler; SetScroll moves the ruler against the canvas scroll position.
class RulerStrip : public QWidget {
    Q_OBJECT
public:
    RulerStrip(RulerView* ruler, QWidget* parent = nullptr);
    RulerView* Ruler() const { return ruler_; }
    // The canvas viewport's position along the ruler; the ruler moves to -position.
    void SetScroll(int position);

private:
    RulerView* ruler_;
};

} // namespace tess
