// Lesson 3 in the test rig, in process: the exercise screen runs on the real
// window, timer, capture device and sources. The test listens to the
// "speakers" sink (each reference note must sound at its frequency) and sings
// every answer into the "mic" sink as a voice would (harmonics, a 5.5 Hz
// vibrato of 15 cents, a little noise) at a known offset per note; the stored
// lesson block must hold those offsets within 2 cents.
//
// The voice is one stream for the whole lesson, set to each answer when its
// reference starts (seconds before the answer is recorded). Before each
// singing phase the test reads the program's own pitch track of the delay:
// a voice the loaded machine made late fails there, naming it, instead of as
// a wrong mean. Every helper program runs in the lesson's process group and
// dies with it, and the lesson has an overall time-out that names what it
// was waiting for.
#include <GL/freeglut.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "audio-files/audio_files.h"
#include "common/generated_data.h"
#include "exercise_fakes.h"
#include "frame/capture.h"
#include "frame/dispatch.h"
#include "base/shared.h"
#include "app/startup.h"
#include "frame/timer.h"
#include "lessons/exercise_screen.h"
#include "lessons/lesson_state.h"
#include "music/notes.h"
#include "sound/pitch_detector.h"
#include "sound/sound_bank.h"
#include "sound/sound_layer.h"
#include "sound/sound_output.h"

namespace {

using exercise_fakes::chosenNotes;

const double singOffsets[3] = {15.0, -25.0, 40.0};

// A helper program (player, recorder) of the lesson: in the lesson's process
// group, killed by the kernel when the lesson's process ends however it
// ends, and with no standard output or error (never the pipe ctest reads).
// `input` (or nothing) becomes its standard input.
pid_t spawnHelper(const std::vector<std::string> &args, int input = -1)
{
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127); // the lesson ended meanwhile
    const int null = open("/dev/null", O_RDWR);
    dup2(input >= 0 ? input : null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[0], argv.data());
    _exit(127);
}

