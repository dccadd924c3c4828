#include "segment/label_map.h"

#include "segment/piece_borders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tess {
namespace {

// A label map from rows of characters, one label per distinct character.
LabelMap FromRows(const std::vector<std::string>& rows)
{
    LabelMap m;
    m.Height = int(rows.size());
    m.Width = int(rows[0].size());
    std::string seen;
    for (const auto& r : rows)
        for (char c : r) {
            auto at = seen.find(c);
            if (at == std::string::npos) {
                at = seen.size();
                seen += c;
            }
            m.Label.push_back(int(at));
        }
    m.Count = int(seen.size());
    return m;
}

PieceColours Flat(const LabelMap& m, const std::vector<float>& perLabel = {})
{
    PieceColours c;
    c.Width = m.Width;
    c.Height = m.Height;
    for (int l : m.Label)
        for (int k = 0; k < 3; ++k)
            c.Pixels.push_back(perLabel.empty() ? 0 : std::uint8_t(perLabel[std::size_t(l)]));
    return c;
}

TEST(LabelMap, RelabelSplitsUnconnectedPartsAndRespectsZones)
{
    LabelMap m = FromRows({"aab", "bbb", "aab"}); // the two 'a' groups are not connected
    RelabelConnected(m, {});
    EXPECT_EQ(m.Count, 3);
    EXPECT_NE(m.At(0, 0), m.At(0, 2));

    LabelMap z = FromRows({"aaaa", "aaaa"});
    const ZoneMap zones {0, 0, 1, 1, 0, 0, 1, 1};
    RelabelConnected(z, zones);
    EXPECT_EQ(z.Count, 2);
    EXPECT_NE(z.At(1, 0), z.At(2, 0));
}

TEST(LabelMap, MergeReachesTheTargetJoiningAlikePiecesFirst)
{
    // Four columns of pieces; a and b are alike, c and d are alike and far from a and b.
    LabelMap m = FromRows({"aabbccdd", "aabbccdd"});
    MergePieces(m, Flat(m, {0, 5, 200, 210}), {}, 1, 2);
    EXPECT_EQ(m.Count, 2);
    EXPECT_EQ(m.At(0, 0), m.At(3, 0));
    EXPECT_EQ(m.At(4, 0), m.At(7, 0));
    EXPECT_NE(m.At(0, 0), m.At(4, 0));
}

TEST(LabelMap, SmallPiecesJoinTheNeighbourOfClosestColour)
{
    LabelMap m = FromRows({"aaaabbbb", "aaaxbbbb", "aaaabbbb"});
    MergePieces(m, Flat(m, {0, 100, 90}), {}, 2, 10); // x (90) is closer to b (100)
    EXPECT_EQ(m.Count, 2);
    EXPECT_EQ(m.At(3, 1), m.At(7, 0));
}

TEST(LabelMap, PinchesAreRemoved)
{
    for (const auto& rows : {std::vector<std::string> {"ab", "ba"}, std::vector<std::string> {"abb", "cab", "ccc"},
                             std::vector<std::string> {"abc", "bad", "eee"}}) {
        LabelMap m = FromRows(rows);
        ASSERT_TRUE(HasPinch(m, {}));
        for (int round = 0; round < 4 && HasPinch(m, {}); ++round)
            RemovePinches(m, {});
        EXPECT_FALSE(HasPinch(m, {})) << rows[0];
    }
    // A block across two zones is left to the line between the zones.
    LabelMap m = FromRows({"ab", "ba"});
    EXPECT_FALSE(HasPinch(m, ZoneMap {0, 1, 0, 1}));
}

TEST(LabelMap, EnclosedPiecesJoinTheirSurroundingPiece)
{
    // x is an island in a; y and z together lie inside b; c touches the edge.
    LabelMap m = FromRows({"aaaaabbbbbbcc", "axxaabyyzzbcc", "aaaaabbbbbbcc"});
    const int absorbed = AbsorbEnclosedPieces(m, {});
    EXPECT_EQ(absorbed, 3);
    EXPECT_EQ(m.Count, 3);
    EXPECT_EQ(m.At(1, 1), m.At(0, 0));
    EXPECT_EQ(m.At(6, 1), m.At(5, 0));
    EXPECT_EQ(m.At(8, 1), m.At(5, 0));
    EXPECT_NE(m.At(11, 1), m.At(5, 0));
    // Nothing is enclosed any more.
    EXPECT_EQ(AbsorbEnclosedPieces(m, {}), 0);
}

// Colours read in place from picture words or from RGB888 rows (with strides wider than the map)
// merge exactly as the same colours given as bytes, with and without zones.
TEST(LabelMap, ColoursReadInPlaceMergeLikeColourBytes)
{
    const int w = 37, h = 23, stride = 41;
    std::uint32_t state = 12345;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    LabelMap start;
    start.Width = w;
    start.Height = h;
    for (int i = 0; i < w * h; ++i) // blocks of 5 x 4 with some noise
        start.Label.push_back((i % w) / 5 + 8 * ((i / w) / 4) + (next() % 17 == 0 ? 1 : 0));
    start.Count = 8 * 6 + 1;
    std::vector<std::uint32_t> words(std::size_t(stride) * std::size_t(h));
    std::vector<std::uint8_t> triples(std::size_t(stride) * 3 * std::size_t(h));
    PieceColours bytes;
    bytes.Width = w;
    bytes.Height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t word = 0xFF000000u | (next() >> 8);
            words[std::size_t(y) * std::size_t(stride) + std::size_t(x)] = word;
            for (int c = 0; c < 3; ++c)
                triples[std::size_t(y) * std::size_t(stride) * 3 + 3 * std::size_t(x) + std::size_t(c)] =
                    std::uint8_t(word >> (16 - 8 * c));
            bytes.Pixels.push_back(std::uint8_t(word >> 16));
            bytes.Pixels.push_back(std::uint8_t(word >> 8));
            bytes.Pixels.push_back(std::uint8_t(word));
        }
    PieceColours view;
    view.Width = w;
    view.Height = h;
    view.Words = words.data();
    view.Stride = stride;
    PieceColours rgb;
    rgb.Width = w;
    rgb.Height = h;
    rgb.Triples = triples.data();
    rgb.TripleStride = stride * 3;
    ZoneMap zones;
    for (int i = 0; i < w * h; ++i)
        zones.push_back((i % w) < 18 ? 0 : 1);
    for (const ZoneMap& z : {ZoneMap {}, zones})
        for (int target : {3, 12}) {
            LabelMap a = start, b = start, c = start;
            CleanPieces(a, bytes, z, 6, target);
            CleanPieces(b, view, z, 6, target);
            CleanPieces(c, rgb, z, 6, target);
            EXPECT_EQ(a.Count, b.Count);
            EXPECT_EQ(a.Label, b.Label);
            EXPECT_EQ(a.Count, c.Count);
            EXPECT_EQ(a.Label, c.Label);
        }
}

