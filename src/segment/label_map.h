#pragma once
// A picture cut into pieces: one label per pixel, and the clean-ups that make the pieces fit a
// planar crack network (connected, large enough, no two pieces meeting only at a corner, no piece
// enclosed by another).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tess {

template <class T> struct BasicLabelMap {
    using Type = T;
    int Width = 0;
    int Height = 0;
    std::vector<T> Label; // row by row; labels 0..Count-1
    int Count = 0;

    T At(int x, int y) const { return Label[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
};

// Any number of pieces.
using LabelMap = BasicLabelMap<std::int32_t>;
// Two bytes a pixel, for up to kMaxSmallLabels pieces: half the memory of a LabelMap at full size.
// Every function below takes either and gives the same labels; where a step would need more
// pieces than that (RelabelConnected), it says so and the caller goes on with a LabelMap.
using SmallLabelMap = BasicLabelMap<std::uint16_t>;
inline constexpr int kMaxSmallLabels = 65536;

// Per-pixel colour used to judge which pieces are alike (three channels, e.g. CIE Lab).
struct PieceColours {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels; // red, green, blue of each pixel, row by row
    // Or, when Pixels is empty, read in place from a picture: 0xAARRGGBB words, row y starting
    // at Words + y * Stride (the merging sums the same values in the same order either way).
    const std::uint32_t* Words = nullptr;
    std::ptrdiff_t Stride = 0; // in words
    // Or, when Pixels is empty and Words null, red, green, blue bytes read in place (an RGB888
    // picture): row y starting at Triples + y * TripleStride.
    const std::uint8_t* Triples = nullptr;
    std::ptrdiff_t TripleStride = 0; // in bytes
};

// Zones a piece may not leave (the cells of lines already drawn, numbered from 0: a network has far
// fewer than 65536 of them); empty when everything is one zone. Same size as the label map.
using ZoneMap = std::vector<std::uint16_t>;

// The same zones told only where they change: a bit per pixel for "the pixel to the right lies in
// another zone" and one for "the pixel below does" (an eighth of a ZoneMap's memory; every
// function below asks no more than whether two neighbouring pixels share a zone).
class ZoneEdges {
public:
    ZoneEdges() = default;
    // Everything one zone, to be split with SetApartRight / SetApartDown.
    ZoneEdges(int width, int height);
    static ZoneEdges FromZones(const ZoneMap& zones, int width, int height);

    bool empty() const { return width_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool ApartRight(std::size_t i) const { return (right_[i >> 6] >> (i & 63)) & 1u; }
    bool ApartDown(std::size_t i) const { return (down_[i >> 6] >> (i & 63)) & 1u; }
    void SetApartRight(std::size_t i) { right_[i >> 6] |= std::uint64_t(1) << (i & 63); }
    void SetApartDown(std::size_t i) { down_[i >> 6] |= std::uint64_t(1) << (i & 63); }
    bool operator==(const ZoneEdges&) const = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint64_t> right_, down_;
};

// Either form of the zones as the functions below read them (or none: one zone). Both forms give
// the same results.
class ZoneView {
public:
    ZoneView() = default;
    ZoneView(const ZoneMap& zones) : zones_(zones.empty() ? nullptr : &zones) {}
    ZoneView(const ZoneEdges& edges) : edges_(edges.empty() ? nullptr : &edges) {}

    bool empty() const { return !zones_ && !edges_; }
    // Whether pixels i and j (4-neighbours, of a map `width` wide) lie in one zone.
    bool Same(std::size_t i, std::size_t j, std::size_t width) const
    {
        if (zones_)
            return (*zones_)[i] == (*zones_)[j];
        if (!edges_)
            return true;
        if (j < i)
            std::swap(i, j);
        return j - i == width ? !edges_->ApartDown(i) : !edges_->ApartRight(i);
    }

private:
    const ZoneMap* zones_ = nullptr;
    const ZoneEdges* edges_ = nullptr;
};

// Renumbers the labels so that every 4-connected group of equal labels (within one zone) is its
// own piece, numbered in scan order. False (and the map left unusable) when there would be more
// pieces than its label type can number.
template <class T> bool RelabelConnected(BasicLabelMap<T>& map, ZoneView zones);

// Merges every piece smaller than minArea into the neighbour (same zone) of closest mean colour,
// then merges the pair of neighbouring pieces whose union costs least (Ward's criterion: squared
// colour distance, plus a floor that favours small pieces in flat areas, times n1 n2 / (n1 + n2)) until at most
// `target` pieces are left. Ties go to the lower labels, so the result depends only on the input. Renumbers the pieces
// in scan order.
template <class T>
void MergePieces(BasicLabelMap<T>& map, const PieceColours& colours, ZoneView zones, int minArea, int target);

// Removes the places where two pixels of one piece touch only at a corner while the other two
// pixels of the 2 x 2 block belong to other pieces: the upper right pixel joins the diagonal's
// piece. Only blocks lying in one zone are changed. Returns the number of pixels changed.
template <class T> int RemovePinches(BasicLabelMap<T>& map, ZoneView zones);

// True when some 2 x 2 block (within one zone) has a piece only on its diagonal.
template <class T> bool HasPinch(const BasicLabelMap<T>& map, ZoneView zones);

// Merges every piece that is cut off from the frame by a single other piece (an island, or a
// group of pieces inside one piece) into that piece: a crack network has no holes. Pieces touching
// the picture's edge or another zone count as touching the frame. Also merges a piece that touches
// the frame but no corner of the map and has a single neighbour (held against the frame by it).
// Returns the number of pieces merged away; renumbers in scan order when any were.
template <class T> int AbsorbEnclosedPieces(BasicLabelMap<T>& map, ZoneView zones);

// The whole clean-up: connected pieces, minimum size, about `target` pieces, no pinches, no
// enclosed pieces; repeated until stable. False when RelabelConnected was (the map is then unusable).
template <class T>
bool CleanPieces(BasicLabelMap<T>& map, const PieceColours& colours, ZoneView zones, int minArea, int target);

} // namespace tess
