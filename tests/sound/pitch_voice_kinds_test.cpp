// Hard kinds of voice, one test each, on signals of the held-out sets that
// tarnova-pitchscan --kinds evaluates (same specs and seeds).
#include "sound/pitch_detector.h"
#include "sound/recording.h"

#include "../../tools/pitchscan/voice_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace voicesignals;

// The log-mean of the fundamental over block k's window.
double windowLogMean(const std::vector<double> &f0, int32_t k)
{
    const int32_t from = (k - 1) * recordingBlockLength, to = (k + 1) * recordingBlockLength;
    double sum = 0.0;
    for (int32_t n = from; n < to; ++n) sum += std::log2(f0[n]);
    return std::exp2(sum / (to - from));
}

struct Reading {
    int32_t missed = 0, octaveErrors = 0;
    double meanCents = 0.0; // signed, over the blocks read within half an octave
};

Reading readVoice(const VoiceSpec &spec)
{
    const Voice v = makeVoice(spec, 16 * recordingBlockLength);
    const auto blocks = runBlocks(v.samples);
    Reading r;
    int32_t counted = 0;
    for (int32_t k = 1; k < int32_t(blocks.size()); ++k) {
        if (blocks[k].frequency < 10.0) {
            ++r.missed;
            continue;
        }
        const double e = cents(blocks[k].frequency, windowLogMean(v.f0, k));
        if (std::fabs(e) > 600.0) {
            ++r.octaveErrors;
            continue;
        }
        r.meanCents += e;
        ++counted;
    }
    if (counted > 0) r.meanCents /= counted;
    return r;
}

} // namespace

// Steady voices whose first harmonic is 20 dB below the second (the second on
// the first formant, as trained sopranos and children sing at 330-1100 Hz):
// all fifteen blocks of each read an octave high before the double of a
// well-repeated period was checked. The 741 Hz "ee" (-9 dB per octave)
// repeats at its half period a hair less well than at the period in 6 of its
// 15 blocks, which read an octave low where the half had to repeat at least
// as well as the period to be taken.
TEST(PitchVoiceKinds, WeakFundamentalsReadNoOctaveOff)
{
    struct Case {
        int32_t step;  // sixths of an octave above 330 Hz (11: 1100 Hz)
        int32_t vowel; // 0 ah, 1 ae, 2 eh, 3 ee, 4 oh, 5 oo
        int32_t tilt;  // 0..4: -3 to -15 dB per octave
    } cases[] = {{0, 4, 2}, {2, 4, 3}, {4, 5, 1}, {6, 0, 4}, {7, 3, 2},
                 {9, 2, 3}, {10, 1, 3}, {11, 2, 4}};
    for (const Case &c : cases) {
        VoiceSpec s;
        s.hz = c.step == 11 ? 1100.0 : 330.0 * std::exp2(c.step / 6.0);
        s.vowel = c.vowel;
        s.tiltDbPerOctave = -3.0 * (c.tilt + 1);
        s.pulsePhases = (c.step + c.vowel + c.tilt) % 2 == 0;
        s.weakFundamentalDb = 20.0;
        s.seed = uint32_t(90001 + 30 * c.step + 5 * c.vowel + c.tilt);
        const Reading r = readVoice(s);
        EXPECT_EQ(r.octaveErrors, 0) << s.hz << " Hz vowel " << c.vowel << " tilt " << s.tiltDbPerOctave;
        EXPECT_EQ(r.missed, 0) << s.hz << " Hz";
    }
}

// The same kind of voice every quarter octave from 220 Hz (the weak-wide
// kind), steady: a 440 Hz "eh" is verified at its second harmonic, which
// repeats only loosely, and its window repeats about as well at every
// multiple of the true period; the best of them by a hair was four periods,
// which the one halving left at two, and 14 of its 15 blocks read 220 Hz.
TEST(PitchVoiceKinds, WeakFundamentalsFrom220HzReadNoOctaveOff)
{
    struct Case {
        int32_t step;  // quarter octaves above 220 Hz (10: 1100 Hz)
        int32_t vowel; // 0 ah, 1 ae, 2 eh, 3 ee, 4 oh, 5 oo
        int32_t tilt;  // 0: -6, 1: -12 dB per octave
    } cases[] = {{0, 0, 0}, {2, 5, 1}, {4, 2, 0}, {4, 4, 1}, {6, 4, 1}, {8, 1, 0}, {9, 3, 1}, {10, 0, 0}};
    for (const Case &c : cases) {
        VoiceSpec s;
        s.hz = c.step == 10 ? 1100.0 : 220.0 * std::exp2(c.step / 4.0);
        s.vowel = c.vowel;
        s.tiltDbPerOctave = c.tilt == 0 ? -6.0 : -12.0;
        s.weakFundamentalDb = 20.0;
        s.pulsePhases = (c.step + c.vowel + c.tilt) % 2 == 0;
        s.seed = uint32_t(130001 + 12 * c.step + 2 * c.vowel + c.tilt);
        const Reading r = readVoice(s);
        EXPECT_EQ(r.octaveErrors, 0) << s.hz << " Hz vowel " << c.vowel << " tilt " << s.tiltDbPerOctave;
        EXPECT_EQ(r.missed, 0) << s.hz << " Hz";
    }
}