void stopChild(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// The voice: one stream into "mic" for the whole lesson, written ahead as far
// as the stream and its pipe take (about a second), so a busy machine that
// holds the writer up for less leaves no gap. voiceHz 0 is silence, else a
// sung vowel: three harmonics, a 15-cent vibrato at 5.5 Hz, breath noise.
std::atomic<double> voiceHz{0.0};
std::atomic<bool> voiceRunning{true};

void writeVoice(int fd)
{
    constexpr int chunk = 441;
    std::mt19937 random(1234);
    std::normal_distribution<double> noise(0.0, 150.0);
    double phase = 0.0;
    int64_t n = 0;
    int16_t pcm[chunk];
    double lastHz = 0.0;
    while (voiceRunning) {
        const double hz = voiceHz;
        if (hz != lastHz) n = 0; // each answer's vibrato starts with it
        lastHz = hz;
        for (int i = 0; i < chunk; ++i, ++n) {
            if (hz <= 0) {
                pcm[i] = 0;
                continue;
            }
            const double t = n / 44100.0;
            const double f = hz * std::pow(2.0, 15.0 * std::sin(2 * M_PI * 5.5 * t) / 1200.0);
            phase = std::fmod(phase + 2 * M_PI * f / 44100.0, 2 * M_PI * 1000);
            const double v = 9000 * std::sin(phase) + 4500 * std::sin(2 * phase) + 2000 * std::sin(3 * phase) +
                             noise(random);
            pcm[i] = static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
        }
        if (write(fd, pcm, sizeof pcm) != static_cast<ssize_t>(sizeof pcm)) return;
    }
}

// Frequencies of every block of a raw 16-bit recording, by the program's detector.
std::vector<double> detectedPitches(const std::string &rawPath)
{
    std::ifstream in(rawPath, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t n = std::min(bytes.size() / 2, static_cast<size_t>(recordingCapacity));
    std::memcpy(recordingBuffer, bytes.data(), n * 2);
    std::vector<double> found;
    PitchTracker t;
    for (size_t pos = 0; pos + analysisWindowLength <= n; pos += recordingBlockLength) {
        t.analysisPos = static_cast<int32_t>(pos);
        analyseWindow(t);
        if (t.frequency >= 55) found.push_back(t.frequency);
    }
    return found;
}

// The child's findings, shown by the test afterwards.
FILE *report = stderr;

// The lesson's overall time-out: what it waits for, written to the report
// when the time is up.
constexpr unsigned lessonTimeoutSeconds = 240; // within ctest's 300 s for the whole test
char waitingFor[160] = "the window and the sound devices";

void overTime(int)
{
    const char head[] = "timed out waiting for ";
    const int fd = fileno(report);
    if (write(fd, head, sizeof head - 1) < 0 || write(fd, waitingFor, strnlen(waitingFor, sizeof waitingFor)) < 0 ||
        write(fd, "\n", 1) < 0)
        _exit(50);
    _exit(50);
}

void nowWaitingFor(const char *format, int a = 0, int b = 0)
{
    std::snprintf(waitingFor, sizeof waitingFor, format, a, b);
}

// Of the training recording's last `count` blocks (the end of the delay,
// just before the singing phase), how many the program heard within 50
// cents of hz.
int blocksHeardNear(double hz, int32_t end, int count)
{
    int near = 0;
    for (int32_t k = std::max(0, end - count); k < end; ++k)
        if (pitchSamples[k] >= 55 && std::fabs(1200 * std::log2(pitchSamples[k] / hz)) < 50) ++near;
    return near;
}

[[noreturn]] void runLessonThree(const std::string &data, const std::string &work)
{
    report = std::fopen((work + "/report.txt").c_str(), "w");
    setvbuf(report, nullptr, _IOLBF, 0); // every line reaches the file before any _exit
    // The lesson's process leads the group of its helpers; the test ends the
    // group after it (see below).
    setpgid(0, 0);
    std::ofstream(work + "/group") << getpid();
    prctl(PR_SET_PDEATHSIG, SIGKILL); // a test killed from outside ends its lesson too
    signal(SIGPIPE, SIG_IGN);
    signal(SIGALRM, overTime);
    alarm(lessonTimeoutSeconds);
    int argc = 1;
    char name[] = "exercise_window";
    char *argv[] = {name, nullptr};

    if (!openSoundOutput()) _exit(20); // as start-up opens it
    outputDevice = soundOutputDevice;
    outputContext = soundOutputContext;
    setCaptureOnServer(soundOutputFollowsServer());
    captureDevice = openCaptureDevice();
    if (!captureDevice) _exit(21);
    captureSamplesEnum = alcGetEnumValue(captureLibraryDevice(), "ALC_CAPTURE_SAMPLES");

    currentScreen = 5; // draws nothing until the lesson starts
    openProgramWindow(&argc, argv);
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();

    soundsDir = data + "sounds/";
    imagesDir = data + "images.prod\\";
    userDataDirAlt = data;
    initSoundLayer();
    for (int32_t step = 320; step <= 357; ++step) loadSoundBankStep(step);

    // "speakers" runs for the whole lesson (an idle null sink feeds its
    // monitor nothing; "mic" has the rig's noise floor and the voice); what
    // the program plays is recorded.
    const std::string speakersRaw = work + "/speakers.raw";
    const std::vector<std::string> stream = {"pacat", "--playback", "--latency-msec=20", "--raw", "--format=s16le",
                                             "--rate=44100", "--channels=1"};
    std::vector<std::string> keeperArgs = stream;
    keeperArgs.insert(keeperArgs.begin() + 2, "--device=speakers");
    keeperArgs.push_back("/dev/zero");
    const pid_t speakersKeeper = spawnHelper(keeperArgs);
    const pid_t recorder = spawnHelper({"parecord", "--device=speakers.monitor", "--raw", "--format=s16le",
                                        "--rate=44100", "--channels=1", speakersRaw});
    int voicePipe[2];
    if (pipe2(voicePipe, O_CLOEXEC) != 0) _exit(25);
    // The voice's stream holds 300 ms at the server: a player the machine
    // holds up for less than that leaves no gap in the voice.
    std::vector<std::string> voiceArgs = stream;
    voiceArgs[2] = "--latency-msec=300";
    voiceArgs.insert(voiceArgs.begin() + 2, "--device=mic");
    const pid_t voice = spawnHelper(voiceArgs, voicePipe[0]);
    close(voicePipe[0]);
    std::thread voiceWriter(writeVoice, voicePipe[1]);
    nowWaitingFor("the speakers' recorder to deliver sound");
    for (int i = 0; i < 20000 && !(std::ifstream(speakersRaw, std::ios::ate).tellg() > 4410); ++i) usleep(1000);

    currentUserKey = 1;
    currentLesson = 3;
    exerciseScreenHandlers.create();
    startExerciseScreen();
    if (currentScreen != 18) _exit(22);
    frameTime = glutGet(GLUT_ELAPSED_TIME);
    restartFreeGrid();
    glutTimerFunc(46, onTimerTick, 1);

    // Sing from the start of each listening phase, while the reference
    // sounds and nothing is recorded, to the end of the singing phase: the
    // voice sounds seconds before the answer is recorded. Before the singing
    // phase, the program's pitch track of the delay must hold the voice.
    int32_t lastPhase = -1;
    int exercise = 0;
    double sungHz = 0.0;
    const int32_t start = glutGet(GLUT_ELAPSED_TIME);
    while (currentScreen == 18 && glutGet(GLUT_ELAPSED_TIME) - start < 200000) {
        glutMainLoopEvent();
        const int32_t phase = exerciseRun.lessonProgress == progressGetExerciseAnswer ? exerciseRun.answerPhase : -1;
        if (phase == answerListen && lastPhase != answerListen) {
            sungHz = exerciseRun.targetFrequency * std::pow(2.0, singOffsets[exercise % 3] / 1200.0);
            voiceHz = sungHz;
            std::fprintf(report, "exercise %d: voice set %d ms into the lesson, at %.2f Hz\n", exercise + 1,
                         glutGet(GLUT_ELAPSED_TIME) - start, sungHz);
            ++exercise;
            nowWaitingFor("exercise %d's singing phase (the lesson at screen %d)", exercise, currentScreen);
        }
        if (phase == answerSing && lastPhase != answerSing) {
            std::fprintf(report, "exercise %d: singing phase began %d ms into the lesson\n", exercise,
                         glutGet(GLUT_ELAPSED_TIME) - start);
            const int heard = blocksHeardNear(sungHz, exerciseRun.trainingEnd, 10);
            if (heard < 8) {
                std::fprintf(report,
                             "exercise %d: the voice was late: the program heard it in %d of the delay's last 10 "
                             "blocks, so the answer cannot be judged\n",
                             exercise, heard);
                _exit(25);
            }
            nowWaitingFor("the end of exercise %d (the lesson at screen %d)", exercise, currentScreen);
        }
        if (phase == answerEvaluate && lastPhase != answerEvaluate) voiceHz = 0.0;
        lastPhase = phase;
        usleep(1000);
    }
    voiceRunning = false;
    stopChild(voice);
    voiceWriter.join();
    stopChild(recorder);
    stopChild(speakersKeeper);
    nowWaitingFor("the lesson's checks");
    if (currentScreen != 576) {
        std::fprintf(report, "the lesson left for screen %d (the microphone fell behind: %d)\n", currentScreen,
                     int(captureFellBehind()));
        _exit(23);
    }
    if (exercise != 8) _exit(24);

    // The stored block: the offset sung in each exercise, in asking order.
    LessonBlock stored;
    getUserLessonBlock(1, 1, stored);
    int failures = 0;
    for (int e = 0; e < 8; ++e) {
        const NoteSlot &s = stored.slots[e];
        std::fprintf(report, "slot %d note %d mean %.2f std %.2f passed %d\n", e + 1, s.note, s.mean,
                     s.standardDeviation, s.passed);
        if (!(std::fabs(s.mean - singOffsets[e % 3]) <= 2.0)) ++failures;
    }
    std::fflush(report);
    if (failures) _exit(30);
    if (stored.done != 1 || lessonPassed != 1) _exit(31);

    // Every reference note was heard on the speakers at its frequency.
    const std::vector<double> heard = detectedPitches(speakersRaw);
    for (int32_t note : chosenNotes) {
        const double ref = noteFrequencies[note];
        std::vector<double> near;
        for (double f : heard)
            if (std::fabs(1200 * std::log2(f / ref)) < 50) near.push_back(f);
        std::sort(near.begin(), near.end());
        const double median = near.empty() ? 0 : near[near.size() / 2];
        std::fprintf(report, "note %d: %zu blocks, median %.2f Hz (%.2f)\n", note, near.size(), median, ref);
        if (near.size() < 20 || std::fabs(1200 * std::log2(median / ref)) > 3) _exit(40);
    }
    std::fclose(report);
    _exit(0);
}

struct ExerciseWindow : exercise_fakes::ExerciseRunTest {};

TEST_F(ExerciseWindow, LessonThreeSungIntoTheMicrophone)
{
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY") || !std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "needs the test rig's X and sound servers (tools/run-tests starts them)";
    const std::string data = generatedData();
    chooseNotes();
    voiceAudio = soundLayerVoiceAudio;
    EXPECT_EXIT(runLessonThree(data, dir), ::testing::ExitedWithCode(0), "");
    // Whatever ended the lesson, none of its helpers outlives it.
    pid_t group = 0;
    if (std::ifstream(dir + "/group") >> group; group > 1) kill(-group, SIGKILL);
    std::ifstream in(dir + "/report.txt");
    std::cout << in.rdbuf();
}

} // namespace
