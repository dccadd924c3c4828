/*
 * Builds, stores and loads the photo library. PhotoSample flattens one picture and scales it to a
 * side x side sample. BuildPhotoSamples runs PhotoSample over the list on worker threads, keeps
 * the lowest failing index, and stops on a failure or on cancellation. WritePhotoLib writes the
 * fixed-size sample file and the path list as one file group. ReadPhotoLib settles that group,
 * then checks both files before returning their contents. PhotoLibrary holds a shared pointer to
 * const content, swaps in a whole new state on each change, and advances a generation counter.
 */
#include "imaging/photo_library.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "base/file_group.h"
#include "base/parallel_for.h"
#include "imaging/bitmap_ops.h"
#include "imaging/photo_flatten.h"
#include "imaging/photo_paths.h"
#include "imaging/photo_picture.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace tess {

TPattern PhotoSample(const QImage& picture, int side)
{
    if (side < 1 || side > kPatternSide)
        throw Error(QStringLiteral("photo sample side %1 lies outside 1..%2").arg(side).arg(kPatternSide));
    QImage small;
    ScaleToFill(FlattenPhoto(picture), small, side, side);
    // ScaleToFill leaves the result null for an empty picture.
    if (small.isNull()) {
        // An empty picture samples as white rather than as an unsampled record.
        small = QImage(side, side, QImage::Format_ARGB32);
        small.fill(0xFFFFFFFFu);
    }
    return PatternFromPicture(small);
}

std::optional<std::vector<TPattern>> BuildPhotoSamples(const QStringList& paths, int side, const BuildControl& control)
{
    if (paths.size() > kMaxPhotos)
        throw Error(QStringLiteral("%1 photos chosen; a photo library holds at most %2").arg(paths.size()).arg(kMaxPhotos));
    if (side < 1 || side > kPatternSide)
        throw Error(QStringLiteral("photo sample side %1 lies outside 1..%2").arg(side).arg(kPatternSide));
    const int total = int(paths.size());
    // Pre-sized so that each call writes only its own slot i, and no lock guards the samples.
    std::vector<TPattern> samples(std::size_t(total), TPattern{});

    // Photos are handed out in list order; once a photo fails no further one is started, and the
    // ones started before it finish, so the failure reported is always the first in the list.
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::mutex failMutex;
    // total means no failure yet; the failure slot is only touched under failMutex.
    int failIndex = total;
    QString failText;

    ParallelForOptions options;
    options.Threads = control.Threads;
    options.Stop = &stop;
    ParallelFor(
        total,
        [&](int i, int) {
            // Cancelling only stops further starts; nothing is recorded as failed, and the
            // function returns nullopt below.
            if (control.Cancel && control.Cancel->load()) {
                stop.store(true);
                return;
            }
            QString error;
            QImage picture;
            try {
                // A null picture together with the error text signals a photo that cannot be read.
                picture = ReadPhotoPicture(paths[i], error);
                if (!picture.isNull())
                    samples[std::size_t(i)] = PhotoSample(picture, side);
            } catch (const std::exception& e) { // reported as this photo's failure, in list order
                error = QString::fromUtf8(e.what());
                // Cleared so that the failure path below records this photo.
                picture = QImage();
            }
            if (picture.isNull()) {
                const std::lock_guard<std::mutex> lock(failMutex);
                // Only a lower index replaces the record, so when several photos fail at once, the
                // earliest in the list is kept.
                if (i < failIndex) {
                    failIndex = i;
                    failText = error;
                }
                stop.store(true);
                return;
            }
            // fetch_add returns the old value, so finished counts this photo too.
            const int finished = done.fetch_add(1) + 1;
            if (control.PhotoDone)
                control.PhotoDone(i, finished, samples[std::size_t(i)]);
        },
        options);
    // Failure is checked before cancellation, so a failed photo is reported even when a cancel
    // also arrived.
    if (failIndex < total)
        throw Error(QStringLiteral("photo %1 (%2): %3").arg(failIndex).arg(paths[failIndex], failText));
    if (control.Cancel && control.Cancel->load())
        return std::nullopt;
    return samples;
}

