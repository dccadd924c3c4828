/*
 * Converts between the fixed-size tilelib.dat image and TTileLib or TTileLibHead, field by field
 * through ByteWriter and ByteReader in file order, and names the shape and unit codes. Each writer
 * and its reader mirror each other, so a field change must go into both and into the struct's
 * offset asserts. The readers first pad their input to the expected size, so a truncated file
 * gives zeros for missing fields. The tile count is the only value checked before use.
 */
#include "tiles/tilelib_format.h"

#include "base/error.h"

namespace tess {

namespace {

template <std::size_t N>
void PutBytes(ByteWriter& w, const std::uint8_t (&field)[N])
{
    // The whole array is written, length byte and unused tail included, so the later fields keep
    // their offsets.
    w.bytes(field, qsizetype(N));
}
template <std::size_t N>
void GetBytes(ByteReader& r, std::uint8_t (&field)[N])
{
    r.bytes(field, qsizetype(N));
}

// The file image padded with zeros (or cut) to `size` bytes: a short file fills only what it holds.
QByteArray Padded(const QByteArray& bytes, qsizetype size)
{
    // A 100-byte file padded to 852 keeps its 100 bytes and gains 752 zeros; longer input is cut
    // to `size`.
    QByteArray out = bytes.left(size);
    if (out.size() < size)
        out.append(size - out.size(), '\0');
    return out;
}

void CheckCount(std::int32_t count, const QString& source)
{
    // Negative counts are refused too, before reserve would turn them into a huge size_t.
    if (count < 0 || count > kMaxTiles)
        throw Error(QStringLiteral("%1: tile count %2 lies outside 0..%3; the library is refused")
                        .arg(source)
                        .arg(count)
                        .arg(kMaxTiles));
}

} // namespace

void WriteTileLibHead(ByteWriter& w, const TTileLibHead& h)
{
    // The signatures are written as held in the struct, not set to the constants.
    w.i32(h.Signature1);
    w.i32(h.Signature2);
    w.i32(h.Shape);
    w.i32(h.SizeUnit);
    w.f32(h.TileWidth);
    w.f32(h.TileHeight);
    w.i32(h.Reserved24);
    w.f32(h.CostRaw);
    w.f32(h.CostDone);
    w.f32(h.Weight);
    w.i32(h.Reserved40);
    w.i32(h.PixelWidth);
    w.i32(h.PixelHeight);
    for (std::int32_t v : h.Reserved52)
        w.i32(v);
    w.i32(h.Colors);
    // No padding is written here: Colors ends at offset 72, exactly where LastUpdate begins.
    w.f64(h.LastUpdate);
    PutBytes(w, h.Folder);
    PutBytes(w, h.Name);
    PutBytes(w, h.Brand);
    PutBytes(w, h.Material);
    PutBytes(w, h.MadeBy);
    PutBytes(w, h.DeliveryTo);
    PutBytes(w, h.MOQ);
    PutBytes(w, h.Web);
    PutBytes(w, h.Notes);
    // Pad844 brings the header to 848 bytes.
    PutBytes(w, h.Pad844);
}

TTileLibHead ReadTileLibHead(ByteReader& r)
{
    TTileLibHead h;
    h.Signature1 = r.i32();
    h.Signature2 = r.i32();
    h.Shape = r.i32();
    h.SizeUnit = r.i32();
    h.TileWidth = r.f32();
    h.TileHeight = r.f32();
    h.Reserved24 = r.i32();
    h.CostRaw = r.f32();
    h.CostDone = r.f32();
    h.Weight = r.f32();
    h.Reserved40 = r.i32();
    h.PixelWidth = r.i32();
    h.PixelHeight = r.i32();
    for (std::int32_t& v : h.Reserved52)
        v = r.i32();
    h.Colors = r.i32();
    h.LastUpdate = r.f64();
    GetBytes(r, h.Folder);
    GetBytes(r, h.Name);
    GetBytes(r, h.Brand);
    GetBytes(r, h.Material);
    GetBytes(r, h.MadeBy);
    GetBytes(r, h.DeliveryTo);
    GetBytes(r, h.MOQ);
    GetBytes(r, h.Web);
    GetBytes(r, h.Notes);
    GetBytes(r, h.Pad844);
    return h;
}

void WriteTileRec(ByteWriter& w, const TTileRec& t)
{
    w.i32(t.InUse);
    w.i32(t.SrcRect.Left);
    w.i32(t.SrcRect.Top);
    w.i32(t.SrcRect.Right);
    w.i32(t.SrcRect.Bottom);
    w.i32(t.Index);
    PutBytes(w, t.Reserved24);
    PutBytes(w, t.SourceFile);
    WriteColor5(w, t.Color);
    // Pad361 fills the gap after Color up to UseCount at offset 364.
    PutBytes(w, t.Pad361);
    w.i32(t.UseCount);
    w.u8(t.Enabled);
    // Three padding bytes after the one-byte Enabled reach Reserved372.
    PutBytes(w, t.Pad369);
    w.i32(t.Reserved372);
    PutBytes(w, t.TileName);
}

TTileRec ReadTileRec(ByteReader& r)
{
    TTileRec t;
    t.InUse = r.i32();
    t.SrcRect.Left = r.i32();
    t.SrcRect.Top = r.i32();
    t.SrcRect.Right = r.i32();
    t.SrcRect.Bottom = r.i32();
    t.Index = r.i32();
    GetBytes(r, t.Reserved24);
    GetBytes(r, t.SourceFile);
    t.Color = ReadColor5(r);
    GetBytes(r, t.Pad361);
    t.UseCount = r.i32();
    t.Enabled = r.u8();
    GetBytes(r, t.Pad369);
    t.Reserved372 = r.i32();
    GetBytes(r, t.TileName);
    return t;
}

QByteArray TileLibToBytes(const TTileLib& lib)
{
    // More than 1001 records would not fit the fixed size, so this is checked before anything is
    // written.
    if (lib.Count() > kMaxTiles)
        throw Error(QStringLiteral("tile library \"%1\": %2 tiles; at most %3 fit in %4")
                        .arg(ShortText(lib.Head.Name))
                        .arg(lib.Count())
                        .arg(kMaxTiles)
                        .arg(QString::fromLatin1(kTileLibFileName)));
    ByteWriter w;
    WriteTileLibHead(w, lib.Head);
    // The count sits at offset 848, right after the header.
    w.i32(lib.Count());
    for (const TTileRec& t : lib.Tiles)
        WriteTileRec(w, t);
    // Pads to 429,280 bytes: 3 tiles end at 852 + 3 * 428 = 2,136, leaving 427,144 zero bytes.
    w.zeros(kTileLibSize - w.size());
    return w.take();
}

TTileLib TileLibFromBytes(const QByteArray& bytes, const QString& source)
{
    const QByteArray image = Padded(bytes, kTileLibSize);
    ByteReader r(image, source);
    TTileLib lib;
    lib.Head = ReadTileLibHead(r);
    const std::int32_t count = r.i32();
    CheckCount(count, source);
    // Only `count` records are read; the zero records after them are skipped.
    lib.Tiles.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        lib.Tiles.push_back(ReadTileRec(r));
    return lib;
}

TTileLibHead TileLibHeadFromBytes(const QByteArray& bytes, const QString& source)
{
    const QByteArray image = Padded(bytes, kTileRecsOffset);
    ByteReader r(image, source);
    TTileLibHead head = ReadTileLibHead(r);
    // The count is checked and then discarded; only the header is returned.
    CheckCount(r.i32(), source);
    return head;
}

QString ShapeName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Square");
    case 10: return QStringLiteral("Round");
    case 20: return QStringLiteral("Leaf");
    case 30: return QStringLiteral("Triangle");
    case 40: return QStringLiteral("Rhombus");
    case 41: return QStringLiteral("Pave");
    case 42: return QStringLiteral("Trapezium");
    case 60: return QStringLiteral("Hexagon");
    case 80: return QStringLiteral("Octagon");
    // Unknown shapes give an empty name, whereas UnitName gives "Unknown".
    default: return QString();
    }
}

QString UnitName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("mm");
    case 1: return QStringLiteral("inch");
    case 2: return QStringLiteral("pixel");
    default: return QStringLiteral("Unknown");
    }
}

} // namespace tess
