#include "imaging/bitmap_ops.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tess {
namespace {

QImage Filled(int w, int h, AlphaColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

AlphaColor At(const QImage& img, int x, int y) { return img.pixel(x, y); }

// A picture whose quadrants are red, green (top) and blue, white (bottom).
QImage Quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(0xFFFF0000u));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0xFF00FF00u));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0xFF0000FFu));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(0xFFFFFFFFu));
    return img;
}

TEST(OffsetRGB, MovesEachChannelClampedAndKeepsAlpha)
{
    struct Case {
        AlphaColor in;
        int dR, dG, dB;
        AlphaColor want;
    };
    const Case cases[] = {
        {0x80102030u, 5, -20, 300, 0x80150CFFu},
        {0xFFFFFFFFu, -300, 0, -1, 0xFF00FFFEu},
        {0x00FFFFFFu, 0, 0, 0, 0x00FFFFFFu},
        {0x01000000u, 255, 255, 255, 0x01FFFFFFu},
    };
    for (const Case& c : cases) {
        QImage img = Filled(3, 2, c.in);
        OffsetRGB(img, c.dR, c.dG, c.dB);
        EXPECT_EQ(At(img, 0, 0), c.want) << std::hex << c.in;
        EXPECT_EQ(At(img, 2, 1), c.want) << std::hex << c.in;
    }
    // A bitmap in another format is handled as ARGB32.
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(0xFF102030u);
    OffsetRGB(rgb, 1, 1, 1);
    EXPECT_EQ(rgb.format(), QImage::Format_ARGB32);
    EXPECT_EQ(At(rgb, 1, 1), 0xFF112131u);
}

TEST(AverageColor, AveragesTheEightByEightReductionOrItsCentre)
{
    // A single pixel comes back as itself, opaque.
    const TColor5 one = AverageColor(Filled(1, 1, 0xFF336699u), false);
    EXPECT_EQ(one, (TColor5{0x33, 0x66, 0x99, 255, FloatLuma(0x33, 0x66, 0x99)}));

    // 8 x 8: a white ring round a black centre. All 64: 28 white -> 255 * 28 / 64 = 111.56 -> 112.
    QImage ring = Filled(8, 8, 0xFFFFFFFFu);
    {
        QPainter p(&ring);
        p.fillRect(1, 1, 6, 6, Qt::black);
    }
    EXPECT_EQ(AverageColor(ring, true), (TColor5{0, 0, 0, 255, 0}));
    EXPECT_EQ(AverageColor(ring, false), (TColor5{112, 112, 112, 255, 112}));

    // Red and blue halves of a 16 x 16 picture: 127.5 rounds to even, 128.
    QImage halves = Filled(16, 16, 0xFFFF0000u);
    {
        QPainter p(&halves);
        p.fillRect(8, 0, 8, 16, QColor(0xFF0000FFu));
    }
    const TColor5 mix = AverageColor(halves, false);
    EXPECT_EQ(mix.R, 128);
    EXPECT_EQ(mix.G, 0);
    EXPECT_EQ(mix.B, 128);
    EXPECT_EQ(mix.L, FloatLuma(128, 0, 128));

    // Nothing to average.
    EXPECT_EQ(AverageColor(QImage(), true), (TColor5{0, 0, 0, 255, 0}));
}

TEST(MaskToAlpha, TheMasksBlueBecomesTheTargetsAlpha)
{
    struct Case {
        AlphaColor mask, target, want;
    };
    const Case cases[] = {
        {0xFF000000u, 0xFF123456u, 0x00000000u}, // opaque black mask: blue 0 clears the pixel
        {0x000000FFu, 0x00123456u, 0xFF123456u}, // the mask's own alpha plays no part
        {0xFFFFFF80u, 0xFF123456u, 0x80123456u},
        {0xFF0000FFu, 0x10ABCDEFu, 0xFFABCDEFu},
    };
    for (const Case& c : cases) {
        QImage target = Filled(2, 2, c.target);
        MaskToAlpha(Filled(2, 2, c.mask), target);
        EXPECT_EQ(At(target, 1, 1), c.want) << std::hex << c.mask;
    }
    // A mask larger than the target covers what they share and writes nothing beyond.
    QImage target = Filled(2, 3, 0xFF123456u);
    MaskToAlpha(Filled(5, 5, 0xFF000040u), target);
    EXPECT_EQ(target.size(), QSize(2, 3));
    EXPECT_EQ(At(target, 1, 2), 0x40123456u);
}

TEST(RotateBitmap, ZeroOrNonFiniteAnglesLeaveTheBitmapAlone)
{
    const QImage original = Quadrants(10, 6);
    for (float angle : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        QImage img = original;
        RotateBitmap(img, angle);
        EXPECT_EQ(img, original) << angle;
    }
}

TEST(RotateBitmap, GrowsTheCanvasToTheTurnedPicture)
{
    // 100 x 100 by 60 degrees: 100 (cos 60 + sin 60) = 136.6, truncated; the corners of the new
    // canvas are outside the turned picture, the centre keeps its colour.
    QImage img = Filled(100, 100, 0xFF2080C0u);
    RotateBitmap(img, float(kPi / 3));
    ASSERT_EQ(img.size(), QSize(136, 136));
    for (QPoint corner : {QPoint(0, 0), QPoint(135, 0), QPoint(0, 135), QPoint(135, 135)})
        EXPECT_EQ(At(img, corner.x(), corner.y()), 0x00000000u) << corner.x() << "," << corner.y();
    EXPECT_EQ(At(img, 68, 68), 0xFF2080C0u);
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
}

