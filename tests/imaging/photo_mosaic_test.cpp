#include "imaging/photo_mosaic.h"

#include "base/error.h"
#include "imaging/bitmap_ops.h"
#include "imaging/photo_picture.h"
#include "photo_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QPainterPathStroker>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace tess {
namespace {

using testing::PaintedPhoto;
using testing::RandomColour;

// A region outline as the region table holds it: the last point repeats the first.
std::vector<TPointF> Outline(std::initializer_list<TPointF> points)
{
    std::vector<TPointF> out(points);
    out.push_back(out.front());
    return out;
}

QPainterPath PathOf(const std::vector<TPointF>& outline)
{
    QPainterPath path;
    path.moveTo(outline[0].x, outline[0].y);
    for (std::size_t i = 1; i < outline.size(); ++i)
        path.lineTo(outline[i].x, outline[i].y);
    path.closeSubpath();
    return path;
}

// Points well inside the outline: inside it and more than `margin` pixels from its edge.
std::vector<QPoint> InnerPoints(const std::vector<TPointF>& outline, double margin)
{
    const QPainterPath path = PathOf(outline);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * margin);
    const QPainterPath edge = stroker.createStroke(path);
    std::vector<QPoint> out;
    const QRect box = path.boundingRect().toAlignedRect();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPointF c(x + 0.5, y + 0.5);
            if (path.contains(c) && !edge.contains(c))
                out.emplace_back(x, y);
        }
    return out;
}

int ChannelDiff(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QImage Blank(int w, int h, QRgb fill)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

// A library of PNG photos, built. Photo `index` of `count` is `special` when given.
struct Library {
    QTemporaryDir dir;
    PhotoLibContent content;

    Library(int count, std::uint64_t seed, int side, const QImage& special = QImage(), int index = -1)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            (i == index ? special : PaintedPhoto(seed + std::uint64_t(i), side, side)).save(path);
            paths << path;
        }
        content.Paths = paths;
        content.Samples = *BuildPhotoSamples(paths, 50);
    }
};

TEST(PhotoMosaic, FrameAndPhotoSquareSides)
{
    struct Case {
        TRectF bounds;
        int g, A;
    };
    const Case cases[] = {
        {{10, 20, 13, 24}, 5, 9},      // ceil(250 / 30)
        {{0, 0, 90, 120}, 150, 250},   // exact
        {{0, 0, 1.5f, 1.5f}, 2, 4},    // ceil(100 / 30)
        {{0, 0, 3000, 4000}, 5000, 8334},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameSide(c.bounds), c.g);
        EXPECT_EQ(PhotoSquareSide(c.g, 50, 30), c.A);
    }
}

TEST(PhotoMosaic, PrepareRegionLogsItsBoundsAndMaskCount)
{
    const QImage source = Blank(100, 100, 0xFF336699u);
    QStringList log;
    const TRegionWork w = PrepareRegion(7, Outline({{10, 20}, {13, 20}, {13, 24}, {10, 24}}), source, 30, log);
    ASSERT_TRUE(w.Valid);
    EXPECT_EQ(w.RegionIndex, 7);
    EXPECT_EQ(w.FrameSize, 5);
    EXPECT_EQ(w.SourcePicture.size(), QSize(5, 5));
    ASSERT_EQ(w.TurnSamples.size(), 6u);
    for (const TPattern& t : w.TurnSamples) {
        EXPECT_EQ(t.Width, 30);
        EXPECT_GT(t.Count, 0);
    }
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("Org Bound 10.00 20.00 13.00 24.00"));
    EXPECT_EQ(log[1], QStringLiteral("pxcount %1").arg(w.CurrentSample().Count));
    // Turn 0's sample shown as a picture: the source colour on the mask.
    EXPECT_EQ(w.SamplePicture.pixel(15, 15), 0xFF336699u);

    QStringList none;
    EXPECT_FALSE(PrepareRegion(0, Outline({{10, 20}, {60, 20}, {60, 21}}), source, 30, none).Valid); // 1 pixel tall
    EXPECT_FALSE(PrepareRegion(0, {}, source, 30, none).Valid);
    EXPECT_FALSE(PrepareRegion(0, Outline({{0, 0}, {3e30f, 0}, {3e30f, 3e30f}}), source, 30, none).Valid);
    EXPECT_TRUE(none.isEmpty());
}

