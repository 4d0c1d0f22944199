/*
 * Program entry: when answeredHelp, given the arguments and the usage text, returns true, the
 * program ends with 0. Otherwise every argument goes unchanged to the startup routine, and its
 * return value becomes the exit code.
 */
#include "app/startup.h"
#include "base/help.h"

static const char usage[] =
    "usage: tarnova [GLUT OPTIONS]\n"
    "The trainer for pitch memory and singing. It has no options of its own: its\n"
    "arguments go to GLUT (X options such as -display or -geometry).\n"
    "Its data folder is $XDG_DATA_HOME/Quellbrook/Tarnova (or\n"
    "~/.local/share/Quellbrook/Tarnova when XDG_DATA_HOME is not set); make one\n"
    "with build/tarnova-make-data DIR (tools/run makes it and starts the program).\n"
    "Exit codes: 0 a normal end; 1-249 a numbered stop (the stop number mod 250,\n"
    "named in ResourceFiles/debug.txt and on standard error); 8 no data folder,\n"
    "or the debug log cannot be created; 7 a data folder path that cannot be\n"
    "used; 101 the debug log cannot be written; 250 another program uses the\n"
    "data folder. README.md says more.\n";

int main(int argc, char **argv)
{
    if (answeredHelp(argc, argv, usage)) return 0;
    return runTarnova(argc, argv);
}
