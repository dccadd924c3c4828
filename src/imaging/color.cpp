/*
 * Fills the shared lookup tables of ColorTables and does the colour arithmetic that reads them:
 * ColorDistance sums squared channel differences, and DiffuseColor moves a colour by a share of an
 * error, both through tables filled once in the constructor.
 */
#include "imaging/color.h"

#include <algorithm>
#include <cmath>

namespace tess {

std::uint8_t FloatLuma(int r, int g, int b)
{
    // Example: (10, 20, 30) gives 2.99 + 11.74 + 3.42 = 18.15, which rounds to 18.
    const double l = 0.299 * r + 0.587 * g + 0.114 * b;
    return std::uint8_t(std::min<long long>(255, RoundHalfEven(l)));
}

// The tables, about 1 MB, sit behind one pointer on the heap, so the object stays small and moves
// cheaply.
ColorTables::ColorTables() : d_(std::make_unique<Data>())
{
    BuildColorTables();
    BuildMatchTable();
}

ColorTables::~ColorTables() = default;

void ColorTables::BuildColorTables()
{
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 256; ++j) {
            d_->DiffTable[i][j] = i - j;
            d_->SqDiffTable[i][j] = (i - j) * (i - j);
        }
        // Column j stands for an offset of j - 255, so [100][300] is clamp(145) = 145 and [100][0]
        // is clamp(-155) = 0.
        for (int j = 0; j < 511; ++j)
            d_->ClampTable[i][j] = ClampByte(i + j - 255);
    }
}

void ColorTables::BuildMatchTable()
{
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j)
            d_->MatchSqDiffTable[i][j] = (i - j) * (i - j);
}

std::int32_t ColorDistance(const ColorTables& tables, TColor5 a, TColor5 b)
{
    const auto& sq = tables.SqDiffTable();
    return sq[a.R][b.R] + sq[a.G][b.G] + sq[a.B][b.B];
}

TColor5 DiffuseColor(const ColorTables& tables, TColor5 wanted, TColor5 got, TColor5 target, std::int32_t n)
{
    // With no neighbour to share the error there is nothing to spread (1/0 would be infinite and
    // index the clamp table far outside its rows).
    if (n < 1)
        return target;
    // Example: wanted.R 200, got.R 150 and n = 4 give 50 x 0.25 = 12.5, which rounds to even 12; a
    // target.R of 100 then reads clamp[100][267] = 112.
    const float k = float(1.0 / double(n));
    const auto& diff = tables.DiffTable();
    const auto& clamp = tables.ClampTable();
    auto step = [&](std::uint8_t w, std::uint8_t g, std::uint8_t t) {
        // |e| <= 255 for n >= 1, so the column index stays inside 0..510.
        const long long e = RoundHalfEven(double(k) * double(diff[w][g]));
        return clamp[t][e + 255];
    };
    TColor5 out;
    out.R = step(wanted.R, got.R, target.R);
    out.G = step(wanted.G, got.G, target.G);
    out.B = step(wanted.B, got.B, target.B);
    out.A = target.A;
    out.L = FloatLuma(out.R, out.G, out.B);
    return out;
}

} // namespace tess
