/*
 * Puts the Image Loader window together: a CropView that paints the fitted picture with its crop
 * rectangle and corner handles, a crop preview, and buttons to load a picture and to use the crop.
 * CropView only draws and forwards the pointer through callbacks; ImageLoaderWindow passes those
 * to its CropEditor, repaints, and refreshes the preview when a drag ends. Loading stores the
 * picture in the session, then fits it to the view and resets the crop to the project's shape.
 * Resizing the view refits the picture and rescales the crop. Use Crop asks the session for the
 * cropped picture and hands the results to the window's hooks.
 */
#include "app/image_loader_window.h"

#include "app/image_view.h"
#include "app/prompts.h"
#include "base/error.h"
#include "base/settings.h"
#include "editor/document_session.h"
#include "project/design_commands.h"
#include "project/document.h"
#include "project/source_picture.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tess {

namespace {

// Keeps the wait cursor up while a large picture is decoded or cut.
class BusyCursor {
public:
    // Restored in the destructor, so the cursor comes back even when decoding throws.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

TPointF ToPoint(const QPointF& p) { return {float(p.x()), float(p.y())}; }

} // namespace

CropView::CropView(const CropEditor& crop, const Settings& settings, QWidget* parent)
    : QWidget(parent), crop_(crop), settings_(settings)
{
    setObjectName(QStringLiteral("Img_maincrop"));
    // 370 x 431 as the window opens on its own; it grows with the window, and a picture on show is
    // fitted to it again.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(kCropViewMinWidth, kCropViewMinHeight);
    resize(kCropViewWidth, kCropViewHeight); // the size a picture is fitted to before the first show
}

QSize CropView::sizeHint() const { return QSize(kCropViewWidth, kCropViewHeight); }

void CropView::resizeEvent(QResizeEvent*)
{
    if (Resized)
        Resized();
}

void CropView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().dark());
    const QImage& bitmap = crop_.CropViewBitmap;
    if (bitmap.isNull())
        return;
    // For example, a 740 x 862 bitmap at SceneScale 2 covers 370 x 431 units; the crop rectangle
    // and handles after it are drawn unscaled.
    const double s = settings_.SceneScale;
    // One bitmap pixel per device pixel: the bitmap covers its size / SceneScale units.
    p.drawImage(QRectF(0, 0, bitmap.width() / s, bitmap.height() / s), bitmap);

    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const TRectF r = crop_.CropRect;
    p.setOpacity(kCropHighlightOpacity);
    p.setBrush(QColor::fromRgba(kCropHighlightColor));
    p.drawRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
    p.setOpacity(kCropHandleOpacity);
    p.setBrush(QColor::fromRgba(kCropHandleColor));
    for (const TPointF& c : crop_.CropCorner)
        p.drawEllipse(QRectF(c.x - kCropHandleOffset, c.y - kCropHandleOffset, kCropHandleSize, kCropHandleSize));
}

void CropView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts a drag. Moves are forwarded with any buttons, and the window
    // filters them.
    if (event->button() == Qt::LeftButton && PointerDown)
        PointerDown(ToPoint(event->position()));
}

void CropView::mouseMoveEvent(QMouseEvent* event)
{
    if (PointerMove)
        PointerMove(ToPoint(event->position()));
}

void CropView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && PointerUp)
        PointerUp();
}

void CropView::leaveEvent(QEvent*)
{
    if (PointerLeave)
        PointerLeave();
}

