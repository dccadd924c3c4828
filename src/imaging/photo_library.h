#pragma once
// The photo library: a list of photo files and one sample of each, which the photo mosaic
// searches for the piece that best matches every region. Saved as two files: the sample file, a
// fixed 50,078,032-byte image of 1,001 sample slots followed by the sample count, and a ".list"
// text file beside it with the photo paths, one a line, in list order.

#include "imaging/pattern.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tess {

inline constexpr int kMaxPhotos = 1001;                                          // sample slots of the file
inline constexpr qint64 kPhotoLibCountOffset = qint64(kMaxPhotos) * qint64(sizeof(TPattern)); // 50,078,028
inline constexpr qint64 kPhotoLibFileBytes = kPhotoLibCountOffset + 4;           // 50,078,032
static_assert(kPhotoLibFileBytes == 50078032, "the photo library file is 1,001 samples and a count");
inline const QString kPhotoListSuffix = QStringLiteral(".list");
// The longest photo list read: room for every slot's path many times over.
inline constexpr qint64 kMaxPhotoListBytes = qint64(16) * 1024 * 1024;

// One state of the library. Samples[i] is the sample of the photo file Paths[i]. A list that has
// just been chosen has no samples yet; a built or loaded library has one sample per line. States
// are shared read-only (a render keeps the state it started with while the windows move on).
struct PhotoLibContent {
    QStringList Paths;             // the photo list, one file path a line
    std::vector<TPattern> Samples; // the first Count() lines' samples

    int Count() const { return int(Samples.size()); }
};

// The sample of one photo: the picture reduced by ScaleToFill to side x side (its centre square),
// then PatternFromPicture. Throws Error for a side outside 1..100.
TPattern PhotoSample(const QImage& picture, int side);

// How a library build reports and stops. PhotoDone is called once per photo from the worker thread
// that sampled it (several may call at once); `done` counts the photos finished so far. Setting
// *Cancel stops the build after the photos in hand.
struct BuildControl {
    std::function<void(int index, int done, const TPattern& sample)> PhotoDone;
    const std::atomic<bool>* Cancel = nullptr;
    int Threads = 0; // 0: one per processor core
};

// Samples every photo of `paths` (side x side each), spread over worker threads; the result is the
// same as sampling them one after the other. nullopt when cancelled. Throws Error, naming the
// first photo in list order that cannot be read, or when the list holds more than kMaxPhotos
// photos.
std::optional<std::vector<TPattern>> BuildPhotoSamples(const QStringList& paths, int side, const BuildControl& control = {});

// Writes the library as P and P + ".list". The samples beyond the count are written as zero bytes.
// The two files are one group: after a failure or a crash both are old or both new (a journal
// "P.journal" and a lock "P.lock" lie beside them while they are written). Throws Error naming the
// file, or "P is in use by another Tessarine (pid N)".
void WritePhotoLib(const QString& path, const PhotoLibContent& content);

// Reads P and P + ".list", every part checked before anything is returned: P must be exactly
// kPhotoLibFileBytes long, its count within 0..kMaxPhotos, every counted sample no larger than
// 100 x 100, and the list must exist and hold at least the count's lines (all of its lines are
// kept). Throws Error naming the file and the fault.
PhotoLibContent ReadPhotoLib(const QString& path);

// The library the windows and the render share. Every change replaces the whole state, so the
// photo list and the samples never get out of step.
class PhotoLibrary {
public:
    PhotoLibrary();

    // The current state, to keep while working on it elsewhere.
    std::shared_ptr<const PhotoLibContent> Content() const { return content_; }
    const QStringList& Paths() const { return content_->Paths; }
    int Count() const { return content_->Count(); }
    const TPattern& Sample(int i) const { return content_->Samples.at(std::size_t(i)); }
    // Changes with every replacement of the state (a build started on one state can tell that the
    // list changed meanwhile).
    std::uint64_t Generation() const { return generation_; }

    // Choosing photos: the list becomes `paths` and the samples are dropped; the library has to
    // be built again before it can serve a render.
    void ChoosePhotos(const QStringList& paths);

    // Replaces the state; Samples may not outnumber Paths.
    void Replace(PhotoLibContent content);

    // BuildPhotoLib: samples every photo of the list (side x side) and takes them only when every
    // photo was read. Returns false when cancelled (nothing changed). Throws Error (nothing
    // changed) as BuildPhotoSamples does.
    bool BuildPhotoLib(int side, const BuildControl& control = {});

    void SavePhotoLib(const QString& path) const { WritePhotoLib(path, *content_); }
    // Replaces the state by the files' only when both pass every check (see ReadPhotoLib).
    void LoadPhotoLib(const QString& path) { Replace(ReadPhotoLib(path)); }

private:
    std::shared_ptr<const PhotoLibContent> content_;
    std::uint64_t generation_ = 0;
};

// Throws Error unless the library can serve a render: at least one sample, and exactly one list
// line per sample.
void CheckPhotoLibReady(const PhotoLibContent& content);

} // namespace tess
