#pragma once
// The tile-library record "tilelib.dat": a 848-byte header, the tile count and 1001 tile records
// of 428 bytes, 429,280 bytes in all, little-endian at natural alignment.

#include "base/binary_io.h"
#include "imaging/color.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tess {

inline constexpr int kMaxTiles = 1001;    // tile records in a library
inline constexpr int kMaxTileLibs = 501;  // libraries in the library list
inline constexpr int kTileLibHeadSize = 848;
inline constexpr int kTileRecSize = 428;
inline constexpr int kTileCountOffset = kTileLibHeadSize;
inline constexpr int kTileRecsOffset = kTileLibHeadSize + 4;
inline constexpr int kTileLibSize = kTileRecsOffset + kMaxTiles * kTileRecSize;
static_assert(kTileLibSize == 429280);

inline constexpr std::int32_t kTileLibSignature1 = 314160;
inline constexpr std::int32_t kTileLibSignature2 = 202301;
inline constexpr const char* kTileLibFileName = "tilelib.dat";

// A short-string field: a length byte followed by N - 1 character bytes (Latin-1 here).
template <std::size_t N>
QString ShortText(const std::uint8_t (&field)[N])
{
    return FromShortString(reinterpret_cast<const char*>(field), int(N - 1));
}
template <std::size_t N>
void SetShortText(std::uint8_t (&field)[N], const QString& text)
{
    const QByteArray bytes = ToShortString(text, int(N - 1));
    std::memcpy(field, bytes.constData(), N);
}

// Library header. Field order and offsets are those of the file (see the static_asserts below).
struct TTileLibHead {
    std::int32_t Signature1 = 0; // 314160; ignored on reading
    std::int32_t Signature2 = 0; // 202301; ignored on reading
    std::int32_t Shape = 0;      // shape code, see ShapeName
    std::int32_t SizeUnit = 0;   // 0 mm, 1 inch, 2 pixel (UnitName)
    float TileWidth = 0.0f;      // nominal tile size in SizeUnit
    float TileHeight = 0.0f;
    std::int32_t Reserved24 = 0;
    float CostRaw = 0.0f;  // cost of 1000 raw tiles
    float CostDone = 0.0f; // cost of 1000 finished tiles
    float Weight = 0.0f;   // kg per 1000 tiles
    std::int32_t Reserved40 = 0;
    std::int32_t PixelWidth = 0; // shown only
    std::int32_t PixelHeight = 0;
    std::int32_t Reserved52[4] = {};
    std::int32_t Colors = 0;       // number of colours; shown only
    double LastUpdate = 0.0;       // days since 1899-12-30
    std::uint8_t Folder[256] = {}; // library folder with trailing separator; rewritten on every read
    std::uint8_t Name[51] = {};
    std::uint8_t Brand[51] = {};
    std::uint8_t Material[51] = {};
    std::uint8_t MadeBy[51] = {};
    std::uint8_t DeliveryTo[51] = {};
    std::uint8_t MOQ[51] = {}; // minimum-order text
    std::uint8_t Web[101] = {};
    std::uint8_t Notes[101] = {};
    std::uint8_t Pad844[4] = {};
};
static_assert(sizeof(TTileLibHead) == kTileLibHeadSize);
static_assert(offsetof(TTileLibHead, CostRaw) == 28 && offsetof(TTileLibHead, PixelWidth) == 44);
static_assert(offsetof(TTileLibHead, Colors) == 68 && offsetof(TTileLibHead, LastUpdate) == 72);
static_assert(offsetof(TTileLibHead, Folder) == 80 && offsetof(TTileLibHead, Name) == 336);
static_assert(offsetof(TTileLibHead, MOQ) == 591 && offsetof(TTileLibHead, Web) == 642);
static_assert(offsetof(TTileLibHead, Notes) == 743 && offsetof(TTileLibHead, Pad844) == 844);

// Left, top, right, bottom in tile-sheet pixels; right and bottom exclusive.
struct TileSheetRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const TileSheetRect&, const TileSheetRect&) = default;
};

struct TTileRec {
    std::int32_t InUse = 0; // 1 in every tile in use; not used
    TileSheetRect SrcRect;       // the tile's picture in the tile sheet
    std::int32_t Index = 0; // the tile's own position 0..1000
    std::uint8_t Reserved24[76] = {};
    std::uint8_t SourceFile[256] = {}; // informational
    TColor5 Color;                     // A = 255, L the integer luma
    std::uint8_t Pad361[3] = {};
    std::int32_t UseCount = 0;
    std::uint8_t Enabled = 0; // non-zero: takes part in colour matching
    std::uint8_t Pad369[3] = {};
    std::int32_t Reserved372 = 0;
    std::uint8_t TileName[52] = {};
};
static_assert(sizeof(TTileRec) == kTileRecSize);
static_assert(offsetof(TTileRec, SrcRect) == 4 && offsetof(TTileRec, Index) == 20);
static_assert(offsetof(TTileRec, SourceFile) == 100 && offsetof(TTileRec, Color) == 356);
static_assert(offsetof(TTileRec, UseCount) == 364 && offsetof(TTileRec, Enabled) == 368);
static_assert(offsetof(TTileRec, TileName) == 376);

// A whole library in memory. The file always holds 1001 records; here only the tiles in use are
// kept (Tiles.size() is the stored count, at most kMaxTiles).
struct TTileLib {
    TTileLibHead Head;
    std::vector<TTileRec> Tiles;

    int Count() const { return int(Tiles.size()); }
};

// Field-by-field record I/O.
void WriteTileLibHead(ByteWriter& w, const TTileLibHead& head);
TTileLibHead ReadTileLibHead(ByteReader& r);
void WriteTileRec(ByteWriter& w, const TTileRec& rec);
TTileRec ReadTileRec(ByteReader& r);

// The 429,280-byte file image; records at and beyond the count are zero. Throws an Error when the
// library holds more than kMaxTiles tiles.
QByteArray TileLibToBytes(const TTileLib& lib);

// Parses a file image. A shorter file fills only what it holds, over a zeroed record (never over
// another library); bytes past 429,280 are ignored. A stored count outside 0..1001 is refused with
// an Error naming `source`. Folder is left as stored.
TTileLib TileLibFromBytes(const QByteArray& bytes, const QString& source);

// The header and the stored count from the start of a file image (the first 852 bytes, or what
// there is of them), with the same count check as TileLibFromBytes.
TTileLibHead TileLibHeadFromBytes(const QByteArray& bytes, const QString& source);

// "Square", "Round", ... for the shape codes of the format; any other code gives "".
QString ShapeName(int code);

// "mm", "inch", "pixel" for 0, 1, 2; "Unknown" for any other code.
QString UnitName(int code);

} // namespace tess