ImageLoaderWindow::ImageLoaderWindow(DocumentSession& session, const Settings& settings, const Prompts& prompts,
                                     ProjectViewHooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window),
      session_(session),
      doc_(session.Doc()),
      settings_(settings),
      prompts_(prompts),
      hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("ufMainCrop"));
    setWindowTitle(QStringLiteral("Image Loader"));

    auto* load = new QPushButton(QStringLiteral("Load Pic"), this);
    load->setObjectName(QStringLiteral("Button_LoadPic"));
    auto* use = new QPushButton(QStringLiteral("Use Crop"), this);
    use->setObjectName(QStringLiteral("Button_UseCrop"));
    projectSize_ = new QLabel(this);
    projectSize_->setObjectName(QStringLiteral("lb_prjsize"));
    pictureSize_ = new QLabel(this);
    pictureSize_->setObjectName(QStringLiteral("lb_miSize"));
    auto* labels = new QVBoxLayout;
    labels->setSpacing(0);
    labels->addWidget(projectSize_);
    labels->addWidget(pictureSize_);
    auto* strip = new QHBoxLayout;
    strip->addWidget(load);
    strip->addWidget(use);
    strip->addSpacing(8);
    strip->addLayout(labels, 1);

    view_ = new CropView(crop_, settings_, this);
    view_->PointerDown = [this](TPointF p) { Down(p); };
    view_->PointerMove = [this](TPointF p) { Move(p); };
    view_->PointerUp = [this] { Up(); };
    view_->PointerLeave = [this] {
        // Leaving the view goes to the CropEditor without a repaint.
        crop_.PointerLeave();
    };

    preview_ = new ImageView(QStringLiteral("Image_maincropPV"), ImageView::Mode::Fit, this);
    preview_->setFixedSize(kCropPreviewSide, kCropPreviewSide);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Crop Preview"), this));
    side->addWidget(preview_);
    side->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(view_, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addLayout(body, 1);
    view_->Resized = [this] { RefitPicture(); };

    connect(load, &QPushButton::clicked, this, &ImageLoaderWindow::LoadPicClick);
    connect(use, &QPushButton::clicked, this, &ImageLoaderWindow::UseCropClick);
}

void ImageLoaderWindow::SetProjectSize(int widthPx, int heightPx)
{
    // %4d pads each number to four places, e.g. "Project Size:  800 x  600 Pixels".
    projectSize_->setText(QString::asprintf("Project Size: %4d x %4d Pixels", widthPx, heightPx));
    // A picture already on show is cropped again for the new project's shape: the old crop
    // rectangle has the old shape, and using it would stretch the picture.
    if (!crop_.CropViewBitmap.isNull()) {
        crop_.ResetCropRect(kCropResetFill, settings_.SceneScale, widthPx, heightPx);
        view_->update();
    }
}

void ImageLoaderWindow::LoadPicClick()
{
    QString filter = QString::fromLatin1(kPictureFileFilter);
    filter.replace(QLatin1Char(';'), QLatin1Char(' ')); // Qt separates the patterns of a filter by spaces
    const QString name = prompts_.OpenFileName(this, FileDialogSpec{QStringLiteral("Load Pic"), {}, filter});
    if (name.isEmpty())
        return;
    try {
        LoadSourcePicture(name);
    } catch (const Error& e) {
        prompts_.ShowError(this, QStringLiteral("Load Pic"), e.message());
    }
}

void ImageLoaderWindow::LoadSourcePicture(const QString& fileName)
{
    // A missing file is ignored without a message.
    if (!QFileInfo::exists(fileName))
        return;
    {
        BusyCursor busy;
        PictureOrigin origin;
        const QImage picture = ReadSourcePicture(fileName, origin); // throws before anything changes
        // The busy cursor ends with this block; ShowSourcePicture raises its own while it fits.
        session_.SetOriginalPicture(picture, origin);
    }
    ShowSourcePicture();
}

void ImageLoaderWindow::ShowSourcePicture()
{
    const QImage& org = doc_.SrcOrgBitmap;
    // The thumbnail hook gets the picture even when it is null; nothing else changes then.
    if (hooks_.ShowOriginalThumb)
        hooks_.ShowOriginalThumb(org);
    if (org.isNull())
        return;
    const double s = settings_.SceneScale;
    {
        BusyCursor busy;
        // The view's logical size times SceneScale gives the device pixels the bitmap is fitted
        // to.
        crop_.FitPicture(org, int(view_->width() * s), int(view_->height() * s));
    }
    pictureSize_->setText(QStringLiteral("Picture Size %1x%2 Pixels").arg(org.width()).arg(org.height()));
    // A newly shown picture starts with a fresh crop in the project's shape.
    crop_.ResetCropRect(kCropResetFill, settings_.SceneScale, doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx);
    view_->update();
}

