// The image loader's crop arithmetic: fitting the picture into the view, the start rectangle,
// the aspect lock, corner and move drags in view units, and the cut at project size.
#include "project/crop.h"
#include "project/document.h"
#include "project/source_picture.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tess {
namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

QImage Solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Left half red, right half blue.
QImage Halves(int w, int h)
{
    QImage img = Solid(w, h, kRed);
    QPainter p(&img);
    p.fillRect(QRect(w / 2, 0, w - w / 2, h), QColor::fromRgba(kBlue));
    return img;
}

bool Near(QRgb a, QRgb b, int tol = 8)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol && std::abs(qAlpha(a) - qAlpha(b)) <= tol;
}

void ExpectRect(TRectF r, float l, float t, float rr, float b, float tol = 1e-3f)
{
    EXPECT_NEAR(r.Left, l, tol);
    EXPECT_NEAR(r.Top, t, tol);
    EXPECT_NEAR(r.Right, rr, tol);
    EXPECT_NEAR(r.Bottom, b, tol);
}

// A crop editor whose view bitmap is w x h pixels and whose rectangle is r.
CropEditor Editor(int w, int h, TRectF r)
{
    CropEditor c;
    c.CropViewBitmap = Solid(w, h, kRed);
    c.CropRect = r;
    c.SetCorners();
    return c;
}

TEST(FitBitmap, SizesFollowTheLimitingSideAndNeverVanish)
{
    struct Case {
        int w, h, mw, mh, ew, eh;
    };
    const Case cases[] = {
        {4000, 3000, 370, 431, 370, 277}, // r = 0.0925
        {100, 50, 370, 431, 370, 185},    // small pictures are enlarged
        {300, 400, 370, 431, 323, 431},   // the height limits
        {6000, 2, 370, 431, 370, 1},      // a hair-thin picture keeps one row
        {2, 9000, 370, 431, 1, 431},
    };
    for (const Case& c : cases) {
        QImage dst;
        FitBitmap(Solid(c.w, c.h, kRed), dst, c.mw, c.mh);
        EXPECT_EQ(dst.size(), QSize(c.ew, c.eh)) << c.w << "x" << c.h;
        EXPECT_EQ(dst.format(), QImage::Format_ARGB32);
    }
}

TEST(FitBitmap, DrawsSmoothlyOverWhiteAndIgnoresAnEmptySource)
{
    QImage dst;
    FitBitmap(Halves(400, 200), dst, 200, 200);
    ASSERT_EQ(dst.size(), QSize(200, 100));
    EXPECT_TRUE(Near(dst.pixel(10, 50), kRed));
    EXPECT_TRUE(Near(dst.pixel(190, 50), kBlue));

    // A transparent source shows the white under it.
    FitBitmap(Solid(10, 10, 0x00000000), dst, 50, 50);
    EXPECT_EQ(dst.pixel(25, 25), 0xFFFFFFFFu);

    const QImage before = dst;
    FitBitmap(QImage(), dst, 50, 50);
    EXPECT_EQ(dst.cacheKey(), before.cacheKey());
}

TEST(ResetCropRect, LargestProjectShapeCentredInTheView)
{
    // The 4000 x 3000 picture's view bitmap, 2000 x 2000 project: a square of 276.723 units.
    CropEditor c = Editor(370, 277, {});
    c.ResetCropRect(kCropResetFill, 1.0f, 2000, 2000);
    const float side = 277 * 0.999f;
    ExpectRect(c.CropRect, (370 - side) / 2, (277 - side) / 2, (370 + side) / 2, (277 + side) / 2);
    EXPECT_NEAR(c.CropRect.Width(), 276.723f, 1e-3f);
    EXPECT_EQ(c.CropCorner[2], (TPointF{c.CropRect.Right, c.CropRect.Bottom}));

    // On a display of scale 2 the bitmap has twice the pixels and the rectangle the same units.
    CropEditor d = Editor(740, 554, {});
    d.ResetCropRect(kCropResetFill, 2.0f, 2000, 2000);
    ExpectRect(d.CropRect, c.CropRect.Left, c.CropRect.Top, c.CropRect.Right, c.CropRect.Bottom);

    // The fill factor is limited to 0.1 .. 1; a wide project is limited by the view's width.
    c.ResetCropRect(5.0f, 1.0f, 4000, 1000);
    ExpectRect(c.CropRect, 0, (277 - 92.5f) / 2, 370, (277 + 92.5f) / 2);
    c.ResetCropRect(0.0f, 1.0f, 1000, 1000);
    EXPECT_NEAR(c.CropRect.Width(), 27.7f, 1e-3f);
}

