// The pitch detector's vectorised inner loops: the extremes of eight
// neighbouring samples and the machines' scans within them (pitch_events),
// whole-number rounding of event intervals (pitch_candidates), and the
// conversions and dot products of the self-similarity scans (pitch_period).
// Each gives the same integers or the same bits as its plain loop, on every
// processor: the wider variants are chosen at run time.
#pragma once
#include "sound/recording.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

typedef int32_t Lanes4 __attribute__((vector_size(16)));
typedef double DoublePair __attribute__((vector_size(16)));

// The nearest whole number to x (ties to even, as roundNearest) for |x|
// below 2^31: adding 1.5 * 2^52 leaves no fraction bits, so the sum is
// rounded to a whole number, which its low 32 bits hold.
constexpr double wholeShift = 6755399441055744.0;
inline int32_t nearestSmallWhole(double x)
{
    const double shifted = x + wholeShift;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return int32_t(uint32_t(bits));
}

// The lowest and highest of the eight window samples from each index on,
// taken once per window for both event machines: a stretch of eight whose
// swing cannot end what a machine follows is passed over whole.
constexpr int32_t stride = 8;
struct StrideExtremes {
    int16_t low[analysisWindowLength + 2 * stride]; // of window[i .. i + 7], i <= 4088
    int16_t high[analysisWindowLength + 2 * stride];
    int16_t padded[analysisWindowLength + 2 * stride]; // the window, zeros after it
    int32_t dcOffset;
};
void findStrideExtremes(StrideExtremes &s, const int16_t *window, int16_t dcOffset);

inline void strideExtremes(const StrideExtremes &s, int32_t i, int32_t &lo, int32_t &hi)
{
    lo = s.low[i] + s.dcOffset;
    hi = s.high[i] + s.dcOffset;
}

// At rest, the eight samples from i (i + 8 <= 4096) followed at once: the
// number of them before the first that rises more than h above the lowest
// value so far (8 when none does), with lowRef lowered to the lowest before
// it. The window plus its offset fits 16 bits (the offset keeps the raw
// extremes within them, and the smoothed window lies between those); a rise
// beyond 16 bits saturates at 32767, still above h.
#if defined(__x86_64__)
inline int32_t restWithinStride(const StrideExtremes &s, int32_t i, int32_t &lowRef, int32_t h)
{
    const __m128i v = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s.padded + i)),
                                    _mm_set1_epi16(int16_t(s.dcOffset)));
    const __m128i top1 = _mm_setr_epi16(32767, 0, 0, 0, 0, 0, 0, 0);
    const __m128i top2 = _mm_setr_epi16(32767, 32767, 0, 0, 0, 0, 0, 0);
    const __m128i top4 = _mm_setr_epi16(32767, 32767, 32767, 32767, 0, 0, 0, 0);
    __m128i m = _mm_min_epi16(v, _mm_or_si128(_mm_slli_si128(v, 2), top1)); // lowest up to each
    m = _mm_min_epi16(m, _mm_or_si128(_mm_slli_si128(m, 4), top2));
    m = _mm_min_epi16(m, _mm_or_si128(_mm_slli_si128(m, 8), top4));
    const __m128i before = _mm_min_epi16(_mm_or_si128(_mm_slli_si128(m, 2), top1),
                                         _mm_set1_epi16(int16_t(lowRef))); // lowest before each
    const int mask = _mm_movemask_epi8(_mm_cmpgt_epi16(_mm_subs_epi16(v, before), _mm_set1_epi16(int16_t(h))));
    int16_t lowest[8];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lowest), before);
    if (mask == 0) {
        lowRef = std::min(lowRef, int32_t(_mm_extract_epi16(m, 7) << 16 >> 16));
        return stride;
    }
    const int32_t k = __builtin_ctz(unsigned(mask)) / 2;
    lowRef = lowest[k];
    return k;
}

// The mirror for the valley machine at rest: a fall of more than h below the
// highest value so far.
inline int32_t valleyRestWithinStride(const StrideExtremes &s, int32_t i, int32_t &highRef, int32_t h)
{
    const __m128i v = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s.padded + i)),
                                    _mm_set1_epi16(int16_t(s.dcOffset)));
    const __m128i bottom1 = _mm_setr_epi16(-32768, 0, 0, 0, 0, 0, 0, 0);
    const __m128i bottom2 = _mm_setr_epi16(-32768, -32768, 0, 0, 0, 0, 0, 0);
    const __m128i bottom4 = _mm_setr_epi16(-32768, -32768, -32768, -32768, 0, 0, 0, 0);
    __m128i m = _mm_max_epi16(v, _mm_or_si128(_mm_slli_si128(v, 2), bottom1));
    m = _mm_max_epi16(m, _mm_or_si128(_mm_slli_si128(m, 4), bottom2));
    m = _mm_max_epi16(m, _mm_or_si128(_mm_slli_si128(m, 8), bottom4));
    const __m128i before = _mm_max_epi16(_mm_or_si128(_mm_slli_si128(m, 2), bottom1),
                                         _mm_set1_epi16(int16_t(highRef)));
    const int mask = _mm_movemask_epi8(_mm_cmpgt_epi16(_mm_subs_epi16(before, v), _mm_set1_epi16(int16_t(h))));
    int16_t highest[8];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(highest), before);
    if (mask == 0) {
        highRef = std::max(highRef, int32_t(_mm_extract_epi16(m, 7) << 16 >> 16));
        return stride;
    }
    const int32_t k = __builtin_ctz(unsigned(mask)) / 2;
    highRef = highest[k];
    return k;
}

