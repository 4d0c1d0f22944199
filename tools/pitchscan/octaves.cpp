// The pitch scan tool's octave tables (see octaves.h).
#include "octaves.h"

#include "voice_signals.h"

#include "music/notes.h"
#include "sound/recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace voicesignals;

namespace {

constexpr int32_t signalBlocks = 16;
// A block whose reading is more than half an octave from its window's pitch counts as off; an
// octave error lands near -1200 or +1200 cents, so it always passes this bound.
constexpr double octaveErrorCents = 600.0;

// Equal-tempered pitch k semitones above A4, and its name ("G6").
double semitonesAboveA4(int32_t k) { return 440.0 * std::exp2(k / 12.0); }

std::string noteName(int32_t k)
{
    // A4 is 9 semitones above C4, and C4 is 4 octaves above C0. For example, k = 22 gives 79,
    // which is octave 6 and pitch class 7 from C; (7 + 3) % 12 = 10 steps from A is G, so the name
    // is "G6".
    const int32_t fromC0 = k + 9 + 4 * 12;
    const int32_t fromA = (fromC0 % 12 + 3) % 12; // the spelling tables count from A
    return std::string(pitchClassSpellings[namesSharps][fromA]) + std::to_string(fromC0 / 12);
}

// A steady sine of peak 10000 started at phase.
std::vector<int16_t> sineSignal(double hz, double phase)
{
    std::vector<int16_t> s(signalBlocks * recordingBlockLength);
    // Samples are taken at 44100 Hz. The signal runs for exactly signalBlocks blocks, so runBlocks
    // consumes all of it.
    for (size_t n = 0; n < s.size(); ++n) s[n] = clip16(10000.0 * std::sin(twoPi * hz * double(n) / 44100.0 + phase));
    return s;
}

// A voice sung there: a vowel with a source falling 12 dB per octave, 40
// cents of vibrato, a little jitter and noise.
VoiceSpec voiceSpec(double hz, int32_t vowel, uint32_t seed)
{
    VoiceSpec s;
    s.hz = hz;
    s.vowel = vowel;
    s.tiltDbPerOctave = -12.0;
    s.vibratoCents = 40.0;
    s.vibratoHz = 5.5;
    s.jitter = 0.003;
    s.noise = 0.01;
    // Even vowels get harmonics in sine phase and odd vowels get scattered phases. With the vowels
    // 0 and 3 used below, "ah" is pulse-like and "ee" is scattered.
    s.pulsePhases = vowel % 2 == 0;
    s.seed = seed;
    return s;
}

// Counts blocks across every signal added to it. Low and high are octave-or-more errors, and
// readings keeps each block's frequency that counted as a reading, for the median.
struct Tally {
    int32_t blocks = 0, low = 0, high = 0, missed = 0;
    std::vector<double> readings;
    // Blocks 1.. of a signal against the pitch of each block's window.
    void add(const std::vector<int16_t> &samples, const std::vector<double> &f0)
    {
        const auto results = runBlocks(samples);
        // Block 0 is skipped because its window is half zeros. With 16 blocks, each signal adds 15
        // blocks to the tally.
        for (int32_t k = 1; k < int32_t(results.size()); ++k) {
            ++blocks;
            const double f = results[k].frequency;
            // A frequency below 10 Hz is taken as no reading. It counts as missed and is left out
            // of the readings and the error counts.
            if (f < 10.0) {
                ++missed;
                continue;
            }
            readings.push_back(f);
            const double e = cents(f, windowPitch(f0, k));
            if (e < -octaveErrorCents) ++low;
            if (e > octaveErrorCents) ++high;
        }
    }
    void add(const Voice &v) { add(v.samples, v.f0); }
    double median() const
    {
        if (readings.empty()) return 0.0;
        std::vector<double> r = readings;
        std::sort(r.begin(), r.end());
        const size_t n = r.size();
        // With an even count, the two middle readings are joined by their geometric mean, the
        // midpoint in pitch. For example, 1000 and 1440 give 1200.
        return n % 2 ? r[n / 2] : std::sqrt(r[n / 2 - 1] * r[n / 2]);
    }
};

// "1568.0 G6" for a median reading, or "-" when no block read a pitch.
std::string reading(const Tally &t)
{
    if (t.readings.empty()) return "-";
    const double hz = t.median();
    // Rounds to the nearest equal-tempered semitone. For example, 1568 Hz gives 12 * log2(3.564) ≈
    // 22.0, which is G6.
    const int32_t k = int32_t(std::lround(12.0 * std::log2(hz / 440.0)));
    char text[48];
    std::snprintf(text, sizeof text, "%.1f %s", hz, noteName(k).c_str());
    return text;
}

} // namespace