void ImageLoaderWindow::RefitPicture()
{
    const QImage& org = doc_.SrcOrgBitmap;
    const QImage& shown = crop_.CropViewBitmap;
    if (org.isNull() || shown.isNull())
        return;
    const double s = settings_.SceneScale;
    const int viewW = int(view_->width() * s);
    const int viewH = int(view_->height() * s);
    // The fit ratio is the tighter of the two sides. When it gives the size already shown, nothing
    // is redone, so resizes that leave the fitted size unchanged keep the crop as it is.
    const double r = std::min(double(viewW) / org.width(), double(viewH) / org.height());
    if (int(r * org.width()) == shown.width() && int(r * org.height()) == shown.height())
        return;
    // The crop keeps covering the same part of the picture.
    const float k = float(r * org.width()) / float(shown.width());
    {
        BusyCursor busy;
        crop_.FitPicture(org, viewW, viewH);
    }
    // k is the new fitted width over the old one: a picture shown 740 wide and now fitted to 1000
    // gives k of about 1.351, so a crop left edge at 100 moves to about 135.1.
    TRectF& c = crop_.CropRect;
    c = TRectF{c.Left * k, c.Top * k, c.Right * k, c.Bottom * k};
    // Rounding of the fitted size must not leave the rectangle past the picture's edge.
    const TPointF view = crop_.ViewSize(settings_.SceneScale);
    const float dx = std::max(0.0f, c.Right - view.x);
    const float dy = std::max(0.0f, c.Bottom - view.y);
    // For example, a view 500 wide and a right edge at 501.2 give dx 1.2. The rectangle shifts
    // left by 1.2, keeping its size, unless that would take its left edge below 0, where the edge
    // is held at 0.
    c = TRectF{std::max(0.0f, c.Left - dx), std::max(0.0f, c.Top - dy), c.Right - dx, c.Bottom - dy};
    // The handles and the preview follow the moved rectangle.
    crop_.SetCorners();
    preview_->Bitmap = crop_.CropRectPicture(settings_.SceneScale);
    preview_->BitmapChanged();
    view_->update();
}

void ImageLoaderWindow::UseCropClick()
{
    {
        BusyCursor busy;
        // When the session declines the crop, neither thumbnail nor reference is shown.
        if (!session_.UseCrop(crop_, settings_.SceneScale)) // recorded for undo
            return;
    }
    if (hooks_.ShowCroppedThumb)
        hooks_.ShowCroppedThumb(crop_.CropRectPicture(settings_.SceneScale));
    // The reference and edge layers both get the session's ready picture, the edge layer through
    // EdgeLayerBitmap.
    if (hooks_.ShowReference)
        hooks_.ShowReference(doc_.SrcReadyBitmap, EdgeLayerBitmap(doc_.SrcReadyBitmap));
}

void ImageLoaderWindow::Down(TPointF p)
{
    crop_.PointerDown(p);
    view_->update();
}

void ImageLoaderWindow::Move(TPointF p)
{
    // Plain hovering causes no crop editing and no repaint.
    if (!crop_.CornerDrag && !crop_.CropMove)
        return;
    crop_.PointerMove(p, settings_.SceneScale, doc_.Prjcfg.WidthPx, doc_.Prjcfg.HeightPx);
    view_->update();
}

void ImageLoaderWindow::Up()
{
    crop_.PointerUp();
    // The preview is cut once, when the drag ends, rather than on every move.
    preview_->Bitmap = crop_.CropRectPicture(settings_.SceneScale);
    preview_->BitmapChanged();
    view_->update();
}

} // namespace tess