template <class To, class From> BasicLabelMap<To> Narrowed(const BasicLabelMap<From>& m)
{
    BasicLabelMap<To> out;
    out.Width = m.Width;
    out.Height = m.Height;
    out.Count = m.Count;
    for (const From l : m.Label)
        out.Label.push_back(To(l));
    return out;
}

// Two-byte labels go through every step of the clean-up exactly as four-byte ones; a map with more
// connected parts than two bytes can number is refused by RelabelConnected, not wrapped around.
TEST(LabelMap, TwoByteLabelsCleanLikeFourByteOnesAndRefuseTooManyParts)
{
    std::uint32_t state = 777;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    LabelMap start;
    start.Width = 61;
    start.Height = 47;
    for (int i = 0; i < start.Width * start.Height; ++i) // blocks of 6 x 5 with noise
        start.Label.push_back((i % start.Width) / 6 + 11 * ((i / start.Width) / 5) + (next() % 13 == 0 ? 2 : 0));
    start.Count = 11 * 10 + 2;
    PieceColours colours;
    colours.Width = start.Width;
    colours.Height = start.Height;
    for (int i = 0; i < 3 * start.Width * start.Height; ++i)
        colours.Pixels.push_back(std::uint8_t(next() >> 24));
    ZoneMap zones;
    for (int i = 0; i < start.Width * start.Height; ++i)
        zones.push_back((i / start.Width) < 20 ? 0 : 1);
    for (const ZoneMap& z : {ZoneMap {}, zones})
        for (int target : {4, 30}) {
            LabelMap wide = start;
            SmallLabelMap small = Narrowed<std::uint16_t>(start);
            EXPECT_TRUE(CleanPieces(wide, colours, z, 8, target));
            EXPECT_TRUE(CleanPieces(small, colours, z, 8, target));
            EXPECT_EQ(small.Count, wide.Count);
            EXPECT_EQ(Narrowed<std::int32_t>(small).Label, wide.Label);
        }

    // A checkerboard of 300 x 300: every pixel is a part of its own, 90,000 of them.
    LabelMap board;
    board.Width = board.Height = 300;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            board.Label.push_back((x + y) % 2);
    board.Count = 2;
    SmallLabelMap smallBoard = Narrowed<std::uint16_t>(board);
    EXPECT_FALSE(RelabelConnected(smallBoard, {}));
    EXPECT_TRUE(RelabelConnected(board, {}));
    EXPECT_EQ(board.Count, 90000);
    EXPECT_EQ(board.At(299, 299), 89999);
}

