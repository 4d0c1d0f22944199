// The pitch scan tool's held-out evaluations (see held_out.h).
#include "held_out.h"

#include "sound/recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace voicesignals;

namespace {

// Each generated signal is this many blocks long; results[0] is skipped everywhere, so blocks 1 to
// 15 are scored and written.
constexpr int32_t signalBlocks = 16;
// 1200 cents make an octave, so any reading more than half an octave from the window's pitch
// counts as an octave error rather than a tuning error.
constexpr double octaveErrorCents = 600.0;
constexpr double meanBoundCents = 2.0; // the formant kind's bound on a signal's mean

// Indexed by HeldOutKind, so the order must match the enum's values 0 to 4; writeHeldOut also
// looks kinds up here by name.
const char *const kindNames[heldOutKindCount] = {"weak", "jitter", "formant", "missing", "weak-wide"};

struct Range {
    double from, to; // Hz, from inclusive
    const char *name;
};
// Only `to` and `name` are read: rangeOf ignores `from`, so pitches below 54 Hz fall in the first
// range and pitches of 1101 Hz or more fall in the last.
constexpr Range ranges[] = {{54.0, 110.0, "55-110 Hz"},   {110.0, 220.0, "110-220 Hz"},
                            {220.0, 440.0, "220-440 Hz"}, {440.0, 880.0, "440-880 Hz"},
                            {880.0, 1101.0, "880-1100 Hz"}};
constexpr int32_t rangeCount = int32_t(sizeof ranges / sizeof ranges[0]);

// Steps up while hz reaches the current range's upper bound and stops at the last range; e.g. 440
// Hz passes 110 and 220 and 440 and lands in range 3, and 1100 Hz lands in range 4.
int32_t rangeOf(double hz)
{
    int32_t r = 0;
    while (r + 1 < rangeCount && hz >= ranges[r].to) ++r;
    return r;
}

// Takes the vector by value so the caller's order is kept; an even count averages the middle pair
// ({1, 3, 5, 7} gives 4), and an empty vector gives 0, which a table prints as 0.00.
double median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Fundamentals every sixth of an octave from `from` while at most `to`, and
// `to` itself.
std::vector<double> pitchesFrom(double from, double to)
{
    std::vector<double> p;
    // The strict bound `to - 1.0` drops a grid step within 1 Hz of `to`, so `to` is not listed
    // twice; e.g. from 330 the steps run 330, 370.4 ... 1047.7, the next one is 1176, and 1100 is
    // appended as the twelfth pitch.
    for (int32_t k = 0; from * std::exp2(k / 6.0) < to - 1.0; ++k) p.push_back(from * std::exp2(k / 6.0));
    p.push_back(to);
    return p;
}

// blocks counts every scored block, including missed ones and octave errors; absErrors and
// meanSigned cover only the remaining blocks.
struct SignalScore {
    int32_t blocks = 0, octaveErrors = 0, missed = 0;
    double firstOctaveError = 0.0;
    double meanSigned = 0.0; // mean signed cents against each window's log-mean pitch
    std::vector<double> absErrors;
};

// Scores one signal's blocks from 1 on, each against the pitch its window actually held, so
// vibrato and jitter do not count as error.
SignalScore scoreSignal(const Voice &v)
{
    const auto results = runBlocks(v.samples);
    SignalScore s;
    double signedSum = 0.0;
    int32_t signedCount = 0;
    for (int32_t k = 1; k < int32_t(results.size()); ++k) {
        ++s.blocks;
        const double f = results[k].frequency;
        // Readings below 10 Hz are the detector's status codes, not frequencies, which is the same
        // threshold main uses.
        if (f < 10.0) {
            ++s.missed;
            continue;
        }
        const double e = cents(f, windowLogMeanPitch(v.f0, k));
        if (std::fabs(e) > octaveErrorCents) {
            // Keeps only the first octave error's cents for the FAIL line, while later ones are
            // only counted.
            if (s.octaveErrors == 0) s.firstOctaveError = e;
            ++s.octaveErrors;
            continue;
        }
        s.absErrors.push_back(std::fabs(e));
        signedSum += e;
        ++signedCount;
    }
    // A signal whose every block was missed or an octave off gets a mean of 0; it still fails
    // through the other counts for every kind but the missing kind.
    s.meanSigned = signedCount > 0 ? signedSum / signedCount : 0.0;
    return s;
}

// The missing kind falls to the default case: it is listed as failing on an octave error, but
// runHeldOut leaves it out of the exit code.
bool fails(int32_t kind, const SignalScore &s)
{
    switch (kind) {
    case kindWeak:
    case kindJitter: return s.octaveErrors > 0 || s.missed > 0;
    case kindWeakWide: return s.octaveErrors > 0;
    case kindFormant: return s.octaveErrors > 0 || s.missed > 0 || std::fabs(s.meanSigned) > meanBoundCents;
    default: return s.octaveErrors > 0; // reported, not bounded
    }
}

} // namespace

