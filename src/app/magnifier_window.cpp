/*
 * Builds the magnifier window from an unscaled ImageView and three number boxes. Redraw makes a
 * new 2000 x 2000 bitmap and draws the crack paths at the typed zoom and offset. MagnifyAt draws
 * into that same bitmap, with an offset worked out from a clicked point. Both read the network and
 * the display options by reference at each call, so they show their current state.
 */
#include "app/magnifier_window.h"

#include "app/image_view.h"
#include "crack/crack_render.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tess {

MagnifierWindow::MagnifierWindow(const CrackNetwork& net, const TDisplayOption& option, QWidget* parent)
    : QWidget(parent, Qt::Window), net_(net), option_(option)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Form3"));

    view_ = new ImageView(QStringLiteral("Image_mag"), ImageView::Mode::Unscaled, this);
    // 800 x 800 when there is room; a larger window shows more of the bitmap, a smaller one less.
    view_->setMinimumSize(200, 200);
    view_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // This is only the starting size; once the window is shown, the expanding policy and the
    // layout decide it.
    view_->resize(kMagnifierViewSize, kMagnifierViewSize);

    scale_ = new QDoubleSpinBox(this);
    scale_->setObjectName(QStringLiteral("NumberBoxscale"));
    scale_->setRange(0.5, 100.0);
    scale_->setDecimals(2);
    scale_->setValue(2.0);
    x_ = new QSpinBox(this);
    x_->setObjectName(QStringLiteral("NumberBoxx"));
    x_->setRange(-2000, 2000);
    y_ = new QSpinBox(this);
    y_->setObjectName(QStringLiteral("NumberBoxy"));
    y_->setRange(-2000, 2000);
    auto* redraw = new QPushButton(QStringLiteral("Redraw"), this);
    redraw->setObjectName(QStringLiteral("Button1"));

    auto* boxes = new QFormLayout;
    boxes->addRow(QStringLiteral("Zoom"), scale_);
    boxes->addRow(QStringLiteral("X"), x_);
    boxes->addRow(QStringLiteral("Y"), y_);
    boxes->addRow(redraw);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(boxes);
    layout->setAlignment(boxes, Qt::AlignTop);
    resize(kMagnifierViewSize + 200, kMagnifierViewSize + 22);

    connect(redraw, &QPushButton::clicked, this, &MagnifierWindow::Redraw);
}

double MagnifierWindow::Zoom() const { return scale_->value(); }

void MagnifierWindow::Redraw()
{
    // The bitmap is replaced rather than reused, so its size goes back to 2000 x 2000 on each
    // Redraw.
    view_->Bitmap = QImage(kMagnifierBitmapSize, kMagnifierBitmapSize, QImage::Format_ARGB32);
    DrawCrackPaths(view_->Bitmap, net_, float(scale_->value()), TPointF{float(x_->value()), float(y_->value())},
                   option_);
    view_->BitmapChanged();
}

void MagnifierWindow::MagnifyAt(TPointF q)
{
    if (view_->Bitmap.isNull())
        return;
    const float s = float(scale_->value());
    const float half = kMagnifierViewSize / 2.0f;
    // The offset puts q at the middle of an 800-unit view, whatever the widget's actual size. With
    // s = 2 and q = (100, 50), half / s = 200 gives offset (100, 150), and (q + offset) * s =
    // (400, 400).
    DrawCrackPaths(view_->Bitmap, net_, s, TPointF{half / s - q.x, half / s - q.y}, option_);
    view_->BitmapChanged();
}

} // namespace tess
