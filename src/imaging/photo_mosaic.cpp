#include "imaging/photo_mosaic.h"

#include "base/error.h"
#include "imaging/bitmap_ops.h"
#include "imaging/lab_colour.h"
#include "imaging/photo_flatten.h"
#include "imaging/photo_picture.h"
#include "imaging/placement_search.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tess {

namespace {

double TurnAngle(int t) { return double(t) * kPi / 3.0; }

// The rotation of RotateBitmap: positive angles turn clockwise on screen (y down).
QPointF Turned(QPointF p, double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return {p.x() * c - p.y() * s, p.x() * s + p.y() * c};
}

QPointF BoundsCentre(const TRectF& b) { return {(double(b.Left) + b.Right) / 2.0, (double(b.Top) + b.Bottom) / 2.0}; }

QRectF ToQRectF(const TRectF& b) { return QRectF(QPointF(b.Left, b.Top), QPointF(b.Right, b.Bottom)); }

QImage NewPicture(int w, int h, AlphaColor fill)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

} // namespace

std::int32_t FrameSide(const TRectF& b)
{
    const double w = double(b.Right) - b.Left, h = double(b.Bottom) - b.Top;
    return std::int32_t(std::trunc(std::sqrt(w * w + h * h)));
}

std::int32_t PhotoSquareSide(std::int32_t frameSide, int photoSampleSide, int regionSampleSide)
{
    // g x 50 as an integer product, the division in double precision.
    const std::int64_t product = std::int64_t(frameSide) * photoSampleSide;
    return std::int32_t(std::ceil(double(product) / double(regionSampleSide)));
}

// ---------------------------------------------------------------------------------------------
// PrepareRegion

