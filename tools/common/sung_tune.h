// The measuring tools' one way to the replay. The exercise records one
// answer (the last test of a single note), so after no lesson does the score
// overview offer the replay, which plays a recording of the lesson's tune as
// sung (README, "Replay"). With TARNOVA_SUNG_TUNE naming a raw recording
// (headerless 16-bit little-endian mono samples at 44100 Hz, the cleared
// 2048-sample head first, as the exercise writes soundout.raw), the frame that
// leaves an exercise for the score overview, in a lesson whose type is sung as
// a melody, makes that file the lesson's recording: it goes to the replay's
// raw file as a sung tune, after the answer the exercise handed over, before
// the overview's first frame decides whether to offer the replay. Nothing
// else of the program changes; without the variable nothing does.
//
// handSungTuneAfterExercise runs on the main thread after each frame (a
// FrameWatcher's call), with the screen the frame was drawn on.
#pragma once

#include "base/screen_id.h"
#include "base/shared.h"
#include "base/stops.h"
#include "lessons/lesson_state.h"
#include "progress/results_logic.h"
#include "sound/recording.h"
#include "store/recording_file.h"
#include "store/store_io.h"

#include <cstdio>
#include <cstdlib>
#include <string>

inline const char *sungTuneFile()
{
    static const char *file = [] {
        const char *given = std::getenv("TARNOVA_SUNG_TUNE");
        return given != nullptr && *given ? given : nullptr;
    }();
    return file;
}

inline void handSungTuneAfterExercise(int32_t screen)
{
    const char *file = sungTuneFile();
    if (file == nullptr || screen < firstExerciseScreenId || screen > lastExerciseScreenId ||
        currentScreen != scoreOverviewScreenId || !typeSingsTheLessonNotes(exerciseType))
        return;
    std::FILE *f = std::fopen(file, "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "sung tune: cannot open %s\n", file);
        return;
    }
    waitForStoreWrites(); // the answer the exercise handed over is written first
    // Straight into the recording buffer, which the replay reads the file into again.
    const size_t count = std::fread(recordingBuffer, sizeof recordingBuffer[0], recordingCapacity, f);
    std::fclose(f);
    std::string error;
    if (!saveReplayRecording(static_cast<int32_t>(count), RecordingKind::sungTune, error))
        std::fprintf(stderr, "sung tune: %s\n", error.c_str());
    else
        std::printf("sung tune %zu samples\n", count);
    std::fflush(stdout);
}