TEST(RotateBitmap, PositiveAnglesTurnClockwiseOnScreen)
{
    // Left half red, right half blue, 100 x 60; a quarter turn clockwise puts red on top in a
    // 60 x 100 canvas.
    QImage img = Filled(100, 60, 0xFF0000FFu);
    {
        QPainter p(&img);
        p.fillRect(0, 0, 50, 60, QColor(0xFFFF0000u));
    }
    RotateBitmap(img, float(kPi / 2));
    ASSERT_EQ(img.size(), QSize(60, 100));
    EXPECT_EQ(At(img, 30, 20), 0xFFFF0000u);
    EXPECT_EQ(At(img, 5, 45), 0xFFFF0000u);
    EXPECT_EQ(At(img, 30, 80), 0xFF0000FFu);
    EXPECT_EQ(At(img, 55, 55), 0xFF0000FFu);
}

TEST(StretchBitmap, DrawsTheWholeSourceOverTheWholeTarget)
{
    const QImage source = Quadrants(20, 20);
    QImage target = Filled(3, 3, 0xFF777777u);
    StretchBitmap(source, target, 40, 10);
    ASSERT_EQ(target.size(), QSize(40, 10));
    EXPECT_EQ(At(target, 5, 2), 0xFFFF0000u);
    EXPECT_EQ(At(target, 35, 2), 0xFF00FF00u);
    EXPECT_EQ(At(target, 5, 8), 0xFF0000FFu);
    EXPECT_EQ(At(target, 35, 8), 0xFFFFFFFFu);

    // Source and target may be the same bitmap.
    QImage same = Quadrants(20, 20);
    StretchBitmap(same, same, 10, 40);
    ASSERT_EQ(same.size(), QSize(10, 40));
    EXPECT_EQ(At(same, 1, 5), 0xFFFF0000u);
    EXPECT_EQ(At(same, 8, 35), 0xFFFFFFFFu);
}

TEST(ScaleToFill, CropsTheCentreToTheTargetsShape)
{
    struct Case {
        int ws, hs, w, h;
        FillCrop want;
    };
    const Case cases[] = {
        {200, 100, 50, 50, {50, 0, 150, 100}},
        {100, 200, 50, 50, {0, 50, 100, 150}},
        {300, 100, 60, 40, {75, 0, 225, 100}},
        {100, 100, 30, 30, {0, 0, 100, 100}},
        {101, 100, 50, 50, {0.5f, 0, 100.5f, 100}},
        {100, 100, 8, 2, {0, 37.5f, 100, 62.5f}},
    };
    for (const Case& c : cases) {
        const FillCrop got = ScaleToFillCrop(c.ws, c.hs, c.w, c.h);
        EXPECT_FLOAT_EQ(got.Left, c.want.Left) << c.ws << "x" << c.hs << " to " << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(got.Top, c.want.Top);
        EXPECT_FLOAT_EQ(got.Right, c.want.Right);
        EXPECT_FLOAT_EQ(got.Bottom, c.want.Bottom);
    }

    // 200 x 100 with red, blue, green bands of 50, 100, 50 columns: the 50 x 50 result is the blue
    // middle only, right to its edges.
    QImage bands = Filled(200, 100, 0xFF0000FFu);
    {
        QPainter p(&bands);
        p.fillRect(0, 0, 50, 100, QColor(0xFFFF0000u));
        p.fillRect(150, 0, 50, 100, QColor(0xFF00FF00u));
    }
    QImage out;
    ScaleToFill(bands, out, 50, 50);
    ASSERT_EQ(out.size(), QSize(50, 50));
    for (QPoint pt : {QPoint(0, 0), QPoint(0, 25), QPoint(49, 25), QPoint(49, 49), QPoint(25, 25)})
        EXPECT_EQ(At(out, pt.x(), pt.y()), 0xFF0000FFu) << pt.x() << "," << pt.y();

    // In place, and to an empty size.
    ScaleToFill(bands, bands, 10, 10);
    ASSERT_EQ(bands.size(), QSize(10, 10));
    EXPECT_EQ(At(bands, 5, 5), 0xFF0000FFu);
    ScaleToFill(bands, out, 0, 10);
    EXPECT_TRUE(out.isNull());
}

TEST(ShiftBitmap, MovesThePictureAndFillsWithWhite)
{
    QImage img = Filled(20, 10, 0xFFFF0000u);
    ShiftBitmap(img, 10, 0);
    ASSERT_EQ(img.size(), QSize(20, 10));
    for (int x : {0, 5, 9})
        EXPECT_EQ(At(img, x, 4), 0xFFFFFFFFu) << x;
    for (int x : {10, 19})
        EXPECT_EQ(At(img, x, 4), 0xFFFF0000u) << x;

    QImage quads = Quadrants(20, 20);
    ShiftBitmap(quads, -5, 3);
    EXPECT_EQ(At(quads, 0, 0), 0xFFFFFFFFu);  // the top three rows are uncovered
    EXPECT_EQ(At(quads, 0, 3), 0xFFFF0000u);  // red from (5, 0)
    EXPECT_EQ(At(quads, 5, 3), 0xFF00FF00u);  // green from (10, 0)
    EXPECT_EQ(At(quads, 15, 3), 0xFFFFFFFFu); // past the right edge of the moved picture
    EXPECT_EQ(At(quads, 4, 19), 0xFF0000FFu); // blue from (9, 16)
}

} // namespace
} // namespace tess
