/*
 * Checks the TPattern sample format and the conversions around it. WritePattern lays out five 100
 * x 100 byte planes column by column, then seven 32-bit integers. ReadPattern takes the same 50028
 * bytes back, or throws on a short buffer. PatternFromMasked keeps only pixels whose mask red is
 * above ten and tracks their bounding box, while PatternFromPicture keeps every pixel.
 * PatternToBitmap turns a pattern back into an opaque ARGB32 image that is transparent outside the
 * mask, and ClearOutsideMask blanks pixels whose mask red is zero or that lie beyond the mask.
 */
#include "imaging/pattern.h"

#include "base/binary_io.h"
#include "base/error.h"
#include "imaging/color.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace tess {
namespace {

std::int32_t I32At(const QByteArray& bytes, int offset)
{
    std::int32_t v;
    // Copies rather than casting the pointer, since offsets such as 50004 need not be aligned; the
    // value is taken in the machine's own byte order, which the checks below therefore assume the
    // file uses.
    std::memcpy(&v, bytes.constData() + offset, 4);
    return v;
}

// QByteArray yields char, which may be signed; the cast makes a stored 200 read as 200 rather than
// -56.
std::uint8_t ByteAt(const QByteArray& bytes, int offset) { return std::uint8_t(bytes[offset]); }

TEST(Pattern, FileLayoutIsFivePlanesColumnByColumnThenSevenIntegers)
{
    // TPattern holds five 100 x 100 planes, so it is kept on the heap; the count of nonzero bytes
    // below relies on every unset byte starting at zero.
    auto p = std::make_unique<TPattern>();
    p->R[3][7] = 11;
    p->G[99][0] = 22;
    p->B[0][99] = 33;
    p->L[42][5] = 44;
    p->Mask[99][99] = 1;
    p->MinY = -1;
    p->MinX = 2;
    p->MaxY = 3;
    p->MaxX = 4;
    p->Width = 50;
    p->Height = 30;
    p->Count = 1234567;
    ByteWriter out;
    WritePattern(out, *p);
    const QByteArray bytes = out.data();
    // 5 planes x 10000 bytes + 7 integers x 4 bytes = 50028.
    ASSERT_EQ(bytes.size(), 50028);
    struct Field {
        int offset, value;
    };
    // Pixel (x, y) of a plane sits at plane offset + x * 100 + y.
    const Field planeBytes[] = {{0 + 3 * 100 + 7, 11}, {10000 + 99 * 100 + 0, 22}, {20000 + 0 * 100 + 99, 33}, {30000 + 42 * 100 + 5, 44}, {40000 + 9999, 1}};
    for (const Field& f : planeBytes)
        EXPECT_EQ(ByteAt(bytes, f.offset), f.value) << f.offset;
    // The integers follow the planes in the order MinY, MinX, MaxY, MaxX, Width, Height, Count, so
    // MinY comes before MinX.
    const Field ints[] = {{50000, -1}, {50004, 2}, {50008, 3}, {50012, 4}, {50016, 50}, {50020, 30}, {50024, 1234567}};
    for (const Field& f : ints)
        EXPECT_EQ(I32At(bytes, f.offset), f.value) << f.offset;
    // Nothing else was set.
    int nonZero = 0;
    // Only the five plane bytes set above may be nonzero; a write at a shifted or repeated offset
    // would add more.
    for (int i = 0; i < 50000; ++i)
        nonZero += bytes[i] != 0 ? 1 : 0;
    EXPECT_EQ(nonZero, 5);

    ByteReader in(bytes, QStringLiteral("samples"));
    const auto back = std::make_unique<TPattern>(ReadPattern(in));
    // The read-back pattern must match the written one byte for byte over the whole struct, and
    // the reader must have used up exactly the 50028 bytes.
    EXPECT_EQ(std::memcmp(back.get(), p.get(), sizeof(TPattern)), 0);
    EXPECT_EQ(in.remaining(), 0);

    // Dropping the last byte of Count must make ReadPattern throw rather than return a partial
    // pattern.
    const QByteArray shortBytes = bytes.left(50027);
    ByteReader shortIn(shortBytes, QStringLiteral("samples"));
    EXPECT_THROW(ReadPattern(shortIn), Error);
}

TEST(PatternFromMasked, TakesPixelsWhoseMaskRedIsAboveTen)
{
    // 4 x 3 picture, each pixel its own colour; the mask's red decides, its other channels do not.
    QImage picture(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, MakeColor(std::uint8_t(10 + x), std::uint8_t(100 + y), std::uint8_t(200 + x + y), 255));
    QImage mask(4, 3, QImage::Format_ARGB32);
    mask.fill(0xFF0AFFFFu); // red 10: out
    mask.setPixel(1, 0, 0xFF0B0000u); // red 11: in
    mask.setPixel(2, 2, 0x00FF0000u); // transparent but red: in
    // Red 255 with every other channel full is in as well.
    mask.setPixel(1, 1, 0xFFFFFFFFu);
    const auto p = std::make_unique<TPattern>(PatternFromMasked(picture, mask));
    EXPECT_EQ(p->Width, 4);
    EXPECT_EQ(p->Height, 3);
    // Three pixels are in, (1,0), (2,2) and (1,1), so the box spans x 1..2 and y 0..2.
    EXPECT_EQ(p->Count, 3);
    EXPECT_EQ(p->MinX, 1);
    EXPECT_EQ(p->MaxX, 2);
    EXPECT_EQ(p->MinY, 0);
    EXPECT_EQ(p->MaxY, 2);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 3; ++y) {
            const bool in = (x == 1 && y == 0) || (x == 2 && y == 2) || (x == 1 && y == 1);
            const TColor5 c = SplitColor(picture.pixel(x, y));
            EXPECT_EQ(p->Mask[x][y], in ? 1 : 0) << x << "," << y;
            EXPECT_EQ(p->R[x][y], in ? c.R : 0) << x << "," << y;
            EXPECT_EQ(p->G[x][y], in ? c.G : 0);
            EXPECT_EQ(p->B[x][y], in ? c.B : 0);
            // L is checked only inside the mask; outside it the test sets no expectation.
            if (in) {
                EXPECT_EQ(p->L[x][y], c.L);
            }
        }
    }
}

