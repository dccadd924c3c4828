/*
 * Checks the colour helpers against worked numbers. A packed ARGB word splits into a five-byte
 * colour whose last byte is an integer luma, and packing it back drops that luma. The integer and
 * floating luma formulas differ only at exact halves. Byte clamping feeds the precomputed
 * difference, square and clamp tables that colour distance and error diffusion use, and diffusion
 * recomputes luma with the floating formula.
 */
#include "imaging/color.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tess {
namespace {

TEST(Color5, IsFiveBytesInTheFileOrderRGBAL)
{
    const TColor5 c{1, 2, 3, 4, 5};
    std::uint8_t bytes[5];
    // Copying the raw bytes checks the field order R, G, B, A, L and that nothing pads the first
    // five bytes.
    std::memcpy(bytes, &c, 5);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 4);
    EXPECT_EQ(bytes[4], 5);
}

TEST(SplitColor, SplitsTheWordAndTakesTheIntegerLuma)
{
    struct Case {
        AlphaColor word;
        TColor5 want;
    };
    // The word reads as 0xAARRGGBB, so 0xFF102030 gives R 16, G 32, B 48 and luma (4784 + 18784 +
    // 5472 + 500) / 1000 = 29.
    const Case cases[] = {
        {0xFF102030u, {16, 32, 48, 255, 29}},
        {0x00000000u, {0, 0, 0, 0, 0}},
        {0xFFFFFFFFu, {255, 255, 255, 255, 255}},
        {0x80FF0000u, {255, 0, 0, 128, 76}},   // 299 * 255 = 76245, + 500 -> 76
        {0x7F00FF00u, {0, 255, 0, 127, 150}},  // 587 * 255 = 149685, + 500 -> 150
        {0x010000FFu, {0, 0, 255, 1, 29}},     // 114 * 255 = 29070, + 500 -> 29
        {0xFF030201u, {3, 2, 1, 255, 2}},      // 897 + 1174 + 114 + 500 = 2685 -> 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitColor(c.word), c.want) << std::hex << c.word;
        // Packing ignores L, so the round trip returns the word only because the expected colour's
        // luma was itself derived from it.
        EXPECT_EQ(Color5ToARGB(c.want), c.word) << "the word comes back without its luma";
        EXPECT_EQ(MakeColor(c.want.R, c.want.G, c.want.B, c.want.A), c.word);
    }
    EXPECT_EQ(Color5ToARGB({1, 2, 3, 4, 200}), Color5ToARGB({1, 2, 3, 4, 0}));
}

TEST(Luma, TheTwoFormulasPartAtExactHalves)
{
    struct Case {
        int r, g, b;
        int integer, floating;
    };
    const Case cases[] = {
        {128, 128, 128, 128, 128},
        {255, 255, 255, 255, 255},
        {16, 32, 48, 29, 29},
        {0, 0, 250, 29, 28}, // 28.5: the integer formula rounds up, the float one to even
        {0, 8, 86, 15, 14},  // 14.5
        {0, 36, 12, 23, 22}, // 22.5 in decimals, a little below it in double precision
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerLuma(c.r, c.g, c.b), c.integer) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(FloatLuma(c.r, c.g, c.b), c.floating) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ClampByte, ClampsToTheByteRange)
{
    // The extremes at both ends show the clamp holds for any 32-bit input, not just near the byte
    // range.
    const std::pair<std::int32_t, int> cases[] = {{-1000, 0}, {-1, 0}, {0, 0}, {1, 1}, {254, 254}, {255, 255}, {256, 255}, {1 << 30, 255}};
    for (auto [in, want] : cases)
        EXPECT_EQ(ClampByte(in), want) << in;
}

TEST(ColorTables, HoldTheDifferencesClampsAndSquares)
{
    const ColorTables t;
    const int samples[] = {0, 1, 17, 128, 254, 255};
    for (int i : samples) {
        for (int j : samples) {
            // DiffTable keeps the sign of i - j, and both square tables must agree with it.
            EXPECT_EQ(t.DiffTable()[i][j], i - j);
            EXPECT_EQ(t.SqDiffTable()[i][j], (i - j) * (i - j));
            EXPECT_EQ(t.MatchSqDiffTable()[i][j], (i - j) * (i - j));
        }
    }
    // ClampTable[c][e + 255] = clamp(c + e).
    EXPECT_EQ(t.ClampTable()[0][0], 0);
    // The column is offset by 255, so this is 10 + (-11) = -1, clamped to 0; at 255 + 5 the result
    // is 10 + 5 = 15.
    EXPECT_EQ(t.ClampTable()[10][255 - 11], 0);
    EXPECT_EQ(t.ClampTable()[10][255 - 10], 0);
    EXPECT_EQ(t.ClampTable()[10][255 + 5], 15);
    EXPECT_EQ(t.ClampTable()[250][255 + 33], 255);
    EXPECT_EQ(t.ClampTable()[255][510], 255);
    EXPECT_EQ(t.ClampTable()[255][0], 0);
}

