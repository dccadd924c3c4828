// tessarine-cli photolib and photo-mosaic on temporary folders: the library files, one line per
// region, the mosaic picture, and refusals that leave every file as it was.
#include "cli/photo_commands.h"
#include "cli_test_support.h"

#include "base/binary_io.h"
#include "cli/commands.h"
#include "imaging/photo_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace tess::cli {
namespace {

// Builds a test photo: a diagonal gradient from a to b filling every pixel, with a darker ellipse
// left of centre so each photo has some structure beyond the gradient.
QImage Painted(int w, int h, QColor a, QColor b)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QPainter p(&img);
    QLinearGradient grad(0, 0, w, h);
    grad.setColorAt(0, a);
    grad.setColorAt(1, b);
    p.fillRect(img.rect(), grad);
    p.setBrush(b.darker());
    p.drawEllipse(QPointF(w / 3.0, h / 2.0), w / 5.0, h / 4.0);
    return img;
}

// SetUp writes five 90 x 70 photos and a four-region project; lib is the library path the tests
// create with photolib.
class PhotoCommands : public ProjectFolderTest {
protected:
    void SetUp() override
    {
        // Six colours for five photos: photo i runs from colours[i] to colours[i + 1], so
        // neighbouring photos share one end colour.
        const QColor colours[] = {Qt::red, Qt::yellow, Qt::darkGreen, Qt::cyan, Qt::blue, Qt::magenta};
        for (int i = 0; i < 5; ++i) {
            photos << tmp.filePath(QStringLiteral("photo%1.png").arg(i));
            ASSERT_TRUE(Painted(90, 70, colours[i], colours[i + 1]).save(photos.back()));
        }
        // A 600 x 400 project cut into four regions by two lines across the frame.
        ASSERT_EQ(Cli({"new", dir, "--size", "600x400"}).status, 0);
        ASSERT_EQ(Cli({"draw", dir, "polyline", "0,200 600,200"}).status, 0);
        ASSERT_EQ(Cli({"draw", dir, "polyline", "300,0 300,400"}).status, 0);
        ASSERT_EQ(Cli({"trim", dir}).status, 0);
        // A 600 x 400 picture, the project's size, saved into the project folder as
        // mainsource_Ready.png before any mosaic run.
        ASSERT_TRUE(Painted(600, 400, Qt::yellow, Qt::blue).save(QDir(dir).filePath(QStringLiteral("mainsource_Ready.png"))));
    }

    QString lib = tmp.filePath(QStringLiteral("photos.lib"));
    QStringList photos;
};

TEST_F(PhotoCommands, PhotolibWritesTheLibraryAndItsList)
{
    // photolib takes the library path followed by the photos in order.
    const CommandResult r = RunCommand(RunPhotolib, QStringList{lib} + photos);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("photos 5\n"));
    const QByteArray bytes = ReadWholeFile(lib);
    ASSERT_EQ(bytes.size(), 50078032);
    std::int32_t count;
    // The photo count is read as the int32 in the file's last four bytes, at 50078032 - 4 =
    // 50078028.
    std::memcpy(&count, bytes.constData() + 50078028, 4);
    EXPECT_EQ(count, 5);
    // The .list file holds the photo paths in argument order, one per line, each ending in a line
    // feed; a later test indexes photos by this order.
    EXPECT_EQ(ReadWholeFile(lib + QStringLiteral(".list")), (photos.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    // An unreadable photo: the library already there stays as it was.
    const QByteArray listBefore = ReadWholeFile(lib + QStringLiteral(".list"));
    // The second photo, index 1, is missing, and the error must name it by that index.
    const CommandResult bad = RunCommand(RunPhotolib, QStringList{lib, photos[0], tmp.filePath(QStringLiteral("missing.png"))});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("photo 1 ("))) << bad.err.toStdString();
    // Both files from the earlier good run must be untouched by the failed one.
    EXPECT_EQ(ReadWholeFile(lib), bytes);
    EXPECT_EQ(ReadWholeFile(lib + QStringLiteral(".list")), listBefore);
    // A library path with no photos after it is refused.
    EXPECT_EQ(RunCommand(RunPhotolib, QStringList{lib}).status, 1); // no photo
}

