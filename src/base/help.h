// --help (or -h) among a program's arguments asks for its usage: it is
// printed on standard output, followed by `more` (what the usage line leaves
// out), and the program starts nothing. Any place counts: the program and
// its demo tools hand their other arguments to GLUT, which knows neither.
#pragma once

#include <cstdio>
#include <cstring>

inline bool answeredHelp(int argc, char **argv, const char *usage, const char *more = "")
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            std::fputs(more, stdout);
            return true;
        }
    }
    return false;
}
