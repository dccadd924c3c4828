// tessarine-cli source: a picture into a project folder, with the default centred crop or a given
// one; every refused call leaves the folder's files as they were.
#include "cli/commands.h"
#include "cli_test_support.h"
#include "cli/source_command.h"

#include "base/binary_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace tess::cli {
namespace {

bool Near(QRgb a, QRgb b, int tol = 10)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol && qAlpha(a) == qAlpha(b);
}

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;

class SourceCommand : public ProjectFolderTest {
protected:
    QString picture = tmp.filePath(QStringLiteral("photo.png"));
    QString org() const { return file(QStringLiteral("mainsource_org.png")); }
    QString ready() const { return file(QStringLiteral("mainsource_Ready.png")); }

    // 400 x 300: a red band 50 wide on the left, green in the middle, a blue band on the right.
    void SetUp() override
    {
        ASSERT_EQ(Cli({"new", dir, "--size", "1000x1000"}).status, 0);
        QImage img(400, 300, QImage::Format_ARGB32);
        img.fill(kGreen);
        QPainter p(&img);
        p.fillRect(QRect(0, 0, 50, 300), QColor::fromRgba(kRed));
        p.fillRect(QRect(350, 0, 50, 300), QColor::fromRgba(kBlue));
        p.end();
        ASSERT_TRUE(img.save(picture));
    }
};

TEST_F(SourceCommand, DefaultCropIsTheLargestCentredProjectShape)
{
    EXPECT_EQ(DefaultSourceCrop(400, 300, 1000, 1000), (TRectF{50, 0, 350, 300}));
    EXPECT_EQ(DefaultSourceCrop(400, 300, 2000, 1000), (TRectF{0, 50, 400, 250}));

    const CommandResult r = Cli({"source", dir, picture});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("picture: 400x300\ncrop: 50,0,350,300\nready: 1000x1000\n"));
    const QImage o(org());
    EXPECT_EQ(o.convertToFormat(QImage::Format_ARGB32), QImage(picture).convertToFormat(QImage::Format_ARGB32));
    const QImage rd(ready());
    ASSERT_EQ(rd.size(), QSize(1000, 1000));
    // The red and blue bands lie outside the crop: the ready picture is green to its edges.
    for (QPoint p : {QPoint(0, 0), QPoint(999, 0), QPoint(0, 999), QPoint(999, 999), QPoint(500, 500)})
        EXPECT_TRUE(Near(rd.pixel(p), kGreen)) << p.x() << "," << p.y();
}

TEST_F(SourceCommand, AGivenCropIsScaledToTheProjectSize)
{
    const CommandResult r = Cli({"source", dir, picture, "--crop", "0,0,100,100"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage rd(ready());
    ASSERT_EQ(rd.size(), QSize(1000, 1000));
    EXPECT_TRUE(Near(rd.pixel(10, 500), kRed));   // picture x = 1
    EXPECT_TRUE(Near(rd.pixel(480, 500), kRed));  // picture x = 48
    EXPECT_TRUE(Near(rd.pixel(520, 500), kGreen)); // picture x = 52
    EXPECT_TRUE(Near(rd.pixel(990, 10), kGreen));

    // The info command still reads the folder.
    EXPECT_EQ(Cli({"info", dir}).status, 0);
}

TEST_F(SourceCommand, RefusedCallsChangeNoFile)
{
    ASSERT_EQ(Cli({"source", dir, picture}).status, 0);
    const QByteArray orgBefore = ReadWholeFile(org());
    const QByteArray readyBefore = ReadWholeFile(ready());
    const QString notPicture = tmp.filePath(QStringLiteral("notes.png"));
    WriteFileAtomic(notPicture, "plain text");

    struct Case {
        QStringList args;
        const char* message; // part of the error
    };
    const Case cases[] = {
        {{"source", dir, picture, "--crop", "0,0,500,100"}, "leaves the 400 x 300 picture"},
        {{"source", dir, picture, "--crop", "-1,0,100,100"}, "leaves"},
        {{"source", dir, picture, "--crop", "100,100,50,150"}, "at least one pixel"},
        {{"source", dir, picture, "--crop", "10,10,10.5,100"}, "at least one pixel"},
        {{"source", dir, picture, "--crop", "1,2,3"}, "expected L,T,R,B"},
        {{"source", dir, picture, "--crop", "a,b,c,d"}, "expected a number"},
        {{"source", dir, notPicture}, "Loading bitmap failed ("},
        {{"source", dir, tmp.filePath(QStringLiteral("missing.png"))}, "no such picture file"},
        {{"source", tmp.filePath(QStringLiteral("nothing")), picture}, "no such project folder"},
        {{"source", tmp.path(), picture}, "Prjcfg.dat is missing"},
        {{"source", dir}, ""},
    };
    for (const Case& c : cases) {
        const CommandResult r = Cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("tessarine-cli: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_EQ(ReadWholeFile(org()), orgBefore);
        EXPECT_EQ(ReadWholeFile(ready()), readyBefore);
    }
}

TEST_F(SourceCommand, AFailedSecondWriteRestoresTheFirstFile)
{
    ASSERT_EQ(Cli({"source", dir, picture}).status, 0);
    const QByteArray orgBefore = ReadWholeFile(org());
    // A folder in place of the ready picture cannot be replaced by a file.
    ASSERT_TRUE(QFile::remove(ready()));
    ASSERT_TRUE(QDir().mkpath(ready()));
    QImage other(64, 48, QImage::Format_ARGB32);
    other.fill(kBlue);
    const QString otherPath = tmp.filePath(QStringLiteral("other.png"));
    ASSERT_TRUE(other.save(otherPath));
    EXPECT_EQ(Cli({"source", dir, otherPath}).status, 1);
    EXPECT_EQ(ReadWholeFile(org()), orgBefore);

    // Without an earlier picture the new first file is taken away again.
    ASSERT_TRUE(QFile::remove(org()));
    EXPECT_EQ(Cli({"source", dir, otherPath}).status, 1);
    EXPECT_FALSE(QFileInfo::exists(org()));
}

TEST_F(SourceCommand, TheOriginalFileKeepsAPngsOwnBytesAndAnotherFormatsPixels)
{
    // A PNG (even under another extension) is stored as it came: same bytes, same pixels.
    const QString disguised = tmp.filePath(QStringLiteral("photo.data"));
    ASSERT_TRUE(QFile::copy(picture, disguised));
    ASSERT_EQ(Cli({"source", dir, disguised}).status, 0);
    EXPECT_EQ(ReadWholeFile(org()), ReadWholeFile(picture));

    // A JPEG is decoded once and stored as a PNG of exactly the decoded pixels.
    const QString jpeg = tmp.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QImage(picture).save(jpeg, "JPG", 70));
    const CommandResult r = Cli({"source", dir, jpeg});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(ReadWholeFile(org()).startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(QImage(org()).convertToFormat(QImage::Format_ARGB32), QImage(jpeg).convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(QImage(ready()).size(), QSize(1000, 1000));
}

} // namespace
} // namespace tess::cli