TEST(LockAspect, ShrinksAboutTheAnchorCorner)
{
    const TRectF r{10, 20, 210, 140}; // 200 x 120
    struct Case {
        int anchor;
        TRectF expected;
    };
    const Case square[] = {
        {0, {10, 20, 130, 140}},
        {1, {90, 20, 210, 140}},
        {2, {90, 20, 210, 140}},
        {3, {10, 20, 130, 140}},
    };
    for (const Case& c : square)
        EXPECT_EQ(LockAspect(r, c.anchor, 2000, 2000), c.expected) << c.anchor;

    // Too high for a 2 : 1 project: the height becomes trunc(200 x 1 / 2) = 100.
    const Case wide[] = {
        {0, {10, 20, 210, 120}},
        {1, {10, 20, 210, 120}},
        {2, {10, 40, 210, 140}},
        {3, {10, 40, 210, 140}},
    };
    for (const Case& c : wide)
        EXPECT_EQ(LockAspect(r, c.anchor, 4000, 2000), c.expected) << c.anchor;

    // Sides are truncated: 3 : 2 of 100 wide -> 66.
    EXPECT_EQ(LockAspect({0, 0, 100, 100}, 0, 3000, 2000), (TRectF{0, 0, 100, 66}));
}

TEST(CropDrag, CornerTwoOfASquareToTwoHundredByOneTwenty)
{
    CropEditor c = Editor(370, 277, {0, 0, 150, 150});
    c.PointerDown({150, 150});
    ASSERT_TRUE(c.CornerDrag);
    ASSERT_EQ(c.CornerIndex, 2);
    c.PointerMove({200, 120}, 1.0f, 2000, 2000);
    EXPECT_EQ(c.CropRect, (TRectF{0, 0, 120, 120}));
    EXPECT_EQ(c.CropCorner[2], (TPointF{120, 120}));
    c.PointerUp();
    EXPECT_FALSE(c.CornerDrag);
}

TEST(CropDrag, EveryCornerKeepsTheOppositeOneFixed)
{
    const TRectF start{100, 50, 250, 200};
    struct Case {
        int corner;
        TPointF to;
        TRectF expected;
    };
    const Case cases[] = {
        {0, {60, 80}, {130, 80, 250, 200}},   // 190 x 120 -> 120 x 120 about the bottom right
        {1, {300, 20}, {100, 20, 280, 200}},  // 200 x 180 -> 180 x 180 about the bottom left
        {3, {90, 260}, {90, 50, 250, 210}},   // 160 x 210 -> 160 x 160 about the top right
    };
    for (const Case& k : cases) {
        CropEditor c = Editor(370, 277, start);
        c.PointerDown(c.CropCorner[size_t(k.corner)]);
        ASSERT_EQ(c.CornerIndex, k.corner);
        c.PointerMove(k.to, 1.0f, 2000, 2000);
        EXPECT_EQ(c.CropRect, k.expected) << k.corner;
    }
}

TEST(CropDrag, APressNearTwoCornersTakesTheHigherIndex)
{
    CropEditor c = Editor(370, 277, {100, 100, 115, 115});
    c.PointerDown({107, 107}); // within 20 of all four corners
    EXPECT_TRUE(c.CornerDrag);
    EXPECT_EQ(c.CornerIndex, 3);

    c.CropRect = {100, 100, 130, 130};
    c.SetCorners();
    c.PointerDown({128, 101}); // near corner 1 only
    EXPECT_EQ(c.CornerIndex, 1);
}

TEST(CropDrag, APressInsideMovesOnlyLargeRectangles)
{
    CropEditor c = Editor(370, 277, {100, 100, 200, 200});
    c.PointerDown({150, 150});
    EXPECT_TRUE(c.CropMove);
    EXPECT_FALSE(c.CornerDrag);
    EXPECT_EQ(c.LastCropPoint, (TPointF{150, 150}));
    c.PointerDown({250, 150}); // outside
    EXPECT_FALSE(c.CropMove);
    c.PointerLeave();
    EXPECT_FALSE(c.CropMove);
}

