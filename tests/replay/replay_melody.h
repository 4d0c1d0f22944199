// The melody tools/frame-table gives its replay (lesson 4's folder there):
// eight items in two parts, 19.2 s at Q:100 in eighths, with chords and a
// beamed group, of type Pitch, and the tune as its singer sings it (three
// harmonics, 8 cents of vibrato at 5.5 Hz, 10 cents sharp, each note let go
// 60 ms before the next) after the recording's cleared head, then a second of
// silence. The replay's benchmark and window tests replay it.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/shared.h"
#include "lessons/lesson_loader.h"
#include "lessons/lesson_state.h"
#include "sound/recording.h"
#include "store/user_table.h"

namespace replay_melody {

inline std::string header(const char *title)
{
    return std::string("X:1\r\nT:") + title + "\r\nC:Tarnova\r\nM:4/4\r\nL:1/8\r\nQ:100\r\nK:G\r\n";
}

// Writes the lesson into `folder` (as lesson 4's, "Lesson3") and loads it as
// lesson 4 for a user of high tessitura (sung as written).
inline void loadLessonFrom(const std::string &folder)
{
    const std::string dir = folder + "/Lesson3";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/ABC-Notes.txt", std::ios::binary) << header("Replay tune") << "G8 | B4 c4 | d2cB A4 | G8 |]\r\n";
    std::ofstream(dir + "/ABC-Chords.txt", std::ios::binary)
        << header("Replay tune chords") << "\"G\"z8 | \"Em\"z4 \"C\"z4 | \"D\"z2 z z \"D7\"z4 | \"G\"z8 |]\r\n";
    std::ofstream(dir + "/ExerciseParts.txt", std::ios::binary)
        << "Pitch\r\n1.0\r\n0;3;f;3?51;a;27;n.\r\n4;7;f;3?51;a;27;n.\r\n";
    resourceDir = folder + "/";
    currentUserTessitura = 0;
    currentLesson = 4;
    loadLesson();
}

// The tune as sung into recordingBuffer; returns the recording's samples.
inline int32_t singIntoRecording()
{
    struct Sung {
        int32_t note, eighths;
    };
    static constexpr Sung sung[] = {{34, 8}, {38, 4}, {39, 4}, {41, 2}, {39, 1}, {38, 1}, {36, 4}, {34, 8}};
    int32_t at = 2048;
    std::fill(recordingBuffer, recordingBuffer + at, int16_t{0});
    double phase = 0, vibrato = 0;
    for (const Sung &s : sung) {
        const auto n = static_cast<int32_t>(std::lround(s.eighths * 600 * 44.1));
        const double hz = 55.0 * std::pow(2.0, s.note / 12.0) * std::pow(2.0, 10 / 1200.0);
        for (int32_t i = 0; i < n; ++i, ++at) {
            if (i >= n - 2646) { // the last 60 ms
                recordingBuffer[at] = 0;
                continue;
            }
            vibrato += 2 * M_PI * 5.5 / 44100;
            phase += 2 * M_PI * hz * std::pow(2.0, 8.0 * std::sin(vibrato) / 1200.0) / 44100;
            recordingBuffer[at] =
                static_cast<int16_t>(9000 * std::sin(phase) + 4000 * std::sin(2 * phase) + 2000 * std::sin(3 * phase));
        }
    }
    std::fill(recordingBuffer + at, recordingBuffer + at + 44100, int16_t{0});
    return at + 44100;
}

} // namespace replay_melody
