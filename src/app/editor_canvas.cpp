#include "app/editor_canvas.h"

#include "app/layer_view.h"
#include "app/ruler.h"

#include <QGridLayout>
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
}

TPointF PaintSurface::PictureFromSurface(QPointF local) const
{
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
    painter.scale(scale_, scale_);
    client_->CanvasPaint(painter);
}

void PaintSurface::mousePressEvent(QMouseEvent* event)
{
    if (client_)
        client_->CanvasPointerDown(PictureFromSurface(event->position()), event->buttons(), event->modifiers());
    event->accept();
}

void PaintSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (client_)
        client_->CanvasPointerMove(PictureFromSurface(event->position()), event->buttons(), event->modifiers());
    event->accept();
}

void PaintSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (client_)
        client_->CanvasPointerUp(PictureFromSurface(event->position()), event->buttons(), event->modifiers());
    event->accept();
}

void PaintSurface::wheelEvent(QWheelEvent* event)
{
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
}

void EditorCanvas::SetScales(double sceneScale, double displayScale)
{
    for (LayerView* layer : {ref_, edge_, mosaic_, vector_})
        layer->SetLayerScale(sceneScale, displayScale);
    surface_->SetScale(displayScale / sceneScale);
    surface_->resize(vector_->size());
    stack_->resize(vector_->size());
    rulerX_->SetSceneScale(sceneScale);
    rulerY_->SetSceneScale(sceneScale);
    surface_->update();
}

} // namespace tess
