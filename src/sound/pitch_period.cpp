#include "sound/pitch_period.h"

#include "base/rounding.h"
#include "sound/pitch_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The refinement looks for the lag of greatest self-similarity within
// refineSpan of the verified period.
constexpr double refineSpan = 0.03;
// The window's loudness is evened out first, over stretches of whole periods of at
// least loudnessStretch samples (a vibrato's swell through a formant would
// otherwise pull the lag toward the loud part's pitch).
// A window whose loudest stretch is less than unevenLoudness times its
// softest keeps its loudness.
constexpr int32_t loudnessStretch = 256;
constexpr double unevenLoudness = 1.1;
// Up to this period (345 Hz and above) the loudness of the window's slope
// is evened out where it varies, and not its own: it
// weighs each harmonic as the lag does (a harmonic rising through a formant
// while another falls away biased a vibrato's reading by 2-3 cents). Longer
// periods keep their own loudness (jittered voices at 220-340 Hz read a
// little less closely with the slope's).
constexpr double slopeLoudnessPeriod = loudnessStretch / 2;

// The checks of the period against its half and its multiples. A window that
// repeats at half the period within asWellRepeated of its similarity at the
// period has the half as its period. A period whose window repeats only
// loosely at it (similarity below wellRepeated) is checked at its multiples
// up to the longest period and at the longer candidates of the histogram: a
// voice whose first formant rings strongly, over a weak fundamental, can pass
// the verification at the ringing's period. The lag that repeats clearly
// better (by clearlyBetter) is the period (or its half, as above). Reads the
// candidates of w. These checks look at the window unsmoothed; a period
// they change is refined again (refinePeriod).
// A well-repeated period whose double repeats better by doubleBetter (both
// at their maxima) is doubled, for doubles up to longestDoubled samples.
constexpr double wellRepeated = 0.85;
constexpr double doubleBetter = 0.02;
constexpr int32_t longestDoubled = 280;
// Or whose double's shortfall from perfect repetition is below lessAperiodic
// of its own (a period that repeats nearly perfectly, below nearlyPerfect).
constexpr double lessAperiodic = 0.25;
constexpr double nearlyPerfect = 0.998;
// No period is halved below shortestPeriod (1250 Hz, 220 cents above the
// top note key's 1046.5 Hz, and 1100 Hz). A shorter period, as verified, is
// taken for its nearest multiple at or above it only where the window shows
// the lower pitch's own energy (its odd harmonics, which the period does not
// repeat and the multiple does): where the window repeats better at the
// multiple by lowerPitchClearly, or by lowerPitchTrace and more perfectly
// (the multiple's shortfall from perfect below lowerPitchShortfall of the
// period's). A voice whose first harmonic is weak or missing repeats so; a
// tone, a whistle or a voice sung at 1250-2500 Hz repeats about as well at
// its period as at the multiple (their maxima differ by less than 0.0001 on
// pure tones, and noise lowers both alike), or worse at the multiple with
// vibrato. A missing first harmonic whose odd harmonics lie 40 dB below the
// even ones repeats at half its period as a tone does, and reads there.
constexpr double shortestPeriod = 44100.0 / 1250.0;
constexpr double lowerPitchClearly = 0.004;
constexpr double lowerPitchTrace = 0.0003;
constexpr double lowerPitchShortfall = 0.5;
constexpr double asWellRepeated = 0.02;
constexpr double clearlyBetter = 0.15;
// A period whose window hardly repeats at it (below hardlyRepeated: the
// ringing of a formant under a jittered low voice) gives way to a lag that
// repeats only slightly better. A loosely repeated period that none beats
// gives way to a lag of four periods or more at which the window smoothed
// over an eighth of it repeats clearly better than the window at the period,
// and more than hardly (a jittered low voice with vibrato under its
// formant's ringing).
constexpr double hardlyRepeated = 0.6;
constexpr double slightlyBetter = 0.03;

