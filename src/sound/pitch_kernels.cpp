#include "sound/pitch_kernels.h"

#include <algorithm>
#include <climits>

typedef int16_t Samples8 __attribute__((vector_size(16)));

#if defined(__x86_64__)
static const bool avx2Available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Extremes of one, two, four and then eight neighbours, a vector of indexes
// at a time (the entries past 4088 are never read).
template <class Samples> __attribute__((always_inline)) inline void extremesBy(StrideExtremes &strides)
{
    constexpr int32_t n = analysisWindowLength, lanes = sizeof(Samples) / sizeof(int16_t);
    const int16_t *lowFrom = strides.padded, *highFrom = strides.padded;
    for (int32_t reach = 1; reach < stride; reach *= 2) {
        for (int32_t i = 0; i < n; i += lanes) {
            Samples a, b, c, d;
            std::memcpy(&a, lowFrom + i, sizeof a);
            std::memcpy(&b, lowFrom + i + reach, sizeof b);
            std::memcpy(&c, highFrom + i, sizeof c);
            std::memcpy(&d, highFrom + i + reach, sizeof d);
            const Samples lo = a < b ? a : b, hi = c > d ? c : d;
            std::memcpy(strides.low + i, &lo, sizeof lo);
            std::memcpy(strides.high + i, &hi, sizeof hi);
        }
        lowFrom = strides.low;
        highFrom = strides.high;
    }
}

#if defined(__x86_64__)
// Sixteen indexes at a time where the processor has 32-byte integer lanes.
typedef int16_t Samples16 __attribute__((vector_size(32)));
__attribute__((target("avx2"))) static void extremesBy16(StrideExtremes &s) { extremesBy<Samples16>(s); }
#endif

void findStrideExtremes(StrideExtremes &strides, const int16_t *window, int16_t dcOffset)
{
    std::memcpy(strides.padded, window, sizeof(int16_t) * analysisWindowLength);
    strides.dcOffset = dcOffset;
#if defined(__x86_64__)
    if (avx2Available) return extremesBy16(strides);
#endif
    extremesBy<Samples8>(strides);
}

// Eight partial sums, in four pairs the processor adds side by side, keep its
// adders busy; they are added in a fixed order, so the same window always
// gives the same bits.
static double dotProductPairs(const double *a, const double *b, int32_t count)
{
    DoublePair s0 = {0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        DoublePair a0, a1, a2, a3, b0, b1, b2, b3;
        std::memcpy(&a0, a + i, 16);
        std::memcpy(&a1, a + i + 2, 16);
        std::memcpy(&a2, a + i + 4, 16);
        std::memcpy(&a3, a + i + 6, 16);
        std::memcpy(&b0, b + i, 16);
        std::memcpy(&b1, b + i + 2, 16);
        std::memcpy(&b2, b + i + 4, 16);
        std::memcpy(&b3, b + i + 6, 16);
        s0 += a0 * b0;
        s1 += a1 * b1;
        s2 += a2 * b2;
        s3 += a3 * b3;
    }
    double rest = 0.0;
    for (; i < count; ++i) rest += a[i] * b[i];
    const DoublePair pairs = (s0 + s1) + (s2 + s3);
    return (pairs[0] + pairs[1]) + rest;
}

#if defined(__x86_64__)
// The same eight sums on a processor that adds four side by side: one
// quadruple holds the first two pairs, the other the last two, each lane
// summing the same products in the same order, so the bits are the same.
typedef double DoubleQuad __attribute__((vector_size(32)));

__attribute__((target("avx"))) static double dotProductQuads(const double *a, const double *b,
                                                             int32_t count)
{
    DoubleQuad first = {0.0, 0.0, 0.0, 0.0}, second = first;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        DoubleQuad a0, a1, b0, b1;
        std::memcpy(&a0, a + i, 32);
        std::memcpy(&a1, a + i + 4, 32);
        std::memcpy(&b0, b + i, 32);
        std::memcpy(&b1, b + i + 4, 32);
        first += a0 * b0;
        second += a1 * b1;
    }
    double rest = 0.0;
    for (; i < count; ++i) rest += a[i] * b[i];
    const DoublePair s0 = {first[0], first[1]}, s1 = {first[2], first[3]};
    const DoublePair s2 = {second[0], second[1]}, s3 = {second[2], second[3]};
    const DoublePair pairs = (s0 + s1) + (s2 + s3);
    return (pairs[0] + pairs[1]) + rest;
}