// No range check: kind must be 0 to heldOutKindCount - 1.
const char *heldOutKindName(int32_t kind) { return kindNames[kind]; }

std::vector<HeldOutSignal> heldOutSet(int32_t kind)
{
    std::vector<HeldOutSignal> set;
    // Each kind starts 10000 seeds apart, so the seeds of two kinds do not overlap while a kind
    // holds fewer than 10000 signals.
    uint32_t seed = 90001 + 10000 * uint32_t(kind);
    // Seeds follow the order of add calls, so reordering the loops below changes the seed, and
    // thus the noise, of every later signal.
    auto add = [&](VoiceSpec s) {
        s.seed = seed++;
        set.push_back({s, kind});
    };
    if (kind == kindWeak) {
        // Half a step of the evaluation set's grid away from its pitches.
        const double tilts[] = {-3.0, -6.0, -9.0, -12.0, -15.0};
        const std::vector<double> pitches = pitchesFrom(330.0, 1100.0);
        for (size_t p = 0; p < pitches.size(); ++p)
            for (int32_t vowel = 0; vowel < vowelCount; ++vowel)
                for (int32_t t = 0; t < 5; ++t) {
                    VoiceSpec s;
                    s.hz = pitches[p];
                    s.vowel = vowel;
                    s.tiltDbPerOctave = tilts[t];
                    s.weakFundamentalDb = 20.0;
                    // Alternates like a checkerboard over pitch, vowel and tilt, so neighbouring
                    // signals differ in phase setting.
                    s.pulsePhases = (p + size_t(vowel) + size_t(t)) % 2 == 0;
                    add(s);
                }
    } else if (kind == kindJitter) {
        // Starts a semitone above 55 Hz.
        const std::vector<double> pitches = pitchesFrom(55.0 * std::exp2(1.0 / 12.0), 1100.0);
        for (size_t p = 0; p < pitches.size(); ++p)
            for (int32_t vowel = 0; vowel < vowelCount; ++vowel)
                for (int32_t t = 0; t < 2; ++t) {
                    VoiceSpec s;
                    s.hz = pitches[p];
                    s.vowel = vowel;
                    s.tiltDbPerOctave = t == 0 ? -3.0 : -9.0;
                    const bool strong = (p + size_t(vowel) + size_t(t)) % 2 == 0;
                    s.jitter = strong ? 0.01 : 0.008;
                    s.vibratoCents = strong ? 50.0 : 35.0;
                    s.vibratoHz = 6.0;
                    // Unlike the other kinds this leaves out t, so both tilts of a pitch and vowel
                    // share a phase setting; the names stay unique because the tilt is part of
                    // them.
                    s.pulsePhases = (p + size_t(vowel)) % 2 == 0;
                    add(s);
                }
    } else if (kind == kindFormant) {
        // A pure tone passing the second formant of "oo", and four vowels.
        const int32_t shapes[] = {-1, 5, 4, 0, 3}; // -1 pure, then oo, oh, ah, ee
        const std::vector<double> pitches = pitchesFrom(110.0 * std::exp2(1.0 / 12.0), 1000.0);
        for (size_t p = 0; p < pitches.size(); ++p)
            for (int32_t shape : shapes) {
                VoiceSpec s;
                s.hz = pitches[p];
                // The pure tone is built on vowel 5 with harmonicLimit 1, and heldOutName tells it
                // apart from the vowel by that limit.
                s.vowel = shape < 0 ? 5 : shape;
                s.harmonicLimit = shape < 0 ? 1 : 0;
                s.tiltDbPerOctave = -6.0;
                s.vibratoCents = 50.0;
                s.vibratoHz = 5.0;
                s.formantFollowsPitch = true;
                // shape + 1 maps the pure tone's -1 to 0 so the parity is taken over non-negative
                // values.
                s.pulsePhases = (p + size_t(shape + 1)) % 2 == 0;
                add(s);
            }
    } else if (kind == kindWeakWide) {
        // Every quarter octave from 220 Hz, between the weak kind's steps.
        std::vector<double> pitches;
        // 220 Hz times 2^(k/4) gives 220, 261.6 ... 880 and 1046.5; 1244.5 fails the bound, and
        // 1100 is appended.
        for (int32_t k = 0; 220.0 * std::exp2(k / 4.0) < 1099.0; ++k) pitches.push_back(220.0 * std::exp2(k / 4.0));
        pitches.push_back(1100.0);
        for (size_t p = 0; p < pitches.size(); ++p)
            for (int32_t vowel = 0; vowel < vowelCount; ++vowel)
                for (int32_t t = 0; t < 2; ++t) {
                    VoiceSpec s;
                    s.hz = pitches[p];
                    s.vowel = vowel;
                    s.tiltDbPerOctave = t == 0 ? -6.0 : -12.0;
                    s.weakFundamentalDb = 20.0;
                    s.pulsePhases = (p + size_t(vowel) + size_t(t)) % 2 == 0;
                    add(s);
                }
    } else {
        // Reached by kindMissing and by any kind value outside the enum.
        const double tilts[] = {-3.0, -9.0};
        const std::vector<double> pitches = pitchesFrom(220.0 * std::exp2(1.0 / 12.0), 1100.0);
        for (size_t p = 0; p < pitches.size(); ++p)
            for (int32_t vowel = 0; vowel < vowelCount; ++vowel)
                for (int32_t t = 0; t < 2; ++t) {
                    VoiceSpec s;
                    s.hz = pitches[p];
                    s.vowel = vowel;
                    s.tiltDbPerOctave = tilts[t];
                    s.missingFundamental = true;
                    s.pulsePhases = (p + size_t(vowel) + size_t(t)) % 2 == 0;
                    add(s);
                }
    }
    return set;
}