// Normalised self-similarity of x[0..span) at lag tau: the sum of
// x[i] x[i + tau] over the pairs, divided by the root of the energies of the
// two parts paired. Energies come from the sums of squares of the first and
// the last samples, summed as far as the lags asked for need. Each lag's
// similarity is kept until the scan is prepared again: the searches look at
// many lags more than once.
constexpr int32_t scanLags = analysisWindowLength / 2 + 2;
//
// A scan of the window as it is (no box, no evening out) holds whole numbers
// of at most 65535 in size, so every product and every partial sum of its dot
// products is a whole number below 2^44, which a double holds exactly: the
// sum is the same in any order. Where they also fit 16 bits (no -32768), it
// is summed from 16-bit copies, sixteen products at a time, in whole numbers.
struct SimilarityScan {
    double x[analysisWindowLength]; // the sounding part of the window
    int16_t samples[analysisWindowLength]; // x in 16 bits, where wholeSamples
    bool wholeSamples;
    int32_t chunk;                  // 16-bit sums added up before widening
    int32_t span;
    double total;                   // energy of all span samples
    int32_t summed;                 // headUpTo and tailFrom hold k = 0 .. summed
    double headUpTo[scanLags];      // energy of x[0..k)
    double tailFrom[scanLags];      // energy of x[span-k..span)
    uint32_t preparation;           // counts the preparations of this scan
    uint32_t keptAt[scanLags];      // the preparation that kept kept[tau]
    double kept[scanLags];
};

static double similarity(SimilarityScan &s, int32_t tau)
{
    if (tau < 0 || tau >= s.span || tau >= scanLags) return -1.0; // no pairs
    if (s.keptAt[tau] == s.preparation) return s.kept[tau];
    for (int32_t k = s.summed; k < tau; ++k) {
        const double h = s.wholeSamples ? double(s.samples[k]) : s.x[k];
        const double t = s.wholeSamples ? double(s.samples[s.span - 1 - k]) : s.x[s.span - 1 - k];
        s.headUpTo[k + 1] = s.headUpTo[k] + h * h;
        s.tailFrom[k + 1] = s.tailFrom[k] + t * t;
    }
    s.summed = std::max(s.summed, tau);
    const double sum = s.wholeSamples ? wholeDotProduct(s.samples, s.samples + tau, s.span - tau, s.chunk)
                                      : dotProduct(s.x, s.x + tau, s.span - tau);
    const double head = s.total - s.tailFrom[tau]; // x[0 .. span - tau)
    const double tail = s.total - s.headUpTo[tau]; // x[tau .. span)
    const double result = head > 0.0 && tail > 0.0 ? sum / std::sqrt(head * tail) : -1.0;
    s.keptAt[tau] = s.preparation;
    s.kept[tau] = result;
    return result;
}