// The region is painted red on a blue source; every turned sample must see red under its mask,
// which holds only if the turned picture and the turned outline stay in register.
TEST(PhotoMosaic, TurnedSamplesStayInRegisterWithTheirOutlines)
{
    const std::vector<TPointF> outline = Outline({{120, 60}, {300, 90}, {250, 140}, {140, 150}});
    QImage source = Blank(400, 300, 0xFF0000FFu);
    {
        QPainter p(&source);
        p.fillPath(PathOf(outline), Qt::red);
    }
    QStringList log;
    const TRegionWork w = PrepareRegion(0, outline, source, 30, log);
    ASSERT_TRUE(w.Valid);
    for (int t = 0; t < 6; ++t) {
        const TPattern& s = w.TurnSamples[std::size_t(t)];
        int red = 0;
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 30; ++y)
                if (s.Mask[x][y] && s.R[x][y] > 200 && s.B[x][y] < 60)
                    ++red;
        // Only edge pixels of the mask may mix in the surroundings.
        EXPECT_GT(red, s.Count * 7 / 10) << "turn " << t << ": " << red << " of " << s.Count;
    }
}

// Regions over painted sources against photo lists with repeated photos and photos too small for
// some regions: every mode and thread count chooses the same photo, turn and window.
TEST(PhotoMosaic, FastSearchChoosesWhatTheReferenceChooses)
{
    Random rnd(4242);
    std::vector<TPattern> photos;
    for (int i = 0; i < 12; ++i)
        photos.push_back(PhotoSample(PaintedPhoto(900 + std::uint64_t(i), 80, 60), i == 5 ? 12 : 50));
    photos.push_back(photos[3]); // equal scores: the earlier photo wins
    photos.push_back(photos[0]);
    const ColorTables tables;

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const QImage source = PaintedPhoto(5000 + std::uint64_t(round), 300, 300);
        const int corners = 3 + int(rnd.Below(6));
        const double cx = rnd.Uniform(100, 200), cy = rnd.Uniform(100, 200), r = rnd.Uniform(3, 90), squash = rnd.Uniform(0.15, 1);
        std::vector<TPointF> pts;
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * kPi * (i + rnd.Uniform(-0.3, 0.3)) / corners;
            pts.push_back({float(cx + r * std::cos(a)), float(cy + r * squash * std::sin(a))});
        }
        pts.push_back(pts.front());
        QStringList log;
        TRegionWork w = PrepareRegion(round, pts, source, 30, log);
        ASSERT_TRUE(w.Valid);
        if (round == 7) { // six equal turns: the first turn wins
            for (TPattern& t : w.TurnSamples)
                t = w.TurnSamples[0];
        }

        PhotoSearchOptions ref;
        ref.Mode = PhotoSearchMode::Reference;
        ref.Tables = &tables;
        const std::optional<PhotoChoice> expected = SearchPhotoSamples(w.TurnSamples, photos, ref);
        ASSERT_TRUE(expected);
        EXPECT_NE(expected->Photo, 12);
        EXPECT_NE(expected->Photo, 13);
        if (round == 7) {
            EXPECT_EQ(expected->Turn, 0);
        }
        // The winner repeated after itself loses the tie; repeated in front, the front one wins.
        std::vector<TPattern> repeatedAfter = photos;
        repeatedAfter.push_back(photos[std::size_t(expected->Photo)]);
        std::vector<TPattern> repeatedBefore{photos[std::size_t(expected->Photo)]};
        repeatedBefore.insert(repeatedBefore.end(), photos.begin(), photos.end());
        PhotoChoice first = *expected;
        first.Photo = 0;

        for (int threads : {1, 2, 3, 8}) {
            PhotoSearchOptions fast;
            fast.Threads = threads;
            EXPECT_EQ(SearchPhotoSamples(w.TurnSamples, photos, fast), expected) << threads << " threads";
            EXPECT_EQ(SearchPhotoSamples(w.TurnSamples, repeatedAfter, fast), expected) << threads << " threads";
            EXPECT_EQ(SearchPhotoSamples(w.TurnSamples, repeatedBefore, fast), first) << threads << " threads";
        }
        EXPECT_EQ(SearchPhotoSamples(w.TurnSamples, repeatedBefore, ref), first);
    }
}