static const bool quadsAvailable = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
#endif

double dotProduct(const double *a, const double *b, int32_t count)
{
#if defined(__x86_64__)
    if (quadsAvailable) return dotProductQuads(a, b, count);
#endif
    return dotProductPairs(a, b, count);
}

// Each multiply-add pair of 16-bit whole numbers above -32768 is below 2^31
// in size, and chunk of them (fewer the louder the window) are summed in 32
// bits before widening to 64.
static int64_t wholeDotProductScalar(const int16_t *a, const int16_t *b, int32_t count)
{
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) sum += int32_t(a[i]) * int32_t(b[i]);
    return sum;
}

#if defined(__x86_64__)
static int64_t wholeDotProductSse2(const int16_t *a, const int16_t *b, int32_t count, int32_t chunk)
{
    __m128i total = _mm_setzero_si128(); // two 64-bit sums
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    while (i + 8 <= count) {
        __m128i acc = _mm_setzero_si128();
        for (int32_t k = 0; k < chunk && i + 8 <= count; ++k, i += 8) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(va, vb));
        }
        const __m128i sign = _mm_cmpgt_epi32(zero, acc);
        total = _mm_add_epi64(total, _mm_unpacklo_epi32(acc, sign));
        total = _mm_add_epi64(total, _mm_unpackhi_epi32(acc, sign));
    }
    int64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), total);
    return lanes[0] + lanes[1] + wholeDotProductScalar(a + i, b + i, count - i);
}

__attribute__((target("avx2"))) static int64_t wholeDotProductAvx2(const int16_t *a,
                                                                   const int16_t *b,
                                                                   int32_t count, int32_t chunk)
{
    __m256i total = _mm256_setzero_si256(); // four 64-bit sums
    int32_t i = 0;
    while (i + 16 <= count) {
        // Two 32-bit sums, each of at most chunk steps.
        __m256i acc = _mm256_setzero_si256(), acc2 = acc;
        const int32_t steps = std::min(chunk, (count - i) / 16);
        int32_t k = 0;
        for (; k + 2 <= steps; k += 2, i += 32) {
            const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
            const __m256i vc = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i + 16));
            const __m256i vd = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i + 16));
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(va, vb));
            acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(vc, vd));
        }
        if (k < steps) {
            const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + i));
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + i));
            acc = _mm256_add_epi32(acc, _mm256_madd_epi16(va, vb));
            i += 16;
        }
        total = _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(acc2)));
        total = _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(acc2, 1)));
        total = _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(acc)));
        total = _mm256_add_epi64(total, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(acc, 1)));
    }
    int64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(lanes), total);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]) +
           wholeDotProductScalar(a + i, b + i, count - i);
}

#endif

double wholeDotProduct(const int16_t *a, const int16_t *b, int32_t count, int32_t chunk)
{
#if defined(__x86_64__)
    if (avx2Available) return double(wholeDotProductAvx2(a, b, count, chunk));
    return double(wholeDotProductSse2(a, b, count, chunk));
#else
    (void)chunk;
    return double(wholeDotProductScalar(a, b, count));
#endif
}

// Four whole numbers as doubles, exactly: each, sign-extended to 64 bits
// and added to the bits of 1.5 * 2^52, is the double 1.5 * 2^52 plus it
// (whole numbers below 2^31 in size), and taking 1.5 * 2^52 away leaves it.
typedef int64_t Longs2 __attribute__((vector_size(16)));

