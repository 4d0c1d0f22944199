// The pitch detector's vectorised inner loops: the extremes of eight
// neighbouring samples and the machines' scans within them (pitch_events),
// whole-number rounding of event intervals (pitch_candidates), and the
// conversions and dot products of the self-similarity scans (pitch_period).
// Each gives the same integers or the same bits as its plain loop, on every
// processor: the wider variants are chosen at run time.
#pragma once
#include "sound/recording.h"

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

#if defined(__x86_64__)
// The eight samples from i (i + 8 <= 4096) followed at once by the peak
// machine (peak) or the valley machine, its mirror. The window plus its
// offset fits 16 bits (the offset keeps the raw extremes within them, and the
// smoothed window lies between those); a swing beyond 16 bits saturates at
// 32767, still above h.
namespace pitchlanes {
inline __m128i window8(const StrideExtremes &s, int32_t i)
{
    return _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s.padded + i)),
                         _mm_set1_epi16(int16_t(s.dcOffset)));
}

template <bool lowest> inline __m128i extreme(__m128i a, __m128i b)
{
    return lowest ? _mm_min_epi16(a, b) : _mm_max_epi16(a, b);
}

// v shifted up by lanes lanes, the lanes shifted in holding what changes no
// lowest (highest).
template <bool lowest, int lanes> inline __m128i shifted(__m128i v)
{
    const int16_t f = lowest ? 32767 : -32768;
    const __m128i fill = lanes == 1   ? _mm_setr_epi16(f, 0, 0, 0, 0, 0, 0, 0)
                         : lanes == 2 ? _mm_setr_epi16(f, f, 0, 0, 0, 0, 0, 0)
                                      : _mm_setr_epi16(f, f, f, f, 0, 0, 0, 0);
    return _mm_or_si128(_mm_slli_si128(v, 2 * lanes), fill);
}

// Lane k: the lowest (highest) of lanes 0..k.
template <bool lowest> inline __m128i running(__m128i v)
{
    __m128i m = extreme<lowest>(v, shifted<lowest, 1>(v));
    m = extreme<lowest>(m, shifted<lowest, 2>(m));
    return extreme<lowest>(m, shifted<lowest, 4>(m));
}

// Lanes whose value lies more than h from before: above it (up) or below it.
template <bool up> inline int beyond(__m128i v, __m128i before, int32_t h)
{
    const __m128i by = up ? _mm_subs_epi16(v, before) : _mm_subs_epi16(before, v);
    return _mm_movemask_epi8(_mm_cmpgt_epi16(by, _mm_set1_epi16(int16_t(h))));
}
} // namespace pitchlanes

// At rest: the number of the eight before the first that rises more than h
// above the lowest value so far (peak machine; the valley machine: falls
// below the highest), 8 when none does, with ref moved to the lowest
// (highest) before it.
template <bool peak>
inline int32_t restWithinStride(const StrideExtremes &s, int32_t i, int32_t &ref, int32_t h)
{
    using namespace pitchlanes;
    const __m128i v = window8(s, i);
    const __m128i m = running<peak>(v);
    const __m128i before = extreme<peak>(shifted<peak, 1>(m), _mm_set1_epi16(int16_t(ref)));
    const int mask = beyond<peak>(v, before, h);
    int16_t nearest[8];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(nearest), before);
    if (mask == 0) {
        const int32_t last = int32_t(_mm_extract_epi16(m, 7) << 16 >> 16);
        ref = peak ? (last < ref ? last : ref) : (last > ref ? last : ref);
        return stride;
    }
    const int32_t k = __builtin_ctz(unsigned(mask)) / 2;
    ref = nearest[k];
    return k;
}

// Rising (peak machine) or falling: the number of the eight before the first
// that falls more than h below the highest value so far (rises above the
// lowest), 8 when none does, with the extreme and its (first) index taken
// from those before it.
template <bool peak>
inline int32_t riseWithinStride(const StrideExtremes &s, int32_t i, int32_t &top, int32_t &topIndex,
                                int32_t h)
{
    using namespace pitchlanes;
    const __m128i v = window8(s, i);
    const __m128i m = running<!peak>(v);
    const __m128i before = extreme<!peak>(shifted<!peak, 1>(m), _mm_set1_epi16(int16_t(top)));
    const int mask = beyond<!peak>(v, before, h);
    const int32_t k = mask == 0 ? stride : __builtin_ctz(unsigned(mask)) / 2;
    int16_t furthest[8];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(furthest), m);
    if (k > 0 && (peak ? furthest[k - 1] > top : furthest[k - 1] < top)) {
        const int32_t reached = furthest[k - 1];
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_set1_epi16(int16_t(reached))));
        topIndex = i + __builtin_ctz(unsigned(equal)) / 2;
        top = reached;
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
