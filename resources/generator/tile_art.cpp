/*
 * Paints procedural tile pictures for the built-in ranges and lays them out as swatch sheets.
 * PaintTile seeds a Random from the range seed and the tile index, then picks one painter by the
 * range's material. Each painter first sets every pixel from value-noise fields through
 * FillPixels, then draws strokes, bubbles, pits or veins over the result with a QPainter. All of
 * these steps draw from the same Random in a fixed order, so adding or reordering one draw changes
 * every later value and with it the picture. PaintSwatchSheet takes finished tile pictures and
 * places them five to a row, each with its catalogue code beneath.
 */
#include "tile_art.h"

#include "base/geometry.h"
#include "base/random.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace tess::builtin {
namespace {

// Every picture here is square with this side, and all noise buffers index pixels as y * N + x.
constexpr int N = kTilePixels;

// Colour channels as unclamped doubles on a 0..255 scale, so scaling by more than 1 can overshoot;
// only Byte clamps, at output.
struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into channels, e.g. 0x3366CC gives {51, 102, 204}.
Rgb FromHex(unsigned rgb) { return {double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)}; }
Rgb Scaled(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }
// Linear blend: t = 0 gives a, t = 1 gives b.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
// Rounds to nearest and clamps, e.g. 270.4 becomes 255 and -3 becomes 0.
int Byte(double v) { return std::clamp(int(std::lround(v)), 0, 255); }
QColor ToQColor(Rgb c, int alpha = 255) { return QColor(Byte(c.r), Byte(c.g), Byte(c.b), alpha); }

// Smooth value noise in [-1, 1]: random values on a grid of `cell` pixels, blended with smoothstep.
std::vector<double> ValueNoise(Random& rnd, int cell)
{
    // The grid has one row and column beyond the last cell a pixel can fall in, so ix + 1 and iy +
    // 1 stay inside: with cell 25, g is 6 and the largest ix is 99 / 25 = 3.
    const int g = N / cell + 2;
    std::vector<double> grid(size_t(g * g));
    for (double& v : grid)
        v = rnd.Uniform(-1.0, 1.0);
    std::vector<double> out(size_t(N * N));
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double fx = double(x) / cell, fy = double(y) / cell;
            const int ix = int(fx), iy = int(fy);
            double tx = fx - ix, ty = fy - iy;
            // Smoothstep on the fraction hides creases at cell borders; e.g. x = 37 with cell 25
            // gives fx 1.48, ix 1 and tx 0.48, eased to about 0.47.
            tx = tx * tx * (3 - 2 * tx);
            ty = ty * ty * (3 - 2 * ty);
            const double a = grid[size_t(iy * g + ix)], b = grid[size_t(iy * g + ix + 1)];
            const double c = grid[size_t((iy + 1) * g + ix)], d = grid[size_t((iy + 1) * g + ix + 1)];
            // Bilinear blend of the four corner values with the eased weights; since every grid
            // value is in [-1, 1], so is the result.
            out[size_t(y * N + x)] = (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
        }
    return out;
}

// Fills the picture pixel by pixel: shade(x, y) gives the colour.
template <typename F>
void FillPixels(QImage& img, F shade)
{
    for (int y = 0; y < N; ++y) {
        // Writes QRgb words straight into the scanline, which needs a 32-bit format such as the
        // Format_ARGB32 image PaintTile makes; qRgb sets alpha 255, so the pixels come out opaque.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < N; ++x) {
            const Rgb c = shade(x, y);
            line[x] = qRgb(Byte(c.r), Byte(c.g), Byte(c.b));
        }
    }
}

// Distance to the nearest edge, for cushioned and bevelled borders.
double EdgeDistance(int x, int y) { return double(std::min({x, y, N - 1 - x, N - 1 - y})); }

// A wandering line across the tile, as veins and cracks run.
QPainterPath Wander(Random& rnd, double step, double drift)
{
    QPainterPath path;
    double x, y, heading;
    // Starts 4 px outside the left or top edge with even odds, heading roughly right or roughly
    // down, so the line enters the tile.
    if (rnd.Below(2) == 0) {
        x = -4;
        y = rnd.Uniform(0, N);
        heading = rnd.Gauss(0.0, 0.5);
    } else {
        x = rnd.Uniform(0, N);
        y = -4;
        heading = kPi / 2 + rnd.Gauss(0.0, 0.5);
    }
    path.moveTo(x, y);
    // Stops after 80 steps or once the point leaves a 6 px band around the tile; each step turns
    // the heading by a Gaussian amount of spread drift, so a larger drift gives a more crooked
    // line.
    for (int i = 0; i < 80 && x > -6 && x < N + 6 && y > -6 && y < N + 6; ++i) {
        heading += rnd.Gauss(0.0, drift);
        x += step * std::cos(heading);
        y += step * std::sin(heading);
        path.lineTo(x, y);
    }
    return path;
}