TEST(PhotoMosaic, SearchFindsNothingWhenNoPhotoFits)
{
    QStringList log;
    const TRegionWork w = PrepareRegion(0, Outline({{10, 10}, {90, 10}, {90, 90}, {10, 90}}), Blank(100, 100, 0xFF808080u), 30, log);
    const std::vector<TPattern> tiny{PhotoSample(PaintedPhoto(1, 40, 40), 10)};
    EXPECT_FALSE(SearchPhotoSamples(w.TurnSamples, tiny));
    PhotoSearchOptions ref;
    ref.Mode = PhotoSearchMode::Reference;
    EXPECT_FALSE(SearchPhotoSamples(w.TurnSamples, tiny, ref));
    EXPECT_FALSE(SearchPhotoSamples(w.TurnSamples, {}));
}

// The photo, sharp-edged, lies in the source at one source pixel per photo pixel, so that one
// sample pixel is 5 pixels of both. The region is the rectangle (155, 140) - (245, 260): its frame
// is 150 (5 x 30) and its sample box starts and ends on whole sample pixels.
QImage SharpPhoto()
{
    QImage img = PaintedPhoto(77, 250, 250);
    QPainter p(&img);
    Random rnd(78);
    for (int i = 0; i < 40; ++i) {
        QColor c = RandomColour(rnd);
        c.setRgb(60 + c.red() / 2, 60 + c.green() / 2, 60 + c.blue() / 2); // no channel near 0 or 255
        p.fillRect(int(rnd.Below(230)), int(rnd.Below(230)), 8 + int(rnd.Below(30)), 8 + int(rnd.Below(30)), c);
    }
    return img;
}

const std::vector<TPointF>& RectangleRegion()
{
    static const std::vector<TPointF> outline = Outline({{155, 140}, {245, 140}, {245, 260}, {155, 260}});
    return outline;
}

QImage SourceWithPhotoAt75(const QImage& photo)
{
    QImage source = Blank(400, 400, 0xFFFFFFFFu);
    QPainter(&source).drawImage(75, 75, photo);
    return source;
}

// The piece lands where its window was matched: the window's area centre, not the integer midpoint
// of its bounds (which would put every piece 2.5 pixels off here).
TEST(PhotoMosaic, PieceLandsOnTheMatchedWindow)
{
    const QImage photo = SharpPhoto();
    Library lib(4, 300, 250, photo, 2);
    const QImage source = SourceWithPhotoAt75(photo);
    PhotoMosaicParams params;
    const RegionRender r = RenderRegionPhoto(0, RectangleRegion(), source, lib.content, source.size(), params);
    ASSERT_TRUE(r.Choice);
    EXPECT_EQ(r.Choice->Photo, 2);
    EXPECT_EQ(r.Choice->Turn, 0);
    EXPECT_EQ(r.Choice->Match.Window, (MatchWindow{16, 13, 33, 36}));
    EXPECT_TRUE(r.Log.contains(ChoiceLine(0, *r.Choice)));
    ASSERT_TRUE(r.Piece);

    QImage mosaic = Blank(400, 400, 0x00000000u);
    DrawPhotoPiece(mosaic, *r.Piece);
    const std::vector<QPoint> inner = InnerPoints(RectangleRegion(), 2);
    ASSERT_GT(inner.size(), 8000u);
    int off = 0;
    for (const QPoint& q : inner)
        if (ChannelDiff(mosaic.pixel(q), source.pixel(q)) > 2)
            ++off;
    EXPECT_EQ(off, 0) << off << " of " << inner.size() << " pixels differ";
    // Outside the region nothing is drawn.
    EXPECT_EQ(mosaic.pixel(150, 200), 0x00000000u);
    EXPECT_EQ(mosaic.pixel(250, 200), 0x00000000u);
}