// The same kind of voice at the top note keys E5..C6 (here steady, and with
// vibrato, jitter and noise): its half period lies above 1250 Hz and repeats
// nearly as well as the period, and only the first harmonic's own energy
// tells them apart; none may read an octave high while tones an octave above
// the keys read there.
TEST(PitchVoiceKinds, WeakFundamentalsAtTheTopKeysReadAtTheKey)
{
    struct Case {
        double hz;
        int32_t vowel; // 0 ah, 1 ae, 2 eh, 3 ee, 4 oh, 5 oo
        double tilt;
        bool vibrato; // 40 cents at 5.5 Hz, 0.3 % jitter, noise at 1 % of the peak
    } cases[] = {{659.26, 0, -12.0, false}, {698.46, 5, -6.0, true},   {783.99, 3, -6.0, false},
                 {880.0, 2, -12.0, true},   {932.33, 4, -6.0, false},  {987.77, 1, -12.0, true},
                 {1046.5, 0, -6.0, false},  {1046.5, 5, -12.0, true}};
    uint32_t seed = 151001;
    for (const Case &c : cases) {
        VoiceSpec s;
        s.hz = c.hz;
        s.vowel = c.vowel;
        s.tiltDbPerOctave = c.tilt;
        s.weakFundamentalDb = 20.0;
        s.pulsePhases = c.vowel % 2 == 0;
        if (c.vibrato) {
            s.vibratoCents = 40.0;
            s.vibratoHz = 5.5;
            s.jitter = 0.003;
            s.noise = 0.01;
        }
        s.seed = seed++;
        const Reading r = readVoice(s);
        EXPECT_EQ(r.octaveErrors, 0) << s.hz << " Hz vowel " << c.vowel << " tilt " << c.tilt;
        EXPECT_EQ(r.missed, 0) << s.hz << " Hz vowel " << c.vowel;
    }
}

// Voices without their first harmonic: above 678 Hz the period's half lies
// above 1250 Hz and the period is taken where the window shows the odd
// harmonics' energy, and below it the period whose window repeats several
// times more perfectly than at its half. Every block of each read an octave
// high before (Praat's autocorrelation tracker slips on about a tenth of
// such blocks at 220-880 Hz). Where the only odd harmonic below 5000 Hz lies
// some 40 dB below the even ones (1100 Hz "ah" at -9 dB per octave), the
// window repeats at the half as a tone at the half does, and reads there.
TEST(PitchVoiceKinds, MissingFundamentalsReadAtThePeriod)
{
    struct Case {
        int32_t step;  // sixths of an octave above 233.08 Hz (14: 1100 Hz)
        int32_t vowel; // 0 ah, 1 ae, 2 eh, 3 ee, 4 oh
        int32_t tilt;  // 0: -3, 1: -9 dB per octave
    } cases[] = {{4, 4, 0}, {6, 4, 0}, {9, 0, 0}, {11, 1, 1}, {12, 2, 0}, {13, 3, 1}, {14, 3, 0}};
    for (const Case &c : cases) {
        VoiceSpec s;
        s.hz = c.step == 14 ? 1100.0 : 220.0 * std::exp2(1.0 / 12.0) * std::exp2(c.step / 6.0);
        s.vowel = c.vowel;
        s.tiltDbPerOctave = c.tilt == 0 ? -3.0 : -9.0;
        s.pulsePhases = (c.step + c.vowel + c.tilt) % 2 == 0;
        s.missingFundamental = true;
        s.seed = uint32_t(120001 + 12 * c.step + 2 * c.vowel + c.tilt);
        const Reading r = readVoice(s);
        EXPECT_EQ(r.octaveErrors, 0) << s.hz << " Hz vowel " << c.vowel << " tilt " << s.tiltDbPerOctave;
        EXPECT_EQ(r.missed, 0) << s.hz << " Hz";
    }
}

