#include "imaging/edge_map.h"

#include "base/geometry.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace tess {
namespace {

constexpr AlphaColor kCleared = 0x01010101u; // what callers clear the edge layer to
constexpr std::uint32_t kEdge = 0xFF000000u;

QImage Cleared(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(kCleared);
    return img;
}

// Columns x < step are `left`, the rest `right`.
QImage VerticalStep(int w, int h, int step, AlphaColor left, AlphaColor right)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(right);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < step; ++x)
            img.setPixel(x, y, left);
    return img;
}

TEST(EdgeMap, AUniformPictureHasNoEdgesAndTheBorderIsLeftAlone)
{
    QImage source(12, 9, QImage::Format_ARGB32);
    source.fill(0xFF6080A0u);
    QImage target = Cleared(12, 9);
    EdgeMap(source, target, 100);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool border = x == 0 || y == 0 || x == 11 || y == 8;
            EXPECT_EQ(target.pixel(x, y), border ? kCleared : 0x00000000u) << x << "," << y;
        }
    }
}

TEST(EdgeMap, ThresholdsTheSumOfTheChannelGradients)
{
    struct Case {
        const char* what;
        AlphaColor left, right;
        int strength; // S on the two columns next to the step
    };
    const Case cases[] = {
        {"black to white: 3 x 4 x 255", 0xFF000000u, 0xFFFFFFFFu, 3060},
        {"white to black", 0xFFFFFFFFu, 0xFF000000u, 3060},
        {"eight levels of green only: 4 x 8", 0xFF204060u, 0xFF204860u, 32},
        {"alpha plays no part", 0x00204060u, 0xFF204860u, 32},
    };
    for (const Case& c : cases) {
        const QImage source = VerticalStep(10, 6, 5, c.left, c.right);
        // S > threshold marks an edge: at threshold S - 1 the step columns are edges, at S not.
        for (int threshold : {c.strength - 1, c.strength}) {
            QImage target = Cleared(10, 6);
            EdgeMap(source, target, threshold);
            const bool edge = threshold < c.strength;
            for (int y = 1; y <= 4; ++y) {
                EXPECT_EQ(target.pixel(4, y), edge ? kEdge : 0u) << c.what << " threshold " << threshold;
                EXPECT_EQ(target.pixel(5, y), edge ? kEdge : 0u) << c.what << " threshold " << threshold;
                for (int x : {1, 3, 6, 8})
                    EXPECT_EQ(target.pixel(x, y), 0u) << c.what << " x " << x;
            }
            EXPECT_EQ(target.pixel(4, 0), kCleared);
            EXPECT_EQ(target.pixel(9, 3), kCleared);
        }
    }
    // A step of 8 levels stays clear at the callers' threshold of 100.
    QImage target = Cleared(10, 6);
    EdgeMap(VerticalStep(10, 6, 5, 0xFF204060u, 0xFF204868u), target, 100);
    EXPECT_EQ(target.pixel(4, 2), 0u);
}

TEST(EdgeMap, AHorizontalStepAndADiagonalPoint)
{
    // Top rows black, bottom white: the rows next to the step are edges.
    QImage source(7, 8, QImage::Format_ARGB32);
    source.fill(0xFFFFFFFFu);
    {
        QPainter p(&source);
        p.fillRect(0, 0, 7, 4, Qt::black);
    }
    QImage target = Cleared(7, 8);
    EdgeMap(source, target, 100);
    EXPECT_EQ(target.pixel(3, 3), kEdge);
    EXPECT_EQ(target.pixel(3, 4), kEdge);
    EXPECT_EQ(target.pixel(3, 2), 0u);
    EXPECT_EQ(target.pixel(3, 5), 0u);

    // One white pixel on black: at its diagonal neighbour Gx = Gy = 255 in each channel, so
    // S = 3 x truncate(255 sqrt 2) = 3 x 360 = 1080.
    QImage dot(5, 5, QImage::Format_ARGB32);
    dot.fill(0xFF000000u);
    dot.setPixel(2, 2, 0xFFFFFFFFu);
    for (int threshold : {1079, 1080}) {
        QImage t = Cleared(5, 5);
        EdgeMap(dot, t, threshold);
        EXPECT_EQ(t.pixel(1, 1), threshold == 1079 ? kEdge : 0u) << threshold;
        EXPECT_EQ(t.pixel(3, 3), threshold == 1079 ? kEdge : 0u) << threshold;
    }
}

TEST(EdgeMap, TinyPicturesWriteNothingAndASmallerTargetIsNotOverrun)
{
    for (int side : {1, 2}) {
        QImage source(side, side, QImage::Format_ARGB32);
        source.fill(0xFFFFFFFFu);
        QImage target = Cleared(side, side);
        EdgeMap(source, target, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                EXPECT_EQ(target.pixel(x, y), kCleared);
    }
    QImage target = Cleared(5, 4);
    EdgeMap(VerticalStep(40, 30, 3, 0xFF000000u, 0xFFFFFFFFu), target, 100);
    EXPECT_EQ(target.size(), QSize(5, 4));
    EXPECT_EQ(target.pixel(2, 3), kEdge); // the last row is interior in the larger source
    EXPECT_EQ(target.pixel(4, 3), 0u);
}

} // namespace
} // namespace tess
