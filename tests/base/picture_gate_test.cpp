/*
 * Tests ReadCheckedPicture and PictureMemory. A header claiming more pixels than allowed, or a
 * file whose pixel data is cut short, must be refused with a PictureError that names the file,
 * while whole PNG, JPEG, BMP and GIF files decode to ARGB32. Each case is written to disk, and
 * peak resident memory is compared before and after to show that nothing was decoded at the
 * claimed size. PictureMemory shares out a decode budget: shares that together exceed
 * kPictureMemoryBudget wait for each other, and a share above the whole budget still runs when it
 * is alone.
 */
#include "base/binary_io.h"
#include "base/picture_gate.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/resource.h>

using namespace tess;

namespace {

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// Pseudo-random pixels from a linear congruential step seeded with 12345, so every run encodes the
// same bytes.
QImage Noise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, (s = s * 1664525u + 1013904223u) >> 8);
    return img;
}

// Writes v as two bytes, low byte first, at positions at and at + 1, which must already exist in
// b.
void Le16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// A GIF of w x h pixels whose frame holds a single code: the fuzzer's bomb in its smallest form.
QByteArray GifClaiming(int w, int h)
{
    QByteArray b("GIF89a");
    // Seven zero bytes follow the six-byte signature; the width is written over them at 6 and the
    // height at 8.
    b += QByteArray(7, '\0');
    Le16(b, 6, w);
    Le16(b, 8, h);
    b[10] = char(0x80); // a global table of two colours
    b += QByteArray::fromHex("000000FFFFFF");
    b += QByteArray::fromHex("2C000000000100010000"); // the frame, as large as the screen
    // The frame's width and height sit 5 and 3 bytes before the end of the bytes just appended,
    // and are set equal to the screen's.
    Le16(b, b.size() - 5, w);
    Le16(b, b.size() - 3, h);
    b += QByteArray::fromHex("0202440100"); // code size 2, one sub-block, end
    b += char(0x3B);
    return b;
}

// A BMP header of w x h pixels at 24 bits with no pixel data after it.
QByteArray BmpClaiming(int w, int h)
{
    // 154 bytes in all with no pixel rows, so any claimed size above zero is short of data; the
    // width goes at 18 and the height at 22.
    QByteArray b(154, '\0');
    b[0] = 'B';
    b[1] = 'M';
    const auto u32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    u32(2, 154);
    u32(10, 54);
    u32(14, 40);
    u32(18, quint32(w));
    u32(22, quint32(h));
    b[26] = 1;
    b[28] = 24;
    return b;
}

long MaxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss is the peak so far, in kilobytes on Linux; it never falls, so a difference shows
    // only a new peak.
    return u.ru_maxrss;
}

} // namespace

TEST(PictureGate, RefusesBombsAndPicturesWhosePixelsAreNotAllThere)
{
    const QByteArray png = Encoded(Noise(64, 48), "PNG");
    const QByteArray jpeg = Encoded(Noise(64, 48), "JPEG");
    const QByteArray bmp = Encoded(Noise(64, 48), "BMP");
    const QByteArray gif = GifClaiming(40, 30);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason; // nullptr: accepted
    } cases[] = {
        {"whole PNG", png, nullptr},
        {"whole JPEG", jpeg, nullptr},
        {"whole BMP", bmp, nullptr},
        {"small GIF", gif, nullptr},
        {"GIF bomb, 22000 x 22000 in 31 bytes", GifClaiming(22000, 22000), "22000 x 22000 pixels; at most 150 million"},
        {"GIF within the limits, too few bytes", GifClaiming(12000, 12000), "not all there"},
        {"154-byte BMP claiming 12000 x 12000", BmpClaiming(12000, 12000), "not all there"},
        {"BMP claiming 100 x 100", BmpClaiming(100, 100), "not all there"},
        {"PNG without its end", png.left(png.size() - 20), "not all there"},
        {"JPEG without its end", jpeg.left(jpeg.size() - 30), "not all there"},
        {"BMP without its last rows", bmp.left(bmp.size() - 200), "not all there"},
        {"GIF without its trailer and data", gif.left(gif.size() - 4), "not all there"},
        {"text", QByteArray("no picture here\n"), "not a picture"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses one file name, so WriteFileAtomic replaces the previous case's bytes.
        const QString path = dir.filePath(QStringLiteral("picture"));
        WriteFileAtomic(path, c.bytes);
        const long rssBefore = MaxRssKb();
        try {
            const QImage image = ReadCheckedPicture(path);
            EXPECT_EQ(c.reason, nullptr) << "accepted";
            EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        } catch (const PictureError& e) {
            ASSERT_NE(c.reason, nullptr) << e.what();
            EXPECT_TRUE(e.Reason().contains(QLatin1String(c.reason))) << e.what();
            EXPECT_TRUE(e.message().startsWith(path + QStringLiteral(": "))) << e.what();
        }
        // Nothing was decoded at the claimed size.
        EXPECT_LT(MaxRssKb() - rssBefore, 64 * 1024);
        // Every share of the decode budget has been returned, whether the picture was accepted or
        // refused.
        EXPECT_EQ(PictureMemory::InUse(), 0);
    }
}

TEST(PictureGate, DecodesBeyondTheBudgetWaitForEachOther)
{
    // Two shares of three quarters each make 1.5 budgets, so the thread's share must wait for the
    // first.
    const qint64 most = kPictureMemoryBudget * 3 / 4;
    std::atomic<bool> second{false};
    std::thread t;
    {
        const PictureMemory first(most);
        t = std::thread([&] {
            const PictureMemory share(most);
            second = true;
        });
        // A small share still fits beside the first.
        { const PictureMemory small(kPictureMemoryBudget / 8); }
        // Gives the thread time to run; had it not waited for the budget, second would already be
        // true.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(second.load());
    }
    // first was released at the end of the block above, which lets the thread's share through.
    t.join();
    EXPECT_TRUE(second.load());
    // A share larger than the whole budget runs alone rather than never.
    { const PictureMemory huge(kPictureMemoryBudget * 2); }
    EXPECT_EQ(PictureMemory::InUse(), 0);
}