// Low voices with 0.8-1 % period jitter and 35-50 cents of vibrato at 6 Hz:
// the ringing of the first formant could win the weighing and fail the
// verification, and 1-4 blocks of each came back unread ("no stable
// period"); the next candidates are verified in turn now.
TEST(PitchVoiceKinds, JitteredLowVoicesReadInEveryBlock)
{
    struct Case {
        int32_t step;  // sixths of an octave above 58.27 Hz
        int32_t vowel; // 0 ah, 1 ae, 2 eh, 4 oh
        int32_t tilt;  // 0: -3, 1: -9 dB per octave
    } cases[] = {{0, 2, 0}, {1, 1, 0}, {2, 4, 0}, {3, 4, 1}, {4, 1, 0}, {5, 2, 0}};
    for (const Case &c : cases) {
        VoiceSpec s;
        s.hz = 55.0 * std::exp2(1.0 / 12.0) * std::exp2(c.step / 6.0);
        s.vowel = c.vowel;
        s.tiltDbPerOctave = c.tilt == 0 ? -3.0 : -9.0;
        const bool strong = (c.step + c.vowel + c.tilt) % 2 == 0;
        s.jitter = strong ? 0.01 : 0.008;
        s.vibratoCents = strong ? 50.0 : 35.0;
        s.vibratoHz = 6.0;
        s.pulsePhases = (c.step + c.vowel) % 2 == 0;
        s.seed = uint32_t(100001 + 12 * c.step + 2 * c.vowel + c.tilt);
        const Reading r = readVoice(s);
        EXPECT_EQ(r.missed, 0) << s.hz << " Hz vowel " << c.vowel << " tilt " << s.tiltDbPerOctave;
    }
}

// The same kind of voice where the ringing of the first formant (a period of
// a quarter to an eleventh of the true one) passes the verification and
// repeats better than the true period, unsmoothed, because jitter and vibrato
// blur the high harmonics: 1-3 blocks of each read 24-42 semitones high.
TEST(PitchVoiceKinds, JitteredLowVoicesReadNoFormantRinging)
{
    struct Case {
        int32_t step;  // sixths of an octave above 58.27 Hz
        int32_t vowel; // 0 ah, 1 ae, 4 oh
    } cases[] = {{0, 1}, {2, 0}, {3, 0}, {4, 0}, {8, 4}};
    for (const Case &c : cases) {
        VoiceSpec s;
        s.hz = 55.0 * std::exp2(1.0 / 12.0) * std::exp2(c.step / 6.0);
        s.vowel = c.vowel;
        s.tiltDbPerOctave = -3.0;
        const bool strong = (c.step + c.vowel) % 2 == 0;
        s.jitter = strong ? 0.01 : 0.008;
        s.vibratoCents = strong ? 50.0 : 35.0;
        s.vibratoHz = 6.0;
        s.pulsePhases = (c.step + c.vowel) % 2 == 0;
        s.seed = uint32_t(100001 + 12 * c.step + 2 * c.vowel);
        const Reading r = readVoice(s);
        EXPECT_EQ(r.octaveErrors + r.missed, 0) << s.hz << " Hz vowel " << c.vowel;
    }
}

// Vibrato of 50 cents at 5 Hz whose loudness follows the pitch through a
// formant (a pure tone past the second formant of "oo", and vowels): the
// loud part of the window pulled the lag toward its own pitch, and the mean
// over a signal's blocks was 3-9 cents off the windows' log-mean pitch; the
// loudness is evened out before the lag is measured. At 587 Hz "ah" and
// 740 Hz "ee" one harmonic rises through a formant as another falls away,
// and evening the window's own loudness still left -2.1 and +3.4 cents: the
// loudness of its slope is evened out there.
TEST(PitchVoiceKinds, VibratoThroughAFormantHasNoMeanBias)
{
    struct Case {
        int32_t step;  // sixths of an octave above 116.54 Hz
        int32_t shape; // index in {pure, oo, oh, ah, ee}
    } cases[] = {{4, 2}, {6, 0}, {7, 2}, {13, 2}, {14, 3}, {16, 4}, {17, 0}, {18, 0}, {19, 1}};
    const int32_t vowelOf[5] = {-1, 5, 4, 0, 3}; // -1: the pure tone, through "oo"
    for (const Case &c : cases) {
        VoiceSpec s;
        s.hz = c.step == 19 ? 1000.0 : 110.0 * std::exp2(1.0 / 12.0) * std::exp2(c.step / 6.0);
        s.vowel = c.shape == 0 ? 5 : vowelOf[c.shape];
        s.harmonicLimit = c.shape == 0 ? 1 : 0;
        s.tiltDbPerOctave = -6.0;
        s.vibratoCents = 50.0;
        s.vibratoHz = 5.0;
        s.formantFollowsPitch = true;
        s.pulsePhases = (c.step + vowelOf[c.shape] + 1) % 2 == 0;
        s.seed = uint32_t(110001 + 5 * c.step + c.shape);
        const Reading r = readVoice(s);
        EXPECT_EQ(r.missed + r.octaveErrors, 0) << s.hz << " Hz shape " << c.shape;
        EXPECT_LE(std::fabs(r.meanCents), 2.0) << s.hz << " Hz shape " << c.shape;
    }
}
