// The one pass over a loaded recording and the shared rater.
#include "replay/replay_tracks.h"

#include <algorithm>
#include <cstring>

#include "lessons/lesson_loader.h"
#include "lessons/lesson_options.h"
#include "lessons/lesson_state.h"
#include "music/staff_geometry.h"
#include "replay/replay_state.h"
#include "sound/pitch_detector.h"
#include "sound/recording.h"

void fillReplayBlockTracks(int32_t lastBlock, int32_t recordedSamples)
{
    // Indices are cut to the arrays, whatever the caller asks for.
    lastBlock = std::min(lastBlock, blockTrackSize - 1);
    // What lies past the recording is no sound of it.
    const int32_t from = std::clamp(recordedSamples, 0, recordingBufferLength);
    // Clears from the recording's end for up to one analysis window, so windows that overlap the
    // end read zeros instead of older buffer contents.
    const int32_t to = std::min(recordingBufferLength, from + analysisWindowLength);
    std::fill(recordingBuffer + from, recordingBuffer + to, int16_t{0});
    // A single tracker runs over the blocks in order, so any state the detector carries between
    // windows matches the exercise run.
    PitchTracker tracker;
    int32_t note = 0; // the note sounding at the block's time, for its bar offset
    for (int32_t b = 0; b <= lastBlock; ++b) {
        const int32_t t = replayBlockTimeMs(b);
        while (note < lessonNoteCount && lessonNotes[note + 1].startMs <= t) ++note;
        blockTimeMs[b] = t;
        // With no notes (a count below 0), the bar offset is 0.
        blockBarOffset[b] = lessonNoteCount >= 0 ? lessonNotes[note].barTotal : 0;
        if (2048 * b > lastWindowStart) {
            // Past the buffer's last whole window: silence.
            blockEnvelope[b] = blockLoudness[b] = blockPeakOffset[b] = 0;
            pitchSamples[b] = pitchTooQuiet;
            continue;
        }
        tracker.analysisPos = 2048 * b;
        analyseWindow(tracker);
        blockEnvelope[b] = tracker.amplitude;
        blockLoudness[b] = tracker.amplitude;
        blockPeakOffset[b] = tracker.extremeIndex;
        pitchSamples[b] = tracker.frequency;
    }
}

ReplayRater &replayRater()
{
    // A single shared rater. Its pointers are re-set at each call so they follow the lesson arrays
    // currently loaded.
    static ReplayRater rater;
    rater.notes = lessonNotes;
    rater.noteCount = lessonNoteCount;
    rater.chords = lessonChords;
    rater.chordCount = lessonChordCount;
    rater.track = {pitchSamples,         blockEnvelope,       blockLoudness,      blockTraceInts,
                   blockTraceReals,      blockSkipWaitMarks,  blockPitchRating,   blockLoudnessRating,
                   recheckPitchRating,   recheckAltPitchRating, blockStaffHeight};
    rater.beatAccuracy = beatAccuracy;
    rater.waitTilHit = waitTilHit != 0;
    rater.playAccompaniment = playAccompaniment != 0;
    return rater;
}

// Copies the rater's four tallies into the shared counters that the score view and overview read.
void publishReplayTallies()
{
    const ReplayTallies &t = replayRater().tallies;
    pitchHitCount = t.pitchHitCount;
    loudnessOkCount = t.loudnessOkCount;
    noteOkCount = t.noteOkCount;
    onBeatScore = t.onBeatScore;
}
