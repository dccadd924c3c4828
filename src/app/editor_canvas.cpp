/*
 * Builds the canvas widget and its interactive top surface. EditorCanvas stacks four LayerViews
 * and a PaintSurface in one child of a scroll area, with ruler strips that follow the scroll bars;
 * SetScales sizes them all for a scene and display scale. PaintSurface turns pointer and wheel
 * input into picture-pixel calls on its CanvasClient. The exceptions are pans, reported as PanBy
 * to EditorCanvas::ScrollBy, and Ctrl-wheel zooms, reported as ZoomAt. A Space key, watched
 * through an application-wide event filter, switches the left button into panning.
 */
#include "app/editor_canvas.h"

#include "app/layer_view.h"
#include "app/ruler.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace tess {

PaintSurface::PaintSurface(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaintBox1"));
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_NoSystemBackground);
    // Space is watched application-wide: the keys belong to the window's shortcuts, not to the
    // surface, which never takes the focus.
    qApp->installEventFilter(this);
}

// Returns false on every path, so the key still reaches the window's shortcuts. Only non-repeated
// Space presses and releases in the active window change the state.
bool PaintSurface::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || key->isAutoRepeat() || !window()->isActiveWindow())
        return false;
    const bool down = event->type() == QEvent::KeyPress;
    // A second press, or a second release, with no change in between is ignored.
    if (down == spaceHeld_)
        return false;
    spaceHeld_ = down;
    // During a pan the closed hand stays until the button is released.
    if (!panning_)
        setCursor(down ? Qt::OpenHandCursor : Qt::CrossCursor);
    return false;
}

TPointF PaintSurface::PictureFromSurface(QPointF local) const
{
    // Divides by the logical units per picture pixel: at scale 2, the surface point (10, 6) is
    // picture pixel (5, 3).
    return TPointF{float(local.x() / scale_), float(local.y() / scale_)};
}

QPointF PaintSurface::SurfaceFromPicture(TPointF picture) const
{
    return QPointF(double(picture.x) * scale_, double(picture.y) * scale_);
}

void PaintSurface::paintEvent(QPaintEvent*)
{
    if (!client_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaled once here so the client paints in picture pixels.
    painter.scale(scale_, scale_);
    client_->CanvasPaint(painter);
}

void PaintSurface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld_)) {
        panning_ = true;
        panLast_ = event->globalPosition().toPoint();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    // Another button pressed during a pan is swallowed and reaches no tool.
    if (panning_) {
        event->accept();
        return;
    }
    if (client_)
        client_->CanvasPointerDown(PictureFromSurface(event->position()), event->buttons(), event->modifiers());
    event->accept();
}

void PaintSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (panning_) {
        // Global positions are used because the surface moves under the pointer as the view
        // scrolls. The delta is last minus now, so a drag 5 pixels to the right scrolls 5 back and
        // the picture follows the pointer.
        const QPoint now = event->globalPosition().toPoint();
        emit PanBy(panLast_ - now);
        panLast_ = now;
        event->accept();
        return;
    }
    if (client_)
        client_->CanvasPointerMove(PictureFromSurface(event->position()), event->buttons(), event->modifiers());
    event->accept();
}

void PaintSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (panning_) {
        // The pan ends only once neither the middle nor the left button is still held.
        if (!(event->buttons() & (Qt::MiddleButton | Qt::LeftButton))) {
            panning_ = false;
            setCursor(spaceHeld_ ? Qt::OpenHandCursor : Qt::CrossCursor);
        }
        event->accept();
        return;
    }
    if (client_)
        client_->CanvasPointerUp(PictureFromSurface(event->position()), event->buttons(), event->modifiers());
    event->accept();
}

void PaintSurface::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        // One notch of 120 is one step; a finer wheel giving 40 asks for a third of a step.
        if (delta != 0)
            emit ZoomAt(delta / 120.0, event->position());
        event->accept();
        return;
    }
    if (client_)
        client_->CanvasWheel(float(event->angleDelta().y()));
    event->accept();
}

EditorCanvas::EditorCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EditorCanvas"));

    stack_ = new QWidget;
    stack_->setObjectName(QStringLiteral("Layout_canvas"));
    // Bottom to top: reference, edge, mosaic, vector, then the paint surface.
    ref_ = new LayerView(QStringLiteral("Image_Ref"), stack_);
    edge_ = new LayerView(QStringLiteral("Image_Edge"), stack_);
    mosaic_ = new LayerView(QStringLiteral("Image_mosaic"), stack_);
    vector_ = new LayerView(QStringLiteral("Image_vector"), stack_);
    surface_ = new PaintSurface(stack_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox_canvas"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setWidget(stack_);

    rulerX_ = new RulerView(QStringLiteral("Image_rulerx"), Qt::Horizontal);
    rulerY_ = new RulerView(QStringLiteral("Image_rulery"), Qt::Vertical);
    stripX_ = new RulerStrip(rulerX_, this);
    stripX_->setObjectName(QStringLiteral("Layout_rulerx"));
    stripY_ = new RulerStrip(rulerY_, this);
    stripY_->setObjectName(QStringLiteral("Layout_rulery"));
    auto* corner = new QWidget(this);
    corner->setFixedSize(kRulerThickness, kRulerThickness);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(stripX_, 0, 1);
    grid->addWidget(stripY_, 1, 0);
    grid->addWidget(scroll_, 1, 1);

    // The rulers follow the viewport so their marks stay over the same picture pixels.
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, stripX_, &RulerStrip::SetScroll);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, stripY_, &RulerStrip::SetScroll);
    connect(surface_, &PaintSurface::PanBy, this, &EditorCanvas::ScrollBy);
}

void EditorCanvas::ScrollBy(QPoint delta)
{
    scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() + delta.x());
    scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->value() + delta.y());
}

void EditorCanvas::SetScales(double sceneScale, double displayScale)
{
    // Layers are scaled first, because the surface and the stack then take the vector layer's new
    // size.
    for (LayerView* layer : {ref_, edge_, mosaic_, vector_})
        layer->SetLayerScale(sceneScale, displayScale);
    // With sceneScale 2 and displayScale 1 the surface gets 0.5 logical units per picture pixel,
    // the same factor the layers use.
    surface_->SetScale(displayScale / sceneScale);
    surface_->resize(vector_->size());
    stack_->resize(vector_->size());
    rulerX_->SetSceneScale(sceneScale);
    rulerY_->SetSceneScale(sceneScale);
    surface_->update();
}

} // namespace tess
