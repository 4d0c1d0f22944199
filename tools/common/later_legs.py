"""The legs tools/frame-table and tools/memory-per-screen drive after the
menu's time-line numbers: the time-line graph, About (from user management)
and the replay of a melody lesson, with what the run needs for it.

The exercise records one answer (the last test of a single note), after
which the score overview offers no Replay (README, "Replay"). So the run's
data copy holds a small melody lesson in lesson 4's folder (put_melody_lesson,
given to rig.start_tarnova as prepare), the tune as the singer sings it is
written to a raw recording (write_sung_tune), and the program, started with
TARNOVA_SUNG_TUNE naming it (tools/common/sung_tune.h), makes it the lesson's
recording when the lesson ends: the overview then offers Replay."""

import math
import os
import re
import struct
import time

H = 765
IDLE_BUTTON = (153, 204, 128)
START_LESSON = (1000, H - 181)
USER_ROW_1 = (260, H - 577)
ABOUT_BUTTON = (650, H - 689)
ABOUT_CLOSE = (611, H - 167)
CHANGE_USER = (705, H - 35)
TIME_LINE_GRAPH = (440, H - 119)
TIME_LINE_GRAPH_QUIT = (807, H - 35)
TIME_LINE_NUMBERS_QUIT = (497, H - 135)
OVERVIEW_REPLAY = (845, 530)
REPLAY_OPTIONS_CHANGE_LESSON = (728, H - 143)

# The replay's lesson: eight items in two parts, of a type sung as a melody
# (Pitch), with chords and a beamed group; at Q:100 in eighths it lasts
# 19.2 s. tests/replay/replay_melody.h holds the same for the window tests.
MELODY_FOLDER = "Lesson3"  # lesson 4
MELODY_HEADER = "X:1\r\nT:%s\r\nC:Tarnova\r\nM:4/4\r\nL:1/8\r\nQ:100\r\nK:G\r\n"
MELODY_NOTES = "G8 | B4 c4 | d2cB A4 | G8 |]\r\n"
MELODY_CHORDS = "\"G\"z8 | \"Em\"z4 \"C\"z4 | \"D\"z2 z z \"D7\"z4 | \"G\"z8 |]\r\n"
MELODY_PARTS = "Pitch\r\n1.0\r\n0;3;f;3?51;a;27;n.\r\n4;7;f;3?51;a;27;n.\r\n"
# The tune as sung: (note index, eighths) per item (A1 = 0), 10 cents sharp.
MELODY_SUNG = [(34, 8), (38, 4), (39, 4), (41, 2), (39, 1), (38, 1), (36, 4), (34, 8)]
EIGHTH_MS = 600.0


def put_melody_lesson(data_dir, folder=MELODY_FOLDER):
    """The melody lesson in `folder` of the data copy (lesson 4's by default)."""
    for name, text in (("ABC-Notes.txt", MELODY_HEADER % "Replay tune" + MELODY_NOTES),
                       ("ABC-Chords.txt", MELODY_HEADER % "Replay tune chords" + MELODY_CHORDS),
                       ("ExerciseParts.txt", MELODY_PARTS)):
        with open(os.path.join(data_dir, folder, name), "w", newline="") as f:
            f.write(text)


def write_sung_tune(path):
    """The melody as the singer sings it (rig.Singer's voice: three harmonics,
    8 cents of vibrato at 5.5 Hz), 10 cents sharp, each note let go 60 ms
    before the next, after the recording's cleared head of 2048 samples and
    before a second of silence; raw 16-bit mono at 44100 Hz."""
    rate, samples = 44100, [0] * 2048
    phase = vibrato = 0.0
    for note, eighths in MELODY_SUNG:
        n = int(round(eighths * EIGHTH_MS * rate / 1000))
        hz = 55.0 * 2.0 ** (note / 12.0) * 2.0 ** (10 / 1200.0)
        for i in range(n):
            if i >= n - int(0.06 * rate):
                samples.append(0)
                continue
            vibrato += 2 * math.pi * 5.5 / rate
            phase += 2 * math.pi * hz * 2.0 ** (8.0 * math.sin(vibrato) / 1200.0) / rate
            samples.append(int(9000 * math.sin(phase) + 4000 * math.sin(2 * phase) + 2000 * math.sin(3 * phase)))
    samples += [0] * rate
    with open(path, "wb") as f:
        f.write(struct.pack("<%dh" % len(samples), *samples))


def later_legs(t, singer, wait_screen, settle, wait_until, wait_for):
    """From the time-line numbers: the graph, About, then lesson 4 sung to its
    end, its replay (which runs by itself) and the replay options, back at
    the menu. wait_screen(id, timeout=60), settle() (the tool's measurement
    of a steady screen), wait_until(predicate, timeout, what) and
    wait_for(predicate, timeout, step) -> bool are the tool's."""
    def idle(spot):
        return lambda: t.screenshot().pixel(*spot) == IDLE_BUTTON

    def go(button, screen, idle_spot, what):
        """Clicks `button` and waits for `screen` with `idle_spot` idle."""
        t.click(*button)
        wait_screen(screen)
        wait_until(idle(idle_spot), 30, what)

    # The time-line graph, from the menu.
    go(TIME_LINE_NUMBERS_QUIT, 6, START_LESSON, "the menu after the numbers")
    go(TIME_LINE_GRAPH, 574, TIME_LINE_GRAPH_QUIT, "the time-line graph")
    settle()
    go(TIME_LINE_GRAPH_QUIT, 6, START_LESSON, "the menu after the graph")

    # About, from user management; back to the menu.
    go(CHANGE_USER, 3, ABOUT_BUTTON, "user management")
    go(ABOUT_BUTTON, 4, ABOUT_CLOSE, "About")
    settle()
    go(ABOUT_CLOSE, 3, ABOUT_BUTTON, "user management after About")
    t.click(*USER_ROW_1)
    wait_screen(6)
    wait_until(idle(START_LESSON), 30, "the menu at lesson 4")
    time.sleep(1)

    # Lesson 4, the melody, sung to its end (the singer still answers the
    # eight notes; what it heard last may come first again); the overview
    # offers Replay, which runs by itself and returns to its options.
    singer.heard.clear()
    t.click(*START_LESSON)
    wait_screen(19)
    wait_screen(576, 300)
    singer.sing(None)
    if not wait_for(lambda: re.search(r"^sung tune \d+ samples$", t.output(), re.M), 10, 0.1):
        raise SystemExit("the sung tune was not handed to the replay\n" + t.output()[-2000:])
    wait_until(idle(OVERVIEW_REPLAY), 30, "the overview's Replay")
    t.click(*OVERVIEW_REPLAY)
    wait_screen(578, 30)
    wait_screen(577, 120)
    wait_until(idle(REPLAY_OPTIONS_CHANGE_LESSON), 30, "the replay options")
    settle()
    t.click(*REPLAY_OPTIONS_CHANGE_LESSON)
    wait_screen(6)
