// The sample-search kernel built for AVX2: eight windows per vector. Only called after the
// processor was found to support AVX2 (BestPlacementKernel).

#include "imaging/placement_search.h"

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

// Everything defined from here on, the kernel templates included, is built for AVX2. Headers with
// inline code that the rest of the program shares are all included above, so none of it is.
// Clang takes the target attribute for every function that follows; GCC its target pragma.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "imaging/placement_kernel.h"

namespace tess::placement_detail {

namespace {

struct Avx2Ops {
    using V = __m256i;
    static constexpr int kLanes = 8;
    static V Zero() { return _mm256_setzero_si256(); }
    static V AllOnes() { return _mm256_set1_epi32(-1); }
    static V Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V Broadcast(std::uint32_t v) { return _mm256_set1_epi32(int(v)); }
    static V LaneIndex() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    static V Add(V a, V b) { return _mm256_add_epi32(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V MaddSigned(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V GreaterSigned(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    static V FlipSign(V a) { return _mm256_xor_si256(a, _mm256_set1_epi32(std::int32_t(0x80000000u))); }
    static bool IsAllOnes(V a) { return _mm256_movemask_epi8(a) == -1; }
};

} // namespace

void SearchAvx2(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY)
{
    SearchWindows<Avx2Ops, 6>(in, bestScore, bestX, bestY);
}

} // namespace tess::placement_detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

#include "imaging/placement_kernel.h"

namespace tess::placement_detail {

void SearchAvx2(const KernelInput& in, std::uint32_t& bestScore, int& bestX, int& bestY)
{
    SearchSse2(in, bestScore, bestX, bestY);
}

} // namespace tess::placement_detail

#endif