TRegionWork PrepareRegion(int k, const std::vector<TPointF>& outline, const QImage& source, int s, QStringList& log, bool previews)
{
    if (s < 1 || s > kPatternSide)
        throw Error(QStringLiteral("region sample side %1 lies outside 1..%2").arg(s).arg(kPatternSide));
    TRegionWork w;
    w.RegionIndex = k;
    w.Outline = outline;
    w.SampleSize = s;
    if (outline.empty())
        return w;

    w.OutlinePath.moveTo(outline[0].x, outline[0].y);
    for (std::size_t i = 1; i < outline.size(); ++i)
        w.OutlinePath.lineTo(outline[i].x, outline[i].y);
    w.OutlinePath.closeSubpath();

    TRectF b{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
    for (const TPointF& p : outline) {
        b.Left = std::min(b.Left, p.x);
        b.Top = std::min(b.Top, p.y);
        b.Right = std::max(b.Right, p.x);
        b.Bottom = std::max(b.Bottom, p.y);
    }
    w.Bounds = b;
    const double bw = double(b.Right) - b.Left, bh = double(b.Bottom) - b.Top;
    const double diagonal = std::sqrt(bw * bw + bh * bh);
    // A region from a damaged file could claim any coordinates; no frame side fits those.
    w.Valid = bw > 1 && bh > 1 && std::isfinite(diagonal) && diagonal < kMaxFrameSide && std::isfinite(b.Left) &&
        std::isfinite(b.Top);
    if (!w.Valid)
        return w;
    log << QString::asprintf("Org Bound %.2f %.2f %.2f %.2f", double(b.Left), double(b.Top), double(b.Right), double(b.Bottom));

    const std::int32_t g = FrameSide(b);
    w.FrameSize = g;
    const QPointF bc = BoundsCentre(b);
    const QPointF v(g / 2.0 - bc.x(), g / 2.0 - bc.y()); // picture -> frame
    w.FramedPath = w.OutlinePath.translated(v);
    const QRectF sourceRect = ToQRectF(b);

    // The frame pictures, reduced for display.
    const int d = std::min<int>(g, kRegionPreviewSide);
    const double toDisplay = double(d) / g;
    if (previews) {
        w.SourcePicture = NewPicture(d, d, 0xFFFFFFFFu);
        QPainter p(&w.SourcePicture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(QTransform::fromTranslate(v.x(), v.y()) * QTransform::fromScale(toDisplay, toDisplay));
        p.drawImage(sourceRect, source, sourceRect);
        p.end();
        w.MaskPicture = NewPicture(d, d, 0xFF000000u);
        QPainter m(&w.MaskPicture);
        m.setRenderHint(QPainter::Antialiasing);
        m.setTransform(QTransform::fromScale(toDisplay, toDisplay));
        m.fillPath(w.FramedPath, Qt::white);
        w.LargestPicture = qint64(d) * d;
    }

    // Each turn straight from the source: the frame turned about its centre and reduced to s x s.
    // The turned frame is the central g x g of what RotateBitmap would give, so the turned picture
    // and the turned outline stay in register.
    w.TurnSamples.resize(kTurnCount);
    const double toSample = double(s) / g;
    for (int t = 0; t < kTurnCount; ++t) {
        const QTransform frameToSample = QTransform::fromTranslate(-g / 2.0, -g / 2.0) * QTransform().rotateRadians(TurnAngle(t)) *
            QTransform::fromTranslate(g / 2.0, g / 2.0) * QTransform::fromScale(toSample, toSample);
        const QTransform pictureToSample = QTransform::fromTranslate(v.x(), v.y()) * frameToSample;

        // Outside the turned frame the picture stays transparent; inside it, white where the
        // bounding box does not reach.
        QImage picture = NewPicture(s, s, 0x00000000u);
        {
            QPainter p(&picture);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            p.setTransform(frameToSample);
            p.fillRect(QRectF(0, 0, g, g), Qt::white);
            p.setTransform(pictureToSample);
            p.drawImage(sourceRect, source, sourceRect);
        }
        // The mask is the region's own sample pixels, those whose centre lies inside the turned
        // outline: a smoothed edge would add a ring of pixels from outside the region to every
        // score.
        QImage mask = NewPicture(s, s, 0xFF000000u);
        {
            QPainter p(&mask);
            p.setTransform(pictureToSample);
            p.fillPath(w.OutlinePath, Qt::white);
        }
        w.TurnSamples[std::size_t(t)] = PatternFromMasked(picture, mask);
        if (t == 0 && previews)
            PatternToBitmap(w.TurnSamples[0], w.SamplePicture);
    }
    w.LargestPicture = std::max(w.LargestPicture, qint64(s) * s);
    log << QStringLiteral("pxcount ") + QString::number(w.CurrentSample().Count);
    return w;
}

// ---------------------------------------------------------------------------------------------
// The search

std::optional<PhotoChoice> SearchPhotoLib(const TRegionWork& work, const PhotoLibContent& library, const PhotoSearchOptions& options)
{
    return SearchPhotoSamples(work.TurnSamples, library.Samples, options);
}

// ---------------------------------------------------------------------------------------------
// The piece

namespace {

// Where the piece's pixels come from. A target point T lies at r = R(a)(T - Bc) + C in the turned
// photo square (side A, C its centre): the square turned back by -a about its centre and moved so
// that C falls on the bounds' centre Bc. The photo itself lies in that square moved by `shift`.
struct PieceGeometry {
    double A = 0;        // side of the photo square, picture pixels
    double angle = 0;    // t x 60 degrees
    QPointF boundsCentre;
    QPointF shift;       // where ShiftBitmap moves the photo inside its square
    QRect rect;          // target pixels of the piece
};

// Pixels of margin the photo keeps around the turned outline's box: every pixel that reaches into
// the region lies within a pixel's diagonal of that box, and is then drawn wholly from the photo.
constexpr double kPhotoMargin = 1.5;

// The shift, along one axis, that puts the photo square [s, s + A] over the turned outline's box
// [lo, hi] with kPhotoMargin to spare, moved by whole pixels as little as possible from `matched`.
// The match alone can leave the rim of the region off the photo: the matched window holds the
// sample pixels whose centres lie inside the turned outline, the outline reaches up to a sample
// pixel beyond them (further at a sharp corner or along a thin region), and the window may touch
// the photo sample's edge. The square is far wider than the box (A is 5/3 of the frame, which
// holds the region under any turn), so it always fits, and the photo moves only by what the
// outline reaches past the window: about a sample pixel (a 50th of the photo's side).
double CoveringShift(double matched, double lo, double hi, double A)
{
    const double margin = std::clamp((A - (hi - lo) - 1.0) / 2.0, 0.0, kPhotoMargin);
    const double least = std::ceil(hi + margin - A), most = std::floor(lo - margin);
    if (least > most) // a square too small for whole pixels (a frame of a pixel or two): centred
        return (lo + hi - A) / 2.0;
    return std::clamp(matched, least, most);
}

PieceGeometry Geometry(const TRegionWork& work, const PhotoChoice& choice, int photoSampleSide, QSize targetSize)
{
    PieceGeometry geo;
    geo.A = PhotoSquareSide(work.FrameSize, photoSampleSide, work.SampleSize);
    const double u = geo.A / photoSampleSide; // picture pixels per sample pixel of the photo
    geo.angle = TurnAngle(choice.Turn);
    geo.boundsCentre = BoundsCentre(work.Bounds);
    const QPointF c(geo.A / 2, geo.A / 2);

    // The turned outline's bounding box in the square (Ob of the description).
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const TPointF& p : work.Outline) {
        const QPointF q = Turned(QPointF(p.x, p.y) - geo.boundsCentre, geo.angle) + c;
        minX = first ? q.x() : std::min(minX, q.x());
        minY = first ? q.y() : std::min(minY, q.y());
        maxX = first ? q.x() : std::max(maxX, q.x());
        maxY = first ? q.y() : std::max(maxY, q.y());
        first = false;
    }
    // The matched window's area centre in photo-square pixels: the window covers sample pixels
    // left .. right inclusive, so its centre is (left + right + 1) / 2, not the integer midpoint.
    const MatchWindow& win = choice.Match.Window;
    const QPointF z((win.Left + win.Right + 1) / 2.0 * u, (win.Top + win.Bottom + 1) / 2.0 * u);
    geo.shift = QPointF(CoveringShift(std::trunc((minX + maxX) / 2 - z.x()), minX, maxX, geo.A),
                        CoveringShift(std::trunc((minY + maxY) / 2 - z.y()), minY, maxY, geo.A));

    const TRectF& b = work.Bounds;
    const QRect whole(QPoint(int(std::floor(b.Left)), int(std::floor(b.Top))),
                      QPoint(int(std::ceil(b.Right)) - 1, int(std::ceil(b.Bottom)) - 1));
    geo.rect = whole.intersected(QRect(QPoint(0, 0), targetSize));
    return geo;
}

// Square coordinates r -> piece pixels.
QTransform SquareToPiece(const PieceGeometry& geo)
{
    return QTransform::fromTranslate(-geo.A / 2, -geo.A / 2) * QTransform().rotateRadians(-geo.angle) *
        QTransform::fromTranslate(geo.boundsCentre.x() - geo.rect.left(), geo.boundsCentre.y() - geo.rect.top());
}

// The part of the photo square (in square pixels, unshifted) that the piece shows.
QRectF PhotoAreaNeeded(const PieceGeometry& geo)
{
    const QTransform toSquare = SquareToPiece(geo).inverted();
    const QRectF r = toSquare.mapRect(QRectF(0, 0, geo.rect.width(), geo.rect.height())).translated(-geo.shift);
    return r.intersected(QRectF(0, 0, geo.A, geo.A));
}

PhotoPiece BuildPiece(const TRegionWork& work, const PhotoChoice& choice, const TPattern& photoSample, const QImage& photo,
                       const QRectF& photoArea, const PieceGeometry& geo, double adjust)
{
    PhotoPiece piece;
    piece.Origin = geo.rect.topLeft();
    // The whole pixels of the piece: the cut below keeps each pixel's covered share, and a clip
    // to the fractional bounds would round away the pixels at their sides.
    piece.Clip = QRectF(geo.rect);
    if (geo.rect.isEmpty())
        return piece;
    piece.Picture = NewPicture(geo.rect.width(), geo.rect.height(), 0x00000000u);
    const QTransform toPiece = SquareToPiece(geo);
    const QRectF square(0, 0, geo.A, geo.A);

    // The photo, shifted inside its square; what leaves the square is lost.
    if (!photo.isNull() && !photoArea.isEmpty()) {
        const QRectF placed = photoArea.translated(geo.shift);
        const QRectF shown = placed.intersected(square);
        if (!shown.isEmpty()) {
            const double kx = photo.width() / photoArea.width(), ky = photo.height() / photoArea.height();
            const QRectF from((shown.left() - placed.left()) * kx, (shown.top() - placed.top()) * ky, shown.width() * kx,
                              shown.height() * ky);
            QPainter p(&piece.Picture);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            p.setTransform(toPiece);
            p.drawImage(shown, photo, from);
        }
    }
    // The colour moves toward the region's before the white of the shift is added behind it.
    if (adjust >= 0.01) {
        const ColorOffset off = MeanColorOffset(work.TurnSamples.at(std::size_t(choice.Turn)), photoSample, choice.Match);
        OffsetRGB(piece.Picture, std::int32_t(std::trunc(off.dR * adjust)), std::int32_t(std::trunc(off.dG * adjust)),
                  std::int32_t(std::trunc(off.dB * adjust)));
    }
    {
        QPainter p(&piece.Picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(toPiece);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.fillRect(square, Qt::white);
        // The outline and its bounding rectangle in the default stroke, 1 pixel black.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setTransform(QTransform::fromTranslate(-piece.Origin.x(), -piece.Origin.y()));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(work.OutlinePath);
        p.drawRect(ToQRectF(work.Bounds));
    }
    // Cut to the outline: each pixel keeps the share of it that lies inside the outline, so that
    // nothing of the piece shows outside its region (nor outside the frame the regions fill).
    QImage mask(piece.Picture.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(QTransform::fromTranslate(-piece.Origin.x(), -piece.Origin.y()));
        p.fillPath(work.OutlinePath, Qt::white);
    }
    for (int y = 0; y < mask.height(); ++y) {
        const std::uint8_t* m = mask.constScanLine(y);
        auto* row = reinterpret_cast<AlphaColor*>(piece.Picture.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            if (m[x] == 0)
                row[x] = 0;
            else if (m[x] != 255)
                row[x] = (((row[x] >> 24) * m[x] + 127) / 255) << 24 | (row[x] & 0x00FFFFFFu);
        }
    }
    return piece;
}

} // namespace

PhotoPiece MakePhotoPiece(const TRegionWork& work, const PhotoChoice& choice, const TPattern& photoSample, const QImage& photoSquare,
                           int photoSampleSide, double adjust, QSize targetSize)
{
    const PieceGeometry geo = Geometry(work, choice, photoSampleSide, targetSize);
    return BuildPiece(work, choice, photoSample, FlattenPhoto(photoSquare), QRectF(0, 0, geo.A, geo.A), geo, adjust);
}

void DrawPhotoPiece(QImage& target, const PhotoPiece& piece)
{
    if (piece.Picture.isNull() || target.isNull())
        return;
    QPainter p(&target);
    p.setClipRect(piece.Clip);
    p.drawImage(piece.Origin, piece.Picture);
}

RegionRender RenderRegionPhoto(int k, const std::vector<TPointF>& outline, const QImage& source, const PhotoLibContent& library,
                                QSize targetSize, const PhotoMosaicParams& params)
{
    RegionRender out;
    out.Work = PrepareRegion(k, outline, source, params.RegionSampleSize, out.Log);
    if (!out.Work.Valid || out.Work.CurrentSample().Count <= 0)
        return out;
    if (params.ColourSpace == MatchColourSpace::Lab) {
        std::vector<TPattern> turns, photos;
        for (const TPattern& t : out.Work.TurnSamples)
            turns.push_back(ToLabPattern(t));
        for (const TPattern& p : library.Samples)
            photos.push_back(ToLabPattern(p));
        out.Choice = SearchPhotoSamples(turns, photos, params.Search);
    } else {
        out.Choice = SearchPhotoLib(out.Work, library, params.Search);
    }
    if (!out.Choice) {
        out.Log << QStringLiteral("region %1: no photo sample is large enough for it").arg(k);
        return out;
    }
    CutChosenPiece(out, library, targetSize, params);
    return out;
}

void CutChosenPiece(RegionRender& out, const PhotoLibContent& library, QSize targetSize, const PhotoMosaicParams& params)
{
    const PhotoChoice& choice = out.Choice.value();
    out.Log << ChoiceLine(out.Work.RegionIndex, choice);

    const PieceGeometry geo = Geometry(out.Work, choice, params.PhotoSampleSize, targetSize);
    const QString path = library.Paths.value(choice.Photo);
    QRectF covered;
    QString error;
    const QImage photo = FlattenPhoto(ReadPhotoArea(path, geo.A, PhotoAreaNeeded(geo), covered, error));
    if (photo.isNull()) {
        out.Log << QStringLiteral("photo %1 (%2): %3").arg(choice.Photo).arg(path, error);
        out.PhotoError = error.isEmpty() ? QStringLiteral("cannot be read") : error;
    }
    out.Piece = BuildPiece(out.Work, choice, library.Samples.at(std::size_t(choice.Photo)), photo, covered, geo, params.Adjust);
    if (!params.Frame.isEmpty())
        out.Piece->Clip = out.Piece->Clip.intersected(params.Frame);
}

QString ChoiceLine(int k, const PhotoChoice& choice)
{
    return QStringLiteral("region %1 photo %2 turn %3 score %4").arg(k).arg(choice.Photo).arg(choice.Turn).arg(choice.Match.MeanScore);
}

} // namespace tess
