/*
 * Builds the bill of materials from a cell plan and a tile library. MakeOrderBill checks the
 * options, reads the pack size from the library's minimum-order text, and counts whole tiles, cut
 * pieces and oversized cut pieces per tile index. It then turns each count into tiles needed,
 * packs, order quantity, cost and weight, summing them into a Total line with Tile -1.
 * OrderBillColumns and OrderLineTexts give the row layout that OrderBillCsv quotes and joins with
 * CRLF, while OrderBillTotalsText formats the totals with a locale. Areas are filled in only when
 * Ppi is positive.
 */
#include "tiles/order_bill.h"

#include "base/error.h"
#include "tiles/auto_fill.h"
#include "tiles/bill_of_materials.h"
#include "tiles/cut_piece_mark.h"
#include "tiles/true_scale.h"

#include <QRegularExpression>

#include <cmath>
#include <map>

namespace tess {

namespace {

// Library cost and weight are per 1000 tiles: 24 tiles at 150 per 1000 give 3.6.
double PerThousand(int count, float per1000) { return double(count) * double(per1000) / 1000.0; }
// Rounds half away from zero to two decimals, so the CSV and the totals text show the same cents.
double Cents(double v) { return std::round(v * 100.0) / 100.0; }
QString Money(double v) { return QString::number(Cents(v), 'f', 2); }

// A field is quoted only when it holds a comma, quote, CR or LF; inner quotes are doubled, so a"b
// becomes "a""b".
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Tiles needed for `whole` tiles and `cut` pieces: (whole + cut / pieces) x (1 + waste / 100),
// rounded up; formed so that exact products stay exact ((20 + 4/2) x 1.1 is 24.2, not 24.200001).
int Needed(int whole, int cut, int pieces, double waste)
{
    if (whole == 0 && cut == 0)
        return 0;
    // Counting in pieces keeps the sum an integer: whole 20, cut 4, pieces 2 give 44 pieces.
    const double units = double(whole) * pieces + cut; // in pieces
    // 44 x (100 + 10) / (100 x 2) gives 24.2, rounded up to 25.
    const double value = units * (100.0 + waste) / (100.0 * pieces);
    // The 1e-9 keeps an exact result from rounding up on floating error: with no waste, 44 x 100 /
    // 200 is 22 and must stay 22, not become 23.
    return int(std::ceil(value - 1e-9));
}

// A cut piece larger than its share of a tile (1 / pieces of the tile's area) leaves no room for
// the other pieces, so it is counted as a tile of its own: rows along an outline are mostly
// keystones of nearly a whole tile.
bool TakesATileOfItsOwn(const TCell& c, int pieces)
{
    if (pieces <= 1)
        return false; // every piece takes its tile anyway
    const std::optional<CutTileBox> box = CutPieceBox(c);
    // A piece with no box counts as a share of a tile, not a tile of its own.
    if (!box)
        return false;
    const double tileArea = double(box->Width) * double(box->Height);
    // Pieces 2 and a 20 x 20 box (400): a piece of area 210 gives 420 > 400, so it takes a whole
    // tile.
    return CellArea(c) * pieces > tileArea;
}

} // namespace

void CheckOrderOptions(const OrderOptions& o)
{
    if (o.PiecesPerTile < 1 || o.PiecesPerTile > kMaxPiecesPerTile)
        throw Error(QStringLiteral("pieces per tile %1 is outside 1..%2").arg(o.PiecesPerTile).arg(kMaxPiecesPerTile));
    // Written as a negated range so that a NaN waste fails the test and is rejected too.
    if (!(o.WastePercent >= 0.0 && o.WastePercent <= kMaxWastePercent))
        throw Error(QStringLiteral("waste %1 % is outside 0..%2 %").arg(o.WastePercent).arg(kMaxWastePercent));
}

int PackSizeFromMoq(const QString& moq, const TTileLibHead& head)
{
    static const QRegularExpression tiles(QStringLiteral("(\\d+)\\s*tiles?\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression area(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*(?:m2|m²|sq\\.?\\s*m)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression weight(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*(kg|g)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The first pattern that matches wins: a tile count, then an area, then a weight. A digit run
    // too long for int gives 0 from toInt.
    if (const auto m = tiles.match(moq); m.hasMatch())
        return std::max(0, m.captured(1).toInt());
    if (const auto m = area.match(moq); m.hasMatch()) {
        // The tile's nominal size in metres (mm or inch libraries only).
        const double unit = head.SizeUnit == 0 ? 0.001 : head.SizeUnit == 1 ? 0.0254 : 0.0;
        const double tileM2 = double(head.TileWidth) * unit * double(head.TileHeight) * unit;
        if (tileM2 > 0.0 && std::isfinite(tileM2))
            return int(std::floor(m.captured(1).toDouble() / tileM2 + 1e-9));
        return 0;
    }
    if (const auto m = weight.match(moq); m.hasMatch()) {
        // "250 g" becomes 0.25 kg, "5 kg" stays 5.
        const double kg = m.captured(1).toDouble() * (m.captured(2).compare(QLatin1String("kg"), Qt::CaseInsensitive) == 0 ? 1.0 : 0.001);
        // Weight is kg per 1000 tiles, so 500 gives 0.5 kg a tile, and "5 kg" makes a pack of 10.
        const double tileKg = double(head.Weight) / 1000.0;
        if (tileKg > 0.0 && std::isfinite(tileKg))
            return int(std::floor(kg / tileKg + 1e-9));
    }
    return 0;
}

OrderBill MakeOrderBill(const CellPlan& plan, const TTileLib& lib, const OrderOptions& options)
{
    CheckOrderOptions(options);
    OrderBill bill;
    bill.Options = options;
    bill.LibraryName = ShortText(lib.Head.Name);
    bill.TileSize = QStringLiteral("%1 x %2 %3")
                        .arg(double(lib.Head.TileWidth), 0, 'f', 2)
                        .arg(double(lib.Head.TileHeight), 0, 'f', 2)
                        .arg(UnitName(lib.Head.SizeUnit));
    bill.PackText = ShortText(lib.Head.MOQ);
    bill.PackSize = PackSizeFromMoq(bill.PackText, lib.Head);
    struct Counts {
        int whole = 0;
        int cut = 0;   // every cut piece
        int large = 0; // cut pieces too large to share their tile
    };
    // Ordered map, so the lines come out sorted by tile index.
    std::map<int, Counts> counts;
    double cellArea = 0.0;
    for (const TCell& c : plan.Cells) {
        // Added before the tile check, so CoveredM2 includes cells without a valid tile.
        cellArea += CellArea(c);
        // Cells whose index lies outside the library are only counted; they are never billed.
        if (c.Tile < 0 || c.Tile >= lib.Count()) {
            ++bill.CellsWithoutTile;
            continue;
        }
        auto& n = counts[c.Tile];
        if (IsCutPiece(c)) {
            ++n.cut;
            if (TakesATileOfItsOwn(c, options.PiecesPerTile))
                ++n.large;
        } else {
            ++n.whole;
        }
    }
    // Tile -1 makes OrderLineTexts write "Total" and leave the colour empty.
    bill.Total.Tile = -1;
    for (const auto& [tile, n] : counts) {
        const TTileRec& t = lib.Tiles[size_t(tile)];
        OrderLine l;
        l.Tile = tile;
        l.Name = ShortText(t.TileName);
        l.Color = t.Color;
        l.Whole = n.whole;
        l.Cut = n.cut;
        // Large pieces move from the cut count to the whole count. Whole 10, cut 6 (2 large),
        // pieces 2, waste 10: Needed(12, 4, 2, 10) = 28 x 110 / 200 = 15.4, rounded up to 16.
        l.Needed = Needed(n.whole + n.large, n.cut - n.large, options.PiecesPerTile, options.WastePercent);
        if (bill.PackSize > 0) {
            // Ceiling division: 16 needed with packs of 225 gives 1 pack and an order of 225.
            l.Packs = (l.Needed + bill.PackSize - 1) / bill.PackSize;
            l.Order = l.Packs * bill.PackSize;
        } else {
            // Packs stays 0 when no pack size is known.
            l.Order = l.Needed;
        }
        l.CostRaw = PerThousand(l.Order, lib.Head.CostRaw);
        l.CostDone = PerThousand(l.Order, lib.Head.CostDone);
        l.Weight = PerThousand(l.Order, lib.Head.Weight);
        bill.Total.Whole += l.Whole;
        bill.Total.Cut += l.Cut;
        bill.Total.Needed += l.Needed;
        bill.Total.Packs += l.Packs;
        bill.Total.Order += l.Order;
        bill.Total.CostRaw += l.CostRaw;
        bill.Total.CostDone += l.CostDone;
        bill.Total.Weight += l.Weight;
        bill.Lines.push_back(l);
    }
    if (options.Ppi > 0.0) {
        // 25.4 / Ppi is millimetres per pixel: 254 ppi gives 0.1 mm, which is 0.0001 m.
        const double metresPerPixel = kMillimetresPerInch / options.Ppi / 1000.0;
        // s is metres per cell-plan unit, and the cell area scales by its square.
        const double s = double(options.CellPlanScale) * metresPerPixel;
        bill.CoveredM2 = cellArea * s * s;
        bill.ProjectM2 = ProjectAreaM2(options.ProjectWidthPx, options.ProjectHeightPx, options.Ppi);
    }
    return bill;
}

QStringList OrderBillColumns()
{
    return {QStringLiteral("Tile"),         QStringLiteral("Name"),  QStringLiteral("Color"),
            QStringLiteral("Whole"),        QStringLiteral("Cut"),   QStringLiteral("Tiles needed"),
            QStringLiteral("Packs"),        QStringLiteral("Order"), QStringLiteral("Cost raw ($)"),
            QStringLiteral("Cost done ($)"), QStringLiteral("Weight (kg)")};
}

QStringList OrderLineTexts(const OrderLine& l)
{
    return {l.Tile >= 0 ? QString::number(l.Tile) : QStringLiteral("Total"),
            l.Name,
            l.Tile >= 0 ? ColorHex(l.Color) : QString(),
            QString::number(l.Whole),
            QString::number(l.Cut),
            QString::number(l.Needed),
            QString::number(l.Packs),
            QString::number(l.Order),
            Money(l.CostRaw),
            Money(l.CostDone),
            Money(l.Weight)};
}

QStringList OrderBillTotalsText(const OrderBill& b, const QLocale& locale)
{
    QStringList lines;
    lines << QStringLiteral("Whole tiles: %1, cut pieces: %2").arg(b.Total.Whole).arg(b.Total.Cut)
          << QStringLiteral("Tiles needed: %1 (%2 pieces per tile, %3 % waste)")
                 .arg(b.Total.Needed)
                 .arg(b.Options.PiecesPerTile)
                 .arg(locale.toString(b.Options.WastePercent, 'g', 4));
    if (b.PackSize > 0)
        lines << QStringLiteral("Order: %1 tiles in %2 packs of %3 (%4)").arg(b.Total.Order).arg(b.Total.Packs).arg(b.PackSize).arg(b.PackText);
    else
        lines << QStringLiteral("Order: %1 tiles").arg(b.Total.Order);
    lines << QStringLiteral("Cost (Raw): %1 $").arg(locale.toString(Cents(b.Total.CostRaw), 'f', 2))
          << QStringLiteral("Cost (Done): %1 $").arg(locale.toString(Cents(b.Total.CostDone), 'f', 2))
          << QStringLiteral("Weight: %1 Kg").arg(locale.toString(Cents(b.Total.Weight), 'f', 2));
    // Shown only with a resolution, since without one MakeOrderBill leaves both areas at 0.
    if (b.Options.Ppi > 0.0)
        lines << QStringLiteral("Covered area: %1 m2 of %2 m2").arg(locale.toString(b.CoveredM2, 'f', 3), locale.toString(b.ProjectM2, 'f', 3));
    if (b.CellsWithoutTile > 0)
        lines << QStringLiteral("Cells without a tile: %1").arg(b.CellsWithoutTile);
    return lines;
}

QByteArray OrderBillCsv(const OrderBill& b)
{
    QStringList rows;
    rows << OrderBillColumns().join(QLatin1Char(','));
    auto row = [&](const OrderLine& l) {
        QStringList t = OrderLineTexts(l);
        for (QString& f : t)
            f = CsvField(f);
        rows << t.join(QLatin1Char(','));
    };
    for (const OrderLine& l : b.Lines)
        row(l);
    // The Total row reuses the sums and puts the library name in the Name column.
    OrderLine total = b.Total;
    total.Name = b.LibraryName;
    row(total);
    rows << QStringLiteral("Covered area (m2),%1").arg(QString::number(b.CoveredM2, 'f', 4))
         << QStringLiteral("Project area (m2),%1").arg(QString::number(b.ProjectM2, 'f', 4));
    // The final CRLF also ends the last row.
    return (rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace tess
