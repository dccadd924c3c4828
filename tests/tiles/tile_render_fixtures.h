#pragma once
// Small tile libraries for the tile-mosaic tests: tiles of given colours, in memory or as a library
// folder whose tile sheet holds each tile as a solid square of its colour (tile i at 100 i).

#include "base/binary_io.h"
#include "imaging/color.h"
#include "tiles/cell_plan.h"
#include "tiles/tilelib_format.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <vector>

namespace tess::test {

struct TileSpec {
    AlphaColor Color;
    bool Enabled = true;
    const char* Name = "";
};

inline TTileLib MakeTileLib(const std::vector<TileSpec>& tiles, const char* name = "TestLib")
{
    TTileLib lib;
    lib.Head.Signature1 = kTileLibSignature1;
    lib.Head.Signature2 = kTileLibSignature2;
    SetShortText(lib.Head.Name, QString::fromLatin1(name));
    lib.Head.TileWidth = 20.0f;
    lib.Head.TileHeight = 20.0f;
    lib.Head.CostRaw = 12.5f;
    lib.Head.CostDone = 40.0f;
    lib.Head.Weight = 2.5f;
    lib.Head.Colors = int(tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        TTileRec t;
        t.InUse = 1;
        t.Index = int(i);
        t.SrcRect = {100 * int(i), 0, 100 * int(i) + 100, 100};
        t.Color = SplitColor(tiles[i].Color);
        t.Enabled = tiles[i].Enabled ? 1 : 0;
        SetShortText(t.TileName, QString::fromLatin1(tiles[i].Name));
        lib.Tiles.push_back(t);
    }
    return lib;
}

// Writes the library as a folder: "tilelib.dat" and "srcmap.bmp". Returns the "tilelib.dat" path.
inline QString WriteTileLibFolder(const QString& folder, const TTileLib& lib)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("tilelib.dat"));
    WriteFileAtomic(path, TileLibToBytes(lib));
    QImage sheet(std::max(100, 100 * lib.Count()), 100, QImage::Format_ARGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    for (const TTileRec& t : lib.Tiles)
        p.fillRect(QRect(t.SrcRect.Left, t.SrcRect.Top, 100, 100), QColor::fromRgba(Color5ToARGB(t.Color)));
    p.end();
    sheet.save(QDir(folder).filePath(QStringLiteral("srcmap.bmp")));
    return path;
}

// A square cell of side 2a around (x, y), cell-plan units, with the given sample colour.
inline TCell ColourCell(float x, float y, float a, AlphaColor sample)
{
    TCell c = EmptyCell();
    c.Pos = {x, y};
    c.HalfSize = a;
    const TPointF pts[] = {{x - a, y - a}, {x + a, y - a}, {x + a, y + a}, {x - a, y + a}};
    for (int i = 0; i < 4; ++i)
        c.Outline[i] = pts[i];
    c.OutlineCount = 4;
    c.SampleColor = SplitColor(sample);
    c.WorkColor = c.SampleColor;
    c.FillColor = sample;
    return c;
}

} // namespace tess::test