TEST(ColorDistance, SumsSquaredRGBDifferencesIgnoringAlphaAndLuma)
{
    const ColorTables t;
    // Only (10 - 13)^2 + (20 - 16)^2 = 9 + 16 counts; the differing alpha and luma add nothing.
    EXPECT_EQ(ColorDistance(t, {10, 20, 30, 0, 0}, {13, 16, 30, 255, 99}), 9 + 16);
    // Each channel contributes 255^2 = 65025.
    EXPECT_EQ(ColorDistance(t, {0, 0, 0, 255, 0}, {255, 255, 255, 255, 255}), 3 * 65025);
    EXPECT_EQ(ColorDistance(t, {7, 7, 7, 1, 2}, {7, 7, 7, 3, 4}), 0);
}

TEST(DiffuseColor, SpreadsTheErrorRoundedHalfToEvenAndClamped)
{
    const ColorTables t;
    struct Case {
        const char* what;
        TColor5 wanted, got, target;
        std::int32_t n;
        std::uint8_t r, g, b;
    };
    // The error wanted minus got is divided by n, rounded half to even and added to the target.
    // For example, (105 - 100) / 2 = 2.5 rounds to 2, giving 40 + 2 = 42.
    const Case cases[] = {
        {"n = 2, +5: round(2.5) = 2", {105, 50, 50, 255, 0}, {100, 50, 50, 255, 0}, {40, 40, 40, 255, 0}, 2, 42, 40, 40},
        {"n = 2, +7: round(3.5) = 4", {107, 50, 50, 255, 0}, {100, 50, 50, 255, 0}, {40, 40, 40, 255, 0}, 2, 44, 40, 40},
        {"n = 2, -5: round(-2.5) = -2", {100, 50, 50, 255, 0}, {105, 50, 50, 255, 0}, {40, 40, 40, 255, 0}, 2, 38, 40, 40},
        {"n = 3, +100 adds 33", {0, 200, 0, 255, 0}, {0, 100, 0, 255, 0}, {0, 100, 0, 255, 0}, 3, 0, 133, 0},
        {"n = 3, 250 + 33 clamps to 255", {0, 0, 200, 255, 0}, {0, 0, 100, 255, 0}, {0, 0, 250, 255, 0}, 3, 0, 0, 255},
        {"n = 1, -255 clamps to 0", {0, 0, 0, 255, 0}, {255, 0, 0, 255, 0}, {100, 0, 0, 255, 0}, 1, 0, 0, 0},
        {"n = 1, +255", {255, 255, 255, 255, 0}, {0, 0, 0, 255, 0}, {0, 1, 255, 255, 0}, 1, 255, 255, 255},
    };
    for (const Case& c : cases) {
        const TColor5 out = DiffuseColor(t, c.wanted, c.got, c.target, c.n);
        EXPECT_EQ(out.R, c.r) << c.what;
        EXPECT_EQ(out.G, c.g) << c.what;
        EXPECT_EQ(out.B, c.b) << c.what;
        EXPECT_EQ(out.A, c.target.A) << c.what;
        // Luma is recomputed with the floating formula, so at exact halves it differs from what
        // SplitColor would give.
        EXPECT_EQ(out.L, FloatLuma(out.R, out.G, out.B)) << c.what;
    }
    // The target's alpha is kept, whatever the other colours' alpha.
    EXPECT_EQ(DiffuseColor(t, {9, 9, 9, 255, 0}, {0, 0, 0, 255, 0}, {0, 0, 0, 17, 0}, 1).A, 17);
    // Without a neighbour to share it nothing is spread.
    const TColor5 target{1, 2, 3, 4, 5};
    // With n of zero or below, the target comes back whole, including its luma of 5, which is not
    // recomputed.
    EXPECT_EQ(DiffuseColor(t, {255, 255, 255, 255, 0}, {0, 0, 0, 255, 0}, target, 0), target);
    EXPECT_EQ(DiffuseColor(t, {255, 255, 255, 255, 0}, {0, 0, 0, 255, 0}, target, -3), target);
}

} // namespace
} // namespace tess
