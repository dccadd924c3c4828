#include "imaging/photo_assignment.h"

#include "base/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace tess {
namespace {

struct Outcome {
    int assigned = 0;
    std::int64_t cost = 0;
};

// The regions assigned and the total cost, checking that every choice is a candidate and no photo
// serves more regions than the capacity.
Outcome Score(const std::vector<std::vector<AssignmentCandidate>>& candidates, const std::vector<int>& chosen, int photos, int capacity,
              std::int64_t repeatCost)
{
    Outcome out;
    std::vector<int> uses(std::size_t(photos), 0);
    EXPECT_EQ(chosen.size(), candidates.size());
    for (std::size_t r = 0; r < chosen.size(); ++r) {
        if (chosen[r] < 0)
            continue;
        EXPECT_LT(std::size_t(chosen[r]), candidates[r].size());
        const AssignmentCandidate& c = candidates[r][std::size_t(chosen[r])];
        out.cost += c.Cost + (uses[std::size_t(c.Photo)] > 0 ? repeatCost : 0);
        ++uses[std::size_t(c.Photo)];
        ++out.assigned;
    }
    for (int p = 0; p < photos; ++p)
        EXPECT_LE(uses[std::size_t(p)], capacity > 0 ? capacity : int(candidates.size())) << "photo " << p;
    return out;
}

// The flow finds the best assignment that trying every one finds: as many regions assigned, and
// the same least total cost, on random cases crowded enough that regions must give up their best
// photo (and some cannot be assigned at all), with and without a cost for repeats.
TEST(PhotoAssignment, FlowFindsTheLeastCostOfTryingEveryAssignment)
{
    Random rnd(20261217);
    struct Case {
        int regions, photos, candidates, capacity;
        std::int64_t repeatCost;
    };
    const Case cases[] = {{6, 3, 2, 1, 0}, {7, 4, 3, 2, 0}, {7, 4, 3, 2, 15}, {8, 5, 3, 0, 0},
                          {8, 5, 3, 0, 40}, {8, 3, 2, 2, 5},  {6, 6, 4, 1, 0},  {9, 4, 3, 3, 25}};
    for (const Case& k : cases)
        for (int round = 0; round < 6; ++round) {
            std::vector<std::vector<AssignmentCandidate>> candidates(std::size_t(k.regions));
            for (auto& list : candidates) {
                std::vector<int> photos;
                while (int(photos.size()) < k.candidates) {
                    const int p = int(rnd.Below(std::uint32_t(k.photos)));
                    if (std::find(photos.begin(), photos.end(), p) == photos.end())
                        photos.push_back(p);
                }
                for (const int p : photos)
                    list.push_back({p, std::int64_t(rnd.Below(60))}); // ties are common
            }
            SCOPED_TRACE(::testing::Message() << k.regions << " regions, " << k.photos << " photos, capacity " << k.capacity
                                              << ", repeat cost " << k.repeatCost << ", round " << round);
            const Outcome flow = Score(candidates, AssignPhotosByFlow(candidates, k.photos, k.capacity, k.repeatCost), k.photos,
                                       k.capacity, k.repeatCost);
            const Outcome trial = Score(candidates, AssignPhotosByTrial(candidates, k.photos, k.capacity, k.repeatCost), k.photos,
                                        k.capacity, k.repeatCost);
            EXPECT_EQ(flow.assigned, trial.assigned);
            EXPECT_EQ(flow.cost, trial.cost);
        }
}

// Without a capacity or repeat cost every region takes its cheapest candidate; a region without
// candidates, or whose photos are all taken, is left out.
TEST(PhotoAssignment, UnlimitedTakesEachCheapestAndFullPhotosLeaveRegionsOut)
{
    const std::vector<std::vector<AssignmentCandidate>> free = {{{0, 5}, {1, 3}}, {{1, 2}, {2, 9}}, {}, {{1, 0}}};
    EXPECT_EQ(AssignPhotosByFlow(free, 3, 0), (std::vector<int>{1, 0, -1, 0}));
    const std::vector<std::vector<AssignmentCandidate>> crowded = {{{0, 1}}, {{0, 2}}, {{0, 3}, {1, 10}}};
    const std::vector<int> chosen = AssignPhotosByFlow(crowded, 2, 1);
    EXPECT_EQ(chosen[2], 1) << "the region with a second photo gives photo 0 up";
    EXPECT_EQ((chosen[0] == 0) + (chosen[1] == 0), 1) << "photo 0 serves one of the other two";
}

} // namespace
} // namespace tess