void PaintGlass(QImage& img, Rgb base, Random& rnd)
{
    // Coarse 25 px cells give a broad cloudiness rather than grain.
    const std::vector<double> cloud = ValueNoise(rnd, 25);
    // Vitreous glass: a faint cloudiness and a light fall from the top-left corner.
    FillPixels(img, [&](int x, int y) {
        // Runs from 0.5 at the top-left pixel to -0.5 at the bottom-right, so this term moves
        // brightness by at most 5% either way.
        const double light = 0.5 - double(x + y) / (2.0 * (N - 1));
        const double f = 1.0 + 0.05 * cloud[size_t(y * N + x)] + 0.10 * light;
        return Scaled(base, f);
    });
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Flame streaks drawn into the glass.
    for (int i = 0; i < 2; ++i) {
        // Nearly transparent white (alpha 13), so the wide streaks only tint the glass.
        p.setPen(QPen(QColor(255, 255, 255, 13), rnd.Uniform(3.0, 7.0)));
        p.drawPath(Wander(rnd, 8.0, 0.08));
    }
    // Small bubbles.
    const int bubbles = 2 + int(rnd.Below(4));
    for (int i = 0; i < bubbles; ++i) {
        // Bubbles stay 10 px from the edges, clear of the bevel bands.
        const QPointF c(rnd.Uniform(10, 90), rnd.Uniform(10, 90));
        const double r = rnd.Uniform(0.8, 2.0);
        p.setPen(QPen(ToQColor(Scaled(base, 0.7), 90), 0.6));
        p.setBrush(QColor(255, 255, 255, 80));
        p.drawEllipse(c, r, r);
    }
    // Bevelled edges: lit on the top and left, shaded on the bottom and right.
    p.setPen(Qt::NoPen);
    // Each bevel gradient runs from its edge inward and fades to full transparency: lit edges are
    // 6 px wide, shaded ones 7 px.
    QLinearGradient top(0, 0, 0, 6);
    top.setColorAt(0, QColor(255, 255, 255, 90));
    top.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, N, 6), top);
    QLinearGradient left(0, 0, 6, 0);
    left.setColorAt(0, QColor(255, 255, 255, 70));
    left.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, 6, N), left);
    QLinearGradient bottom(0, N, 0, N - 7);
    bottom.setColorAt(0, QColor(0, 0, 0, 90));
    bottom.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, N - 7, N, 7), bottom);
    QLinearGradient right(N, 0, N - 7, 0);
    right.setColorAt(0, QColor(0, 0, 0, 80));
    right.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(N - 7, 0, 7, N), right);
    // The sheen of a smooth glass face.
    QLinearGradient sheen(0, 0, N, N);
    // These stops put a narrow white band across the diagonal about a quarter of the way from the
    // top-left corner, transparent elsewhere.
    sheen.setColorAt(0.16, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.27, QColor(255, 255, 255, 75));
    sheen.setColorAt(0.33, QColor(255, 255, 255, 20));
    sheen.setColorAt(0.40, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, N, N), sheen);
    // A soft 12 px highlight near the top-left, matching the light fall painted above.
    QRadialGradient spot(QPointF(24, 20), 12);
    spot.setColorAt(0, QColor(255, 255, 255, 110));
    spot.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, N, N), spot);
}

