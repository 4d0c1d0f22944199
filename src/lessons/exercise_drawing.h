// The exercise screen's pictures: the lesson's title and limits, the note on
// the grand staff, the two deviation meters with the pitch traces of the
// training and test recordings (lessons/pitch_traces.h), the exercise's time
// line with its growing marker, the judgement (tolerance band, sung pitch,
// pass or fail picture, numbers) and the signal trace. The values come from
// the run (exercise_run.h); the pure layout rules are exposed for the tests.
//
// Each frame is one layered frame (frame/layered_frame.h): what stays while
// a phase lasts is drawn through the facade, and the time line's marker, the
// delay bar, a recording while it runs (its traces, cursor and signal trace)
// and the last seconds' prepare scale are changing layers.
#pragma once
#include <cstdint>

#include "lessons/exercise_run.h"
#include "lessons/pitch_traces.h"

// Draws one frame of the run (GL), ending with the buffer swap.
void drawExerciseFrame(const ExerciseFrame &frame);

// A picture pack of the screen, through the packs' one owner (lessons/picture_sets):
// 25 and 49 are checked (never drawn, so not loaded), of 44 the three verdict
// pictures are loaded (fail and pass are its pictures 2 and 3).
void loadExercisePicturePack(int32_t pack);
// Frees what the screen loaded (when it is left).
void freeExercisePictures();

// The verdict of an answer that could not be judged: "Out of required
// precision" in large text at (760, 455), in the opaque red of the fail
// picture's cross (0.85, 0.1, 0.1), which reads on the screen's light grey.
// The exercise screen and the introduction's sample exercise draw it alike.
void drawOutOfPrecision(ImmediateDraw &d);

// ---- Layout rules --------------------------------------------------------

// Length of the time line's red marker for a phase and step; -1: none.
double timelineMarkerLength(int32_t answerPhase, int32_t step, double delayMs);

// The status word and panel icon of an answer frame.
struct ExerciseStatus {
    int32_t icon;
    const char *text;
};
ExerciseStatus answerStatus(int32_t answerPhase, int32_t step, double delayMs, bool trainingRunning);
