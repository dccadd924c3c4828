/*
 * Tests PhotoLibrary and its pair of files: a sample file, and a .list file of photo paths one per
 * line. The sample file is a fixed table of 1001 TPattern slots of 50028 bytes followed by a
 * 32-bit photo count, 50078032 bytes in all. A library is filled by ChoosePhotos, which drops the
 * samples, then BuildPhotoLib, which samples each photo's centre square and leaves the content as
 * it was on any failure or cancel. LoadPhotoLib refuses a bad size, count, list or sample and
 * keeps the earlier content and generation. Further tests cover path resolution, Qt's decoder
 * allocation limit, saves killed at each step and saves onto a full disk.
 */
#include "imaging/photo_library.h"
#include "imaging/photo_picture.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "photo_fixtures.h"
#include "../support/crash_steps.h"
#include "../support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace tess {
namespace {

using testing::PaintedPhoto;
using testing::WritePhotos;

// Takes a qint64 offset for positions such as 50078028 in the library file.
std::int32_t I32At(const QByteArray& bytes, qint64 offset)
{
    std::int32_t v;
    std::memcpy(&v, bytes.constData() + offset, 4);
    return v;
}

QByteArray PatternBytes(const TPattern& p)
{
    ByteWriter w;
    WritePattern(w, p);
    return w.take();
}

QByteArray FileBytes(const QString& path)
{
    // Uses EXPECT rather than ASSERT because gtest's ASSERT can only return from a void function;
    // after a failed open, readAll gives an empty array.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncate makes a shorter write replace the whole file, which the damage cases need when they
    // chop bytes off.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Three photos, built and saved as dir/lib and dir/lib.list.
struct SavedLibrary {
    // Removed together with its files when the fixture is destroyed.
    QTemporaryDir dir;
    QStringList photos;
    QString lib;
    PhotoLibrary library;

    SavedLibrary()
    {
        // Seeds 100, 101 and 102; the library is built at side 50 and saved at dir/lib, with
        // dir/lib.list beside it.
        photos = WritePhotos(dir, 3, 100);
        lib = dir.filePath(QStringLiteral("lib"));
        library.ChoosePhotos(photos);
        EXPECT_TRUE(library.BuildPhotoLib(50));
        library.SavePhotoLib(lib);
    }
};

TEST(PhotoLibrary, SampleIsTheCentreSquareReducedToTheSide)
{
    // A wide picture: red band, green centre square, blue band. The sample sees only green.
    QImage wide(300, 100, QImage::Format_ARGB32);
    // The left third is red, the middle third green 200 and the right third blue. The centre
    // square of a 300 x 100 picture is x 100..199, so every sampled pixel must be pure green.
    wide.fill(0xFFFF0000u);
    QPainter(&wide).fillRect(100, 0, 100, 100, QColor(0, 200, 0));
    QPainter(&wide).fillRect(200, 0, 100, 100, QColor(0, 0, 255));
    const auto s = std::make_unique<TPattern>(PhotoSample(wide, 50));
    EXPECT_EQ(s->Width, 50);
    EXPECT_EQ(s->Height, 50);
    // 50 x 50 = 2500 pixels, all counted since there is no mask.
    EXPECT_EQ(s->Count, 2500);
    for (int x : {0, 25, 49})
        for (int y : {0, 49}) {
            EXPECT_EQ(s->R[x][y], 0);
            EXPECT_EQ(s->G[x][y], 200);
            EXPECT_EQ(s->B[x][y], 0);
        }
    // A side of 101 exceeds the 100 x 100 planes of a TPattern.
    EXPECT_THROW(PhotoSample(wide, 101), Error);
}

TEST(PhotoLibrary, FileIsTheWholeSampleTableThenTheCountAndAListOfPaths)
{
    SavedLibrary s;
    const QByteArray bytes = FileBytes(s.lib);
    // 1001 slots x 50028 bytes = 50078028, plus the 4-byte count.
    ASSERT_EQ(bytes.size(), 50078032);
    EXPECT_EQ(I32At(bytes, 50078028), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bytes.mid(qsizetype(i) * 50028, 50028), PatternBytes(s.library.Sample(i))) << "sample " << i;
    // The slots past the count hold nothing.
    const QByteArray rest = bytes.mid(3 * 50028, 50078028 - 3 * 50028);
    // Slots 3 to 1000 are written as zeros rather than left out, so the file size does not depend
    // on the count.
    EXPECT_EQ(rest.count('\0'), rest.size());
    // The list is UTF-8 with one path per line, each line ending in a newline.
    EXPECT_EQ(FileBytes(s.lib + QStringLiteral(".list")), (s.photos.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    // Each sample is its photo's.
    for (int i = 0; i < 3; ++i) {
        const auto expected = std::make_unique<TPattern>(PhotoSample(QImage(s.photos[i]), 50));
        EXPECT_EQ(PatternBytes(s.library.Sample(i)), PatternBytes(*expected));
    }

    // A load must give back the same paths in the same order and the same samples byte for byte.
    PhotoLibrary loaded;
    loaded.LoadPhotoLib(s.lib);
    EXPECT_EQ(loaded.Paths(), s.photos);
    ASSERT_EQ(loaded.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PatternBytes(loaded.Sample(i)), PatternBytes(s.library.Sample(i)));
}

TEST(PhotoLibrary, AnEmptyLibraryStillWritesTheFullFile)
{
    QTemporaryDir dir;
    const QString lib = dir.filePath(QStringLiteral("empty"));
    // Even with no photos the full table and count are written, and the list is empty.
    PhotoLibrary().SavePhotoLib(lib);
    const QByteArray bytes = FileBytes(lib);
    ASSERT_EQ(bytes.size(), 50078032);
    EXPECT_EQ(I32At(bytes, 50078028), 0);
    EXPECT_TRUE(FileBytes(lib + QStringLiteral(".list")).isEmpty());
    PhotoLibrary loaded;
    loaded.LoadPhotoLib(lib);
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_TRUE(loaded.Paths().isEmpty());
}

TEST(PhotoLibrary, BadFilesAreRefusedAndTheLoadedLibraryStays)
{
    struct Case {
        const char* name;
        std::function<void(const QString& lib)> damage;
        const char* message; // part of the error text
    };
    // Overwrites the count that sits right after the sample table.
    const auto setCount = [](const QString& lib, std::int32_t count) {
        QByteArray bytes = FileBytes(lib);
        std::memcpy(bytes.data() + 50078028, &count, 4);
        WriteBytes(lib, bytes);
    };
    const Case cases[] = {
        {"one byte short", [](const QString& lib) { WriteBytes(lib, FileBytes(lib).chopped(1)); }, "50078031 bytes"},
        {"one byte long", [](const QString& lib) { WriteBytes(lib, FileBytes(lib) + '\0'); }, "50078033 bytes"},
        {"empty file", [](const QString& lib) { WriteBytes(lib, QByteArray()); }, "0 bytes"},
        {"count above the table", [&](const QString& lib) { setCount(lib, 1002); }, "1002 photos"},
        {"negative count", [&](const QString& lib) { setCount(lib, -1); }, "-1 photos"},
        {"list shorter than the count",
         [](const QString& lib) { WriteBytes(lib + QStringLiteral(".list"), QByteArray("a.png\nb.png\n")); }, "2 lines"},
        {"no list", [](const QString& lib) { QFile::remove(lib + QStringLiteral(".list")); }, ".list"},
        {"sample larger than the planes",
         [](const QString& lib) {
             QByteArray bytes = FileBytes(lib);
             const std::int32_t width = 101;
             // Sample 1 starts at 50028, and its Width is at 50016 within a pattern; 101 is one
             // more than a plane holds, so the error must name sample 1.
             std::memcpy(bytes.data() + 50028 + 50016, &width, 4); // sample 1's Width
             WriteBytes(lib, bytes);
         },
         "sample 1"},
    };
    // Loaded into each case's library first, so a refused load has earlier content to keep.
    SavedLibrary other; // the library that is loaded when a bad one is tried
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh pair, since every damage changes files on disk.
        SavedLibrary good;
        PhotoLibrary library;
        library.LoadPhotoLib(other.lib);
        // Content and Generation are taken before the bad load, and the refused load must change
        // neither.
        const auto before = library.Content();
        const std::uint64_t generation = library.Generation();

        c.damage(good.lib);
        try {
            library.LoadPhotoLib(good.lib);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            // Only part of the message is required, such as the actual byte count or the bad photo
            // count.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(library.Content(), before);
        EXPECT_EQ(library.Generation(), generation);
    }
}

TEST(PhotoLibrary, ListLinesBeyondTheCountLoadButTheRenderRefusesThem)
{
    SavedLibrary s;
    // Four CRLF lines against three samples: the carriage returns are stripped and every line is
    // kept.
    WriteBytes(s.lib + QStringLiteral(".list"), QByteArray("a.png\r\nb.png\r\nc.png\r\nd.png\r\n"));
    PhotoLibrary library;
    library.LoadPhotoLib(s.lib);
    // Relative lines (as lists written by older versions hold) are read against the library's folder.
    const QDir folder = QFileInfo(s.lib).absoluteDir();
    EXPECT_EQ(library.Paths(), (QStringList{folder.filePath("a.png"), folder.filePath("b.png"), folder.filePath("c.png"), folder.filePath("d.png")}));
    // Count follows the samples, 3, while Paths holds all four lines; only CheckPhotoLibReady
    // refuses the mismatch.
    EXPECT_EQ(library.Count(), 3);
    try {
        CheckPhotoLibReady(*library.Content());
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The photo list has 4 lines but the library holds 3 samples: build the library again.");
    }
}

// A library built from paths relative to the working folder stores them absolute and serves from
// any other working folder; a list of relative lines (as older versions wrote) is read against the
// library's own folder.
TEST(PhotoLibrary, PhotoPathsAreStoredAbsoluteAndOldRelativeListsReadAgainstTheLibrary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pics")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    PhotoLibrary library;
    // Chosen before the files exist, and building after they are written still succeeds;
    // pics/../pics/a.png ends up stored in its cleaned absolute form.
    library.ChoosePhotos({QStringLiteral("pics/../pics/a.png"), QStringLiteral("pics/b.png")});
    testing::PaintedPhoto(1, 60, 40).save(QStringLiteral("pics/a.png"));
    testing::PaintedPhoto(2, 60, 40).save(QStringLiteral("pics/b.png"));
    ASSERT_TRUE(library.BuildPhotoLib(50));
    library.SavePhotoLib(QStringLiteral("lib"));
    // Moving to another working folder shows that neither the saved list nor the reads depend on
    // it.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    const QStringList absolute{QDir(dir.path()).filePath(QStringLiteral("pics/a.png")), QDir(dir.path()).filePath(QStringLiteral("pics/b.png"))};
    EXPECT_EQ(QString::fromUtf8(FileBytes(dir.filePath(QStringLiteral("lib.list")))), absolute.join('\n') + '\n');
    const PhotoLibContent read = ReadPhotoLib(dir.filePath(QStringLiteral("lib")));
    EXPECT_EQ(read.Paths, absolute);
    for (const QString& p : read.Paths)
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();

    // A relative line is resolved against the library's folder, and an absolute line is kept as
    // written.
    WriteBytes(dir.filePath(QStringLiteral("lib.list")), QByteArray("pics/a.png\n/elsewhere/b.png\n"));
    EXPECT_EQ(ReadPhotoLib(dir.filePath(QStringLiteral("lib"))).Paths,
              (QStringList{absolute[0], QStringLiteral("/elsewhere/b.png")}));
    // Restores the working folder so that later tests in the process start where they expect.
    QDir::setCurrent(before);
}

TEST(PhotoLibrary, ChoosingPhotosEmptiesTheSamples)
{
    SavedLibrary s;
    PhotoLibrary library;
    library.LoadPhotoLib(s.lib);
    // Passes for the loaded three-photo library, so the refusals below come from choosing photos.
    CheckPhotoLibReady(*library.Content());

    library.ChoosePhotos({s.photos[1], s.photos[0]});
    EXPECT_EQ(library.Paths(), (QStringList{s.photos[1], s.photos[0]}));
    // Choosing keeps the new order of paths but drops every sample.
    EXPECT_EQ(library.Count(), 0);
    try {
        CheckPhotoLibReady(*library.Content());
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The photo library is not built: build it from its 2 photos, or load a library.");
    }
    // An empty choice gets its own message, distinct from the unbuilt one.
    library.ChoosePhotos({});
    try {
        CheckPhotoLibReady(*library.Content());
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "The photo library is empty: add photos and build it, or load a library.");
    }
}

TEST(PhotoLibrary, BuildTakesSamplesOnlyWhenEveryPhotoWasRead)
{
    QTemporaryDir dir;
    QStringList photos = WritePhotos(dir, 6, 7);
    PhotoLibrary library;
    library.ChoosePhotos(photos);
    ASSERT_TRUE(library.BuildPhotoLib(50));
    const auto built = library.Content();

    // Two unreadable photos: the first in the list is named, whatever thread met it first.
    QStringList bad = photos;
    // Photos 2 and 4 fail, one as junk bytes and one as a missing file. With several threads
    // either may fail first, yet the error must name photo 2, the earlier in the list.
    bad[4] = dir.filePath(QStringLiteral("missing.png"));
    WriteBytes(dir.filePath(QStringLiteral("junk.png")), QByteArray("not a picture"));
    bad[2] = dir.filePath(QStringLiteral("junk.png"));
    PhotoLibrary broken;
    broken.ChoosePhotos(bad);
    const auto chosen = broken.Content();
    for (int threads : {1, 3, 8}) {
        BuildControl control;
        control.Threads = threads;
        try {
            broken.BuildPhotoLib(50, control);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("photo 2 ("), std::string::npos) << e.what();
        }
        // A failed build leaves the content exactly as it was after choosing.
        EXPECT_EQ(broken.Content(), chosen);
    }

    // More photos than the file holds.
    PhotoLibrary tooMany;
    // 1002 paths are one more than the 1001 slots of the file's table.
    tooMany.ChoosePhotos(QStringList(1002, photos[0]));
    EXPECT_THROW(tooMany.BuildPhotoLib(50), Error);
    EXPECT_EQ(tooMany.Count(), 0);

    // Threads change nothing, and every photo is reported once.
    for (int threads : {1, 2, 5}) {
        PhotoLibrary again;
        again.ChoosePhotos(photos);
        // The set and the counter are guarded in case PhotoDone is called from several threads at
        // once.
        std::mutex m;
        std::set<int> seen;
        int lastDone = 0;
        BuildControl control;
        control.Threads = threads;
        control.PhotoDone = [&](int index, int done, const TPattern&) {
            const std::lock_guard<std::mutex> lock(m);
            seen.insert(index);
            // Calls may arrive out of order, so the largest done value is kept; it must reach 6,
            // one per photo.
            lastDone = std::max(lastDone, done);
        };
        ASSERT_TRUE(again.BuildPhotoLib(50, control));
        EXPECT_EQ(seen.size(), 6u);
        EXPECT_EQ(lastDone, 6);
        // Every thread count must give the same bytes as the default build above.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(PatternBytes(again.Sample(i)), PatternBytes(built->Samples[std::size_t(i)])) << threads << " threads, photo " << i;
    }
}

TEST(PhotoLibrary, CancelledBuildChangesNothing)
{
    QTemporaryDir dir;
    const QStringList photos = WritePhotos(dir, 4, 3);
    PhotoLibrary library;
    library.ChoosePhotos(photos);
    const auto chosen = library.Content();
    std::atomic<bool> cancel{false};
    BuildControl control;
    // With a single thread, cancel is set once two photos are done, so the build must return false
    // and leave the content untouched.
    control.Threads = 1;
    control.Cancel = &cancel;
    control.PhotoDone = [&](int, int done, const TPattern&) {
        if (done == 2)
            cancel = true;
    };
    EXPECT_FALSE(library.BuildPhotoLib(50, control));
    EXPECT_EQ(library.Content(), chosen);
}

TEST(PhotoLibrary, SaveIntoAMissingFolderFailsAndWritesNothing)
{
    SavedLibrary s;
    // The save fails, and no list file appears in the missing folder either.
    EXPECT_THROW(s.library.SavePhotoLib(s.dir.filePath(QStringLiteral("no/such/lib"))), Error);
    EXPECT_FALSE(QFile::exists(s.dir.filePath(QStringLiteral("no/such/lib.list"))));
}

// Qt's decoders refuse pictures above a process-wide allocation limit, by default 128 MB: less than
// one 48-megapixel photo. Here a limit of 1 MB stands for it, below these 4 MB photos: the photo
// readers must raise it themselves, not depend on a source picture having been loaded first.
TEST(PhotoLibrary, PhotosLargerThanTheDecodersDefaultLimitAreRead)
{
    QTemporaryDir dir;
    const QStringList photos = WritePhotos(dir, 2, 31, 1200, 900);
    const int before = QImageReader::allocationLimit();
    // Qt's limit is in megabytes, so 1 is far below one decoded 1200 x 900 ARGB picture.
    QImageReader::setAllocationLimit(1);
    std::optional<std::vector<TPattern>> samples;
    QString buildError;
    try {
        samples = BuildPhotoSamples(photos, 50);
    } catch (const Error& e) {
        buildError = e.message();
    }
    // Set again because the build may have raised it, so ReadPhotoSquare must raise it on its own
    // too.
    QImageReader::setAllocationLimit(1);
    QString squareError;
    const QImage square = ReadPhotoSquare(photos[1], 0, squareError);
    // The old limit is restored before any ASSERT can end the test early.
    QImageReader::setAllocationLimit(before);

    ASSERT_TRUE(samples.has_value()) << buildError.toStdString();
    EXPECT_EQ(samples->size(), 2u);
    // The centre square of a 1200 x 900 photo is 900 x 900.
    EXPECT_EQ(square.size(), QSize(900, 900)) << squareError.toStdString();
}

// The sample file fails only at its last bytes, which stay in the write buffer until the end: the
// earlier pair must stay as it was, not the new list beside the old samples.
TEST(PhotoLibrary, ASaveKilledAtAnyStepLeavesTheOldOrTheNewPair)
{
    const testing::SkipSyncs fast;
    SavedLibrary s;
    const auto pair = [&] { return std::make_pair(FileBytes(s.lib), FileBytes(s.lib + kPhotoListSuffix)); };
    const auto before = pair();
    PhotoLibrary two;
    two.ChoosePhotos(s.photos.mid(1, 2));
    ASSERT_TRUE(two.BuildPhotoLib(50));
    // Runs one full save while recording its steps; the loop then kills a save at each of those
    // steps in turn.
    const QStringList steps = testing::StepsOf([&] { two.SavePhotoLib(s.lib); });
    const auto after = pair();
    ASSERT_NE(after, before);
    for (int n = 0; n < steps.size(); ++n) {
        SCOPED_TRACE(steps[n].toStdString());
        // Each round starts again from the old three-photo pair.
        s.library.SavePhotoLib(s.lib);
        EXPECT_TRUE(testing::RunKilledAtStep([&] { two.SavePhotoLib(s.lib); }, n));
        const PhotoLibContent read = ReadPhotoLib(s.lib); // settles the pair first
        const auto now = pair();
        EXPECT_TRUE(now == before || now == after);
        // The count shows which pair was read: 3 for the old one, 2 for the new one.
        EXPECT_EQ(read.Count(), now == before ? 3 : 2);
        // A dead writer's lock file may stay until the next writer takes it over: it is stale.
        QStringList names = testing::FilesIn(s.dir.path()).filter(QRegularExpression(QStringLiteral("^lib(?!\\.lock$)")));
        // Apart from the lock file, only the two files of the pair may remain; no temporary file
        // may be left behind.
        EXPECT_EQ(names, (QStringList{QStringLiteral("lib"), QStringLiteral("lib.list")}));
    }
}

TEST(PhotoLibrary, ASaveOntoAFullDiskLeavesTheEarlierPairAsItWas)
{
    SavedLibrary s;
    const QByteArray samplesBefore = FileBytes(s.lib);
    const QByteArray listBefore = FileBytes(s.lib + kPhotoListSuffix);
    PhotoLibrary two;
    two.ChoosePhotos(s.photos.mid(0, 2));
    ASSERT_TRUE(two.BuildPhotoLib(50));
    bool refused = false;
    {
        // The limit is two bytes below kPhotoLibFileBytes, so the sample file cannot be written to
        // its end and the save must fail.
        const testing::FileSizeLimit full(rlim_t(kPhotoLibFileBytes - 2));
        try {
            two.SavePhotoLib(s.lib);
        } catch (const Error&) {
            refused = true;
        }
    }
    // The limit is lifted when full leaves its scope, before the files are read back.
    EXPECT_TRUE(refused);
    EXPECT_EQ(FileBytes(s.lib + kPhotoListSuffix), listBefore);
    // EXPECT_TRUE with == avoids printing two 50 MB arrays if the check fails.
    EXPECT_TRUE(FileBytes(s.lib) == samplesBefore);
}

} // namespace
} // namespace tess
