#pragma once
// The magnifier ("Form3"): the crack network drawn enlarged into an 800 x 800 view, either around
// a point clicked with the magnifier tool or at the zoom and offset typed into its boxes.

#include "base/geometry.h"
#include "base/settings.h"

#include <QWidget>

class QDoubleSpinBox;
class QSpinBox;

namespace tess {

struct CrackNetwork;
class ImageView;

inline constexpr int kMagnifierViewSize = 800;
inline constexpr int kMagnifierBitmapSize = 2000;

class MagnifierWindow : public QWidget {
    Q_OBJECT
public:
    // Both must outlive the window.
    MagnifierWindow(const CrackNetwork& net, const TDisplayOption& option, QWidget* parent = nullptr);

    // "Button1": the bitmap becomes 2000 x 2000, cleared, with every path drawn at the zoom box's
    // scale s and the offset boxes' (x, y): a picture point p lands at (p + (x, y)) * s.
    void Redraw();
    // The magnifier tool's click: redraws into the bitmap at its current size so that picture
    // point q lands in the middle of the view. Until Redraw() has run once the bitmap is empty and
    // this shows nothing.
    void MagnifyAt(TPointF q);

    double Zoom() const;
    ImageView* View() const { return view_; }

private:
    const CrackNetwork& net_;
    const TDisplayOption& option_;
    ImageView* view_;
    QDoubleSpinBox* scale_;
    QSpinBox* x_;
    QSpinBox* y_;
};

} // namespace tess
