#pragma once
// The photo search of the photo mosaic: for a region's six turned samples, the photos, turns and
// windows with the smallest mean scores in a library of photo samples.
//
// The exact order of preference is a key: smaller mean score first, then the earlier photo, then
// the earlier turn. The fast search visits photos in any order (the most promising first, by
// their mean colours) and gives exactly the reference's choice, because every bound it searches
// with is derived from that key: a photo before the best so far may tie its mean, a photo after
// it must beat it. A photo or turn whose exact lower bound (the distance of every region pixel to
// the photo's colour range) cannot beat the bound is skipped unsearched.

#include "imaging/color.h"
#include "imaging/pattern.h"
#include "imaging/pattern_match.h"
#include "imaging/placement_search.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tess {

inline constexpr int kTurnCount = 6;                   // turns of 0, 60, ..., 300 degrees
inline constexpr std::int32_t kNoMeanScore = 16777215; // a mean score above every real one

// The photo, turn and window chosen for a region.
struct PhotoChoice {
    int Photo = -1;
    int Turn = -1;
    TMatchResult Match;

    friend bool operator==(const PhotoChoice&, const PhotoChoice&) = default;
};

// The order of preference as one number: mean score, then photo, then turn.
std::uint64_t ChoiceKey(std::int32_t mean, int photo, int turn);
inline std::uint64_t ChoiceKey(const PhotoChoice& c) { return ChoiceKey(c.Match.MeanScore, c.Photo, c.Turn); }

enum class PhotoSearchMode {
    Fast,      // PlacementSearch over photos packed once, the most promising photos first
    Reference, // the literal FindBestPlacement for every photo and turn, one after the other
};

struct PhotoSearchOptions {
    PhotoSearchMode Mode = PhotoSearchMode::Fast;
    // Fast: the photos are dealt to this many threads (0 = one per processor core), each searching
    // its share with its own bound; the shares' results are merged by the key. No bound passes
    // between threads, so the choice cannot depend on which thread runs first.
    int Threads = 0;
    const ColorTables* Tables = nullptr; // Reference: the match table (made on the spot when null)
};

// The channel range of a photo sample (R, G, B, L), over its Width x Height.
struct TPhotoRange {
    std::array<std::uint8_t, 4> lo{};
    std::array<std::uint8_t, 4> hi{};
};
TPhotoRange PhotoRange(const TPattern& photo);

// What the fast search needs of a library, made once per run: the photos packed, their channel
// ranges and mean colours. Read-only once built.
class PhotoSearchSet {
public:
    // Made by `threads` threads (0: one per processor core); the result is the same.
    explicit PhotoSearchSet(std::span<const TPattern> photos, int threads = 1);

    int Size() const { return packed_.Size(); }
    const PackedPhotoSet& Packed() const { return packed_; }
    const TPhotoRange& Range(int i) const { return ranges_[std::size_t(i)]; }
    const std::array<double, 3>& Mean(int i) const { return means_[std::size_t(i)]; }

private:
    PackedPhotoSet packed_;
    std::vector<TPhotoRange> ranges_;
    std::vector<std::array<double, 3>> means_;
};

// A region's turned samples ready to be searched against a packed library.
class RegionSearch {
public:
    explicit RegionSearch(std::span<const TPattern> turns);

    // The photos in the order the fast search visits them: by the distance between the region's
    // mean colour and the photo's, nearest first, ties to the earlier photo.
    std::vector<int> PhotoOrder(const PhotoSearchSet& set) const;

    // Up to `keep` best choices of distinct photos, best first (the best turn of each photo), over
    // the photos of `order` for which allowed (when given) is true.
    std::vector<PhotoChoice> Best(const PhotoSearchSet& set, std::span<const int> order, int keep,
                                   const std::vector<bool>* allowed = nullptr) const;

    // A lower bound of every window score of turn t in a photo whose channels span [lo, hi].
    std::int64_t LowerBound(int t, const std::array<std::uint8_t, 4>& lo, const std::array<std::uint8_t, 4>& hi) const;

private:
    struct Turn {
        std::optional<PlacementSearch> search;
        // Per channel (R, G, B, L) and value v: count, sum and sum of squares of the mask pixels
        // with a value below v.
        std::array<std::array<std::int64_t, 257>, 4> n{}, s1{}, s2{};
    };
    std::vector<Turn> turns_;
    std::array<double, 3> meanColour_{};
};

// Best choices as RegionSearch::Best over every photo in the fast search's order, the order dealt
// round-robin to `threads` threads (0 = one per core; never more than 8 photos a thread less).
std::vector<PhotoChoice> SearchBestPhotos(const RegionSearch& region, const PhotoSearchSet& set, int keep, int threads,
                                           const std::vector<bool>* allowed = nullptr);

// The search of RenderRegionPhoto: for every photo p (outer) and turn t (inner) whose sample has a
// mask pixel, the best placement of turn t in photo p; the smallest mean score wins, ties to the
// earlier photo and then the earlier turn. Every mode and thread count gives the same choice.
// nullopt when no turn fits into any photo.
std::optional<PhotoChoice> SearchPhotoSamples(std::span<const TPattern> turns, std::span<const TPattern> photos,
                                               const PhotoSearchOptions& options = {});

} // namespace tess