TEST(CropDrag, AMovePastTheRightEdgeStillFollowsVertically)
{
    CropEditor c = Editor(370, 277, {200, 50, 350, 200});
    c.PointerDown({250, 100});
    ASSERT_TRUE(c.CropMove);
    c.PointerMove({300, 150}, 1.0f, 2000, 2000); // +50: right edge would be 400 > 370
    EXPECT_EQ(c.CropRect, (TRectF{200, 100, 350, 250}));
    // The refused step still moved the reference point: ten units back is ten units left.
    c.PointerMove({290, 150}, 1.0f, 2000, 2000);
    EXPECT_EQ(c.CropRect, (TRectF{190, 100, 340, 250}));
    // Nothing changes without a drag.
    c.PointerUp();
    c.PointerMove({10, 10}, 1.0f, 2000, 2000);
    EXPECT_EQ(c.CropRect, (TRectF{190, 100, 340, 250}));
}

TEST(CropDrag, LimitsAreViewUnitsOnAScaledDisplay)
{
    // 740 x 554 pixels at scale 2 are 370 x 277 units.
    CropEditor c = Editor(740, 554, {0, 0, 100, 100});
    c.PointerDown({100, 100});
    c.PointerMove({1000, 1000}, 2.0f, 2000, 2000);
    EXPECT_EQ(c.CropRect, (TRectF{0, 0, 277, 277}));

    CropEditor m = Editor(740, 554, {0, 0, 100, 100});
    m.PointerDown({50, 50});
    m.PointerMove({330, 50}, 2.0f, 2000, 2000); // right edge 380 > 370: refused
    EXPECT_EQ(m.CropRect, (TRectF{0, 0, 100, 100}));
    m.PointerMove({330 + 270, 50}, 2.0f, 2000, 2000); // +270 from the last point: right 370
    EXPECT_EQ(m.CropRect, (TRectF{270, 0, 370, 100}));
}

TEST(CropDrag, ADraggedCornerStaysTwentyUnitsFromTheFixedOne)
{
    struct Case {
        int W, H;
        TPointF to;
        TRectF expected;
    };
    const Case cases[] = {
        {2000, 2000, {100, 100}, {100, 100, 120, 120}}, // onto the fixed corner
        {2000, 2000, {0, 0}, {100, 100, 120, 120}},     // past it: never inside out
        {1000, 4000, {100, 100}, {100, 100, 120, 180}}, // tall project: 20 wide, 80 high
        {4000, 1000, {100, 100}, {100, 100, 180, 120}},
        {3000, 1000, {100, 100}, {100, 100, 160, 120}},
    };
    for (const Case& k : cases) {
        CropEditor c = Editor(370, 277, {100, 100, 200, 200});
        c.PointerDown({200, 200});
        ASSERT_EQ(c.CornerIndex, 2);
        c.PointerMove(k.to, 1.0f, k.W, k.H);
        EXPECT_EQ(c.CropRect, k.expected) << k.W << "x" << k.H;
    }

    // Beside the view's edge the smallest rectangle does not fit: the rectangle stays as it was.
    CropEditor e = Editor(370, 277, {0, 0, 10, 10});
    e.PointerDown({10, 10});
    e.CornerIndex = 0; // drag the top-left corner, fixed at (10, 10)
    e.PointerMove({5, 5}, 1.0f, 2000, 2000);
    EXPECT_EQ(e.CropRect, (TRectF{0, 0, 10, 10}));
}

TEST(CropRectPicture, CutsTheViewBitmapInPixels)
{
    CropEditor c;
    c.CropViewBitmap = Halves(740, 370); // scale 2: 370 x 185 units
    c.CropRect = {0, 0, 50, 40};
    const QImage p = c.CropRectPicture(2.0f);
    ASSERT_EQ(p.size(), QSize(100, 80));
    EXPECT_TRUE(Near(p.pixel(99, 79), kRed)); // all of it left of the middle
    c.CropRect = {160, 0, 210, 40};            // across the middle at 185 units
    const QImage q = c.CropRectPicture(2.0f);
    EXPECT_TRUE(Near(q.pixel(5, 5), kRed));
    EXPECT_TRUE(Near(q.pixel(95, 5), kBlue));

    c.CropRect = {10, 10, 10.2f, 30};
    EXPECT_TRUE(c.CropRectPicture(2.0f).isNull());
}

