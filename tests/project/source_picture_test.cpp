// Reading source pictures (undecodable files, absurd headers, decoding by content) and the edge
// layer made from a ready picture.
#include "project/source_picture.h"

#include "base/binary_io.h"
#include "base/error.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tess {
namespace {

QString LoadError(const QString& path)
{
    try {
        LoadPictureFile(path);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// A BMP header (14 + 40 bytes) for a 24-bit picture of w x h pixels, with no pixel data after it.
QByteArray BmpHeader(qint32 w, qint32 h)
{
    ByteWriter b;
    const auto u16 = [&b](quint16 v) {
        b.u8(std::uint8_t(v & 0xFF));
        b.u8(std::uint8_t(v >> 8));
    };
    b.u8('B');
    b.u8('M');
    b.i32(54 + 100); // file size as claimed
    b.i32(0);
    b.i32(54); // pixel data offset
    b.i32(40); // info header size
    b.i32(w);
    b.i32(h);
    u16(1);  // planes
    u16(24); // bits per pixel
    b.i32(0);  // no compression
    b.i32(0);
    b.i32(2835);
    b.i32(2835);
    b.i32(0);
    b.i32(0);
    return b.take();
}

std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= std::uint8_t(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void BigEndian(QByteArray& b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xFF));
}

// A real PNG of 2 x 2 pixels whose header (IHDR, with a valid checksum) claims w x h.
QByteArray PngClaiming(std::uint32_t w, std::uint32_t h)
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    // Signature (8), IHDR length (4), "IHDR" (4), width at 16, height at 20, ..., CRC at 29.
    QByteArray chunk = png.mid(12, 17);
    QByteArray sizes;
    BigEndian(sizes, w);
    BigEndian(sizes, h);
    chunk.replace(4, 8, sizes);
    QByteArray crc;
    BigEndian(crc, Crc32(chunk));
    png.replace(12, 17, chunk);
    png.replace(29, 4, crc);
    return png;
}

TEST(LoadPictureFile, ReadsByContentAsArgb32)
{
    QTemporaryDir tmp;
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buffer, "PNG"));
    // The extension says JPEG; the content decides.
    const QString path = tmp.filePath(QStringLiteral("photo.jpg"));
    WriteFileAtomic(path, png);
    const QImage loaded = LoadPictureFile(path);
    EXPECT_EQ(loaded.size(), QSize(30, 20));
    EXPECT_EQ(loaded.format(), QImage::Format_ARGB32);
    EXPECT_EQ(loaded.pixel(5, 5), 0xFF0AC81Eu);
}

TEST(LoadPictureFile, RefusesWhatIsNotAPictureWithTheLoaderMessage)
{
    QTemporaryDir tmp;
    const QString text = tmp.filePath(QStringLiteral("notes.png"));
    WriteFileAtomic(text, "this is not a picture\n");
    EXPECT_EQ(LoadError(text), QStringLiteral("Loading bitmap failed (%1).").arg(text));

    const QString missing = tmp.filePath(QStringLiteral("missing.png"));
    EXPECT_EQ(LoadError(missing), QStringLiteral("Loading bitmap failed (%1).").arg(missing));

    // A valid header with its pixels cut off.
    const QString cut = tmp.filePath(QStringLiteral("cut.bmp"));
    WriteFileAtomic(cut, BmpHeader(64, 64));
    EXPECT_TRUE(LoadError(cut).startsWith(QStringLiteral("Loading bitmap failed (")));
}

TEST(LoadPictureFile, RefusesAnAbsurdSizeBeforeDecoding)
{
    QTemporaryDir tmp;
    struct Case {
        std::uint32_t w, h;
    };
    // Far too many pixels; a side beyond the limit; more than the limit in a square.
    for (const Case c : {Case{100000, 100000}, Case{40000, 10}, Case{12500, 12500}}) {
        const QString path = tmp.filePath(QStringLiteral("huge.png"));
        WriteFileAtomic(path, PngClaiming(c.w, c.h));
        const QString message = LoadError(path);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Loading bitmap failed (%1).").arg(path))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("%1 x %2").arg(c.w).arg(c.h))) << message.toStdString();
    }
    // The same header with its true size decodes.
    const QString path = tmp.filePath(QStringLiteral("small.png"));
    WriteFileAtomic(path, PngClaiming(2, 2));
    EXPECT_EQ(LoadPictureFile(path).size(), QSize(2, 2));

    // Other formats' headers are refused too, by the decoder's own checks or by the limit.
    const QString bmp = tmp.filePath(QStringLiteral("huge.bmp"));
    WriteFileAtomic(bmp, BmpHeader(100000, 100000));
    EXPECT_TRUE(LoadError(bmp).startsWith(QStringLiteral("Loading bitmap failed (%1).").arg(bmp)));
}

TEST(EdgeLayerBitmap, StepGivesEdgesInsideAnUntouchedBorder)
{
    QImage ready(40, 30, QImage::Format_ARGB32);
    ready.fill(0xFF000000u);
    QPainter p(&ready);
    p.fillRect(QRect(20, 0, 20, 30), Qt::white);
    p.end();
    const QImage edges = EdgeLayerBitmap(ready);
    ASSERT_EQ(edges.size(), ready.size());
    EXPECT_EQ(edges.pixel(19, 10), 0xFF000000u); // next to the step
    EXPECT_EQ(edges.pixel(20, 10), 0xFF000000u);
    EXPECT_EQ(edges.pixel(10, 10), 0x00000000u); // uniform: transparent
    EXPECT_EQ(edges.pixel(0, 10), kEdgeLayerClear); // border keeps the clear value
    EXPECT_EQ(edges.pixel(20, 29), kEdgeLayerClear);
}

TEST(PngBytes, EncodesLosslessly)
{
    QImage img(7, 5, QImage::Format_ARGB32);
    img.fill(0x80112233u);
    const QImage back = QImage::fromData(PngBytes(img, QStringLiteral("x.png")), "PNG").convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(back, img);
    EXPECT_THROW(PngBytes(QImage(), QStringLiteral("x.png")), Error);
}

} // namespace
} // namespace tess