// A region whose source is a library photo turned by 120 degrees is matched by that photo at turn
// 2, and the rendered piece shows the source under the region.
TEST(PhotoMosaic, TurnedPhotoIsFoundAndRenderedInPlace)
{
    const QImage photo = PaintedPhoto(31, 250, 250);
    Library lib(6, 400, 250, photo, 3);
    QImage source = Blank(400, 400, 0xFFFFFFFFu);
    {
        QPainter p(&source);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.translate(200, 200);
        p.rotate(-120);
        p.translate(-125, -125);
        p.drawImage(0, 0, photo);
    }
    const std::vector<TPointF> outline = Outline({{155, 200}, {180, 140}, {230, 150}, {245, 210}, {215, 260}, {170, 245}});
    for (int threads : {1, 4}) {
        PhotoMosaicParams params;
        params.Search.Threads = threads;
        const RegionRender r = RenderRegionPhoto(0, outline, source, lib.content, source.size(), params);
        ASSERT_TRUE(r.Choice);
        EXPECT_EQ(r.Choice->Photo, 3);
        EXPECT_EQ(r.Choice->Turn, 2);
        ASSERT_TRUE(r.Piece);

        QImage mosaic = Blank(400, 400, 0x00000000u);
        DrawPhotoPiece(mosaic, *r.Piece);
        // The piece is placed to whole pixels from a window found to whole sample pixels (5 pixels
        // here), so it may sit a pixel off; a piece cut from the wrong place or turned the wrong
        // way differs everywhere.
        const std::vector<QPoint> inner = InnerPoints(outline, 4);
        const auto meanDiff = [&](QPoint shift) {
            double sum = 0;
            for (const QPoint& q : inner)
                sum += ChannelDiff(mosaic.pixel(q), source.pixel(q + shift));
            return sum / double(inner.size());
        };
        double best = 255;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                best = std::min(best, meanDiff(QPoint(dx, dy)));
        EXPECT_LT(best, 3.0);
        EXPECT_LT(meanDiff(QPoint(0, 0)), 8.0);
    }
}

TEST(PhotoMosaic, ColourAdjustmentMovesThePhotoTowardTheRegion)
{
    const QImage photo = SharpPhoto();
    Library lib(3, 300, 250, photo, 0);
    QImage shifted = photo;
    OffsetRGB(shifted, 40, -30, 10);
    const QImage source = SourceWithPhotoAt75(shifted);
    const QPoint probe(200, 200);
    const QRgb original = photo.pixel(probe - QPoint(75, 75));

    for (double adjust : {0.0, 0.005, 0.5, 1.0}) {
        SCOPED_TRACE(adjust);
        PhotoMosaicParams params;
        params.Adjust = adjust;
        const RegionRender r = RenderRegionPhoto(0, RectangleRegion(), source, lib.content, source.size(), params);
        ASSERT_TRUE(r.Choice);
        ASSERT_EQ(r.Choice->Photo, 0);
        const ColorOffset off = MeanColorOffset(r.Work.TurnSamples[std::size_t(r.Choice->Turn)], lib.content.Samples[0], r.Choice->Match);
        // Resampled samples round a little differently from the shifted pixels.
        EXPECT_NEAR(off.dR, 40, 1);
        EXPECT_NEAR(off.dG, -30, 1);
        EXPECT_NEAR(off.dB, 10, 1);
        QImage mosaic = Blank(400, 400, 0x00000000u);
        DrawPhotoPiece(mosaic, *r.Piece);
        const double a = adjust >= 0.01 ? adjust : 0.0;
        const QRgb got = mosaic.pixel(probe);
        EXPECT_EQ(qRed(got) - qRed(original), int(std::trunc(off.dR * a)));
        EXPECT_EQ(qGreen(got) - qGreen(original), int(std::trunc(off.dG * a)));
        EXPECT_EQ(qBlue(got) - qBlue(original), int(std::trunc(off.dB * a)));
    }
}

TEST(PhotoMosaic, UnreadablePhotoLeavesTheRegionWhiteWithItsOutline)
{
    const QImage photo = SharpPhoto();
    Library lib(2, 300, 250, photo, 1);
    const QImage source = SourceWithPhotoAt75(photo);
    ASSERT_TRUE(QFile::remove(lib.content.Paths[1]));
    const RegionRender r = RenderRegionPhoto(4, RectangleRegion(), source, lib.content, source.size(), {});
    ASSERT_TRUE(r.Choice);
    EXPECT_EQ(r.Choice->Photo, 1);
    EXPECT_TRUE(r.Log.contains(QStringLiteral("photo 1 (%1): the file does not exist").arg(lib.content.Paths[1]))) << r.Log.join('\n').toStdString();
    QImage mosaic = Blank(400, 400, 0x00000000u);
    DrawPhotoPiece(mosaic, *r.Piece);
    EXPECT_EQ(mosaic.pixel(200, 200), 0xFFFFFFFFu);
    EXPECT_EQ(mosaic.pixel(170, 250), 0xFFFFFFFFu);
    // The outline runs along y = 140: the row below it is half covered by the 1-pixel stroke.
    const QRgb edge = mosaic.pixel(200, 140);
    EXPECT_EQ(qAlpha(edge), 255);
    EXPECT_LT(qRed(edge), 200);
}

