#pragma once
// The image loader ("Image Loader"): opens a source picture, shows it fitted into the picture view
// with a crop rectangle of the project's shape that the user drags by its corners or moves, and
// "Use Crop" cuts the crop at project size into the ready picture, the reference and edge layers.
// The crop arithmetic is CropEditor's; this window paints it and forwards the pointer.

#include "app/project_view_hooks.h"
#include "project/crop.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tess {

class Document;
class DocumentSession;
class ImageView;
struct Prompts;
struct Settings;

// Size of the picture view, logical units.
inline constexpr int kCropViewWidth = 370;
inline constexpr int kCropViewHeight = 431;
inline constexpr int kCropViewMinWidth = 240;
inline constexpr int kCropViewMinHeight = 200;
inline constexpr int kCropPreviewSide = 196;
// The file dialog's filter as the program states it; the patterns of one entry are separated by ';'.
inline constexpr char kPictureFileFilter[] = "*.*|*.*|jpg|*.jpg;*.jpeg|png|*.png|bmp|*.bmp";
// Colours and opacities of the overlay.
inline constexpr unsigned kCropHighlightColor = 0xFFFEF576u;
inline constexpr double kCropHighlightOpacity = 0.4;
inline constexpr unsigned kCropHandleColor = 0xFF66CCFFu;
inline constexpr double kCropHandleOpacity = 0.5;

// The picture view "Img_maincrop": the view bitmap one pixel per device pixel at the top left, the
// highlight over the crop rectangle and the four round corner handles; it takes the pointer.
class CropView : public QWidget {
    Q_OBJECT
public:
    CropView(const CropEditor& crop, const Settings& settings, QWidget* parent = nullptr);

    std::function<void(TPointF)> PointerDown;
    std::function<void(TPointF)> PointerMove;
    std::function<void()> PointerUp;
    std::function<void()> PointerLeave;
    std::function<void()> Resized;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const CropEditor& crop_;
    const Settings& settings_;
};

class ImageLoaderWindow : public QWidget {
    Q_OBJECT
public:
    // The document, settings and prompts must outlive the window.
    ImageLoaderWindow(DocumentSession& session, const Settings& settings, const Prompts& prompts,
                      ProjectViewHooks hooks, QWidget* parent = nullptr);

    CropEditor& Crop() { return crop_; }
    CropView* View() const { return view_; }
    ImageView* PreviewView() const { return preview_; }

    // lb_prjsize: "Project Size: %4d x %4d Pixels".
    void SetProjectSize(int widthPx, int heightPx);

    // "Load Pic": asks for a picture file and loads it; a failure is reported and the previous
    // picture stays.
    void LoadPicClick();
    // Loads a picture file into SrcOrgBitmap and shows it (nothing happens when the file does not
    // exist). The ready picture is left as it is until "Use Crop". Throws Error
    // ("Loading bitmap failed (...).") and changes nothing when the file cannot be decoded.
    void LoadSourcePicture(const QString& fileName);
    // Shows the document's SrcOrgBitmap as a newly loaded picture: the "Original Picture"
    // thumbnail, the view bitmap fitted into the view, the size label and a new crop rectangle.
    void ShowSourcePicture();
    // "Use Crop": the ready picture at project size, the "Cropped" thumbnail, the reference and
    // edge layers. Nothing happens before a picture is loaded or when the crop is under one unit.
    void UseCropClick();

private:
    // The view was resized: the picture on show is fitted to it again, the crop following it.
    void RefitPicture();
    void Down(TPointF p);
    void Move(TPointF p);
    void Up();

    DocumentSession& session_;
    const Document& doc_; // session_.Doc()
    const Settings& settings_;
    const Prompts& prompts_;
    ProjectViewHooks hooks_;
    CropEditor crop_;
    CropView* view_;
    ImageView* preview_;
    QLabel* projectSize_;
    QLabel* pictureSize_;
};

} // namespace tess