// Evens out the loudness of x[0..span) over stretches of whole periods of at
// least loudnessStretch samples: each stretch's root mean square is taken at
// its centre, and every sample is divided by the value interpolated there. A
// vibrato through a formant swells as the pitch nears the formant, and
// unevened the loud part of the window decides the lag, not the window's
// mean pitch. Fewer than two stretches, or loudness that varies less than
// unevenLoudness times from the softest stretch to the loudest, leave x as
// it is.
// A harmonic sways the lag by its loudness times its number squared, so
// where the formant raises one harmonic and lowers another the vibrato can
// pull the lag with loudness that holds still. The loudness of the slope
// (x[i + 1] - x[i]), which weighs each harmonic so, is evened out instead
// where it varies by unevenLoudness, for periods of at most
// slopeLoudnessPeriod.
static void evenLoudness(double *x, int32_t span, double period)
{
    constexpr int32_t maxStretches = analysisWindowLength / loudnessStretch + 1;
    const double stretch = std::ceil(loudnessStretch / period) * period;
    const int32_t count = std::min(maxStretches, int32_t(span / stretch));
    if (count < 2) return;
    const bool slopes = period <= slopeLoudnessPeriod;
    double centre[maxStretches], gain[maxStretches], slopeLoudness[maxStretches];
    for (int32_t k = 0; k < count; ++k) {
        const int32_t from = roundToInt32(k * stretch), to = roundToInt32((k + 1) * stretch);
        const double energy = dotProduct(x + from, x + from, to - from);
        if (energy <= 0.0) return;
        centre[k] = 0.5 * (from + to);
        gain[k] = 1.0 / std::sqrt(energy / (to - from));
        if (slopes) {
            // The squares of x[i + 1] - x[i] for i in [from, last), from the
            // stretch's energy and one product of neighbours.
            const int32_t last = std::min(to, span - 1);
            const double before = last < to ? energy - x[to - 1] * x[to - 1] : energy;
            const double after = before - x[from] * x[from] + x[last] * x[last];
            const double slopeEnergy =
                before + after - 2.0 * dotProduct(x + from, x + from + 1, last - from);
            slopeLoudness[k] = slopeEnergy / (last - from); // a mean square: roots only if used
        }
    }
    auto uneven = [count](const double *g, double by) {
        double least = g[0], most = g[0];
        for (int32_t j = 1; j < count; ++j) {
            least = std::min(least, g[j]);
            most = std::max(most, g[j]);
        }
        return least > 0.0 && most >= by * least;
    };
    if (slopes && uneven(slopeLoudness, unevenLoudness * unevenLoudness))
        for (int32_t j = 0; j < count; ++j) gain[j] = 1.0 / std::sqrt(slopeLoudness[j]);
    else if (!uneven(gain, unevenLoudness))
        return;
    int32_t k = 0;
    for (int32_t i = 0; i < span; ++i) {
        while (k + 1 < count && centre[k + 1] <= i) ++k;
        double g;
        if (i <= centre[0]) g = gain[0];
        else if (k + 1 >= count) g = gain[count - 1];
        else g = gain[k] + (gain[k + 1] - gain[k]) * ((i - centre[k]) / (centre[k + 1] - centre[k]));
        x[i] *= g;
    }
}

// Only the part of the window that holds the sound takes part, so a window
// that starts or ends in silence (the first block of a recording) compares
// sound with sound at every lag. Returns the largest lag the scan can take.
static int32_t prepareScan(SimilarityScan &scan, const PitchWorkspace &w, int32_t level,
                           double estimateForBox, bool evenOut = false)
{
    constexpr int32_t n = analysisWindowLength;
    int32_t first = 0, last = n - 1;
    while (first < n && std::abs(w.x[first]) <= level) ++first;
    while (last > first && std::abs(w.x[last]) <= level) --last;
    // A box average over an eighth of the period keeps the fundamental and
    // damps the harmonics near a formant, whose lobes otherwise decide the
    // maximum when the pitch moves within the window.
    const int32_t box = std::max(1, roundToInt32(estimateForBox / 8.0));
    const int32_t sounding = last + 1 - first;
    const int32_t span = sounding >= box ? sounding - box + 1 : 0;
    // No lag the searches reach lies beyond refineSpan past the longest period.
    const int32_t reach = int32_t(longestInterval * (1.0 + refineSpan)) + 3;
    const int32_t largest = std::min(span / 2, reach); // 0 when nothing sounds
    scan.span = span;
    const bool evened = evenOut && estimateForBox > 0.0;
    scan.wholeSamples = box == 1 && !evened && narrowToSamples(w.x + first, span, scan.samples, scan.chunk);
    if (!scan.wholeSamples) { // doubles: of the window, or of its box sums
        if (box == 1) wholeToDoubles(w.x + first, span, scan.x);
        else boxSumsToDoubles(w.x + first, sounding, box, scan.x);
    }
    if (evened) evenLoudness(scan.x, span, estimateForBox);
    scan.total = scan.wholeSamples ? wholeDotProduct(scan.samples, scan.samples, span, scan.chunk)
                                   : dotProduct(scan.x, scan.x, span);
    scan.headUpTo[0] = scan.tailFrom[0] = 0.0;
    scan.summed = 0;
    if (++scan.preparation == 0) { // after 2^32 preparations: nothing kept is current
        std::memset(scan.keptAt, 0, sizeof scan.keptAt);
        scan.preparation = 1;
    }
    return largest;
}