TEST_F(PhotoCommands, PhotoMosaicRendersEveryRegionAndWritesThePicture)
{
    ASSERT_EQ(RunCommand(RunPhotolib, QStringList{lib} + photos).status, 0);
    const QString png = tmp.filePath(QStringLiteral("mosaic.png"));
    // --adjust 0.5 lies inside the 0..1 range the refusal test enforces; --out writes the picture.
    const CommandResult r = RunCommand(RunPhotoMosaic, {dir, "--lib", lib, "--adjust", "0.5", "--out", png});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four region lines, then one summary line.
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    // The summary counts distinct photos used (1 to 4 of the 5, as there are only four regions),
    // the highest use count of one photo, and a mean colour error with two decimals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^photos used [1-4] of 5, largest repeat [1-4] \\(photo [0-4]\\), mean colour error \\d+\\.\\d\\d$"))
                    .match(lines[4])
                    .hasMatch())
        << lines[4].toStdString();
    // Each region line gives the chosen photo index, a turn from 0 to 5 and an integer score.
    const QRegularExpression line(QStringLiteral("^region (\\d+) photo ([0-4]) turn ([0-5]) score (\\d+)$"));
    for (int k = 0; k < 4; ++k) {
        const QRegularExpressionMatch m = line.match(lines[k]);
        ASSERT_TRUE(m.hasMatch()) << lines[k].toStdString();
        EXPECT_EQ(m.captured(1).toInt(), k);
    }
    const QImage mosaic(png);
    ASSERT_EQ(mosaic.size(), QSize(600, 400));
    // The four quarters inside the border paths (inset 50) are covered; outside the frame nothing.
    for (const QPoint p : {QPoint(150, 120), QPoint(450, 120), QPoint(150, 300), QPoint(450, 300)})
        EXPECT_EQ(qAlpha(mosaic.pixel(p)), 255) << p.x() << "," << p.y();
    // (20, 20) lies outside the frame, so it must stay fully transparent.
    EXPECT_EQ(qAlpha(mosaic.pixel(20, 20)), 0);

    // A part of the range; start above end renders nothing.
    const CommandResult part = RunCommand(RunPhotoMosaic, {dir, "--lib", lib, "--range", "1:2"});
    ASSERT_EQ(part.status, 0) << part.err.toStdString();
    // Range 1:2 renders regions 1 and 2: two region lines plus the summary, three line feeds.
    EXPECT_EQ(part.out.count(QLatin1Char('\n')), 3);
    // Region 1 must get the same line as in the full run, so its choice is not changed by which
    // other regions are rendered alongside it.
    EXPECT_TRUE(part.out.startsWith(lines[1] + QLatin1Char('\n'))) << "the same choice as in the full run";
    const CommandResult none = RunCommand(RunPhotoMosaic, {dir, "--lib", lib, "--range", "2:1"});
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.out.isEmpty());
}