TEST(PatternFromMasked, AnEmptyMaskLeavesTheBoxInverted)
{
    QImage picture(5, 5, QImage::Format_ARGB32);
    picture.fill(0xFFFFFFFFu);
    QImage mask(5, 5, QImage::Format_ARGB32);
    // Red 10 everywhere selects nothing, since the rule is above ten, so the box keeps its
    // starting values of 99 and 0 and Min ends up above Max.
    mask.fill(0xFF0A0A0Au);
    const auto p = std::make_unique<TPattern>(PatternFromMasked(picture, mask));
    EXPECT_EQ(p->Count, 0);
    EXPECT_EQ(p->MinX, 99);
    EXPECT_EQ(p->MinY, 99);
    EXPECT_EQ(p->MaxX, 0);
    EXPECT_EQ(p->MaxY, 0);
}

TEST(PatternFromPicture, AndBackToABitmapGivesAnOpaqueCopy)
{
    QImage picture(7, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, MakeColor(std::uint8_t(30 * x), std::uint8_t(60 * y), 77, std::uint8_t(x == 3 ? 0x80 : 0xFF)));
    const auto p = std::make_unique<TPattern>(PatternFromPicture(picture));
    EXPECT_EQ(p->Count, 28);
    EXPECT_EQ(p->MinX, 0);
    EXPECT_EQ(p->MinY, 0);
    EXPECT_EQ(p->MaxX, 6);
    EXPECT_EQ(p->MaxY, 3);
    EXPECT_EQ(p->L[5][2], SplitColor(picture.pixel(5, 2)).L);

    // The 1 x 1 target is resized and reformatted to the pattern's 7 x 4 ARGB32 image.
    QImage back(1, 1, QImage::Format_ARGB32);
    PatternToBitmap(*p, back);
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(back.pixel(x, y), picture.pixel(x, y) | 0xFF000000u) << x << "," << y;

    // Outside the mask the bitmap is transparent.
    QImage mask(7, 4, QImage::Format_ARGB32);
    mask.fill(0xFF000000u);
    mask.setPixel(2, 1, 0xFFFFFFFFu);
    PatternToBitmap(PatternFromMasked(picture, mask), back);
    EXPECT_EQ(back.pixel(2, 1), picture.pixel(2, 1) | 0xFF000000u);
    // (3,1) is outside the mask, so all four channels, alpha included, are zero.
    EXPECT_EQ(back.pixel(3, 1), 0u);
}

TEST(Pattern, PicturesLargerThanASampleAreRefused)
{
    const QImage ok(100, 100, QImage::Format_ARGB32);
    const QImage wide(101, 5, QImage::Format_ARGB32);
    const QImage tall(5, 101, QImage::Format_ARGB32);
    // 100 is the largest side accepted; 101 in either dimension, of the picture or of the mask,
    // throws Error.
    EXPECT_NO_THROW(PatternFromPicture(ok));
    EXPECT_THROW(PatternFromPicture(wide), Error);
    EXPECT_THROW(PatternFromMasked(tall, QImage(5, 5, QImage::Format_ARGB32)), Error);
    EXPECT_THROW(PatternFromMasked(QImage(5, 5, QImage::Format_ARGB32), wide), Error);

    auto p = std::make_unique<TPattern>();
    QImage target(3, 3, QImage::Format_ARGB32);
    target.fill(0xFF123456u);
    // A Width above 100 or a negative Height must throw before anything is drawn, so the target's
    // fill survives each case.
    for (auto [w, h] : {std::pair{101, 10}, std::pair{10, -1}}) {
        p->Width = w;
        p->Height = h;
        EXPECT_THROW(PatternToBitmap(*p, target), Error) << w << "x" << h;
        EXPECT_EQ(target.pixel(1, 1), 0xFF123456u) << "the target stays as it was";
    }
}

TEST(ClearOutsideMask, ClearsWhereTheMaskIsRedZeroOrMissing)
{
    QImage bitmap(6, 4, QImage::Format_ARGB32);
    bitmap.fill(0xFF445566u);
    QImage mask(4, 3, QImage::Format_ARGB32);
    mask.fill(0xFF010000u);           // red 1 keeps
    mask.setPixel(2, 1, 0xFF00FFFFu); // red 0 clears, whatever else it holds
    // The mask is smaller than the bitmap, so every bitmap pixel outside its 4 x 3 extent is
    // cleared. Inside it red alone decides, and any red above zero keeps the pixel, unlike the
    // above-ten rule of PatternFromMasked.
    ClearOutsideMask(bitmap, mask);
    EXPECT_EQ(bitmap.pixel(0, 0), 0xFF445566u);
    EXPECT_EQ(bitmap.pixel(3, 2), 0xFF445566u);
    EXPECT_EQ(bitmap.pixel(2, 1), 0u);
    EXPECT_EQ(bitmap.pixel(4, 0), 0u); // beyond the mask's width
    EXPECT_EQ(bitmap.pixel(1, 3), 0u); // beyond its height
    EXPECT_EQ(bitmap.pixel(5, 3), 0u);
}

} // namespace
} // namespace tess