// The lag a climb from estimate starts at, or -1 where it has no room.
static int32_t climbStart(int32_t largest, double estimate, int32_t &lo, int32_t &hi)
{
    lo = std::max(2, int32_t(std::floor(estimate * (1.0 - refineSpan))) - 2);
    hi = std::min(largest, int32_t(std::ceil(estimate * (1.0 + refineSpan))) + 2);
    if (hi - lo < 2) return -1;
    return std::clamp(roundToInt32(estimate), lo + 1, hi - 1);
}

// Climbs from the lag nearest estimate to the nearest maximum of similarity
// within refineSpan of it; false when the climb reaches the span's edge.
static bool climbToMaximum(SimilarityScan &scan, int32_t largest, double estimate,
                           double &lag, double &score)
{
    int32_t lo = 0, hi = 0;
    int32_t at = climbStart(largest, estimate, lo, hi);
    if (at < 0) return false;
    double left = similarity(scan, at - 1), mid = similarity(scan, at),
           right = similarity(scan, at + 1);
    for (;;) {
        if (right > mid && right >= left) {
            if (at + 1 >= hi) return false;
            ++at;
            left = mid;
            mid = right;
            right = similarity(scan, at + 1);
        } else if (left > mid) {
            if (at - 1 <= lo) return false;
            --at;
            right = mid;
            mid = left;
            left = similarity(scan, at - 1);
        } else {
            break;
        }
    }
    const double curvature = left - 2.0 * mid + right;
    if (curvature >= 0.0) return false;
    const double offset = 0.5 * (left - right) / curvature;
    lag = at + offset;
    score = mid - 0.25 * (left - right) * offset;
    return true;
}

static SimilarityScan scan;

// The lag of the nearest maximum of similarity to estimate (estimate itself
// when there is none inside the span) and the similarity there (0 then).
static double refinePrepared(int32_t largest, double estimate, double &score)
{
    double lag = estimate;
    score = 0.0;
    return climbToMaximum(scan, largest, estimate, lag, score) ? lag : estimate;
}

// A window that repeats as well at half the period repeats at half the
// period. The votes can favour the double of the true period: one vote per
// multiple leaves the true period only the votes of the candidates that made
// the twelve, and a noisy voice of 138.59 Hz read an octave low in one block
// of fifteen. One lag is looked at first: the climb is needed only where the
// nearest whole lag is close (a fraction of a sample from the maximum costs
// far less than 0.1).
static double halvedIfAsWell(int32_t largest, double period, double &own)
{
    double half = period / 2.0, halfScore = 0.0;
    const int32_t nearHalf = roundToInt32(half);
    if (own > 0.0 && half >= shortestPeriod && nearHalf < largest &&
        similarity(scan, nearHalf) >= own - asWellRepeated - 0.1 &&
        climbToMaximum(scan, largest, period / 2.0, half, halfScore) &&
        halfScore >= own - asWellRepeated) {
        own = halfScore;
        return half;
    }
    return period;
}

