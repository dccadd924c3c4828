#pragma once
// The difference between two versions of a table of records (crack paths, cells), kept as the
// records that were removed and inserted, so that an undo step holds only what a command changed:
// a line that cuts two paths stores those two paths and the new pieces, not the whole network.
//
// The edit is found with Myers' O(ND) difference algorithm after the common head and tail are
// skipped; when the two versions differ in more than kMaxDeltaEdits records the whole differing
// middle is stored instead (still exact, only larger).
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
#include <vector>

namespace tess {

inline constexpr int kMaxDeltaEdits = 1000;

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

private:
    // before[PosBefore .. PosBefore + Removed.size()) became after[PosAfter .. PosAfter + Inserted.size()).
    struct Hunk {
        int PosBefore = 0;
        int PosAfter = 0;
        std::vector<T> Removed;
        std::vector<T> Inserted;
    };

    bool Apply(std::vector<T>& table, bool forward) const;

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

    // Forward pass; trace[d][k + d] is the furthest x reached on diagonal k = x - y after d edits.
    const int maxD = std::min(N + M, kMaxDeltaEdits);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int e = 0; e <= maxD && found < 0; ++e) {
        std::vector<int> v(std::size_t(2 * e + 1));
        const std::vector<int>* prev = e > 0 ? &trace.back() : nullptr;
        auto at = [&](int k) { return (*prev)[std::size_t(k + e - 1)]; };
        for (int k = -e; k <= e; k += 2) {
            int x;
            if (e == 0)
                x = 0;
            else if (k == -e || (k != e && at(k - 1) < at(k + 1)))
                x = at(k + 1); // down: after[y] inserted
            else
                x = at(k - 1) + 1; // right: before[x] removed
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
    if (found < 0) {
        addHunk(0, N, 0, M); // too different: the whole middle
        return d;
    }

    // Backward pass: the kept pairs (x, y), last first.
    std::vector<std::pair<int, int>> kept;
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