std::string heldOutName(const HeldOutSignal &e)
{
    const VoiceSpec &s = e.spec;
    char text[96];
    // E.g. a weak signal at 330 Hz with a -3 dB tilt reads "weak-0330.00-<vowel>-(-03)-pulse"
    // without the brackets: the frequency is zero-padded to seven characters and the tilt to a
    // sign and two digits, so names sort by pitch.
    std::snprintf(text, sizeof text, "%s-%07.2f-%s-%+03d-%s", kindNames[e.kind], s.hz,
                  s.harmonicLimit == 1 ? "pure" : vowels[s.vowel].name, int(s.tiltDbPerOctave),
                  s.pulsePhases ? "pulse" : "scattered");
    return text;
}

double windowLogMeanPitch(const std::vector<double> &f0, int32_t k)
{
    // Block k's window spans blocks k-1 and k, clamped to the signal; block 0 gets only its own
    // block.
    const int32_t from = std::max(0, (k - 1) * recordingBlockLength);
    const int32_t to = std::min(int32_t(f0.size()), (k + 1) * recordingBlockLength);
    double sum = 0.0;
    // Averages log2 pitches, so the result is a geometric mean: half a window at 200 Hz and half
    // at 400 Hz gives about 282.8 Hz, not 300. Every f0 value must be positive.
    for (int32_t n = from; n < to; ++n) sum += std::log2(f0[n]);
    return std::exp2(sum / (to - from));
}

int runHeldOut(bool listFailures)
{
    int32_t failingBounded = 0;
    for (int32_t kind = 0; kind < heldOutKindCount; ++kind) {
        // Declared inside the kind loop, so each kind's table starts from zero.
        struct RangeScore {
            int32_t signals = 0, blocks = 0, octaveErrors = 0, missed = 0, failing = 0;
            double worstMean = 0.0;
            std::vector<double> absErrors;
        } score[rangeCount];
        for (const HeldOutSignal &e : heldOutSet(kind)) {
            const Voice v = makeVoice(e.spec, signalBlocks * recordingBlockLength);
            const SignalScore s = scoreSignal(v);
            // A signal is binned by its nominal pitch, not by the pitch of each block.
            RangeScore &rs = score[rangeOf(e.spec.hz)];
            ++rs.signals;
            rs.blocks += s.blocks;
            rs.octaveErrors += s.octaveErrors;
            rs.missed += s.missed;
            rs.absErrors.insert(rs.absErrors.end(), s.absErrors.begin(), s.absErrors.end());
            // Keeps the signed mean of largest magnitude; ties keep the earlier signal.
            if (std::fabs(s.meanSigned) > std::fabs(rs.worstMean)) rs.worstMean = s.meanSigned;
            if (fails(kind, s)) {
                ++rs.failing;
                if (kind != kindMissing) ++failingBounded;
                if (listFailures)
                    std::printf("FAIL %s: octave %d (first %+.0f) missed %d mean %+.2f\n",
                                heldOutName(e).c_str(), s.octaveErrors, s.firstOctaveError,
                                s.missed, s.meanSigned);
            }
        }
        std::printf("### %s\n\n", kindNames[kind]);
        std::printf("| range | signals | blocks | octave errors | missed blocks | median |cents| | "
                    "worst signal mean cents | failing signals |\n");
        std::printf("|---|---|---|---|---|---|---|---|\n");
        for (int32_t r = 0; r < rangeCount; ++r) {
            const RangeScore &rs = score[r];
            // Ranges no signal reaches are left out, e.g. the weak kind has no rows below 220 Hz.
            if (rs.signals == 0) continue;
            std::printf("| %s | %d | %d | %d | %d | %.2f | %+.2f | %d |\n", ranges[r].name,
                        rs.signals, rs.blocks, rs.octaveErrors, rs.missed, median(rs.absErrors),
                        rs.worstMean, rs.failing);
        }
        std::printf("\n");
    }
    std::printf("(blocks 1..%d of each signal against the log-mean pitch of their window; "
                "weak and jitter signals fail on an octave error or a missed block, formant "
                "signals also on a mean beyond %.0f cents, weak-wide signals on an octave error; "
                "missing fundamentals are counted, not bounded)\n",
                signalBlocks - 1, meanBoundCents);
    // Exits with 1 when any signal fails, except signals of the missing kind.
    return failingBounded == 0 ? 0 : 1;
}