// A voice whose first harmonic is weak (20 dB below the second, the second
// on the first formant) repeats at half its period nearly as well as at the
// period, and the verification can pass at the half. Where the window
// repeats clearly better at twice a well-repeated period, twice is the
// period. Both lags are climbed to their maxima: a whole lag beside a short
// period loses more to the harmonics than one beside its double, which let a
// steady "ee" at 740 Hz read an octave low. Only short periods are checked:
// a long one fits few times in the window, and chance decides between it and
// its double.
static double doubledIfClearlyBetter(int32_t largest, double period, double &own)
{
    if (own < wellRepeated || 2.0 * period > double(longestDoubled)) return period;
    // A period that repeats nearly perfectly stays: its double could only
    // win by repeating better than perfectly (by doubleBetter, beyond what
    // the interpolation between lags adds).
    if (own >= nearlyPerfect) return period;
    // The nearest whole lags first: climbing is needed only where the double
    // repeats about as well as the period there already.
    if (similarity(scan, roundToInt32(2.0 * period)) < own - 0.01) return period;
    // A missing fundamental: the window repeats nearly perfectly at the half,
    // but several times more perfectly at the period (a noisy voice repeats
    // about as imperfectly at its period and at its double).
    auto doubleWins = [](double twiceScore, double peak) {
        return twiceScore > peak + doubleBetter ||
               (peak < nearlyPerfect && 1.0 - twiceScore < lessAperiodic * (1.0 - peak));
    };
    double twice = 0.0, twiceScore = 0.0;
    if (!climbToMaximum(scan, largest, 2.0 * period, twice, twiceScore)) return period;
    // The climb at the period ends no lower than where it starts (or leaves
    // own), and a higher peak only weakens the double's case: where the
    // double loses to that lower bound, the climb is not needed.
    int32_t lo = 0, hi = 0;
    const int32_t start = climbStart(largest, period, lo, hi);
    const double lowest = start < 0 ? own : std::min(own, similarity(scan, start));
    if (!doubleWins(twiceScore, lowest)) return period;
    double at = period, peak = own;
    if (!climbToMaximum(scan, largest, period, at, peak)) peak = own;
    if (doubleWins(twiceScore, peak)) {
        own = twiceScore;
        return twice;
    }
    return period;
}

static SimilarityScan smoothedScan;

// A period that repeats only loosely, under the strongest candidate of the
// histogram at least four times as long (or, with none, the lag at four
// periods or more where the window repeated best): where the window smoothed
// over an eighth of that lag (which damps a formant's ringing and keeps the
// fundamental) repeats at it clearly better than the window at the period,
// and more than hardly, the lag is the period. A jittered low voice's high
// harmonics lose their likeness from one period to the next, and its vibrato
// moves the period within the window, so unsmoothed its true period can
// repeat no better than the ringing's, and smoothed well below wellRepeated.
static double smoothedLongerPeriod(const PitchWorkspace &w, double period, double own,
                                   double longRepeat, int32_t level)
{
    const PeriodCandidate *longer = nullptr;
    for (const PeriodCandidate &c : w.candidates)
        if (c.p >= 4.0 * period && (longer == nullptr || c.support > longer->support)) longer = &c;
    const double start = longer != nullptr ? double(longer->p) : longRepeat;
    if (start <= 0.0) return period;
    const int32_t largest = prepareScan(smoothedScan, w, level, start);
    double lag = 0.0, score = 0.0;
    if (climbToMaximum(smoothedScan, largest, start, lag, score) && score >= hardlyRepeated &&
        score >= own + clearlyBetter)
        return lag;
    return period;
}

