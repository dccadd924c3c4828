#pragma once
// The difference between two versions of a table of records (crack paths, cells), kept as the
// records that were removed and inserted, so that an undo step holds only what a command changed:
// a line that cuts two paths stores those two paths and the new pieces, not the whole network.
//
// After the common head and tail are skipped, the differing middle is matched three ways and the
// match keeping most records is stored (any of them is exact; they differ only in size):
//   - position by position, the rest appended or cut off: what inserting a line does (paths cut in
//     place, pieces appended), however many paths it cuts;
//   - in order, records of the old version dropped where they do not match, the rest appended:
//     deletions (Trim All, Del Line) and a region's cells replaced ("Save Changes");
//   - Myers' O(ND) difference, the smallest edit for any other pattern (insertions in the
//     middle), tried only when it can do better and only up to kMaxDeltaEdits edits and
//     kMaxDeltaWork record comparisons, so that its time and memory stay bounded.
// When nothing matches, the whole differing middle is stored.
//
// Traits describe the record:
//   static std::uint64_t Hash(const T&)            a hash of what Same compares, position aside
//   static bool Same(const T& a, int ia, const T& b, int ib)
//                                                  a at ia and b at ib are the same kept record
//   static void Moved(T& r, int from, int to)      fixes what depends on the position (a path's
//                                                  own index) when a kept record moves

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tess {

inline constexpr int kMaxDeltaEdits = 1000;
inline constexpr long long kMaxDeltaWork = 4'000'000;

template <typename T, typename Traits>
class SequenceDelta {
public:
    // The edit that turns `before` into `after`.
    static SequenceDelta Between(const std::vector<T>& before, const std::vector<T>& after);

    bool Empty() const { return hunks_.empty(); }
    // Turns a table equal to `after` into `before` (Undo) or one equal to `before` into `after`
    // (Redo). A table of another length is left as it is and false returned.
    bool Undo(std::vector<T>& table) const { return Apply(table, false); }
    bool Redo(std::vector<T>& table) const { return Apply(table, true); }

    std::size_t Bytes() const
    {
        std::size_t n = sizeof(*this);
        for (const Hunk& h : hunks_)
            n += sizeof(Hunk) + (h.Removed.size() + h.Inserted.size()) * sizeof(T);
        return n;
    }
    // Records held (removed plus inserted), for tests.
    std::size_t RecordsHeld() const
    {
        std::size_t n = 0;
        for (const Hunk& h : hunks_)
            n += h.Removed.size() + h.Inserted.size();
        return n;
    }

    // before[PosBefore .. PosBefore + Removed.size()) became after[PosAfter .. PosAfter + Inserted.size()).
    struct Hunk {
        int PosBefore = 0;
        int PosAfter = 0;
        std::vector<T> Removed;
        std::vector<T> Inserted;
    };
    // The hunks and table sizes, for a holder that stores them in another form, and back.
    const std::vector<Hunk>& Hunks() const { return hunks_; }
    int SizeBefore() const { return sizeBefore_; }
    int SizeAfter() const { return sizeAfter_; }
    static SequenceDelta FromHunks(std::vector<Hunk> hunks, int sizeBefore, int sizeAfter)
    {
        SequenceDelta d;
        d.hunks_ = std::move(hunks);
        d.sizeBefore_ = sizeBefore;
        d.sizeAfter_ = sizeAfter;
        return d;
    }

private:

    bool Apply(std::vector<T>& table, bool forward) const;
    // Myers' difference of a[0..N) and b[0..M) (same(x, y): a[x] matches b[y]): the kept pairs of
    // a smallest edit, into `kept`; false when every edit needs more than maxEdits steps.
    template <typename Same>
    static bool MyersKept(int N, int M, int maxEdits, const Same& same, std::vector<std::pair<int, int>>& kept);

    std::vector<Hunk> hunks_;
    int sizeBefore_ = 0;
    int sizeAfter_ = 0;
};

template <typename T, typename Traits>
SequenceDelta<T, Traits> SequenceDelta<T, Traits>::Between(const std::vector<T>& before, const std::vector<T>& after)
{
    SequenceDelta d;
    d.sizeBefore_ = int(before.size());
    d.sizeAfter_ = int(after.size());
    const int nB = d.sizeBefore_, nA = d.sizeAfter_;

    int head = 0;
    while (head < nB && head < nA && Traits::Same(before[head], head, after[head], head))
        ++head;
    int tail = 0;
    while (tail < nB - head && tail < nA - head &&
           Traits::Same(before[nB - 1 - tail], nB - 1 - tail, after[nA - 1 - tail], nA - 1 - tail))
        ++tail;
    const int N = nB - head - tail; // differing middle of before: before[head .. head + N)
    const int M = nA - head - tail; // and of after
    if (N == 0 && M == 0)
        return d;

    auto addHunk = [&](int x0, int x1, int y0, int y1) {
        Hunk h;
        h.PosBefore = head + x0;
        h.PosAfter = head + y0;
        h.Removed.assign(before.begin() + head + x0, before.begin() + head + x1);
        h.Inserted.assign(after.begin() + head + y0, after.begin() + head + y1);
        d.hunks_.push_back(std::move(h));
    };
    if (N == 0 || M == 0) {
        addHunk(0, N, 0, M);
        return d;
    }

    std::vector<std::uint64_t> hb(static_cast<std::size_t>(N)), ha(static_cast<std::size_t>(M));
    for (int i = 0; i < N; ++i)
        hb[std::size_t(i)] = Traits::Hash(before[std::size_t(head + i)]);
    for (int j = 0; j < M; ++j)
        ha[std::size_t(j)] = Traits::Hash(after[std::size_t(head + j)]);
    auto same = [&](int x, int y) {
        return hb[std::size_t(x)] == ha[std::size_t(y)] &&
               Traits::Same(before[std::size_t(head + x)], head + x, after[std::size_t(head + y)], head + y);
    };

    // Each candidate is the list of kept pairs (x, y), increasing in both.
    using Pairs = std::vector<std::pair<int, int>>;
    Pairs kept;
    for (int i = 0; i < std::min(N, M); ++i) // position by position
        if (same(i, i))
            kept.emplace_back(i, i);
    {
        Pairs inOrder; // old records dropped until the next new one matches
        for (int x = 0, y = 0; x < N && y < M; ++x)
            if (same(x, y))
                inOrder.emplace_back(x, y++);
        if (inOrder.size() > kept.size())
            kept.swap(inOrder);
    }
    const long long cheapEdits = (long long)N + M - 2 * (long long)kept.size();
    const long long cap =
        std::min({(long long)kMaxDeltaEdits, cheapEdits - 1, kMaxDeltaWork / ((long long)N + M)});
    if (cap > 0) {
        Pairs myers;
        if (MyersKept(N, M, int(cap), same, myers))
            kept.swap(myers);
    }

    int bx = 0, ay = 0;
    for (const auto& [kx, ky] : kept) {
        if (kx > bx || ky > ay)
            addHunk(bx, kx, ay, ky);
        bx = kx + 1;
        ay = ky + 1;
    }
    if (bx < N || ay < M)
        addHunk(bx, N, ay, M);
    return d;
}

template <typename T, typename Traits>
template <typename Same>
bool SequenceDelta<T, Traits>::MyersKept(int N, int M, int maxEdits, const Same& same,
                                         std::vector<std::pair<int, int>>& kept)
{
    // Forward pass; trace[e][k + e] is the furthest x reached on diagonal k = x - y after e edits.
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int e = 0; e <= maxEdits && found < 0; ++e) {
        std::vector<int> v(static_cast<std::size_t>(2 * e + 1));
        const std::vector<int>* prev = e > 0 ? &trace.back() : nullptr;
        auto at = [&](int k) { return (*prev)[std::size_t(k + e - 1)]; };
        for (int k = -e; k <= e; k += 2) {
            int x;
            if (e == 0)
                x = 0;
            else if (k == -e || (k != e && at(k - 1) < at(k + 1)))
                x = at(k + 1); // down: b[y] inserted
            else
                x = at(k - 1) + 1; // right: a[x] removed
            int y = x - k;
            while (x < N && y < M && same(x, y)) {
                ++x;
                ++y;
            }
            v[std::size_t(k + e)] = x;
            if (x >= N && y >= M) {
                found = e;
                break;
            }
        }
        trace.push_back(std::move(v));
    }
    if (found < 0)
        return false;

    // Backward pass: the kept pairs, last first.
    kept.clear();
    int x = N, y = M;
    for (int e = found; e > 0; --e) {
        const std::vector<int>& prev = trace[std::size_t(e - 1)];
        auto at = [&](int k) { return prev[std::size_t(k + e - 1)]; };
        const int k = x - y;
        const bool down = k == -e || (k != e && at(k - 1) < at(k + 1));
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = at(prevK);
        const int prevY = prevX - prevK;
        const int startX = down ? prevX : prevX + 1; // where the snake of step e began
        while (x > startX) {
            kept.emplace_back(x - 1, y - 1);
            --x;
            --y;
        }
        x = prevX;
        y = prevY;
    }
    while (x > 0 && y > 0) {
        kept.emplace_back(x - 1, y - 1);
        --x;
        --y;
    }
    std::reverse(kept.begin(), kept.end());
    return true;
}

template <typename T, typename Traits>
bool SequenceDelta<T, Traits>::Apply(std::vector<T>& table, bool forward) const
{
    if (int(table.size()) != (forward ? sizeBefore_ : sizeAfter_))
        return false;
    if (hunks_.empty())
        return true;
    std::vector<T> out;
    out.reserve(std::size_t(forward ? sizeAfter_ : sizeBefore_));
    int src = 0;
    auto keep = [&](int end) {
        for (; src < end; ++src) {
            T r = std::move(table[std::size_t(src)]);
            Traits::Moved(r, src, int(out.size()));
            out.push_back(std::move(r));
        }
    };
    for (const Hunk& h : hunks_) {
        const int pos = forward ? h.PosBefore : h.PosAfter;
        const std::vector<T>& gone = forward ? h.Removed : h.Inserted;
        const std::vector<T>& put = forward ? h.Inserted : h.Removed;
        keep(pos);
        out.insert(out.end(), put.begin(), put.end());
        src = pos + int(gone.size());
    }
    keep(int(table.size()));
    table.swap(out);
    return true;
}

} // namespace tess
