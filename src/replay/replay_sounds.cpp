// Replay sound tracks.
#include "replay/replay_sounds.h"

#include <algorithm>

#include "base/rounding.h"
#include "frame/timer.h"
#include "lessons/lesson_loader.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_state.h"
#include "music/tune_state.h"
#include "replay/replay_state.h"
#include "sound/sound_bank.h"
#include "sound/sound_layer.h"

int32_t clickSoundId = 0;
int32_t nextBeatRecord = 0;
int32_t nextChord = 0;

namespace {

// leadMs is converted to seconds; the half-gain call takes no delay, so half-gain sounds always
// start at once.
void realPlay(int32_t source, int32_t id, SoundGain gain, double leadMs)
{
    const ALuint s = soundSources[source], b = soundBuffers[id];
    switch (gain) {
    case SoundGain::full: playBufferOnSourceFullAfter(s, b, leadMs / 1000); break;
    case SoundGain::half: playBufferOnSourceHalf(s, b); break;
    case SoundGain::quarter: playBufferOnSourceQuarterAfter(s, b, leadMs / 1000); break;
    }
}

bool realSounding(int32_t source)
{
    ALint state = 0;
    alGetSourcei(soundSources[source], AL_SOURCE_STATE, &state);
    alGetError();
    return state == AL_PLAYING;
}

const ReplaySoundHooks realHooks = {
    .play = realPlay, .stop = [](int32_t source) { stopSource(soundSources[source]); }, .sounding = realSounding};
// Starts with the real AL sounds; setReplaySoundHooks swaps in recording fakes for tests.
ReplaySoundHooks hooks = realHooks;

bool gainOfMark(char mark, SoundGain &gain)
{
    switch (mark) {
    case ' ': gain = SoundGain::half; return true;
    case 'L': gain = SoundGain::full; return true;
    case 'T': gain = SoundGain::quarter; return true;
    default: return false;
    }
}

// The stop hook is called only for a non-zero id, but the id is always cleared, so a later call is
// a no-op.
void stopIfSounding(int32_t source, int32_t &id)
{
    if (id != 0) hooks.stop(source);
    id = 0;
}

bool soundingNow(int32_t source) { return hooks.sounding != nullptr && hooks.sounding(source); }

// The beat record whose click was started before it was due, and that due
// time; record -1: none.
struct StartedClick {
    // A click started early is remembered with its due time, so the tick that reaches that due
    // time does not start it a second time.
    int32_t record = -1, dueMs = 0;
};
StartedClick startedClick;

} // namespace

void setReplaySoundHooks(const ReplaySoundHooks &h) { hooks = h; }
const ReplaySoundHooks &realReplaySoundHooks() { return realHooks; }

static void playClick(int32_t id, double leadMs = 0)
{
    clickSoundId = id;
    if (id != 0) hooks.play(clickSource, id, SoundGain::full, leadMs);
}

static void playSoftClick(int32_t id, double leadMs)
{
    clickSoundId = id;
    if (id != 0) hooks.play(clickSource, id, SoundGain::quarter, leadMs);
}

// For example, voice 1 maps notes 3..63 to ids 1..61; voice 2 maps note 10 to 69; voice 4 reuses
// voice 1's ids for notes 3..51.
int32_t voiceSoundId(int32_t voice, int32_t note)
{
    switch (voice) {
    case 1: return note >= 3 && note <= 63 ? note - 2 : 0;
    case 2: return note >= 3 && note <= 51 ? note + 59 : 0;
    case 3: return note >= 3 && note <= 51 ? note + 108 : 0;
    case 4: return note >= 3 && note <= 51 ? note - 2 : 0;
    default: return 0;
    }
}

void playVoiceNote(int32_t voice, int32_t note, char mark)
{
    if (voice < 1 || voice > 4) return;
    const int32_t id = voiceSoundId(voice, note);
    // A note outside the voice's range keeps the previous id, so the last sound in range is played
    // again.
    if (id != 0) melodySoundId = id;
    SoundGain gain;
    if (melodySoundId != 0 && gainOfMark(mark, gain)) hooks.play(melodySource, melodySoundId, gain, 0);
}

static void playChordSample(int32_t chordId, char mark)
{
    chordTrackSoundId = chordId;
    SoundGain gain;
    if (chordId != 0 && gainOfMark(mark, gain)) hooks.play(chordSource, chordId, gain, 0);
}

