// The statistics export and import: the written layout, the round trip, and
// damaged files that must leave the user exactly as they were.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "store/statistics_file.h"
#include "store/store_fixture.h"

namespace {

int32_t fixedToday() { return dayNumberFromDate(2026, 12, 28); }

// Bytes of everything an import may touch: the slot's record and its days.
std::vector<uint8_t> slotImage(int32_t slot)
{
    // Day d is written at userRecordSize + d * timeLineDaySize, right after the record. Comparing
    // two images then catches a change to any byte of the record or of any day.
    std::vector<uint8_t> bytes(userRecordSize + timeLineBlockSize);
    writeUserRecord(userRecords[slot], bytes.data());
    for (int32_t d = 0; d < timeLineDayCount; ++d)
        writeTimeLineDay(timeLineDay(slot, d), bytes.data() + userRecordSize + timeLineDaySize * size_t(d));
    return bytes;
}

// Key 0 with an empty name is how SetUp leaves every slot it does not use. All lesson blocks and
// the slot's time line are reset, so nothing from an earlier state survives into a test.
void putUser(int32_t slot, int32_t key, const std::string &name)
{
    UserRecord &r = userRecords[slot];
    r.name = name;
    r.key = key;
    r.tessitura = 3;
    r.currentLesson = 1;
    for (LessonBlock &b : r.lessonBlocks) b = emptyLessonBlock();
    resetUserTimeLine(slot);
}

// Builds three slots: notes firstNote, firstNote+1 and firstNote+2, means falling by 1, deviations
// 7.25, 8.25 and 9.25, and only the middle one not passed. For example, resultBlock(27, -12.3,
// true) gives slot 0 note 27, which the export writes as "C4 " and "-12.30 7.25 TRUE ".
LessonBlock resultBlock(int32_t firstNote, double mean, bool done)
{
    LessonBlock b = emptyLessonBlock();
    for (int j = 0; j < 3; ++j) {
        b.slots[j].note = firstNote + j;
        b.slots[j].mean = mean - j;
        b.slots[j].standardDeviation = 7.25 + j;
        b.slots[j].passed = j != 1;
    }
    b.done = done;
    return b;
}

// Splits only on CRLF; a lone LF stays inside a line. A final CRLF yields no empty last line, so
// "a\r\nb\r\n" gives {"a", "b"}.
std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Ends every kept line with CRLF. A count beyond lines.size() keeps them all, which is how tests
// truncate a file after a given line.
std::string joinLines(const std::vector<std::string> &lines, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\r\n";
    return text;
}

std::string readText(const std::string &path)
{
    // Binary mode keeps the CRLF bytes untranslated, which splitLines depends on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string &path, const std::string &text)
{
    // Truncates, so a shorter damaged file fully replaces the earlier one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

struct StatisticsTest : StoreFolderTest {
    void SetUp() override
    {
        // The base SetUp resets the clock to nullptr, so the fixed day must be set after it.
        StoreFolderTest::SetUp();
        setTodayFunction(fixedToday);
        // Clears every slot first, then places Ada (key 1) in slot 0 and Bea (key 2) in slot 1.
        // Ada is made the current user, so exports describe her.
        for (int32_t s = 0; s < maxUsers; ++s) putUser(s, 0, "");
        putUser(0, 1, "Ada");
        putUser(1, 2, "Bea Ray");
        currentUserSlot = 0;
        currentUserKey = 1;
        currentUserName = "Ada";
    }

    // Ada with results in her record and on three training days.
    void giveAdaResults()
    {
        userRecords[0].lessonBlocks[0] = resultBlock(27, -12.3, true);
        userRecords[0].lessonBlocks[554] = resultBlock(40, 0.5, false);
        // The days are not in date order, and the second one is the fixed today.
        const int32_t dates[3] = {dayNumberFromDate(2026, 12, 1), dayNumberFromDate(2026, 12, 28),
                                  dayNumberFromDate(2009, 3, 9)};
        for (int d = 0; d < 3; ++d) {
            TimeLineDay &day = editTimeLineDay(0, d);
            day.date = dates[d];
            // Day d gets one block at index d * 100. Day 1's block is not done.
            day.lessonBlocks[d * 100] = resultBlock(10 + d * 20, 3.0 * d - 40.0, d != 1);
        }
    }

    std::string exportAda(const std::string &name = "stats.txt")
    {
        StatisticsPersonalData data;
        data.trainingDays = 3;
        data.male = false;
        data.ageText = "42";
        data.experienceIndex = 3;
        data.yearsText = "";
        data.reportType = 2;
        data.reason = 0;
        EXPECT_TRUE(writeStatisticsExport(path(name), data));
        return path(name);
    }
};

TEST_F(StatisticsTest, ExportLayoutOfAUserWithoutResults)
{
    const std::vector<std::string> lines = splitLines(readText(exportAda()));
    // The exact line count fixes the layout's size. One missing or extra line would shift every
    // later check.
    ASSERT_EQ(lines.size(), 1009105u);
    EXPECT_EQ(lines[0], "TNVStats v1.2 28-Dec-26");
    EXPECT_GE(lines[1].size(), 30u);
    EXPECT_LE(lines[1].size(), 80u);
    const std::vector<std::string> personal = {"Ada", "3", "0", "0", "Female", "42", "plucked String", "", "2", "0",
                                               "Snapshot Tarnova"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 13), personal);
    // First snapshot group, then the first time-line group.
    EXPECT_EQ(lines[13], "0");
    EXPECT_EQ(lines[14], "B7 ");
    EXPECT_EQ(lines[15], "100.00 100.00 FALSE ");
    EXPECT_EQ(lines[30], "FALSE");
    EXPECT_EQ(lines[13 + 9990], "timeline stats");
    EXPECT_EQ(lines[13 + 9991], "5-May-00");
    EXPECT_EQ(lines[13 + 9991 + 18], "FALSE ");
    // The last line is a check of nine characters, each between 33 and 96.
    EXPECT_EQ(lines.back().size(), 9u);
    for (char c : lines.back()) {
        EXPECT_GE(c, 33);
        EXPECT_LE(c, 96);
    }
    EXPECT_EQ(statisticsDateText(int32_t(emptyDayNumber)), "5-May-00");
}

TEST_F(StatisticsTest, RoundTripRestoresBlocksAndTimeLineExactly)
{
    giveAdaResults();
    const std::vector<uint8_t> before = slotImage(0);
    const std::string file = exportAda();
    const std::vector<std::string> lines = splitLines(readText(file));
    EXPECT_EQ(lines[14], "C4 ");
    EXPECT_EQ(lines[15], "-12.30 7.25 TRUE ");
    EXPECT_EQ(lines[16], "C#4 ");
    EXPECT_EQ(lines[30], "TRUE");

    // Wipe Ada's results, then bring them back from the file.
    for (LessonBlock &b : userRecords[0].lessonBlocks) b = emptyLessonBlock();
    // Keeps timeLineFull across the reset, so the final comparison concerns only what the import
    // writes back.
    const uint8_t full = userRecords[0].timeLineFull;
    resetUserTimeLine(0);
    userRecords[0].timeLineFull = full;
    ASSERT_NE(slotImage(0), before);
    EXPECT_EQ(importUserStatistics(0, file), importOk);
    EXPECT_EQ(slotImage(0), before);
}

TEST_F(StatisticsTest, DecimalCommaAndChangedFifthCheckCharacterStillImport)
{
    giveAdaResults();
    const std::vector<uint8_t> before = slotImage(0);
    std::vector<std::string> lines = splitLines(readText(exportAda()));
    ASSERT_EQ(lines[15], "-12.30 7.25 TRUE ");
    // The same numbers with decimal commas must read as the same values.
    lines[15] = "-12,30 7,25 TRUE ";
    // Swaps between '!' and '"', so the fifth check character surely differs. The import still
    // succeeds.
    lines.back()[4] = lines.back()[4] == '!' ? '"' : '!';
    writeText(path("comma.txt"), joinLines(lines, lines.size()));
    for (LessonBlock &b : userRecords[0].lessonBlocks) b = emptyLessonBlock();
    EXPECT_EQ(importUserStatistics(0, path("comma.txt")), importOk);
    EXPECT_EQ(slotImage(0), before);
}

TEST_F(StatisticsTest, DamagedFilesChangeNothing)
{
    giveAdaResults();
    const std::vector<std::string> good = splitLines(readText(exportAda()));
    const size_t timeLineStart = 13 + 9990;    // "timeline stats"
    const size_t firstDate = timeLineStart + 1;
    // Each time-line day takes 9991 lines, its date line included, so the second date is exactly
    // 9991 lines after the first.
    const size_t secondDate = firstDate + 9991;

    // "-12.30 7.25000...0 TRUE " of 267 characters: cut at 255 it would read
    // as the same numbers, not passed.
    const std::string longValueLine = "-12.30 7.25" + std::string(250, '0') + " TRUE ";
    ASSERT_EQ(good[15], "-12.30 7.25 TRUE ");

    struct Case {
        const char *what;
        int32_t line;       // line to change (0-based), -1 none
        const char *text;   // its new text
        size_t keepLines;   // lines kept (0 = all)
        int32_t expected;
    };
    const Case cases[] = {
        {"empty file", -1, "", 1, importBadHeaderLength}, // line 0 replaced below
        {"header letters", 0, "XXXXX v1.2 28-Dec-26abc", 0, importBadHeaderLetters},
        {"one header letter is enough", 0, "XNXXXats v1.2 28-Dec-26", 0, importOk},
        {"short line 2", 1, "too short", 0, importBadLine2Length},
        {"another user", 2, "Bea Ray", 0, importOtherUser},
        {"name in other case", 2, "ada", 0, importOtherUser},
        {"successes not 0", 4, "1", 0, importMovesNotZero},
        {"successes no number", 4, "many", 0, importBadNumber},
        {"truncated in personal data", -1, "", 8, importTruncated},
        {"no snapshot heading", 12, "snapshot", 0, importNoSnapshot},
        {"truncated in snapshot", -1, "", 5000, importTruncated},
        {"note name damaged", 14, "H4 ", 0, importBadNoteName},
        {"deviation damaged", 15, "-12.30 abc TRUE ", 0, importBadNumber},
        {"no time-line heading", int32_t(timeLineStart), "Timeline", 0, importNoTimeLine},
        {"month letter case", int32_t(firstDate), "1-dec-26", 0, importBadMonth},
        {"slash after month", int32_t(firstDate), "1-Dec/26", 0, importBadDateHyphen},
        {"day its month lacks", int32_t(secondDate), "31-Apr-26", 0, importBadDate},
        {"year not digits", int32_t(secondDate), "28-Dec-2x", 0, importBadDate},
        {"truncated in time line", -1, "", secondDate + 5000, importTruncated},
        {"check line missing", -1, "", good.size() - 1, importShortCheckLine},
        {"check line of 8", -1, "", 0, importWrongCheckEnd},
        {"first check char", -1, "", 0, importWrongCheckStart},
        {"ninth check char", -1, "", 0, importWrongCheckEnd},
        {"date changed, check fails", int32_t(firstDate), "2-Dec-26", 0, importWrongCheckStart},
        // A value line cut at 255 characters would read as passed = false.
        {"value line too long", 15, longValueLine.c_str(), 0, importLineTooLong},
        {"time-line value line too long", int32_t(secondDate + 3), longValueLine.c_str(), 0, importLineTooLong},
        {"line 2 too long keeps its own code", 1, longValueLine.c_str(), 0, importBadLine2Length},
    };

    // The imports run in a child: one that stops on a damaged file must fail
    // the test, not end the test program.
    const std::vector<uint8_t> before = slotImage(0);
    // The child returns 0 only when no expectation failed inside it. A damaged file that stops the
    // program therefore shows up as a nonzero code instead of ending the test run.
    EXPECT_EQ(exitCodeInChild([&] {
                  for (const Case &c : cases) {
                      SCOPED_TRACE(c.what);
                      std::vector<std::string> lines = good;
                      // Every case starts from the good lines, so one case's damage never carries
                      // into the next.
                      if (c.line >= 0) lines[size_t(c.line)] = c.text;
                      const std::string check = good.back();
                      // The check-line cases have no line number and are picked by name. Each one
                      // cuts the check line or flips one of its characters to the other of '!' and
                      // '"'.
                      if (std::string(c.what) == "check line of 8") lines.back() = check.substr(0, 8);
                      if (std::string(c.what) == "first check char") lines.back()[0] = check[0] == '!' ? '"' : '!';
                      if (std::string(c.what) == "ninth check char") lines.back()[8] = check[8] == '!' ? '"' : '!';
                      std::string text = joinLines(lines, c.keepLines == 0 ? lines.size() : c.keepLines);
                      // "empty file" keeps one line in the table, but its text is cleared here,
                      // giving a zero-byte file.
                      if (std::string(c.what) == "empty file") text.clear();
                      writeText(path("damaged.txt"), text);
                      EXPECT_EQ(importUserStatistics(0, path("damaged.txt")), c.expected);
                      // Whatever code the import returns, Ada's record and days must stay byte for
                      // byte the same.
                      EXPECT_EQ(slotImage(0), before);
                  }

                  SCOPED_TRACE("missing file");
                  EXPECT_EQ(importUserStatistics(0, path("no-such-file.txt")), importCannotOpen);
                  // A folder that exists but is not a file must be reported the same way as a
                  // missing file.
                  EXPECT_EQ(importUserStatistics(0, dir), importCannotOpen); // a folder
                  EXPECT_EQ(slotImage(0), before);
              }),
              0);
}

TEST_F(StatisticsTest, LayoutDigitOneExpectsNoSnapshot)
{
    std::vector<std::string> lines = splitLines(readText(exportAda()));
    // Character 12 is the last digit of "v1.2". With a '1' there, the import expects no snapshot,
    // meets the snapshot's heading where the time-line heading should be, and reports
    // importNoTimeLine.
    lines[0][12] = '1';
    writeText(path("v11.txt"), joinLines(lines, lines.size()));
    EXPECT_EQ(importUserStatistics(0, path("v11.txt")), importNoTimeLine);
}

TEST_F(StatisticsTest, ImportIntoAFreeRowIsRefused)
{
    const std::string file = exportAda();
    // Slots 2 and 6 hold no user, so the file's name "Ada" matches none of them.
    userRecords[2].name = "Ada"; // a stale name in a free slot must not matter
    EXPECT_EQ(importUserStatistics(2, file), importOtherUser);
    EXPECT_EQ(importUserStatistics(6, file), importOtherUser);
    // The file's own checks come first, in the order its lines are read.
    EXPECT_EQ(importUserStatistics(2, path("no-such-file.txt")), importCannotOpen);
    writeText(path("short.txt"), "TNVStats v1.2 28-Dec-26\r\ntoo short\r\n");
    EXPECT_EQ(importUserStatistics(2, path("short.txt")), importBadLine2Length);
}

TEST_F(StatisticsTest, FailedExportLeavesThePreviousFileAndReportsFalse)
{
    const std::string file = exportAda("keep.txt");
    const std::string previous = readText(file);
    giveAdaResults();

    // A file of the user's with the name "<target>.tmp" is not the export's
    // temporary file: it is never touched.
    { std::ofstream(path("keep.txt.tmp")) << "the user's own file"; }
    StatisticsPersonalData data;
    injectStoreWriteFault(1, 100000); // the disk fills up mid-file
    EXPECT_FALSE(writeStatisticsExport(file, data));
    // The fault is turned off before the checks, so that reading the files below is not affected
    // by it.
    injectStoreWriteFault(0, 0);
    EXPECT_EQ(readText(file), previous);
    EXPECT_EQ(readText(path("keep.txt.tmp")), "the user's own file");
    // Exactly two names begin with "keep.txt": the old export and the user's own file. Any
    // temporary file left behind would make a third.
    int beside = 0;
    for (const auto &entry : std::filesystem::directory_iterator(path("")))
        beside += entry.path().filename().string().rfind("keep.txt", 0) == 0;
    EXPECT_EQ(beside, 2) << "the export and the user's file, no temporary file";

    // A missing folder or an empty path must make the export return false.
    EXPECT_FALSE(writeStatisticsExport(dir + "/no-such-folder/stats.txt", data));
    EXPECT_FALSE(writeStatisticsExport("", data));
}

} // namespace