// Writes a 44-byte header: the RIFF size of 36 plus the data bytes, a 16-byte PCM fmt chunk
// (format 1, one channel, 44100 Hz, 88200 bytes per second, 2-byte frames, 16 bits), then the
// samples as little-endian two's complement.
static void writeWav(const std::string &file, const std::vector<int16_t> &samples)
{
    std::ofstream out(file, std::ios::binary);
    auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char(v >> (8 * i) & 0xff)); };
    auto le16 = [&](uint32_t v) { for (int i = 0; i < 2; ++i) out.put(char(v >> (8 * i) & 0xff)); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    le32(36 + bytes);
    out.write("WAVEfmt ", 8);
    le32(16);
    le16(1);
    le16(1);
    le32(44100);
    le32(88200);
    le16(2);
    le16(16);
    out.write("data", 4);
    le32(bytes);
    for (int16_t s : samples) le16(uint16_t(s));
}

int writeHeldOut(const std::string &kindName, const std::string &dir)
{
    int32_t kind = -1;
    for (int32_t k = 0; k < heldOutKindCount; ++k)
        if (kindName == kindNames[k]) kind = k;
    // Exits with 2, the code main uses for refused input, before anything is written.
    if (kind < 0) {
        std::fprintf(stderr, "tarnova-pitchscan: unknown kind %s (weak, jitter, formant, missing, weak-wide)\n",
                     kindName.c_str());
        return 2;
    }
    std::ofstream truth(dir + "/truth.txt");
    // Only the truth file's opening is checked, and it stands for whether DIR can be written.
    if (!truth) {
        std::fprintf(stderr, "tarnova-pitchscan: cannot write in %s\n", dir.c_str());
        return 2;
    }
    int32_t octave[rangeCount] = {}, blocks[rangeCount] = {};
    for (const HeldOutSignal &e : heldOutSet(kind)) {
        const Voice v = makeVoice(e.spec, signalBlocks * recordingBlockLength);
        const std::string name = heldOutName(e);
        writeWav(dir + "/" + name + ".wav", v.samples);
        const auto results = runBlocks(v.samples);
        const int32_t r = rangeOf(e.spec.hz);
        // Reads results[k] up to block 15, so runBlocks must return at least signalBlocks results
        // for a signal of signalBlocks blocks.
        for (int32_t k = 1; k < signalBlocks; ++k) {
            const double hz = windowLogMeanPitch(v.f0, k);
            char line[128];
            // Each line holds the name, the block, the window's pitch and this detector's reading,
            // each reading to four decimals.
            std::snprintf(line, sizeof line, "%s %d %.4f %.4f\n", name.c_str(), k, hz,
                          results[k].frequency);
            truth << line;
            ++blocks[r];
            // Missed readings below 10 Hz are not octave errors, the same rule scoreSignal uses.
            if (results[k].frequency >= 10.0 && std::fabs(cents(results[k].frequency, hz)) > octaveErrorCents)
                ++octave[r];
        }
    }
    std::printf("| range | blocks | octave errors (this detector) |\n|---|---|---|\n");
    for (int32_t r = 0; r < rangeCount; ++r)
        if (blocks[r] > 0) std::printf("| %s | %d | %d |\n", ranges[r].name, blocks[r], octave[r]);
    return 0;
}