void stopReplayTrackSources()
{
    startedClick = {};
    stopIfSounding(melodySource, melodySoundId);
    stopIfSounding(chordSource, chordTrackSoundId);
    stopIfSounding(clickSource, clickSoundId);
}

void stopClickAndMelody()
{
    startedClick = {};
    stopIfSounding(clickSource, clickSoundId);
    stopIfSounding(melodySource, melodySoundId);
}

// Each step is msPerBeat / meterDenominator long, and a click falls on every fourth step. With
// msPerBeat 2000 and denominator 4, steps are 500 ms apart and clicks come every 2000 ms.
// countInBeat runs 1..meterNumerator.
void tickCountInClicks(int32_t t, int32_t &step)
{
    if (t >= nextSoundEventMs[0]) {
        stopIfSounding(clickSource, clickSoundId);
        if (step % 4 == 0) {
            countInBeat = (meterNumerator > 0 ? countInBeat % meterNumerator : 0) + 1;
            playClick(soundCountClick);
        }
        const double stepMs = meterDenominator > 0 ? msPerBeat / meterDenominator : msPerBeat;
        nextSoundEventMs[0] = roundToInt32(stepMs + step * stepMs);
        ++step;
    }
    // The melody and chord tracks are held one view window past the next click, so during the
    // count-off the timer wakes only for clicks.
    nextSoundEventMs[1] = nextSoundEventMs[2] = nextSoundEventMs[0] + viewWindowMs;
}

// A sung note starts at the record.
static bool sungNoteStartsAt(const BeatRecord &r)
{
    if (!r.noteStarts) return false;
    // A rest ('r') is not a sung start; an index outside 0..lessonNoteCount counts as one.
    return r.note < 0 || r.note > lessonNoteCount || lessonNotes[r.note].letter != 'r';
}

// The click a beat record gives in the click mode (false: none).
static bool clickOf(const BeatRecord &r, int32_t &id, bool &soft)
{
    // In rhythm modes 4 and 5, the subdivision clicks of kinds 2 to 4 sound only where a sung note
    // starts. Spoken mode 5 moves ids by soundSpokenOffset: kind 3 becomes 221 + 22 = 243.
    const bool noteStarts = sungNoteStartsAt(r);
    const bool spoken = clickMode == 5;
    const bool rhythm = clickMode == 4 || clickMode == 5;
    soft = false;
    auto sub = [&](int32_t click) {
        id = spoken ? click + soundSpokenOffset : click;
        return true;
    };
    switch (r.kind) {
    case 1:
        if (clickMode == 0) return false;
        id = soundCountClick;
        if (spoken) id = r.beatNumber >= 0 && r.beatNumber <= 15 ? soundSpokenOne + r.beatNumber : soundSpokenOther;
        // A beat with no sung note starting on it clicks at quarter gain.
        soft = !noteStarts;
        return true;
    case 2: return (clickMode == 2 || clickMode == 3 || (rhythm && noteStarts)) && sub(soundClickAnd);
    case 3: return (clickMode == 3 || (rhythm && noteStarts)) && sub(soundClickE);
    case 4: return (clickMode == 3 || (rhythm && noteStarts)) && sub(soundClickA);
    case 5: return clickMode >= 2 && clickMode <= 5 && sub(soundClickTriplet);
    case 6: return clickMode >= 2 && clickMode <= 5 && sub(soundClickL);
    default: return false;
    }
}

double clickLeadInMs(int32_t dueMs, int32_t t, double voiceMs)
{
    // For example, a click due at 1000 with the voice at 900 gets 100 ms of silence in front of
    // it. With no voice and clock t = 1200, the value -200 becomes 0. The result is never more
    // than 300.
    const double lead = dueMs - (voiceMs >= 0 ? voiceMs : double(t));
    return std::clamp(lead, 0.0, 2.0 * clickLeadMs);
}

static void startClick(int32_t id, bool soft, double leadMs)
{
    if (soft) playSoftClick(id, leadMs);
    else playClick(id, leadMs);
}

