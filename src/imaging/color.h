#pragma once
// Packed colours, the ARGB word helpers and the lookup tables that keep the tile-mosaic and
// sample-matching inner loops free of subtraction, clamping and squaring.

#include "base/binary_io.h"
#include "base/geometry.h"

#include <cstdint>
#include <memory>

namespace tess {

// A colour as stored in tile and cell records: five bytes R, G, B, A and luma L, no padding.
// The byte order is part of those file formats.
struct TColor5 {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 0;
    std::uint8_t L = 0;

    friend bool operator==(const TColor5&, const TColor5&) = default;
};
static_assert(sizeof(TColor5) == 5, "TColor5 is a packed 5-byte record");

// The five bytes of a TColor5 in file order.
inline void WriteColor5(ByteWriter& w, const TColor5& c)
{
    for (std::uint8_t v : {c.R, c.G, c.B, c.A, c.L})
        w.u8(v);
}
inline TColor5 ReadColor5(ByteReader& r)
{
    TColor5 c;
    for (std::uint8_t* v : {&c.R, &c.G, &c.B, &c.A, &c.L})
        *v = r.u8();
    return c;
}

// Integer luma (299 R + 587 G + 114 B + 500) div 1000: the luma of SplitColor and of the samples.
constexpr std::uint8_t IntegerLuma(int r, int g, int b)
{
    return std::uint8_t((299u * unsigned(r) + 587u * unsigned(g) + 114u * unsigned(b) + 500u) / 1000u);
}

// Float luma min(255, round(0.299 R + 0.587 G + 0.114 B)) in double precision, ties to even: the luma
// of DiffuseColor and AverageColor. Not interchangeable with IntegerLuma.
std::uint8_t FloatLuma(int r, int g, int b);

// Splits an ARGB word; L is the integer luma.
constexpr TColor5 SplitColor(AlphaColor c)
{
    const int r = int((c >> 16) & 0xFF);
    const int g = int((c >> 8) & 0xFF);
    const int b = int(c & 0xFF);
    return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(c >> 24), IntegerLuma(r, g, b)};
}

constexpr AlphaColor MakeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    return (AlphaColor(a) << 24) | (AlphaColor(r) << 16) | (AlphaColor(g) << 8) | AlphaColor(b);
}

// The ARGB word of a packed colour; its luma is not part of the word.
constexpr AlphaColor Color5ToARGB(TColor5 c) { return MakeColor(c.R, c.G, c.B, c.A); }

constexpr std::uint8_t ClampByte(std::int32_t v)
{
    return v <= 0 ? std::uint8_t(0) : v >= 255 ? std::uint8_t(255) : std::uint8_t(v);
}

// The four lookup tables. The application creates one instance at start and hands it to the
// tile-mosaic render and the sample search; construction fills all four (about 1 MB, well under a
// millisecond), so no reader ever sees an unfilled table.
class ColorTables {
public:
    struct Data {
        std::int32_t DiffTable[256][256];          // [i][j] = i - j
        std::uint8_t ClampTable[256][511];         // [i][j] = clamp(i + j - 255); [c][e + 255] = clamp(c + e)
        std::int32_t SqDiffTable[256][256];        // [i][j] = (i - j)^2, for tile choice
        std::int32_t MatchSqDiffTable[256][256];   // [i][j] = (i - j)^2, for sample matching
    };

    ColorTables();
    ColorTables(const ColorTables&) = delete;
    ColorTables& operator=(const ColorTables&) = delete;
    ColorTables(ColorTables&&) noexcept = default;
    ColorTables& operator=(ColorTables&&) noexcept = default;
    ~ColorTables();

    // Fill DiffTable, ClampTable and SqDiffTable, and MatchSqDiffTable. The constructor runs both.
    void BuildColorTables();
    void BuildMatchTable();

    const std::int32_t (&DiffTable() const)[256][256] { return d_->DiffTable; }
    const std::uint8_t (&ClampTable() const)[256][511] { return d_->ClampTable; }
    const std::int32_t (&SqDiffTable() const)[256][256] { return d_->SqDiffTable; }
    const std::int32_t (&MatchSqDiffTable() const)[256][256] { return d_->MatchSqDiffTable; }

private:
    std::unique_ptr<Data> d_;
};

// Sum of the squared R, G and B differences; A and L are ignored.
std::int32_t ColorDistance(const ColorTables& tables, TColor5 a, TColor5 b);

// One step of the tile-mosaic error spreading: target moves by round((wanted - got) / n) per
// channel (ties to even), clamped to 0..255; A stays target's, L is the float luma of the result.
// n < 1 spreads nothing and returns target unchanged.
TColor5 DiffuseColor(const ColorTables& tables, TColor5 wanted, TColor5 got, TColor5 target, std::int32_t n);

} // namespace tess