int runOctaves()
{
    int32_t offBlocks = 0;
    const int32_t e5 = 7, c6 = 15; // semitones above A4
    std::printf("| Hz | note | sine reads | whistle reads | voice reads | blocks an octave "
                "low (sine, whistle, voice) | missed blocks |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    // Runs over the octave above the top keys: k 19..27, E6 to C7, nine rows.
    for (int32_t k = e5 + 12; k <= c6 + 12; ++k) {
        const double hz = semitonesAboveA4(k);
        Tally sine, whistle, voice;
        for (int32_t quarter = 0; quarter < 4; ++quarter) {
            const std::vector<int16_t> s = sineSignal(hz, quarter * twoPi / 4.0);
            sine.add(s, std::vector<double>(s.size(), hz));
        }
        // Each seed is distinct per key and per run, so every row hears different jitter and
        // noise.
        for (uint32_t seed = 0; seed < 2; ++seed)
            whistle.add(makeVoice(whistleSpec(hz, 140001 + 10 * uint32_t(k) + seed), signalBlocks * recordingBlockLength));
        for (int32_t vowel : {0, 3}) // "ah", and "ee" whose second formant lifts the second harmonic
            voice.add(makeVoice(voiceSpec(hz, vowel, 141001 + 10 * uint32_t(k) + uint32_t(vowel)),
                                signalBlocks * recordingBlockLength));
        std::printf("| %.1f | %s | %s | %s | %s | %d/%d, %d/%d, %d/%d | %d |\n", hz, noteName(k).c_str(),
                    reading(sine).c_str(), reading(whistle).c_str(), reading(voice).c_str(), sine.low,
                    sine.blocks, whistle.low, whistle.blocks, voice.low, voice.blocks,
                    sine.missed + whistle.missed + voice.missed);
        // The table prints only the octave-low blocks, but the pass/fail count also includes
        // blocks read high.
        offBlocks += sine.low + sine.high + whistle.low + whistle.high + voice.low + voice.high;
    }
    std::printf("(four start phases of a sine of peak 10000; two whistles with 15 cents of "
                "vibrato, shimmer and breath noise; voices \"ah\" and \"ee\" with 40 cents of "
                "vibrato; median of blocks 1..%d)\n\n",
                signalBlocks - 1);

    std::printf("| key | Hz | sine reads | weak first harmonic: blocks an octave high | missing "
                "first harmonic: blocks an octave high |\n");
    std::printf("|---|---|---|---|---|\n");
    for (int32_t k = e5; k <= c6; ++k) {
        const double hz = semitonesAboveA4(k);
        Tally sine, weak, missing;
        const std::vector<int16_t> s = sineSignal(hz, 0.0);
        sine.add(s, std::vector<double>(s.size(), hz));
        for (int32_t vowel = 0; vowel < vowelCount; ++vowel)
            for (int32_t t = 0; t < 2; ++t) {
                VoiceSpec v;
                v.hz = hz;
                v.vowel = vowel;
                v.tiltDbPerOctave = t == 0 ? -6.0 : -12.0;
                // Alternates pulse and scattered phases across key, vowel and tilt, so both shapes
                // occur at every key.
                v.pulsePhases = (k + vowel + t) % 2 == 0;
                v.seed = 142001 + 20 * uint32_t(k) + 2 * uint32_t(vowel) + uint32_t(t);
                v.weakFundamentalDb = 20.0;
                weak.add(makeVoice(v, signalBlocks * recordingBlockLength));
                v.weakFundamentalDb = 0.0;
                // Shares the seed, vowel and tilt with the weak-fundamental voice just made. In
                // makeVoice, missingFundamental is checked before weakFundamentalDb.
                v.missingFundamental = true;
                missing.add(makeVoice(v, signalBlocks * recordingBlockLength));
            }
        std::printf("| %s | %.1f | %s | %d/%d | %d/%d |\n", noteName(k).c_str(), hz, reading(sine).c_str(),
                    weak.high + weak.low, weak.blocks, missing.high + missing.low, missing.blocks);
        // Missing-fundamental blocks are left out on purpose: they are printed but do not fail the
        // run.
        offBlocks += sine.low + sine.high + weak.high + weak.low;
    }
    std::printf("(six vowels, source tilts -6 and -12 dB per octave, the first harmonic 20 dB "
                "below the second or none; missing first harmonics are counted, not bounded)\n");
    return offBlocks == 0 ? 0 : 1;
}