// The variety options and perceptual matching: one photo a region at most, every photo used
// once; and a photo that cannot be read fails the command, naming it, with nothing written.
TEST_F(PhotoCommands, PhotoMosaicLimitsTheRepeatsAndNamesMissingPhotos)
{
    ASSERT_EQ(RunCommand(RunPhotolib, QStringList{lib} + photos).status, 0);
    // --max-uses 1 allows each photo once, so the four regions must use four different photos of
    // the five.
    const CommandResult once = RunCommand(RunPhotoMosaic, {dir, "--lib", lib, "--max-uses", "1", "--min-distance", "10", "--colour-space", "lab"});
    ASSERT_EQ(once.status, 0) << once.err.toStdString();
    EXPECT_TRUE(once.out.contains(QStringLiteral("photos used 4 of 5, largest repeat 1 (photo "))) << once.out.toStdString();
    // --max-uses 0 sets no limit; this run only supplies the photo chosen for region 0.
    const CommandResult free = RunCommand(RunPhotoMosaic, {dir, "--lib", lib, "--max-uses", "0", "--colour-space", "rgb"});
    ASSERT_EQ(free.status, 0) << free.err.toStdString();

    // Every chosen photo gone (the first region's): the command fails and names it.
    const QRegularExpression first(QStringLiteral("^region 0 photo (\\d+) "), QRegularExpression::MultilineOption);
    // Library indices follow the photolib argument order, so the captured index picks the same
    // file out of photos.
    const int photo = first.match(free.out).captured(1).toInt();
    ASSERT_TRUE(QFile::remove(photos[photo]));
    const QString png = tmp.filePath(QStringLiteral("never.png"));
    const CommandResult missing = RunCommand(RunPhotoMosaic, {dir, "--lib", lib, "--max-uses", "0", "--out", png});
    EXPECT_EQ(missing.status, 1);
    // The message must name the unreadable file by its path, and the picture must not be written.
    EXPECT_TRUE(missing.err.contains(QStringLiteral("could not be drawn; these photos cannot be read: ") + photos[photo])) << missing.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(png));
}

TEST_F(PhotoCommands, PhotoMosaicRefusalsWriteNothing)
{
    ASSERT_EQ(RunCommand(RunPhotolib, QStringList{lib} + photos).status, 0);
    const QString emptyLib = tmp.filePath(QStringLiteral("empty.lib"));
    // An empty library, saved from a default PhotoLibrary, for the case that refuses a library
    // with no photos.
    PhotoLibrary().SavePhotoLib(emptyLib);
    const QString png = tmp.filePath(QStringLiteral("never.png"));
    struct Case {
        QStringList args;
        const char* message;
    };
    // Each case pairs bad arguments with a piece of the expected error text; most pass --out png
    // so the test can prove that no picture was written.
    const Case cases[] = {
        {{dir, "--lib", lib, "--range", "0:4", "--out", png}, "outside the project's regions 0..3"},
        {{dir, "--lib", lib, "--range", "-1:2", "--out", png}, "outside the project's regions"},
        {{dir, "--lib", lib, "--range", "1", "--out", png}, "expected A:B"},
        {{dir, "--lib", lib, "--adjust", "1.5", "--out", png}, "outside 0..1"},
        {{dir, "--lib", emptyLib, "--out", png}, "The photo library is empty"},
        {{dir, "--lib", tmp.filePath(QStringLiteral("nothing.lib")), "--out", png}, "nothing.lib"},
        {{dir, "--out", png}, "--lib is required"},
        {{dir, "--lib", lib, "--max-uses", "-1", "--out", png}, "--max-uses: -1 is negative"},
        {{dir, "--lib", lib, "--max-uses", "two", "--out", png}, "--max-uses"},
        {{dir, "--lib", lib, "--min-distance", "-5", "--out", png}, "--min-distance: -5 is not a distance"},
        {{dir, "--lib", lib, "--min-distance", "nan", "--out", png}, "--min-distance"},
        {{dir, "--lib", lib, "--colour-space", "hsv", "--out", png}, "--colour-space: expected rgb or lab, got \"hsv\""},
        {{dir, "--lib", lib, "--out", tmp.filePath(QStringLiteral("never.xyz"))}, "no picture format can be written"},
        {{tmp.filePath(QStringLiteral("noproject")), "--lib", lib, "--out", png}, "noproject"},
    };
    // Every refusal must exit 1, carry its message, print nothing and leave png unwritten.
    for (const Case& c : cases) {
        const CommandResult r = RunCommand(RunPhotoMosaic, c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(png));
    }
}

} // namespace
} // namespace tess::cli
