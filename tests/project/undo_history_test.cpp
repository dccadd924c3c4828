// The undo history's parts: the record differences its steps hold, and its limits.

#include "crack/crossings.h"
#include "project/design_change.h"
#include "project/packed_path_delta.h"
#include "project/undo_history.h"

#include "base/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tess {
namespace {

// --- record differences --------------------------------------------------------------------------

// A path table as the network keeps it: cpid is the index.
std::vector<TcrackPathA> Paths(int n, Random& rng)
{
    std::vector<TcrackPathA> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        TcrackPathA& p = v[std::size_t(i)];
        p.ct = 2 + int(rng.Below(5));
        for (int k = 0; k < p.ct; ++k)
            p.pn[k].P = {float(rng.Uniform(0, 1000)), float(rng.Uniform(0, 1000))};
        p.cpid = i;
    }
    return v;
}

void Renumber(std::vector<TcrackPathA>& v)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i].cpid = int(i);
}

bool Equal(const std::vector<TcrackPathA>& a, const std::vector<TcrackPathA>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SamePath);
}

TEST(SequenceDelta, EveryKindOfEditGoesBothWaysExactly)
{
    enum Kind { ChangeAndAppend, Delete, Insert, Mixed, Unrelated, DeleteAndAppend };
    const struct {
        Kind kind;
        int size;
        int edits;
        std::size_t maxHeld; // records the difference may hold
    } cases[] = {
        {ChangeAndAppend, 500, 6, 18},  // a line cutting paths: changed in place, pieces appended
        {Delete, 500, 40, 40},          // Trim All, Del Line: later paths move down, cpid renumbered
        {Insert, 300, 5, 5},
        {Mixed, 400, 30, 90},
        {Unrelated, 200, 0, 400},       // another file loaded
        {ChangeAndAppend, 0, 3, 3},     // from an empty table
        // More edits than the general search follows, in the patterns of the commands.
        {ChangeAndAppend, 3000, 2400, 3600}, // a long line through a dense network
        {Delete, 3000, 1500, 1500},
        {DeleteAndAppend, 3000, 2400, 2400}, // a region's cells replaced
    };
    Random rng(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " size " << c.size);
        const std::vector<TcrackPathA> before = Paths(c.size, rng);
        std::vector<TcrackPathA> after = before;
        for (int e = 0; e < c.edits; ++e) {
            const Kind k = c.kind == Mixed ? Kind(rng.Below(3)) : c.kind;
            const std::size_t n = after.size();
            if (k == ChangeAndAppend) {
                if (n > 0 && e % 2 == 0)
                    after[rng.Below(n)].pn[0].P.x += 1.0f;
                else
                    after.push_back(Paths(1, rng)[0]);
            } else if (k == Delete && n > 0) {
                after.erase(after.begin() + std::ptrdiff_t(rng.Below(n)));
            } else if (k == DeleteAndAppend) {
                if (n > 0 && e % 2 == 0)
                    after.erase(after.begin() + std::ptrdiff_t(rng.Below(n)));
                else
                    after.push_back(Paths(1, rng)[0]);
            } else if (k == Insert) {
                after.insert(after.begin() + std::ptrdiff_t(rng.Below(n + 1)), Paths(1, rng)[0]);
            }
        }
        if (c.kind == Unrelated)
            after = Paths(c.size, rng);
        Renumber(after);

        const CrackPathDelta d = CrackPathDelta::Between(before, after);
        EXPECT_LE(d.RecordsHeld(), c.maxHeld);
        std::vector<TcrackPathA> t = before;
        ASSERT_TRUE(d.Redo(t));
        EXPECT_TRUE(Equal(t, after));
        ASSERT_TRUE(d.Undo(t));
        EXPECT_TRUE(Equal(t, before));
        // Packed, the same both ways.
        const PackedPathDelta packed(d);
        EXPECT_EQ(packed.RecordsHeld(), d.RecordsHeld());
        ASSERT_TRUE(packed.Redo(t));
        EXPECT_TRUE(Equal(t, after));
        ASSERT_TRUE(packed.Undo(t));
        EXPECT_TRUE(Equal(t, before));

        // A table of another length is not touched.
        std::vector<TcrackPathA> other = before;
        other.push_back(before.empty() ? TcrackPathA() : before[0]);
        EXPECT_FALSE(d.Redo(other));
        EXPECT_EQ(other.size(), before.size() + 1);
    }
}

