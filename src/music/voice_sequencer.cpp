/*
 * Runs a frame-counted state machine over the note voices. A start call sets the state and zeroes
 * the countdown. Each tick lets act run the current state once the countdown is 0, playing or
 * stopping voices, loading the next countdown and choosing the next state.
 */
#include "music/voice_sequencer.h"

#include "music/note_voices.h"

int32_t voiceSequencerState = 0;
int32_t voiceSequencerCountdown = 0;
static int32_t voiceSequencerTimes[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
// Only tested against 0 in state 20: zero skips the play step.
static int32_t sequencerVoiceCount = 0;

namespace {

// Prepares, highlights and starts one voice; a voice number 0 (a record
// never set) does nothing.
void playOneVoice(int32_t voice)
{
    if (voice < 1 || voice > voiceCount) return;
    prepareVoice(voice, 1);
    highlightVoice(voice);
    playPreparedVoiceList(&voice, 1);
}

void act()
{
    switch (voiceSequencerState) {
    case 1:
        stopAllVoices();
        voiceSequencerCountdown = 0;
        voiceSequencerState = 0;
        break;
    case 6:
        stopAllVoices();
        playOneVoice(noteVoices[1].voiceNumber);
        voiceSequencerCountdown = 40;
        voiceSequencerState = 1;
        break;
    case 20:
        voiceSequencerCountdown = voiceSequencerTimes[0];
        // With no voices, state 1 acts after t0 frames and stops everything.
        voiceSequencerState = sequencerVoiceCount == 0 ? 1 : 21;
        break;
    case 21:
        stopAllVoices();
        if (playingVoices[1].inPlay != 0) playOneVoice(playingVoices[1].voiceNumber);
        voiceSequencerCountdown = voiceSequencerTimes[1];
        voiceSequencerState = 22;
        break;
    case 22:
        stopAllVoices();
        voiceSequencerCountdown = voiceSequencerTimes[2];
        voiceSequencerState = 1;
        break;
    default:
        voiceSequencerState = 0;
        voiceSequencerCountdown = 0;
        break;
    }
}

} // namespace

void startVoiceSequence(int32_t state, int32_t waitTicks)
{
    (void)waitTicks;
    voiceSequencerState = state;
    // A zero countdown makes the next tick act on the new state at once.
    voiceSequencerCountdown = 0;
}

void startTimedVoiceSequence(const TimedVoiceSequence &sequence)
{
    voiceSequencerState = sequence.state;
    const int32_t times[9] = {sequence.waitFrames, sequence.playFrames, sequence.pauseFrames};
    // Slots 0..2 take t0, t1, t2; the rest become 0.
    for (int32_t k = 0; k < 9; ++k) voiceSequencerTimes[k] = times[k];
    sequencerVoiceCount = sequence.voiceCount;
    voiceSequencerCountdown = 0;
}

void tickVoiceSequencer()
{
    // State 6 loads 40 and this same tick lowers it to 39; 39 more ticks reach 0, so state 1 acts
    // on the 41st tick and the voice sounds 40 frames.
    if (voiceSequencerCountdown <= 0) act();
    if (voiceSequencerState != 0 && voiceSequencerCountdown > 0) --voiceSequencerCountdown;
}