TEST(ApplyCrop, TheProjectShapeFillsTheReadyPictureWithoutMargin)
{
    for (float scale : {1.0f, 2.0f}) {
        Document doc;
        doc.NewProject(QStringLiteral("t"), 200, 100, 50.8f);
        doc.SrcOrgBitmap = Halves(400, 200);
        CropEditor c;
        c.FitPicture(doc.SrcOrgBitmap, int(370 * scale), int(431 * scale));
        c.ResetCropRect(1.0f, scale, 200, 100);
        ExpectRect(c.CropRect, 0, 0, 370, 185);
        ExpectRect(c.SourceRect(400, scale), 0, 0, 400, 200, 1e-2f);
        ASSERT_TRUE(ApplyCrop(doc, c, scale));
        ASSERT_EQ(doc.SrcReadyBitmap.size(), QSize(200, 100));
        EXPECT_TRUE(doc.ReadyHasPicture);
        for (QPoint p : {QPoint(0, 0), QPoint(0, 99), QPoint(98, 50)})
            EXPECT_TRUE(Near(doc.SrcReadyBitmap.pixel(p), kRed)) << scale << " " << p.x();
        for (QPoint p : {QPoint(199, 0), QPoint(199, 99), QPoint(101, 50)})
            EXPECT_TRUE(Near(doc.SrcReadyBitmap.pixel(p), kBlue)) << scale << " " << p.x();
    }
}

TEST(ApplyCrop, APartOfThePictureIsScaledUpToProjectSize)
{
    Document doc;
    doc.NewProject(QStringLiteral("t"), 300, 300, 50.8f);
    doc.SrcOrgBitmap = Halves(400, 200);
    CropEditor c;
    c.FitPicture(doc.SrcOrgBitmap, 370, 431); // 370 x 185, c = 400 / 370
    c.CropRect = {185, 0, 370, 185};          // the right half: all blue
    ASSERT_TRUE(ApplyCrop(doc, c, 1.0f));
    EXPECT_EQ(doc.SrcReadyBitmap.size(), QSize(300, 300));
    EXPECT_TRUE(Near(doc.SrcReadyBitmap.pixel(2, 2), kBlue));
    EXPECT_TRUE(Near(doc.SrcReadyBitmap.pixel(297, 297), kBlue));
}

TEST(ApplyCrop, NothingWithoutAPictureOrForACropUnderOneUnit)
{
    Document doc;
    doc.NewProject(QStringLiteral("t"), 200, 100, 50.8f);
    const qint64 key = doc.SrcReadyBitmap.cacheKey();
    CropEditor c = Editor(370, 185, {0, 0, 370, 185});
    EXPECT_FALSE(ApplyCrop(doc, c, 1.0f)); // no picture loaded
    doc.SrcOrgBitmap = Halves(400, 200);
    for (TRectF r : {TRectF{10, 10, 10.5f, 50}, TRectF{10, 10, 50, 10.9f}, TRectF{50, 50, 10, 10}}) {
        c.CropRect = r;
        EXPECT_FALSE(ApplyCrop(doc, c, 1.0f));
    }
    EXPECT_EQ(doc.SrcReadyBitmap.cacheKey(), key);
    EXPECT_FALSE(doc.ReadyHasPicture);
}

// Grainy opaque pixels (every channel varies), with `alpha` at one pixel.
QImage Grain(int w, int h, int alpha)
{
    QImage img(w, h, QImage::Format_ARGB32);
    unsigned state = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            img.setPixel(x, y, 0xFF000000u | (state >> 8));
        }
    const QRgb p = img.pixel(w / 2, h / 3);
    img.setPixel(w / 2, h / 3, qRgba(qRed(p), qGreen(p), qBlue(p), alpha));
    return img;
}

TEST(CropToProject, TheWholePixelShortcutGivesTheDrawnPixels)
{
    struct Case {
        const char* what;
        TRectF source;
        int W, H, alpha;
        bool shared; // the result shares the picture's memory
    };
    const Case cases[] = {
        {"all of an opaque picture", {0, 0, 40, 30}, 40, 30, 255, true},
        {"a whole-pixel part at its own size", {5, 4, 25, 19}, 20, 15, 255, false},
        {"a translucent pixel is drawn over white", {0, 0, 40, 30}, 40, 30, 100, false},
        {"a translucent pixel outside the part", {0, 0, 20, 10}, 20, 10, 0, false},
        {"a fractional rectangle is drawn", {0.5f, 0, 20.5f, 15}, 20, 15, 255, false},
        {"a part scaled up is drawn", {5, 4, 15, 14}, 20, 20, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage picture = Grain(40, 30, c.alpha);
        const QImage fast = CropToProject(picture, c.source, c.W, c.H);
        const QImage drawn = CropToProjectReference(picture, c.source, c.W, c.H);
        ASSERT_EQ(fast.format(), QImage::Format_ARGB32);
        EXPECT_EQ(fast, drawn);
        EXPECT_EQ(fast.constBits() == picture.constBits(), c.shared);
    }
}

} // namespace
} // namespace tess