void PaintSmalti(QImage& img, Rgb base, bool metal, Random& rnd)
{
    // Two noise scales: 12 px cells for broad mottling or band wobble, 5 px cells for fine
    // texture.
    const std::vector<double> coarse = ValueNoise(rnd, 12);
    const std::vector<double> fine = ValueNoise(rnd, 5);
    FillPixels(img, [&](int x, int y) {
        const size_t i = size_t(y * N + x);
        if (metal) {
            // Leaf under glass: bright and dark bands with a fine hammered texture.
            const double band = std::sin((x * 0.7 + y) * 0.07 + coarse[i] * 1.5);
            return Scaled(base, 1.0 + 0.22 * band + 0.05 * fine[i]);
        }
        // Plain smalti adds per-pixel jitter drawn from rnd once per pixel in row order, which is
        // part of the fixed draw order.
        return Scaled(base, 1.0 + 0.10 * coarse[i] + 0.06 * fine[i] + rnd.Uniform(-0.03, 0.03));
    });
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (metal) {
        // The leaf cracks where it was laid on the glass.
        for (int i = 0; i < 8; ++i) {
            // Eight thin, crooked cracks in a darker, half-transparent shade of the base.
            p.setPen(QPen(ToQColor(Scaled(base, 0.55), 130), rnd.Uniform(0.5, 1.0)));
            p.drawPath(Wander(rnd, 5.0, 0.6));
        }
    }
    // Pits and bubbles of the hand-poured glass cake.
    const int pits = 18 + int(rnd.Below(20));
    for (int i = 0; i < pits; ++i) {
        // Each pit is a dark ellipse with a smaller white highlight offset up and left, so it
        // reads as a hollow lit from the top-left.
        const QPointF c(rnd.Uniform(3, 97), rnd.Uniform(3, 97));
        const double rx = rnd.Uniform(0.6, 2.4), ry = rx * rnd.Uniform(0.6, 1.2);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(Scaled(base, 0.5), 150));
        p.drawEllipse(c, rx, ry);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawEllipse(c + QPointF(-0.5, -0.5), rx * 0.5, ry * 0.5);
    }
    // Glints on the uneven face.
    for (int i = 0; i < 14; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
        p.drawPoint(QPointF(rnd.Uniform(4, 96), rnd.Uniform(4, 96)));
    }
    // Chipped, hand-cut edges: a ragged dark margin on every side.
    QPainterPath rim;
    // The ragged margin is the full square minus a 40-point polygon: ten points per side,
    // clockwise from the top, at t = 5, 15, ..., 95 px along the side, each inset 1 to 4.5 px at
    // random.
    rim.addRect(0, 0, N, N);
    QPolygonF inner;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 10; ++k) {
            const double t = (k + 0.5) * N / 10.0;
            const double d = rnd.Uniform(1.0, 4.5);
            switch (side) {
            case 0: inner << QPointF(t, d); break;
            case 1: inner << QPointF(N - d, t); break;
            case 2: inner << QPointF(N - t, N - d); break;
            default: inner << QPointF(d, N - t); break;
            }
        }
    QPainterPath hole;
    hole.addPolygon(inner);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(Scaled(base, 0.62)));
    // Filling the rim minus the hole paints only the band between the square and the jagged
    // polygon.
    p.drawPath(rim.subtracted(hole));
    // Metal tiles get a wider and stronger gloss than plain smalti.
    QRadialGradient gloss(QPointF(32, 28), metal ? 45 : 34);
    gloss.setColorAt(0, QColor(255, 255, 255, metal ? 95 : 45));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, N, N), gloss);
}

void PaintCeramic(QImage& img, Rgb base, Random& rnd)
{
    // Large 34 px cells keep porcelain colour nearly even.
    const std::vector<double> cloud = ValueNoise(rnd, 34);
    // Matte porcelain: even colour with a fine grain and a cushioned edge.
    FillPixels(img, [&](int x, int y) {
        double f = 1.0 + 0.025 * cloud[size_t(y * N + x)] + rnd.Uniform(-0.025, 0.025);
        const double d = EdgeDistance(x, y);
        // Cushioned edge: the darkening grows quadratically over the last 7 px, e.g. the factor is
        // 0.84 at d = 0 and 0.96 at d = 3.5.
        if (d < 7.0)
            f *= 1.0 - 0.16 * std::pow(1.0 - d / 7.0, 2.0);
        // A 5% lift on the top and left rims, within 3 px of the edge.
        if ((x < 3 || y < 3) && d < 3.0)
            f *= 1.05;
        Rgb c = Scaled(base, f);
        // About 1.2% of pixels become dark specks and 0.6% light ones.
        const double speck = rnd.Uniform();
        if (speck < 0.012)
            c = Scaled(c, 0.72);
        else if (speck < 0.018)
            c = Mix(c, {255, 255, 255}, 0.25);
        return c;
    });
}

