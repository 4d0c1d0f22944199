// tarnova-screenwatch: developer tool that runs the program unchanged and
// prints every change of screen on standard output as "screen N", so a
// measured run in the rig (tools/memory-per-screen) knows which screen it
// is measuring. With TARNOVA_SUNG_TUNE set, a lesson sung as a melody leaves
// that recording to the replay (tools/common/sung_tune.h).
//
//   tarnova-screenwatch      (same environment and data folder as tarnova)
#include "../common/demo_handover.h"
#include "../common/sung_tune.h"
#include "frame/timer.h"

static const char usage[] =
    "usage: tarnova-screenwatch [GLUT OPTIONS]\n"
    "The program unchanged, printing each change of screen as \"screen N\". With\n"
    "TARNOVA_SUNG_TUNE=RAW a lesson sung as a melody leaves RAW to the replay.\n"
    "Runs with the environment and data folder of tarnova (XDG_DATA_HOME/Quellbrook/Tarnova);\nother arguments go to GLUT, as tarnova's do.\n";

int main(int argc, char **argv)
{
    if (answeredHelp(argc, argv, usage)) return 0;
    if (sungTuneFile() != nullptr) frameWatcher = [](int32_t screen, double, double, double) { handSungTuneAfterExercise(screen); };
    return runWithLoadingHandOver(argc, argv, -1, nullptr);
}