// A PNG of 2 x 2 pixels whose header claims w x h (the header's checksum made to match).
QByteArray PngClaiming(std::uint32_t w, std::uint32_t h)
{
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    // Signature (8), chunk length (4), "IHDR" (4), width at 16, height at 20, ..., checksum at 29.
    const auto bigEndian = [](std::uint32_t v) {
        QByteArray b;
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xFF));
        return b;
    };
    QByteArray chunk = png.mid(12, 17);
    chunk.replace(4, 8, bigEndian(w) + bigEndian(h));
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : chunk) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    png.replace(12, 17, chunk);
    png.replace(29, 4, bigEndian(~crc));
    return png;
}

// The part of the chosen photo a piece needs is read through the picture checks: a photo that is
// missing, no picture, cut short or claiming a size beyond the limits is named with the reason and
// leaves its region white; a sound photo is read only as far as the piece needs it.
TEST(PhotoMosaic, ChosenPhotoIsReadThroughThePictureChecks)
{
    const QImage photo = SharpPhoto();
    const QImage source = SourceWithPhotoAt75(photo);
    QByteArray whole;
    {
        QBuffer buffer(&whole);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
    }
    struct Case {
        const char* name;
        QByteArray bytes; // empty: the file is removed
        QString reason;   // a part of the logged reason
    };
    const Case cases[] = {
        {"missing", {}, QStringLiteral("the file does not exist")},
        {"text", QByteArray("not a picture at all\n"), QStringLiteral("cannot be read as a picture")},
        {"cut short", whole.left(whole.size() / 2), QStringLiteral("not all there")},
        {"oversized", PngClaiming(40000, 40000), QStringLiteral("40000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library lib(2, 300, 250, photo, 1);
        const QString path = lib.content.Paths[1];
        ASSERT_TRUE(QFile::remove(path));
        if (!c.bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        const RegionRender r = RenderRegionPhoto(4, RectangleRegion(), source, lib.content, source.size(), {});
        ASSERT_TRUE(r.Choice);
        EXPECT_EQ(r.Choice->Photo, 1);
        const QString line = QStringLiteral("photo 1 (%1): ").arg(path);
        const auto logged = std::find_if(r.Log.begin(), r.Log.end(), [&](const QString& l) { return l.startsWith(line); });
        ASSERT_NE(logged, r.Log.end()) << r.Log.join('\n').toStdString();
        EXPECT_TRUE(logged->contains(c.reason)) << logged->toStdString();
        EXPECT_FALSE(r.PhotoError.isEmpty());
        QImage mosaic = Blank(400, 400, 0x00000000u);
        DrawPhotoPiece(mosaic, *r.Piece);
        EXPECT_EQ(mosaic.pixel(200, 200), 0xFFFFFFFFu);
    }

    // A sound photo: only the part asked for, at no finer resolution than the square's.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(photo.scaled(1200, 1000).save(path));
    QRectF covered;
    QString error;
    const QImage part = ReadPhotoArea(path, 200, QRectF(50, 60, 40, 30), covered, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(covered.contains(QRectF(50, 60, 40, 30)));
    EXPECT_LE(covered.width(), 40 + 2);
    EXPECT_LE(part.width(), 42);
    EXPECT_LE(part.height(), 32);
    const QImage none = ReadPhotoArea(path, 200, QRectF(300, 300, 10, 10), covered, error);
    EXPECT_TRUE(covered.isEmpty());
    EXPECT_EQ(none.size(), QSize(1, 1));
}

// Each turned sample's mask holds exactly the sample pixels whose centres lie inside the turned
// outline: no ring of outside pixels enters the scores.
TEST(PhotoMosaic, TurnedMasksAreTheRegionsOwnSamplePixels)
{
    Random rnd(2020);
    const QImage source = Blank(400, 400, 0xFF808080u);
    for (int round = 0; round < 4; ++round) {
        std::vector<TPointF> outline;
        const int corners = 3 + round;
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * kPi * (i + rnd.Uniform(-0.3, 0.3)) / corners;
            outline.push_back({float(200 + rnd.Uniform(60, 150) * std::cos(a)), float(200 + rnd.Uniform(40, 150) * std::sin(a))});
        }
        outline.push_back(outline.front());
        QStringList log;
        const TRegionWork w = PrepareRegion(0, outline, source, 30, log);
        ASSERT_TRUE(w.Valid);
        const double g = w.FrameSize, s = 30;
        const QPointF bc((double(w.Bounds.Left) + w.Bounds.Right) / 2, (double(w.Bounds.Top) + w.Bounds.Bottom) / 2);
        const QPainterPath path = PathOf(outline);
        for (int t = 0; t < 6; ++t) {
            // Sample pixel centre -> picture: undo the scale, the turn about the frame's centre and
            // the move into the frame.
            const QTransform toSample = QTransform::fromTranslate(g / 2 - bc.x(), g / 2 - bc.y()) *
                QTransform::fromTranslate(-g / 2, -g / 2) * QTransform().rotateRadians(t * kPi / 3) *
                QTransform::fromTranslate(g / 2, g / 2) * QTransform::fromScale(s / g, s / g);
            const QTransform back = toSample.inverted();
            const TPattern& sample = w.TurnSamples[std::size_t(t)];
            int inside = 0, differ = 0;
            for (int x = 0; x < 30; ++x)
                for (int y = 0; y < 30; ++y) {
                    const bool in = path.contains(back.map(QPointF(x + 0.5, y + 0.5)));
                    inside += in ? 1 : 0;
                    differ += in != (sample.Mask[x][y] != 0) ? 1 : 0;
                }
            // Rasterising in fixed point may decide a centre lying on the edge either way.
            EXPECT_LE(differ, 2) << "round " << round << " turn " << t;
            EXPECT_NEAR(sample.Count, inside, 2);
        }
    }
}

// A piece shows only where its region is: a pixel wholly inside keeps its full opacity, one that
// the outline crosses only its covered share, one outside nothing; and nothing outside the frame.
TEST(PhotoMosaic, PiecesStayInsideTheirRegionAndTheFrame)
{
    const QImage photo = SharpPhoto();
    Library lib(3, 300, 250, photo, 1);
    const QImage source = SourceWithPhotoAt75(photo);
    const std::vector<TPointF> outline = Outline({{150.3f, 170.6f}, {230.2f, 120.4f}, {262.7f, 240.9f}, {170.1f, 268.3f}});
    const QPainterPath path = PathOf(outline);
    PhotoMosaicParams params;
    params.Frame = QRectF(100, 100, 300, 150); // cuts the region at y = 250
    const RegionRender r = RenderRegionPhoto(0, outline, source, lib.content, source.size(), params);
    ASSERT_TRUE(r.Piece);
    QImage mosaic = Blank(400, 400, 0x00000000u);
    DrawPhotoPiece(mosaic, *r.Piece);
    int inside = 0;
    for (int y = 100; y < 300; ++y)
        for (int x = 120; x < 290; ++x) {
            const QRectF px(x, y, 1, 1);
            const int alpha = qAlpha(mosaic.pixel(x, y));
            if (y >= 250 || !path.intersects(px)) {
                EXPECT_EQ(alpha, 0) << x << "," << y;
            } else if (path.contains(px)) {
                EXPECT_EQ(alpha, 255) << x << "," << y;
                ++inside;
            }
        }
    EXPECT_GT(inside, 5000);
}

// A dark photo: no channel above 140, so that white in a piece (or a pixel of it mixed with
// white) can only come from the empty square around the photo.
QImage DarkPhoto(std::uint64_t seed)
{
    QImage img = PaintedPhoto(seed, 250, 250);
    QPainter(&img).fillRect(img.rect(), QColor(0, 0, 0, 115));
    return img;
}

// How a region lies over the pixels: the share of each pixel near it inside its outline (from
// 8 x 8 points), and whether the pixel lies wholly inside or wholly outside.
struct RegionPixels {
    QRect box; // the outline's pixels and a margin of 3
    std::vector<double> share;
    std::vector<char> kind; // 'i' wholly inside, 'o' wholly outside, 'e' crossed by the outline

    explicit RegionPixels(const QPainterPath& path) : box(path.boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3))
    {
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRectF px(x, y, 1, 1);
                int in = 0;
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 8; ++j)
                        in += path.contains(QPointF(x + (i + 0.5) / 8, y + (j + 0.5) / 8)) ? 1 : 0;
                share.push_back(in / 64.0);
                kind.push_back(!path.intersects(px) ? 'o' : path.contains(px) ? 'i' : 'e');
            }
    }
};

