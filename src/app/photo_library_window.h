#pragma once
// The photo-library window ("Form3"): a photo list, a preview of the sample just built, and the
// buttons "Load", "Add Pic", "Build Lib" and "Save Lib". Also the library build that it shares with
// the Photo Mosaic Maker: photos are sampled on worker threads while the window stays responsive,
// with progress and Cancel, and the samples are taken only when every photo was read.

#include "app/prompts.h"
#include "imaging/photo_library.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace tess {

class ImageView;
struct Settings;

// File dialogs of the photo library commands.
inline const FileDialogSpec kOpenPhotoLibDialog{QStringLiteral("Load Photo Library"), QString(),
                                                QStringLiteral("Photo Library | *|All files | *")};
inline const FileDialogSpec kSavePhotoLibDialog{QStringLiteral("Save Photo Library"), QString(),
                                                QStringLiteral("Photo Library | *|All files | *")};
inline const FileDialogSpec kAddPhotosDialog{QStringLiteral("Add Photos"), QString(),
                                             QStringLiteral("Pictures | *.png *.jpg *.jpeg *.bmp|All files | *")};

// Chooses any number of files; an empty list when cancelled.
using OpenFileNamesFunction = std::function<QStringList(QWidget* parent, const FileDialogSpec& spec)>;
// Qt's multi-selection open dialog.
OpenFileNamesFunction StandardOpenFileNames();

// A library build on worker threads. Start takes the library's current list; when the build ends
// the samples replace the library's only if every photo was read, it was not cancelled and the
// list did not change meanwhile. Signals arrive on the user-interface thread.
class PhotoLibBuildJob : public QObject {
    Q_OBJECT
public:
    explicit PhotoLibBuildJob(PhotoLibrary& library, QObject* parent = nullptr);
    ~PhotoLibBuildJob() override; // cancels and waits

    // False (nothing started) while a build runs.
    bool Start(int sampleSide);
    void Cancel();
    bool IsRunning() const;

signals:
    // A photo was sampled: `done` of `total` finished; `sample` is its sample as a picture.
    void Progress(int done, int total, const QImage& sample);
    // The build ended: `built` when the library took the samples; otherwise `message` says why
    // (empty when cancelled).
    void Finished(bool built, const QString& message);

private:
    struct Outcome {
        std::optional<std::vector<TPattern>> samples;
        QString error;
    };
    void Done();

    PhotoLibrary& library_;
    QStringList paths_;
    std::uint64_t generation_ = 0;
    int shownDone_ = 0; // the highest photo count shown by Progress in this build
    std::shared_ptr<std::atomic<bool>> cancel_;
    QFutureWatcher<std::shared_ptr<Outcome>>* watcher_ = nullptr;
};

class PhotoLibraryWindow : public QWidget {
    Q_OBJECT
public:
    // The library and the settings belong to the caller and must outlive the window.
    PhotoLibraryWindow(PhotoLibrary& library, const Settings& settings, Prompts prompts, QWidget* parent = nullptr);

    // The multi-selection dialog of "Add Pic" (a test answers it).
    OpenFileNamesFunction OpenFileNames = StandardOpenFileNames();

    // Fills the list from the library (after the other window changed it).
    void ShowLibraryList();

    void LoadClick();
    void AddPicClick();
    void BuildLibClick();
    void SaveLibClick();

    PhotoLibBuildJob* BuildJob() const { return job_; }
    QListWidget* List() const { return list_; }
    ImageView* Preview() const { return preview_; }

signals:
    // The library changed (loaded, photos chosen, built): the other window shows the new list.
    void LibraryChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildFinished(bool built, const QString& message);
    void SetBusy(bool busy);

    PhotoLibrary& library_;
    const Settings& settings_;
    Prompts prompts_;
    PhotoLibBuildJob* job_ = nullptr;

    QListWidget* list_ = nullptr;
    ImageView* preview_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QList<QPushButton*> commands_;
};

// Fills a list widget with the library's photo paths.
void FillPhotoList(QListWidget* list, const PhotoLibrary& library);

// The photo-library commands both windows offer. Each asks for the file itself; a failure is shown
// under `errorTitle`. Loading returns true when the library was replaced (not when cancelled or
// refused); saving leaves nothing to report, since the library in memory is unchanged either way.
bool AskAndLoadPhotoLib(QWidget* parent, PhotoLibrary& library, const Prompts& prompts, const QString& errorTitle);
void AskAndSavePhotoLib(QWidget* parent, PhotoLibrary& library, const Prompts& prompts, const QString& errorTitle);

// A progress bar without text, at 0 of 1 until a job reports.
QProgressBar* MakeProgressBar(const QString& name, QWidget* parent);
// "done / total" on the label, the bar at `done` of `total` (at least 1, so an empty job shows 0%).
void ShowProgress(QProgressBar* bar, QLabel* label, int done, int total);

} // namespace tess
