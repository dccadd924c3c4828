#pragma once
// The Photo Mosaic Maker ("Photo Mosaic Maker"): the "Mosaic Render" group renders regions of the
// crack network with photo pieces into the document's MosaicBitmap; the "Photo Library" group
// loads, chooses, builds and saves the photo library it renders from.
//
// Rendering runs on a worker thread: every region of the range is searched first (spread over the
// processor's cores), photos are assigned under "Max uses per photo" and "Min distance", and each
// region's piece is laid onto MosaicBitmap on the user-interface thread in increasing order. The
// window stays responsive, shows progress and can cancel between regions.

#include "app/photo_library_window.h"
#include "app/prompts.h"

#include <QFutureWatcher>
#include <QSize>
#include <QWidget>

#include <atomic>
#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tess {

class Document;
class DocumentSession;
class ImageView;
class PhotoLibrary;
struct Settings;
struct RegionRender;

// Names of the undo steps: a render (its pieces together, also those laid before a cancel) and
// "Clear Canvas".
inline const QString kStepRenderOne = QStringLiteral("Render One");
inline const QString kStepRenderAll = QStringLiteral("Render All");
inline const QString kStepClearCanvas = QStringLiteral("Clear Canvas");

// The region boxes' limit before the main window's command sets it to the regions there are.
inline constexpr int kMaxRegionBox = 5000;

class PhotoMosaicWindow : public QWidget {
    Q_OBJECT
public:
    // The document, library and settings belong to the caller and must outlive the window.
    PhotoMosaicWindow(DocumentSession& session, PhotoLibrary& library, const Settings& settings, Prompts prompts,
                      QWidget* parent = nullptr);
    ~PhotoMosaicWindow() override; // cancels a render and waits for it

    // The main window's "Photo Mosaic Maker" command, before it shows the window: the end of the
    // range (value and maximum) becomes the last region, and no region box goes beyond it.
    void SetRegionCount(int regionCount);

    // The multi-selection dialog of "Add Photo" (a test answers it).
    OpenFileNamesFunction OpenFileNames = StandardOpenFileNames();

    // Commands of the buttons.
    void RenderOneClick();
    void RenderAllClick();
    void ClearCanvasClick();
    void LoadPhotoLibClick();
    void AddPhotosClick();
    void SavePhotoLibClick();
    void CancelClick();

    // Fills the photo list from the library (after the other window changed it).
    void ShowLibraryList();

    bool IsRendering() const;
    // The mosaic picture as it stands: while a render runs, the document's with the pieces laid so
    // far; otherwise the document's.
    const QImage& Mosaic() const;
    PhotoLibBuildJob* BuildJob() const { return buildJob_; }
    QPlainTextEdit* Memo() const { return memo_; }

signals:
    // MosaicBitmap changed: the main window copies it into its mosaic layer. Sent when a render
    // ends, about once a second while it runs, and after "Clear Canvas".
    void MosaicChanged();
    // A render ended (finished or cancelled).
    void RenderFinished();
    // The library changed (loaded, photos chosen, built): the other window shows the new list.
    void LibraryChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Renders regions first..last (inclusive, increasing) on the worker; `ready` adds "kReady".
    void StartRender(int first, int last, bool ready);
    void RegionRendered(const std::shared_ptr<RegionRender>& r, bool ready, int done, int total);
    void ShowSearchProgress(int done, int total);
    void RenderDone();
    void BuildFinished(bool built, const QString& message);
    void Log(const QStringList& lines);
    void Log(const QString& line) { Log(QStringList{line}); }
    void SetRendering(bool rendering);

    DocumentSession& session_;
    const Document& doc_; // session_.Doc()
    // There are regions to render; otherwise says why not (message box and progress box).
    bool CanRender();

    PhotoLibrary& library_;
    const Settings& settings_;
    Prompts prompts_;
    PhotoLibBuildJob* buildJob_ = nullptr;
    bool saveAfterBuild_ = false;

    std::shared_ptr<std::atomic<bool>> cancel_;
    QFutureWatcher<void>* render_ = nullptr;
    qint64 lastMosaicSignal_ = 0;
    QSize renderTarget_; // the mosaic size the running render cuts its pieces for
    QImage canvas_;      // the picture the running render lays its pieces onto; null otherwise
    QString renderStep_; // the undo step the running render is recorded as

    QPushButton* renderOne_ = nullptr;
    QPushButton* renderAll_ = nullptr;
    QPushButton* renderAllToo_ = nullptr; // "Clear" of the photo group
    QPushButton* cancelRender_ = nullptr;
    QSpinBox* sgid_ = nullptr;
    QSpinBox* idStart_ = nullptr;
    QSpinBox* idEnd_ = nullptr;
    QDoubleSpinBox* adjLevel_ = nullptr;
    QSpinBox* maxUses_ = nullptr;     // "Max uses per photo", 0 = no limit
    QSpinBox* minDistance_ = nullptr; // "Min distance" in pixels between regions showing one photo
    QCheckBox* transparentBg_ = nullptr;
    ImageView* regionSrc_ = nullptr;
    ImageView* regionMask_ = nullptr;
    ImageView* maskedSrc_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QProgressBar* renderProgress_ = nullptr;
    QLabel* renderLabel_ = nullptr;

    QListWidget* list_ = nullptr;
    QProgressBar* buildProgress_ = nullptr;
    QLabel* buildLabel_ = nullptr;
    QPushButton* cancelBuild_ = nullptr;
    QPushButton* savePhotoLib_ = nullptr;
};

} // namespace tess
