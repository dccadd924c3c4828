#pragma once
// A large project folder made in seconds, for the large-project check of the main window and the
// canvas repaint benchmark: a source picture of bands and gradients at project size (stored as both
// the original and the ready picture), a jittered grid of Cols x Rows regions whose sides are paths
// meeting at shared ends, and CellsPerRegion flat square cells in every region.

#include "base/random.h"
#include "crack/crack_network.h"
#include "project/document.h"
#include "project/project_folder.h"
#include "tiles/cell_plan.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tess::testing {

struct LargeProjectSpec {
    int Width = 8000;
    int Height = 6000;
    int Cols = 25; // 25 x 20 = 500 regions
    int Rows = 20;
    int CellsPerRegion = 6; // 3,000 cells
    int RegionCount() const { return Cols * Rows; }
    int CellCount() const { return RegionCount() * CellsPerRegion; }
};

// Diagonal colour bands with a gradient across them and a grid of darker squares, so that the edge
// layer has edges to show.
inline QImage LargeSourcePicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int band = ((x + y) / 700) % 3;
            const int g = 60 + (x * 150) / width;
            int r = band == 0 ? 200 : 90, gg = band == 1 ? 190 : g, b = band == 2 ? 210 : 255 - g;
            if ((x / 400 + y / 400) % 2 == 0 && x % 400 > 150 && y % 400 > 150) {
                r /= 2;
                gg /= 2;
                b /= 2;
            }
            row[x] = qRgba(r, gg, b, 255);
        }
    }
    return picture;
}

// The grid's nodes, the inner ones moved by up to a quarter cell.
inline std::vector<TPointF> LargeGridNodes(const LargeProjectSpec& spec)
{
    Random rng(29);
    const float cw = float(spec.Width) / float(spec.Cols), ch = float(spec.Height) / float(spec.Rows);
    std::vector<TPointF> nodes;
    for (int j = 0; j <= spec.Rows; ++j) {
        for (int i = 0; i <= spec.Cols; ++i) {
            TPointF p{float(i) * cw, float(j) * ch};
            if (i > 0 && i < spec.Cols && j > 0 && j < spec.Rows) {
                p.x += float(rng.Uniform(-0.25, 0.25)) * cw;
                p.y += float(rng.Uniform(-0.25, 0.25)) * ch;
            }
            nodes.push_back(p);
        }
    }
    return nodes;
}

inline CrackNetwork LargeGridNetwork(const LargeProjectSpec& spec)
{
    const std::vector<TPointF> nodes = LargeGridNodes(spec);
    const auto at = [&](int i, int j) { return nodes[std::size_t(j * (spec.Cols + 1) + i)]; };
    Random rng(31);
    CrackNetwork net;
    const auto side = [&](TPointF a, TPointF b, bool border) {
        TcrackPathA p;
        p.pn[p.ct++].P = a;
        if (!border) { // a few points wobbling off the straight side
            const int inner = 1 + int(rng.Below(4));
            for (int m = 1; m <= inner; ++m) {
                const float t = float(m) / float(inner + 1);
                const float wobble = float(rng.Uniform(-0.04, 0.04));
                const float dx = b.x - a.x, dy = b.y - a.y;
                p.pn[p.ct++].P = {a.x + t * dx - dy * wobble, a.y + t * dy + dx * wobble};
            }
        }
        p.pn[p.ct++].P = b;
        p.IsBorder = border ? 1 : 0;
        p.Level = border ? 100 : 0;
        AddCrackPath(net, p);
    };
    for (int j = 0; j <= spec.Rows; ++j)
        for (int i = 0; i < spec.Cols; ++i)
            side(at(i, j), at(i + 1, j), j == 0 || j == spec.Rows);
    for (int i = 0; i <= spec.Cols; ++i)
        for (int j = 0; j < spec.Rows; ++j)
            side(at(i, j), at(i, j + 1), i == 0 || i == spec.Cols);
    return net;
}

// CellsPerRegion squares in a row through the middle of every grid cell, in cell-plan units.
inline CellPlan LargeCellPlan(const LargeProjectSpec& spec, float cellPlanScale = kDefaultCellPlanScale)
{
    const std::vector<TPointF> nodes = LargeGridNodes(spec);
    const auto at = [&](int i, int j) { return nodes[std::size_t(j * (spec.Cols + 1) + i)]; };
    const float cw = float(spec.Width) / float(spec.Cols), ch = float(spec.Height) / float(spec.Rows);
    const float half = std::min(cw * 0.5f / float(spec.CellsPerRegion + 1), ch * 0.15f) / cellPlanScale;
    CellPlan plan;
    plan.Cells.reserve(std::size_t(spec.CellCount()));
    for (int j = 0; j < spec.Rows; ++j) {
        for (int i = 0; i < spec.Cols; ++i) {
            const TPointF a = at(i, j), b = at(i + 1, j + 1);
            const TPointF centre{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
            for (int k = 0; k < spec.CellsPerRegion; ++k) {
                const float offset = (float(k) - float(spec.CellsPerRegion - 1) / 2.0f) * cw * 0.5f /
                                     float(spec.CellsPerRegion);
                TCell c = EmptyCell();
                c.Pos = {(centre.x + offset) / cellPlanScale, centre.y / cellPlanScale};
                c.HalfSize = half;
                c.OutlineCount = 4;
                c.Outline[0] = {c.Pos.x - half, c.Pos.y - half};
                c.Outline[1] = {c.Pos.x + half, c.Pos.y - half};
                c.Outline[2] = {c.Pos.x + half, c.Pos.y + half};
                c.Outline[3] = {c.Pos.x - half, c.Pos.y + half};
                c.Region = j * spec.Cols + i;
                c.FillColor = 0xFF000000u | AlphaColor((40 + 8 * i) << 16 | (60 + 9 * j) << 8 | (100 + 20 * k));
                plan.Cells.push_back(c);
            }
        }
    }
    return plan;
}

// Writes the project into `folder` (which must exist). Throws Error as SaveProject does.
inline void WriteLargeProject(const QString& folder, const LargeProjectSpec& spec)
{
    Document doc;
    doc.NewProjectRecord(QStringLiteral("large"), spec.Width, spec.Height, 50.8f);
    doc.Network = LargeGridNetwork(spec);
    doc.Plan = LargeCellPlan(spec);
    doc.SrcOrgBitmap = LargeSourcePicture(spec.Width, spec.Height);
    doc.SrcReadyBitmap = doc.SrcOrgBitmap; // the same picture, cropped to itself
    doc.ReadyHasPicture = true;
    SaveProject(doc, folder);
}

} // namespace tess::testing
