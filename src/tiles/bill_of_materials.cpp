/*
 * Counts the cells of a plan per library tile and turns those counts into a bill that the text and
 * CSV writers then only format. MakeBillOfMaterials collects the lines in ascending tile index and
 * adds the totals, costs and weight computed from the total count. The CSV rows recompute each
 * line's cost and weight from its own count with the stored per-1000 figures and round them
 * separately, so the line figures need not add up exactly to the totals row.
 */
#include "tiles/bill_of_materials.h"

#include "base/binary_io.h"

#include <cmath>
#include <map>

namespace tess {

namespace {

// Per-1000 figures applied to a count, in double precision so that a large order does not lose
// cents to single-precision rounding.
double PerThousand(int count, float per1000) { return double(count) * double(per1000) / 1000.0; }

// A field is quoted only when it holds a comma, a double quote or a line break, with each quote
// inside doubled: Red "A" becomes "Red ""A""", while plain text passes through unchanged.
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Money and weight to two decimals, halves rounded up as a bill does (binary fractions such as
// 0.075 would otherwise print as 0.07).
double Cents(double v) { return std::round(v * 100.0) / 100.0; }

QString Money(double v) { return QString::number(Cents(v), 'f', 2); }

} // namespace

BillOfMaterials MakeBillOfMaterials(const CellPlan& plan, const TTileLib& lib)
{
    BillOfMaterials bom;
    bom.LibraryName = ShortText(lib.Head.Name);
    bom.TileSize = QStringLiteral("%1 x %2 %3")
                       .arg(double(lib.Head.TileWidth), 0, 'f', 2)
                       .arg(double(lib.Head.TileHeight), 0, 'f', 2)
                       .arg(UnitName(lib.Head.SizeUnit));
    // The ordered map gives each tile one line however many cells use it, and yields the lines
    // sorted by library index.
    std::map<int, int> counts;
    for (const TCell& c : plan.Cells) {
        // A negative index or one past the library counts as a cell without a tile and adds
        // nothing to the totals, which keeps the Tiles subscript below in range.
        if (c.Tile < 0 || c.Tile >= lib.Count())
            ++bom.CellsWithoutTile;
        else
            ++counts[c.Tile];
    }
    for (const auto& [tile, count] : counts) {
        const TTileRec& t = lib.Tiles[size_t(tile)];
        bom.Lines.push_back({tile, ShortText(t.TileName), t.Color, count});
        bom.TotalTiles += count;
    }
    bom.CostRawPer1000 = lib.Head.CostRaw;
    bom.CostDonePer1000 = lib.Head.CostDone;
    bom.WeightPer1000 = lib.Head.Weight;
    // For example, 2500 tiles at 12.5 per 1000 come to 2500 x 12.5 / 1000 = 31.25.
    bom.CostRaw = PerThousand(bom.TotalTiles, lib.Head.CostRaw);
    bom.CostDone = PerThousand(bom.TotalTiles, lib.Head.CostDone);
    bom.Weight = PerThousand(bom.TotalTiles, lib.Head.Weight);
    return bom;
}

// Each channel is padded to two hex digits, so 5 becomes 05, and toUpper turns the digits a to f
// into capitals.
QString ColorHex(TColor5 c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c.R, 2, 16, QLatin1Char('0'))
        .arg(c.G, 2, 16, QLatin1Char('0'))
        .arg(c.B, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QStringList BomTotalsText(const BillOfMaterials& bom, const QLocale& locale)
{
    QStringList lines;
    lines << QStringLiteral("Tiles: %1").arg(bom.TotalTiles)
          << QStringLiteral("Cost (Raw): %1 $").arg(locale.toString(Cents(bom.CostRaw), 'f', 2))
          << QStringLiteral("Cost (Done): %1 $").arg(locale.toString(Cents(bom.CostDone), 'f', 2))
          << QStringLiteral("Weight: %1 Kg").arg(locale.toString(Cents(bom.Weight), 'f', 2));
    // This line is added only when at least one cell had no valid tile, so a complete plan shows
    // just the four totals.
    if (bom.CellsWithoutTile > 0)
        lines << QStringLiteral("Cells without a tile: %1").arg(bom.CellsWithoutTile);
    return lines;
}

QByteArray BomCsv(const BillOfMaterials& bom)
{
    // Rows are joined rather than formatted with QString::arg, which would also expand "%1" and
    // the like inside tile and library names.
    QStringList rows;
    rows << QStringLiteral("Tile,Name,Color,Count,Cost raw ($),Cost done ($),Weight (kg)");
    for (const BomLine& l : bom.Lines) {
        rows << QStringList{QString::number(l.Tile),
                            CsvField(l.Name),
                            ColorHex(l.Color),
                            QString::number(l.Count),
                            Money(PerThousand(l.Count, bom.CostRawPer1000)),
                            Money(PerThousand(l.Count, bom.CostDonePer1000)),
                            Money(PerThousand(l.Count, bom.WeightPer1000))}
                    .join(QLatin1Char(','));
    }
    rows << QStringList{QStringLiteral("Total"), CsvField(bom.LibraryName), QString(), QString::number(bom.TotalTiles),
                        Money(bom.CostRaw), Money(bom.CostDone), Money(bom.Weight)}
                .join(QLatin1Char(','));
    // The rows are joined with CRLF and one more CRLF is appended, so the last row ends like every
    // other.
    return (rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void SaveBomCsv(const BillOfMaterials& bom, const QString& path) { WriteFileAtomic(path, BomCsv(bom)); }

} // namespace tess