// What of a region a mosaic holding only its piece fails to show, within `frame` (empty: all).
struct Coverage {
    int shown = 0;     // pixels of the region (within the frame) with anything drawn
    int uncovered = 0; // of those, pixels not fully opaque
    int white = 0;     // pixels of the region showing white: the photo did not reach them
    int share = 0;     // pixels the outline crosses whose opacity is not their covered share
    int outside = 0;   // pixels outside the region or the frame with anything drawn
};

Coverage CoverageOf(const QImage& mosaic, const RegionPixels& region, const QRectF& frame)
{
    Coverage c;
    for (int y = 0; y < mosaic.height(); ++y)
        for (int x = 0; x < mosaic.width(); ++x) {
            const QRgb px = mosaic.pixel(x, y);
            const QPoint q(x, y);
            const bool near = region.box.contains(q);
            const std::size_t at = near ? std::size_t((y - region.box.top()) * region.box.width() + (x - region.box.left())) : 0;
            if (!near || region.kind[at] == 'o' || (!frame.isEmpty() && !frame.contains(QPointF(x + 0.5, y + 0.5)))) {
                c.outside += qAlpha(px) > 1 ? 1 : 0; // the rasteriser's rounding gives 1 to a pixel the outline grazes
                continue;
            }
            if (qAlpha(px) > 0 && std::min({qRed(px), qGreen(px), qBlue(px)}) > 150)
                ++c.white;
            c.shown += qAlpha(px) != 0 ? 1 : 0;
            if (region.kind[at] == 'i') {
                c.uncovered += qAlpha(px) != 255 ? 1 : 0;
            } else if (frame.isEmpty() && std::abs(qAlpha(px) - 255 * region.share[at]) > 24) {
                ++c.share;
            }
        }
    return c;
}