// Packing keeps every field: flags other than 0/1, boxes the points do not give, a kept slot past
// the points, a cpid that is not the index, and pieces cut from paths (runs copied from the
// originals); and a line across many paths packs into a fraction of the records' size.
TEST(PackedPathDelta, KeepsEveryFieldAndSharesRepeatedPoints)
{
    Random rng(12);
    CrackNetwork net;
    ResetCrackNetwork(net, 2000, 1500);
    for (int k = 0; k < 400; ++k) {
        TcrackPathA p;
        const float x = float(60 + 4.5 * k);
        for (int m = 0; m < 6; ++m)
            p.pn[p.ct++] = {{x + float(rng.Uniform(-1, 1)), float(100 + 250 * m)}, float(m), 1000.0f};
        AddCrackPath(net, p);
    }
    std::vector<TcrackPathA> before = net.CrackPaths;
    before[7].IsBorder = 7;
    before[8].Selected = 1;
    before[9].bound = {1, 2, 3, 4};
    before[10].BoundEx = {5, 6, 7, 8};
    before[11].pn[before[11].ct].Angle = 3.5f; // the slot the vector file keeps
    before[12].cpid = 99;
    net.CrackPaths = before;
    TcrackPathA curve;
    for (int k = 0; k < 100; ++k)
        curve.pn[curve.ct++].P = {float(30 + 19.5 * k), float(750 + 500 * std::sin(k * 0.09))};
    InsertWithCrossings(net, curve);
    std::vector<TcrackPathA> after = net.CrackPaths;
    after[7].IsSingle = 200;

    const CrackPathDelta d = CrackPathDelta::Between(before, after);
    const PackedPathDelta packed(d);
    std::vector<TcrackPathA> t = before;
    ASSERT_TRUE(packed.Redo(t));
    EXPECT_TRUE(Equal(t, after));
    ASSERT_TRUE(packed.Undo(t));
    EXPECT_TRUE(Equal(t, before));
    std::size_t full = 0;
    for (const auto& h : d.Hunks())
        for (const auto* side : {&h.Removed, &h.Inserted})
            for (const TcrackPathA& p : *side)
                full += p.Bytes();
    EXPECT_GT(d.RecordsHeld(), 1000u);
    EXPECT_LT(packed.Bytes() * 2, full);
}

TEST(SequenceDelta, SameTablesGiveNoDifference)
{
    Random rng(3);
    const std::vector<TcrackPathA> v = Paths(50, rng);
    EXPECT_TRUE(CrackPathDelta::Between(v, v).Empty());
    std::vector<TcrackPathA> w = v;
    w[20].Selected = 1; // every stored field counts
    EXPECT_EQ(CrackPathDelta::Between(v, w).RecordsHeld(), 2u);
}

// --- limits --------------------------------------------------------------------------------------

// A step over one int that claims a given size.
class CounterStep final : public UndoStep {
public:
    CounterStep(int& value, int from, int to, std::size_t bytes) : value_(value), from_(from), to_(to), bytes_(bytes) {}
    void Undo() override { value_ = from_; }
    void Redo() override { value_ = to_; }
    std::size_t Bytes() const override { return bytes_; }
    unsigned Parts() const override { return kPartPlan; }

private:
    int& value_;
    int from_, to_;
    std::size_t bytes_;
};

void Step(UndoHistory& h, int& value, std::size_t bytes)
{
    const int from = value++;
    h.Push(QString::number(value), std::make_unique<CounterStep>(value, from, value, bytes));
}

TEST(UndoHistoryLimits, OldestStepsGoFirstBeyondTheStepLimit)
{
    UndoHistory h;
    int value = 0;
    for (int i = 0; i < kMaxUndoSteps + 20; ++i)
        Step(h, value, 100);
    EXPECT_EQ(h.Count(), kMaxUndoSteps);
    while (h.CanUndo())
        h.Undo();
    EXPECT_EQ(value, 20);
    EXPECT_EQ(h.TakeChangedParts(), unsigned(kPartPlan));
    EXPECT_EQ(h.TakeChangedParts(), 0u);
}

TEST(UndoHistoryLimits, OldestStepsGoFirstBeyondTheByteLimitButTheNewestStays)
{
    UndoHistory h;
    int value = 0;
    const std::size_t quarter = kMaxUndoBytes / 4;
    Step(h, value, quarter);
    Step(h, value, quarter);
    h.SetClean(); // saved at value 2
    Step(h, value, quarter);
    EXPECT_EQ(h.Count(), 3);
    Step(h, value, quarter); // four quarters and the commands' own bytes: the first goes
    EXPECT_EQ(h.Count(), 3);
    EXPECT_LE(h.Bytes(), kMaxUndoBytes);
    EXPECT_EQ(h.UndoText(), "4");
    h.Undo();
    h.Undo();
    EXPECT_TRUE(h.IsClean()); // the clean state moved with the steps kept
    EXPECT_EQ(value, 2);
    h.Redo();
    h.Redo();

    // One step larger than the whole limit is still kept, alone.
    Step(h, value, kMaxUndoBytes * 2);
    EXPECT_EQ(h.Count(), 1);
    EXPECT_FALSE(h.IsClean());
    h.Undo();
    EXPECT_EQ(value, 4);
    EXPECT_FALSE(h.IsClean()); // the saved state was dropped with its steps
    EXPECT_FALSE(h.CanUndo());
    h.Clear();
    EXPECT_EQ(h.Bytes(), 0u);
}

} // namespace
} // namespace tess