void tickBeatClicks(int32_t t, int32_t &i, double voiceMs)
{
    if (i < 0 || i >= beatRecordCount) {
        nextSoundEventMs[0] = noSoundEventMs;
        return;
    }
    BeatRecord &r = beatRecords[i];
    const int32_t due = r.msTime + waitShiftMs;
    // A record already marked as reached is not clicked again; its mark and the track's wake time
    // follow the current shift.
    if (r.reachedMark != -1) {
        r.reachedMark = due;
        nextSoundEventMs[0] = due;
        return;
    }
    int32_t id = 0;
    bool soft = false;
    const bool clicks = clickOf(r, id, soft);
    // The match includes the due time, so a change of waitShiftMs makes an earlier start count as
    // not started.
    bool started = startedClick.record == i && startedClick.dueMs == due;
    if (t < due) {
        const bool early = t >= due - clickLeadMs;
        // A click that is still sounding is not cut off early; the next click then starts once it
        // is due.
        if (early && clicks && !started && !soundingNow(clickSource)) {
            stopIfSounding(clickSource, clickSoundId);
            startClick(id, soft, clickLeadInMs(due, t, voiceMs));
            startedClick = {i, due};
            started = true;
        }
        // For example, with due 5000 and t 4700, the window opens at 4850, so the timer wakes
        // then.
        nextSoundEventMs[0] = early || started ? due : due - clickLeadMs;
        return;
    }
    r.reachedMark = due;
    if (!started) {
        stopIfSounding(clickSource, clickSoundId);
        if (clicks) startClick(id, soft, clickLeadInMs(due, t, voiceMs));
    }
    startedClick = {};
    ++i;
    // The next wake is the next record's window opening, or never after the last record.
    nextSoundEventMs[0] = i < beatRecordCount ? beatRecords[i].msTime + waitShiftMs - clickLeadMs : noSoundEventMs;
}

// End of note (or chord) i on the shifted clock.
static int32_t endOf(const TimedNote &n) { return n.startMs + n.durationMs + waitShiftMs; }

void tickMelodyVoice(int32_t t, int32_t &i)
{
    // Index lessonNoteCount is the end record, so the range includes it.
    if (i < 0 || i > lessonNoteCount) {
        nextSoundEventMs[1] = noSoundEventMs;
        return;
    }
    TimedNote &n = lessonNotes[i];
    const int32_t due = n.startMs + waitShiftMs;
    if (n.reachedMs != -1 || t < due) {
        if (n.reachedMs != -1) n.reachedMs = due;
        // While waiting, the track wakes at the end of the previous note.
        nextSoundEventMs[1] = endOf(lessonNotes[i > 0 ? i - 1 : 0]);
        return;
    }
    n.reachedMs = due;
    if (i == lessonNoteCount) {
        // The end record: the melody is over.
        stopIfSounding(melodySource, melodySoundId);
        ++i;
        nextSoundEventMs[1] = noSoundEventMs;
        return;
    }
    // A continuation of a tie (role 2 or 3) at the same loudness lets the sound ring on; a change
    // of loudness restarts it.
    const bool tied = i > 0 && (n.tieRole == 2 || n.tieRole == 3);
    const bool markChanged = tied && n.loudness != lessonNotes[i - 1].loudness;
    if (!tied || markChanged) stopIfSounding(melodySource, melodySoundId);
    if (n.letter != 'r' && (!tied || markChanged)) playVoiceNote(songPartVoice, n.noteIndex, n.loudness);
    nextSoundEventMs[1] = endOf(n);
    ++i;
}

void tickChordAccompaniment(int32_t t, int32_t &i)
{
    if (i < 0 || i >= lessonChordCount) {
        nextSoundEventMs[2] = noSoundEventMs;
        return;
    }
    TimedNote &c = lessonChords[i];
    const int32_t due = c.startMs + waitShiftMs;
    if (c.reachedMs != -1 || t < due) {
        nextSoundEventMs[2] = endOf(lessonChords[i > 0 ? i - 1 : 0]);
        return;
    }
    c.reachedMs = due;
    // Chords with no symbol, or with guitar chords off, are passed silently but still advance the
    // index.
    if (!c.chordText.empty() && playGuitarChords) {
        stopIfSounding(chordSource, chordTrackSoundId);
        playChordSample(c.chordId, c.loudness);
    }
    nextSoundEventMs[2] = endOf(c);
    ++i;
}