// Every pixel of a region is covered by its photo, up to the outline, wherever in the photo the
// match lies: the matched window may touch the photo sample's edge while the outline reaches
// past the sample pixels the window holds (by up to a sample pixel along an edge, further at a
// sharp corner or along a thin region). A pixel wholly inside shows the photo at full opacity
// (a photo with transparent parts too), one the outline crosses shows the photo (never the white
// around it) at its covered share, and nothing shows outside the region or the frame.
TEST(PhotoMosaic, PiecesCoverEveryPixelOfTheirRegion)
{
    const QImage photo = DarkPhoto(900);
    Library lib(3, 901, 250, photo, 1);
    for (int i : {0, 2})
        DarkPhoto(901 + std::uint64_t(i)).save(lib.content.Paths[i]);
    lib.content.Samples = *BuildPhotoSamples(lib.content.Paths, 50);
    const QImage source = SourceWithPhotoAt75(photo);
    struct Case {
        const char* name;
        std::vector<TPointF> outline;
    };
    const Case cases[] = {
        {"triangle", Outline({{75.6f, 80.0f}, {165.6f, 95.0f}, {100.0f, 200.0f}})},
        {"quadrilateral", Outline({{75.7f, 150.3f}, {150.2f, 140.6f}, {165.2f, 230.0f}, {75.4f, 260.7f}})},
        {"sharp corner", Outline({{75.4f, 150.0f}, {165.4f, 140.0f}, {165.4f, 260.0f}, {140.0f, 200.0f}})},
        {"thin diagonal", Outline({{200.0f, 98.0f}, {201.6f, 99.2f}, {111.6f, 218.0f}, {110.0f, 216.8f}})},
        {"thin diagonal, small", Outline({{150.3f, 160.2f}, {151.1f, 159.6f}, {171.5f, 184.9f}, {170.7f, 185.5f}})},
        {"a few pixels", Outline({{200.2f, 200.3f}, {203.7f, 200.9f}, {201.1f, 204.6f}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath path = PathOf(c.outline);
        const RegionPixels region(path);
        QStringList log;
        const TRegionWork work = PrepareRegion(0, c.outline, source, 30, log, false);
        ASSERT_TRUE(work.Valid);
        const auto drawn = [&](const QImage& picture, int turn, const MatchWindow& window) {
            PhotoChoice choice;
            choice.Photo = 1;
            choice.Turn = turn;
            choice.Match.Window = window;
            const PhotoPiece piece = MakePhotoPiece(work, choice, lib.content.Samples[1], picture, 50, 0.0, source.size());
            QImage mosaic = Blank(400, 400, 0x00000000u);
            DrawPhotoPiece(mosaic, piece);
            return CoverageOf(mosaic, region, QRectF());
        };
        // The match at each corner of the photo sample, under every turn.
        for (int turn = 0; turn < kTurnCount; ++turn) {
            const TPattern& sample = work.TurnSamples[std::size_t(turn)];
            ASSERT_GT(sample.Count, 0);
            const int w = sample.MaxX - sample.MinX + 1, h = sample.MaxY - sample.MinY + 1;
            for (const QPoint corner : {QPoint(0, 0), QPoint(50 - w, 0), QPoint(0, 50 - h), QPoint(50 - w, 50 - h)}) {
                SCOPED_TRACE(::testing::Message() << "turn " << turn << " window at " << corner.x() << "," << corner.y());
                const Coverage got = drawn(photo, turn, MatchWindow{corner.x(), corner.y(), corner.x() + w - 1, corner.y() + h - 1});
                EXPECT_EQ(got.uncovered, 0);
                EXPECT_EQ(got.white, 0);
                EXPECT_EQ(got.share, 0);
                EXPECT_EQ(got.outside, 0);
            }
        }
        // A photo with transparent parts is drawn flattened: its piece is as opaque as any.
        {
            QImage clear = photo;
            QPainter p(&clear);
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillRect(0, 0, 250, 125, Qt::transparent);
            p.end();
            const TPattern& sample = work.TurnSamples[0];
            const Coverage got = drawn(clear, 0, MatchWindow{0, 0, sample.MaxX - sample.MinX, sample.MaxY - sample.MinY});
            EXPECT_EQ(got.uncovered, 0);
            EXPECT_EQ(got.share, 0);
            EXPECT_EQ(got.outside, 0);
        }
        // As rendered, with a frame that cuts the region across its middle.
        const QRectF frame(0, 0, 400, std::round(path.boundingRect().center().y()));
        PhotoMosaicParams params;
        params.Frame = frame;
        const RegionRender r = RenderRegionPhoto(0, c.outline, source, lib.content, source.size(), params);
        ASSERT_TRUE(r.Piece);
        QImage mosaic = Blank(400, 400, 0x00000000u);
        DrawPhotoPiece(mosaic, *r.Piece);
        const Coverage got = CoverageOf(mosaic, region, frame);
        EXPECT_GT(got.shown, 0);
        EXPECT_EQ(got.uncovered, 0);
        EXPECT_EQ(got.white, 0);
        EXPECT_EQ(got.outside, 0);
    }
}

// A region spanning most of a 4000 x 4000 project: nothing grows with its 5,000-pixel frame or
// its 8,000-pixel photo square.
TEST(PhotoMosaic, LargeRegionNeedsNoPictureLargerThanItsBounds)
{
    QImage source(4000, 4000, QImage::Format_ARGB32);
    {
        QPainter p(&source);
        QLinearGradient grad(0, 0, 4000, 4000);
        grad.setColorAt(0, Qt::darkGreen);
        grad.setColorAt(1, Qt::yellow);
        p.fillRect(source.rect(), grad);
    }
    Library lib(3, 600, 300);
    const std::vector<TPointF> outline = Outline({{100, 300}, {3000, 100}, {3900, 2000}, {3500, 3900}, {400, 3600}});
    const RegionRender r = RenderRegionPhoto(0, outline, source, lib.content, source.size(), {});
    ASSERT_TRUE(r.Work.Valid);
    EXPECT_EQ(r.Work.FrameSize, FrameSide({100, 100, 3900, 3900}));
    const qint64 boundsArea = qint64(3800 + 2) * (3800 + 2);
    EXPECT_LE(r.Work.LargestPicture, boundsArea);
    ASSERT_TRUE(r.Piece);
    EXPECT_LE(qint64(r.Piece->Picture.width()) * r.Piece->Picture.height(), boundsArea);
    EXPECT_EQ(r.Piece->Origin, QPoint(100, 100));
    QImage mosaic = Blank(4000, 4000, 0x00000000u);
    DrawPhotoPiece(mosaic, *r.Piece);
    EXPECT_EQ(qAlpha(mosaic.pixel(2000, 2000)), 255);
    EXPECT_EQ(qAlpha(mosaic.pixel(150, 150)), 0);
}

} // namespace
} // namespace tess