namespace {

// The pair is one group of files (base/file_group.h): the journal and the lock lie beside LIB.
FileGroupPlace PhotoLibPlace(const QString& path)
{
    const QFileInfo info(path);
    return {path + QStringLiteral(".journal"), path + QStringLiteral(".lock"), path, info.absolutePath(),
            {info.fileName(), info.fileName() + kPhotoListSuffix}};
}

QStringList SplitListText(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // The last line ends with a line break like every other, which leaves one empty piece.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace

void WritePhotoLib(const QString& path, const PhotoLibContent& content)
{
    if (content.Count() > kMaxPhotos)
        throw Error(QStringLiteral("%1: %2 samples; the file holds at most %3").arg(path).arg(content.Count()).arg(kMaxPhotos));
    const FileGroupPlace place = PhotoLibPlace(path);
    // The lock object lives until the function returns, past the commit.
    const auto lock = LockFileGroup(place);
    FileGroupCommit group(place.Journal);
    // One sample at a time rather than a 50 MB buffer.
    group.WriteWith(path, [&](StagedFile& out) {
        for (const TPattern& sample : content.Samples) {
            ByteWriter w;
            WritePattern(w, sample);
            out.Write(w.data());
        }
        // Unused slots are zero-filled so that the file always has kPhotoLibFileBytes: 10 samples
        // leave 991 empty slots before the count.
        const QByteArray emptySlot(qsizetype(sizeof(TPattern)), '\0');
        for (int i = content.Count(); i < kMaxPhotos; ++i)
            out.Write(emptySlot);
        ByteWriter count;
        // The count goes last, at kPhotoLibCountOffset.
        count.i32(content.Count());
        out.Write(count.data());
    });

    QByteArray list;
    for (const QString& line : content.Paths) {
        list += StoredPhotoPath(line).toUtf8();
        // Every line ends with a line break, including the last, which SplitListText relies on
        // when reading.
        list += '\n';
    }
    group.Write(path + kPhotoListSuffix, list);
    // Both files are staged in the group before this single commit.
    group.Commit();
}

PhotoLibContent ReadPhotoLib(const QString& path)
{
    // Runs on the group before any check or read of its files.
    SettleFileGroup(PhotoLibPlace(path));
    CheckReadableFile(path, kPhotoLibFileBytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: cannot be opened (%2)").arg(path, file.errorString()));
    // The size is checked again on the opened file.
    if (file.size() != kPhotoLibFileBytes)
        throw Error(QStringLiteral("%1: %2 bytes; a photo library file has exactly %3").arg(path).arg(file.size()).arg(kPhotoLibFileBytes));
    if (!file.seek(kPhotoLibCountOffset))
        throw Error(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    // The count is read first because it decides how many samples follow.
    const QByteArray countBytes = file.read(4);
    ByteReader countReader(countBytes, path);
    const std::int32_t count = countReader.i32();
    if (count < 0 || count > kMaxPhotos)
        throw Error(QStringLiteral("%1: claims %2 photos; the file holds 0..%3").arg(path).arg(count).arg(kMaxPhotos));

    if (!file.seek(0))
        throw Error(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    // Only the counted samples are read; the zero slots after them are ignored, and a count of 0
    // reads nothing.
    const QByteArray sampleBytes = file.read(qint64(count) * qint64(sizeof(TPattern)));
    ByteReader reader(sampleBytes, path);
    PhotoLibContent content;
    content.Samples.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        content.Samples.push_back(ReadPattern(reader));
        const TPattern& s = content.Samples.back();
        // The search reads Width x Height of the planes, which hold 100 x 100.
        if (s.Width < 0 || s.Width > kPatternSide || s.Height < 0 || s.Height > kPatternSide)
            reader.fail(QStringLiteral("sample %1 claims %2 x %3 pixels; samples hold at most %4 x %4")
                            .arg(i)
                            .arg(s.Width)
                            .arg(s.Height)
                            .arg(kPatternSide));
    }

    const QString listPath = path + kPhotoListSuffix;
    CheckReadableFile(listPath, kMaxPhotoListBytes);
    QFile listFile(listPath);
    if (!listFile.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: cannot be opened (%2)").arg(listPath, listFile.errorString()));
    content.Paths = SplitListText(listFile.readAll());
    for (QString& line : content.Paths)
        line = ResolveListedPhotoPath(line, path);
    // Extra lines pass but too few do not: a count of 5 with 7 lines is accepted.
    if (content.Paths.size() < count)
        throw Error(QStringLiteral("%1: %2 lines; the library holds %3 photos").arg(listPath).arg(content.Paths.size()).arg(count));
    return content;
}

// Starts with empty content, so content_ is never null.
PhotoLibrary::PhotoLibrary() : content_(std::make_shared<const PhotoLibContent>()) {}

void PhotoLibrary::ChoosePhotos(const QStringList& paths)
{
    PhotoLibContent c;
    // No samples are kept, so CheckPhotoLibReady rejects the library until it is built again.
    c.Paths = StoredPhotoPaths(paths);
    Replace(std::move(c));
}

void PhotoLibrary::Replace(PhotoLibContent content)
{
    // Fewer samples than paths are allowed (a freshly chosen list has none), but more are not.
    if (content.Samples.size() > std::size_t(content.Paths.size()))
        throw Error(QStringLiteral("photo library: %1 samples for %2 photos").arg(content.Samples.size()).arg(content.Paths.size()));
    // A new object each time; holders of the previous pointer keep the old state unchanged.
    content_ = std::make_shared<const PhotoLibContent>(std::move(content));
    ++generation_;
}

bool PhotoLibrary::BuildPhotoLib(int side, const BuildControl& control)
{
    // Copied, so the paths stored with the samples are exactly the ones sampled, whatever replaces
    // the state meanwhile.
    const QStringList paths = content_->Paths;
    std::optional<std::vector<TPattern>> samples = BuildPhotoSamples(paths, side, control);
    // On cancel the state and generation stay as they were.
    if (!samples)
        return false;
    PhotoLibContent c;
    c.Paths = paths;
    c.Samples = std::move(*samples);
    Replace(std::move(c));
    return true;
}

void CheckPhotoLibReady(const PhotoLibContent& content)
{
    // With no samples, the message tells an empty list apart from a list that was never built.
    if (content.Count() == 0)
        throw Error(content.Paths.isEmpty()
                        ? QStringLiteral("The photo library is empty: add photos and build it, or load a library.")
                        : QStringLiteral("The photo library is not built: build it from its %1 photos, or load a library.")
                              .arg(content.Paths.size()));
    // A mismatch such as 5 lines for 3 samples means the samples no longer belong to the list.
    if (content.Paths.size() != content.Count())
        throw Error(QStringLiteral("The photo list has %1 lines but the library holds %2 samples: build the library again.")
                        .arg(content.Paths.size())
                        .arg(content.Count()));
}

} // namespace tess