void PaintMarble(QImage& img, Rgb base, Rgb vein, Random& rnd)
{
    const std::vector<double> broad = ValueNoise(rnd, 30);
    const std::vector<double> grain = ValueNoise(rnd, 9);
    FillPixels(img, [&](int x, int y) {
        const size_t i = size_t(y * N + x);
        // Broad cloud plus grain, with smaller per-pixel jitter than ceramic.
        double f = 1.0 + 0.07 * broad[i] + 0.03 * grain[i] + rnd.Uniform(-0.015, 0.015);
        const double d = EdgeDistance(x, y);
        if (d < 9.0) // tumbled: worn, rounded edges
            f *= 1.0 - 0.14 * std::pow(1.0 - d / 9.0, 2.0);
        return Scaled(base, f);
    });
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Two to five main veins; each path is drawn twice, first as a wide faint halo at alpha 40,
    // then as a sharper core at alpha 140 to 220.
    const int veins = 2 + int(rnd.Below(4));
    for (int v = 0; v < veins; ++v) {
        // The path is kept so that halo and core follow the same line.
        const QPainterPath path = Wander(rnd, 3.0, 0.16);
        p.setPen(QPen(ToQColor(vein, 40), rnd.Uniform(4.0, 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.setPen(QPen(ToQColor(vein, int(rnd.Uniform(140, 220))), rnd.Uniform(0.6, 1.8), Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    // Hair-fine secondary veins.
    for (int v = 0; v < 3; ++v) {
        p.setPen(QPen(ToQColor(vein, 90), 0.5));
        p.drawPath(Wander(rnd, 2.5, 0.3));
    }
}

} // namespace

QImage PaintTile(const TileRange& range, int index)
{
    // index must be a valid position in range.colours; it is not checked here.
    const TileColour& colour = range.colours[size_t(index)];
    // Combines range seed and index, e.g. seed 7 and index 3 give 7003, so repainting a tile gives
    // the same pixels; two tiles share a seed only when an index reaches 1000.
    Random rnd(std::uint64_t(range.seed) * 1000u + std::uint64_t(index));
    // Not cleared, since every painter starts with FillPixels, which sets every pixel.
    QImage img(N, N, QImage::Format_ARGB32);
    const Rgb base = FromHex(colour.rgb);
    switch (range.material) {
    case Material::Glass: PaintGlass(img, base, rnd); break;
    case Material::Smalti: PaintSmalti(img, base, colour.metal, rnd); break;
    case Material::Ceramic: PaintCeramic(img, base, rnd); break;
    case Material::Marble:
        // A vein of 0 means none was given, so veins use the body colour at 60% brightness.
        PaintMarble(img, base, colour.vein ? FromHex(colour.vein) : Scaled(base, 0.6), rnd);
        break;
    }
    return img;
}

QImage PaintSwatchSheet(const TileRange& range, const std::vector<QImage>& tiles, int w, int h)
{
    // Rounds up, e.g. 12 tiles give (12 + 4) / 5 = 3 rows; empty slots in the last row keep the
    // background colour.
    const int rows = (int(tiles.size()) + kSwatchesPerRow - 1) / kSwatchesPerRow;
    QImage sheet(kSwatchesPerRow * w, rows * h, QImage::Format_ARGB32);
    sheet.fill(QColor(0xF2, 0xF2, 0xF0));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("DejaVu Sans"));
    // The label strip is h - w tall and the text takes about 9/16 of it, never below 8 px; e.g. w
    // 80 and h 100 give 11 px.
    font.setPixelSize(std::max(8, (h - w) * 9 / 16));
    p.setFont(font);
    // Space around the picture is w / 16 but at least 2, e.g. 5 px for w 80.
    const int margin = std::max(2, w / 16);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int x = int(i) % kSwatchesPerRow * w;
        const int y = int(i) / kSwatchesPerRow * h;
        // The face is a square of side w - 2 * margin, so the tile picture is scaled to fit it.
        const QRect face(x + margin, y + margin, w - 2 * margin, w - 2 * margin);
        p.drawImage(face, tiles[i]);
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
        p.setBrush(Qt::NoBrush);
        // Half-pixel offsets put the 1 px outline just outside the face, on pixel centres.
        p.drawRect(QRectF(face).adjusted(-0.5, -0.5, 0.5, 0.5));
        p.setPen(QColor(0x30, 0x30, 0x30));
        // The label strip starts half a margin above the bottom of the square cell and fills the
        // rest of the swatch height; labels come from range.colours[i], so tiles must be in colour
        // order and no more numerous than the colours.
        p.drawText(QRect(x, y + w - margin / 2, w, h - w + margin / 2), Qt::AlignHCenter | Qt::AlignVCenter,
                   QString::fromLatin1(range.colours[i].code));
    }
    return sheet;
}

} // namespace tess::builtin