// Zones given only where they change (a bit per pixel each way) clean up and trace exactly as the
// zone numbers themselves, for zones of one pixel's width, a zone in two parts, and maps one pixel
// wide or high (where the pixel below is also the next one).
TEST(LabelMap, ZoneEdgesCleanAndTraceLikeZoneNumbers)
{
    std::uint32_t state = 4242;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (const auto& [w, h] : {std::pair {53, 41}, std::pair {1, 30}, std::pair {30, 1}}) {
        LabelMap start;
        start.Width = w;
        start.Height = h;
        const int across = (w + 4) / 5;
        for (int i = 0; i < w * h; ++i) // blocks of 5 x 4 with noise
            start.Label.push_back((i % w) / 5 + across * ((i / w) / 4) + (next() % 11 == 0 ? 1 : 0));
        start.Count = across * ((h + 3) / 4) + 1;
        PieceColours colours;
        colours.Width = w;
        colours.Height = h;
        for (int i = 0; i < 3 * w * h; ++i)
            colours.Pixels.push_back(std::uint8_t(next() >> 24));
        ZoneMap zones;
        for (int i = 0; i < w * h; ++i) {
            const int x = i % w, y = i / w;
            // A band a pixel wide, a slanted split, and zone 2 on both sides of zone 3.
            zones.push_back(std::uint16_t(x == 17 || y == 9 ? 1 : (x + y / 2 < 30 ? 2 : (x % 23 < 12 ? 3 : 2))));
        }
        const ZoneEdges edges = ZoneEdges::FromZones(zones, w, h);
        ASSERT_FALSE(edges.empty());
        for (int target : {3, 25}) {
            LabelMap a = start, b = start;
            EXPECT_TRUE(CleanPieces(a, colours, zones, 6, target));
            EXPECT_TRUE(CleanPieces(b, colours, edges, 6, target));
            EXPECT_EQ(a.Count, b.Count) << w << " x " << h;
            EXPECT_EQ(a.Label, b.Label) << w << " x " << h;
            BorderPlacement place;
            place.Frame = TRectF {0.0f, 0.0f, float(w), float(h)};
            const auto ta = TraceBorders(a, zones, place, {});
            const auto tb = TraceBorders(a, edges, place, {});
            ASSERT_EQ(ta.size(), tb.size());
            for (std::size_t k = 0; k < ta.size(); ++k) {
                ASSERT_EQ(ta[k].Points.size(), tb[k].Points.size());
                for (std::size_t j = 0; j < ta[k].Points.size(); ++j) {
                    EXPECT_EQ(ta[k].Points[j].x, tb[k].Points[j].x);
                    EXPECT_EQ(ta[k].Points[j].y, tb[k].Points[j].y);
                }
                EXPECT_EQ(ta[k].StartOnLine, tb[k].StartOnLine);
                EXPECT_EQ(ta[k].EndOnLine, tb[k].EndOnLine);
            }
        }
        // The raw steps too, on the uncleaned map.
        LabelMap a = start, b = start;
        EXPECT_EQ(RelabelConnected(a, zones), RelabelConnected(b, edges));
        EXPECT_EQ(a.Label, b.Label);
        EXPECT_EQ(HasPinch(a, zones), HasPinch(b, edges));
        EXPECT_EQ(RemovePinches(a, zones), RemovePinches(b, edges));
        EXPECT_EQ(AbsorbEnclosedPieces(a, zones), AbsorbEnclosedPieces(b, edges));
        EXPECT_EQ(a.Label, b.Label);
    }
}

} // namespace
} // namespace tess