static inline void asDoubles(Lanes4 v, double *to)
{
    constexpr double base = 6755399441055744.0; // 1.5 * 2^52
    constexpr int64_t baseBits = 0x4338000000000000;
    const Lanes4 sign = v < 0;
    const DoublePair low = DoublePair(Longs2(__builtin_shufflevector(v, sign, 0, 4, 1, 5)) + baseBits) - base;
    const DoublePair high = DoublePair(Longs2(__builtin_shufflevector(v, sign, 2, 6, 3, 7)) + baseBits) - base;
    std::memcpy(to, &low, sizeof low);
    std::memcpy(to + 2, &high, sizeof high);
}

// sums[k + 1] = in[0] + ... + in[k], and sums[0] = 0: four at a time, each
// four summed within (shifted by one lane, then by two) and added to the
// last sum before them.
static void runningSums(const int32_t *in, int32_t count, int32_t *sums)
{
    const Lanes4 none = {0, 0, 0, 0};
    Lanes4 before = none;
    sums[0] = 0;
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        Lanes4 v;
        std::memcpy(&v, in + k, sizeof v);
        v += __builtin_shufflevector(none, v, 0, 4, 5, 6);
        v += __builtin_shufflevector(none, v, 0, 1, 4, 5);
        v += before;
        std::memcpy(sums + k + 1, &v, sizeof v);
        before = __builtin_shufflevector(v, v, 3, 3, 3, 3);
    }
    for (; k < count; ++k) sums[k + 1] = sums[k] + in[k];
}

void wholeToDoubles(const int32_t *x, int32_t count, double *out)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Lanes4 v;
        std::memcpy(&v, x + i, sizeof v);
        asDoubles(v, out + i);
    }
    for (; i < count; ++i) out[i] = double(x[i]);
}

// Box sums as differences of running sums (below 2^31: at most 4096 values
// of at most 65535 each), so the conversions do not wait on each other.
void boxSumsToDoubles(const int32_t *x, int32_t count, int32_t box, double *out)
{
    static int32_t runningSum[analysisWindowLength + 1];
    runningSums(x, count, runningSum);
    const int32_t span = count - box + 1;
    int32_t i = 0;
    for (; i + 4 <= span; i += 4) {
        Lanes4 to, from;
        std::memcpy(&to, runningSum + i + box, sizeof to);
        std::memcpy(&from, runningSum + i, sizeof from);
        asDoubles(to - from, out + i);
    }
    for (; i < span; ++i) out[i] = double(runningSum[i + box] - runningSum[i]);
}

// Each multiply-add step adds two products of at most largest^2. Eight at a
// time, narrowed with saturation: a value beyond the range narrows to -32768
// or 32767, which the check then turns away.
bool narrowToSamples(const int32_t *x, int32_t count, int16_t *samples, int32_t &chunk)
{
    int32_t k = 0, lowest = 0, highest = 0;
#if defined(__x86_64__)
    __m128i low = _mm_setzero_si128(), high = low;
    for (; k + 8 <= count; k += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(x + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(x + k + 4));
        const __m128i narrow = _mm_packs_epi32(a, b);
        low = _mm_min_epi16(low, narrow);
        high = _mm_max_epi16(high, narrow);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(samples + k), narrow);
    }
    int16_t lows[8], highs[8];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lows), low);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(highs), high);
    for (int32_t j = 0; j < 8; ++j) {
        lowest = std::min<int32_t>(lowest, lows[j]);
        highest = std::max<int32_t>(highest, highs[j]);
    }
#endif
    for (; k < count; ++k) {
        lowest = std::min(lowest, x[k]);
        highest = std::max(highest, x[k]);
        samples[k] = int16_t(std::clamp(x[k], -32768, 32767));
    }
    if (lowest < -32767 || highest > 32766) return false;
    const int64_t largest = std::max(-lowest, highest);
    const int64_t perStep = std::max<int64_t>(1, 2 * largest * largest);
    chunk = int32_t(std::clamp<int64_t>(INT32_MAX / perStep, 1, 1 << 20));
    return true;
}