// Looser repeats: the multiples of the period and the longer candidates of
// the histogram (a formant's ringing period need not divide the true one).
static double wholePrepared(const PitchWorkspace &w, int32_t largest, double period, double own,
                            int32_t level)
{
    period = halvedIfAsWell(largest, period, own);
    period = doubledIfClearlyBetter(largest, period, own);
    if (own >= wellRepeated || own <= 0.0) return period;
    double best = own, bestLag = period, lag = period;
    double longBest = 0.0, longLag = 0.0; // the best repeat at four periods or more
    // Every lag climbed, with its maximum.
    constexpr int32_t mostClimbed = longestInterval / 2 + candidateCount;
    double climbedLag[mostClimbed], climbedScore[mostClimbed];
    int32_t climbedCount = 0;
    auto consider = [&](double start) {
        double score = 0.0;
        const bool climbed = climbToMaximum(scan, largest, start, lag, score);
        if (climbed && climbedCount < mostClimbed) {
            climbedLag[climbedCount] = lag;
            climbedScore[climbedCount++] = score;
        }
        if (climbed && score > best) {
            best = score;
            bestLag = lag;
        }
        if (climbed && start >= 4.0 * period && score > longBest) {
            longBest = score;
            longLag = lag;
        }
    };
    for (int32_t k = 2; k * period <= double(longestInterval); ++k) consider(k * period);
    for (const PeriodCandidate &c : w.candidates) {
        if (c.p < 1.2 * period) continue;
        bool tried = false; // near a multiple or an earlier candidate already climbed from
        const double multiple = roundNearest(c.p / period) * period;
        if (std::fabs(c.p - multiple) <= refineSpan * multiple) tried = true;
        for (const PeriodCandidate *e = w.candidates; e != &c && !tried; ++e)
            if (e->p >= 1.2 * period && std::abs(e->p - c.p) <= refineSpan * c.p) tried = true;
        if (!tried) consider(c.p);
    }
    if (best < own + (own < hardlyRepeated ? slightlyBetter : clearlyBetter))
        return smoothedLongerPeriod(w, period, own, longLag, level);
    // The shortest lag that repeats as well as the best: a steady voice
    // repeats about as well at every multiple of its period, the best of them
    // by a hair can be a long one, and one halving left it at two periods (a
    // 440 Hz voice whose first harmonic is 20 dB below the second, verified
    // at the second, read 220 Hz).
    own = best;
    for (int32_t k = 0; k < climbedCount; ++k)
        if (climbedScore[k] >= best - asWellRepeated && climbedLag[k] < bestLag) {
            bestLag = climbedLag[k];
            own = climbedScore[k];
        }
    return halvedIfAsWell(largest, bestLag, own);
}

// A period shorter than shortestPeriod stands for its multiple where the
// window shows the lower pitch's own energy: a voice without its first
// harmonic at 678-1100 Hz repeats at half its period nearly as well as at
// the period, but not quite. Both lags are climbed to their maxima: a whole
// lag beside a period of 18-35 samples can lose more than the odd harmonics
// do.
static double multipleIfLowerPitchShows(int32_t largest, double period)
{
    if (period <= 0.0 || period >= shortestPeriod) return period;
    const double multiple = std::ceil(shortestPeriod / period) * period;
    double at = period, own = 0.0, lag = multiple, score = 0.0;
    if (!climbToMaximum(scan, largest, period, at, own) ||
        !climbToMaximum(scan, largest, multiple, lag, score))
        return period;
    const bool lowerPitchShows =
        score >= own + lowerPitchClearly ||
        (score >= own + lowerPitchTrace && 1.0 - score < lowerPitchShortfall * (1.0 - own));
    return lowerPitchShows ? lag : period;
}

double refinePeriod(const PitchWorkspace &w, double estimate, int32_t level)
{
    double score = 0.0;
    return refinePrepared(prepareScan(scan, w, level, estimate, true), estimate, score);
}

// The half and multiple checks look at the window unsmoothed: its harmonics
// near a formant tell a period from its half (a voice whose second harmonic
// outweighs the fundamental repeats well at the half once they are smoothed
// away). A period they change is refined again.
double wholePeriod(const PitchWorkspace &w, double period, int32_t level)
{
    const int32_t largest = prepareScan(scan, w, level, 0.0);
    double own = 0.0;
    const double refined = refinePrepared(largest, period, own);
    if (own <= 0.0) return period;
    const double whole = multipleIfLowerPitchShows(largest, wholePrepared(w, largest, refined, own, level));
    return whole == refined ? period : refinePeriod(w, whole, level);
}

// The verified period refined, then checked against its half and multiples.
double measurePeriod(const PitchWorkspace &w, double estimate, int32_t level)
{
    const double refined = refinePeriod(w, estimate, level);
    const int32_t largest = prepareScan(scan, w, level, 0.0);
    const int32_t nearest = roundToInt32(refined);
    if (nearest < 2 || nearest > largest) return refined;
    const double own = similarity(scan, nearest);
    const double whole = multipleIfLowerPitchShows(largest, wholePrepared(w, largest, refined, own, level));
    return whole == refined ? refined : refinePeriod(w, whole, level);
}
