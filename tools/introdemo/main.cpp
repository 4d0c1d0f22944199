// tarnova-introdemo: developer tool that runs the program unchanged, except
// that the loading screen hands over to the introductory lesson, screen 8, as
// the lesson loader does for lesson 1, instead of to first-time setup or user
// management (their first frame comes at once after the loading and would
// leave a name field being edited). So the introduction can be seen and
// tested end to end before the lesson menu leads there. Every change of
// screen is printed on standard output as "screen N".
//
//   tarnova-introdemo        (same environment and data folder as tarnova)
#include "../common/demo_handover.h"

static const char usage[] =
    "usage: tarnova-introdemo [GLUT OPTIONS]\n"
    "The program, whose loading hands over to the introductory lesson (screen 8); prints\n"
    "each change of screen as \"screen N\" and each topic entered as \"intro topic N\".\n"
    "Runs with the environment and data folder of tarnova (XDG_DATA_HOME/Quellbrook/Tarnova);\nother arguments go to GLUT, as tarnova's do.\n";

int main(int argc, char **argv)
{
    if (answeredHelp(argc, argv, usage)) return 0;
    return runWithLoadingHandOver(argc, argv, introLessonScreenId, nullptr);
}
