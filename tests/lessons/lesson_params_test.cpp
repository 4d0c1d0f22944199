/*
 * Checks the per-lesson parameter table at rows where its values change, and rules that hold for
 * every row from 2 to 556. It also checks how a row becomes exercise limits and what the title
 * table holds at chosen indexes.
 */
#include <string>

#include <gtest/gtest.h>

#include "lessons/lesson_params.h"

TEST(LessonParams, RowsAtTheTurnsOfTheCurriculum)
{
    struct Case { int32_t lesson, notes; double delay, dev, tol; };
    const Case cases[] = {
        {2, 8, 1500, 50, 95},      {3, 8, 1500, 50, 75},      {4, 8, 1500, 33, 63},
        {5, 8, 1500, 25, 50},      {6, 8, 3000, 50, 75},      {32, 8, 15000, 25, 50},
        {33, 7, 16500, 50, 75},    {212, 2, 105000, 25, 50},  {213, 1, 106500, 50, 75},
        {482, 1, 240000, 25, 50},  {483, 2, 240000, 50, 75},  {503, 8, 240000, 25, 50},
        {504, 8, 240000, 50, 50},  {506, 8, 240000, 33, 33},  {508, 8, 240000, 25, 25},
        {509, 8, 300000, 33, 33},  {510, 8, 300000, 25, 33},  {512, 8, 360000, 33, 33},
        {556, 8, 1200000, 25, 25},
    };
    for (const Case &c : cases) {
        // The table is indexed by lesson number.
        const LessonParams &p = lessonParamsTable[c.lesson];
        EXPECT_EQ(p.noteCount, c.notes) << c.lesson;
        EXPECT_EQ(p.delayMs, c.delay) << c.lesson;
        EXPECT_EQ(p.maxDevCents, c.dev) << c.lesson;
        EXPECT_EQ(p.maxTolCents, c.tol) << c.lesson;
    }
    // For every row, the exercise count equals the note count, and the delay is a whole multiple
    // of 1500 ms, at least 1500.
    for (int32_t L = 2; L <= 556; ++L) {
        const LessonParams &p = lessonParamsTable[L];
        EXPECT_EQ(p.exercisesPerLesson, p.noteCount) << L;
        EXPECT_GE(p.delayMs, 1500) << L;
        // The cast to an integer type lets % test a double delay for a whole multiple.
        EXPECT_EQ(static_cast<int64_t>(p.delayMs) % 1500, 0) << L;
    }
}

// The exercise and the introduction's sample exercise take their limits from
// the row; the delay is waited in whole 1500 ms units, halves to the even.
TEST(LessonParams, LimitsOfARow)
{
    // Row 15 waits 7500 ms, which is exactly 5 units of 1500 ms.
    const ExerciseLimits l = limitsOf(lessonParamsTable[15]);
    EXPECT_EQ(l.delayMs, 7500);
    EXPECT_EQ(l.delayUnits, 5);
    EXPECT_EQ(l.maxDevCents, 50);
    EXPECT_EQ(l.maxTolCents, 75);
    EXPECT_EQ(l.noteCount, 8);
    EXPECT_EQ(l.exercises, 8);
    const struct {
        double delay;
        int32_t units;
    } delays[] = {{2250, 2}, {3750, 2}, {5250, 4}, {1400, 1}, {240000, 160}};
    for (const auto &c : delays) {
        const ExerciseLimits odd = limitsOf(LessonParams{3, c.delay, 25, 33, 3});
        EXPECT_EQ(odd.delayUnits, c.units) << c.delay;
        // The delay in milliseconds is kept as given; only the unit count is rounded.
        EXPECT_EQ(odd.delayMs, c.delay) << c.delay;
    }
}

TEST(LessonTitles, NamesOfEveryIndex)
{
    // Index L holds "Lesson" followed by L−1, and index 557, one past the last lesson row, holds a
    // filler name.
    EXPECT_STREQ(lessonTitleTable[0], "NoLessonSelected");
    EXPECT_STREQ(lessonTitleTable[1], "Introduction");
    EXPECT_STREQ(lessonTitleTable[2], "Lesson1");
    EXPECT_STREQ(lessonTitleTable[11], "Lesson10");
    EXPECT_STREQ(lessonTitleTable[101], "Lesson100");
    EXPECT_STREQ(lessonTitleTable[556], "Lesson555");
    EXPECT_STREQ(lessonTitleTable[557], "dummy");
}