// Rising, the eight samples from i followed at once: the number of them
// before the first that falls more than h below the highest value so far (8
// when none does), with the peak and its (first) index taken from those
// before it.
inline int32_t riseWithinStride(const StrideExtremes &s, int32_t i, int32_t &peak, int32_t &peakIndex, int32_t h)
{
    const __m128i v = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s.padded + i)),
                                    _mm_set1_epi16(int16_t(s.dcOffset)));
    const __m128i bottom1 = _mm_setr_epi16(-32768, 0, 0, 0, 0, 0, 0, 0);
    const __m128i bottom2 = _mm_setr_epi16(-32768, -32768, 0, 0, 0, 0, 0, 0);
    const __m128i bottom4 = _mm_setr_epi16(-32768, -32768, -32768, -32768, 0, 0, 0, 0);
    __m128i m = _mm_max_epi16(v, _mm_or_si128(_mm_slli_si128(v, 2), bottom1));
    m = _mm_max_epi16(m, _mm_or_si128(_mm_slli_si128(m, 4), bottom2));
    m = _mm_max_epi16(m, _mm_or_si128(_mm_slli_si128(m, 8), bottom4));
    const __m128i within = _mm_or_si128(_mm_slli_si128(m, 2), bottom1); // highest of those before each
    const __m128i before = _mm_max_epi16(within, _mm_set1_epi16(int16_t(peak)));
    const int mask = _mm_movemask_epi8(_mm_cmpgt_epi16(_mm_subs_epi16(before, v), _mm_set1_epi16(int16_t(h))));
    const int32_t k = mask == 0 ? stride : __builtin_ctz(unsigned(mask)) / 2;
    int16_t highest[8];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(highest), m);
    if (k > 0 && highest[k - 1] > peak) {
        const int32_t top = highest[k - 1];
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_set1_epi16(int16_t(top))));
        peakIndex = i + __builtin_ctz(unsigned(equal)) / 2;
        peak = top;
    }
    return k;
}

// The mirror: falling, a rise of more than h above the lowest value so far.
inline int32_t fallWithinStride(const StrideExtremes &s, int32_t i, int32_t &valley, int32_t &valleyIndex, int32_t h)
{
    const __m128i v = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s.padded + i)),
                                    _mm_set1_epi16(int16_t(s.dcOffset)));
    const __m128i top1 = _mm_setr_epi16(32767, 0, 0, 0, 0, 0, 0, 0);
    const __m128i top2 = _mm_setr_epi16(32767, 32767, 0, 0, 0, 0, 0, 0);
    const __m128i top4 = _mm_setr_epi16(32767, 32767, 32767, 32767, 0, 0, 0, 0);
    __m128i m = _mm_min_epi16(v, _mm_or_si128(_mm_slli_si128(v, 2), top1));
    m = _mm_min_epi16(m, _mm_or_si128(_mm_slli_si128(m, 4), top2));
    m = _mm_min_epi16(m, _mm_or_si128(_mm_slli_si128(m, 8), top4));
    const __m128i within = _mm_or_si128(_mm_slli_si128(m, 2), top1);
    const __m128i before = _mm_min_epi16(within, _mm_set1_epi16(int16_t(valley)));
    const int mask = _mm_movemask_epi8(_mm_cmpgt_epi16(_mm_subs_epi16(v, before), _mm_set1_epi16(int16_t(h))));
    const int32_t k = mask == 0 ? stride : __builtin_ctz(unsigned(mask)) / 2;
    int16_t lowest[8];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lowest), m);
    if (k > 0 && lowest[k - 1] < valley) {
        const int32_t bottom = lowest[k - 1];
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_set1_epi16(int16_t(bottom))));
        valleyIndex = i + __builtin_ctz(unsigned(equal)) / 2;
        valley = bottom;
    }
    return k;
}
#endif

// sum of a[i] * b[i]: eight partial sums added in a fixed order, so the same
// window always gives the same bits.
double dotProduct(const double *a, const double *b, int32_t count);

// The same for 16-bit whole numbers above -32768, exactly: chunk
// multiply-add steps (two products each) are summed in 32 bits before
// widening to 64.
double wholeDotProduct(const int16_t *a, const int16_t *b, int32_t count, int32_t chunk);

// Copies x[0..count) into samples when every value lies within
// -32767..32766, and sets chunk to the steps a 32-bit lane can sum before
// widening; false (samples unusable) otherwise.
bool narrowToSamples(const int32_t *x, int32_t count, int16_t *samples, int32_t &chunk);

// x[0..count) as doubles; and the sums of box neighbours, x[i] + .. +
// x[i + box - 1] for i = 0 .. count - box, as doubles.
void wholeToDoubles(const int32_t *x, int32_t count, double *out);
void boxSumsToDoubles(const int32_t *x, int32_t count, int32_t box, double *out);
