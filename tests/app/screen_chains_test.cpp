// Every screen's control chain (the `next` links Tab walks to the next text
// field) after the screen has created its controls: which controls, in
// which order, and whether the chain ends in nil, is closed into a ring, or
// is no chain at all (each control alone). Created in a child: the
// creations set state of their screens that other tests of this binary
// must not inherit.
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/about_screen.h"
#include "app/loading_screen.h"
#include "app/unsupported_screen.h"
#include "base/shared.h"
#include "common/generated_data.h"
#include "common/screen_driver.h"
#include "frame/texture_pack.h"
#include "intro/intro_lesson_screen.h"
#include "lessons/exercise_screen.h"
#include "lessons/lesson_info_screens.h"
#include "lessons/lesson_menu_screen.h"
#include "lessons/lesson_one_screen.h"
#include "lessons/lesson_state.h"
#include "lessons/options_screen.h"
#include "progress/note_statistics_screen.h"
#include "progress/score_overview_screen.h"
#include "progress/setup_screen.h"
#include "progress/time_line_graph_screen.h"
#include "progress/time_line_numbers_screen.h"
#include "progress/user_management_screen.h"
#include "replay/replay_options_screen.h"
#include "replay/replay_screen.h"

namespace {

// How a chain ends: nil when the last control's next is null, ring when the last control links
// back to the first, none when every control's next is null and no control is linked at all.
enum class Chain { nil, ring, none };

// One row per screen: a name for the report, the function that creates the screen's controls, a
// function listing the expected controls from the chain's start, and how the chain ends. order is
// called twice per row, once to clear the links and once to check them.
struct ScreenChain {
    const char *screen;
    void (*create)();
    std::vector<ControlRecord *> (*order)(); // the chain's controls from its start
    Chain end;
};

// Pushes the address of each element of a fixed-size array, in array order; N is deduced, so the
// whole array is always taken.
template <size_t N> void append(std::vector<ControlRecord *> &to, ControlRecord (&controls)[N])
{
    for (ControlRecord &c : controls) to.push_back(&c);
}

// The About button first, then the rows, then the import buttons, then the fields and buttons
// below, ending at exit. The table marks this chain as a ring, so exit must link back to the About
// button.
std::vector<ControlRecord *> userManagementOrder()
{
    UserManagementState &s = userManagementState;
    std::vector<ControlRecord *> order = {&s.aboutButton};
    // Row by row, not column by column: row 0's name, tessitura and delete buttons come before row
    // 1's name button.
    for (int r = 0; r < userRowCount; ++r)
        order.insert(order.end(), {&s.nameButtons[r], &s.tessituraButtons[r], &s.deleteButtons[r]});
    append(order, s.importButtons);
    order.insert(order.end(), {&s.newUserField, &s.newUserTessituraButton, &s.addUserButton,
                               &s.deletionPasswordField, &s.authorizeButton, &s.exitButton});
    return order;
}

// The whole controls array, in array order, as one chain ending in nil.
std::vector<ControlRecord *> timeLineNumbersOrder()
{
    std::vector<ControlRecord *> order;
    append(order, timeLineNumbersState.controls);
    return order;
}

// The list rows first, then the paging and screen buttons; changeUserButton is last and must end
// the chain in nil.
std::vector<ControlRecord *> lessonMenuOrder()
{
    LessonMenuState &s = lessonMenuState;
    std::vector<ControlRecord *> order;
    append(order, s.listRows);
    order.insert(order.end(), {&s.previousPageButton, &s.nextPageButton, &s.prevButton, &s.nextButton,
                               &s.startButton, &s.statisticsButton, &s.graphButton, &s.numbersButton,
                               &s.exitButton, &s.changeUserButton});
    return order;
}

std::vector<ControlRecord *> optionsOrder()
{
    OptionsScreenState &s = optionsScreen;
    std::vector<ControlRecord *> order = {&s.goButton, &s.trainingModeToggle};
    append(order, s.noteKeys); // every key, also those neither drawn nor tested
    order.insert(order.end(), {&s.exitButton, &s.changeLessonButton});
    return order;
}

std::vector<ControlRecord *> replayOptionsOrder()
{
    std::vector<ControlRecord *> order;
    append(order, replayOptions.controls);
    return order;
}

// Runs lesson one's creation against the generated data folder.
void createLessonOne()
{
    // Its set-up loads the note-key pictures: names without a window.
    userDataDirAlt = generatedData();
    // The stub ignores the picture's size and bytes and returns texture name 1 for every picture,
    // without calling GL.
    setTextureUploader([](int32_t, int32_t, int32_t, const uint8_t *) { return GLuint(1); });
    lessonOneScreenHandlers.create();
}

// The replay options' controls come from setUpReplayOptions, which runs here with lesson 3 as the
// current lesson.
void createReplayOptions()
{
    currentLesson = 3;
    setUpReplayOptions();
}

// Checked in this order in one child process, so each creation runs after the earlier rows'
// creations.
const ScreenChain chains[] = {
    {"loading", loadingScreenHandlers.create, [] { return std::vector{&loadingState.exitButton}; }, Chain::nil},
    {"unsupported", unsupportedScreenHandlers.create, [] { return std::vector{&unsupportedState.closeButton}; },
     Chain::nil},
    {"about", aboutScreenHandlers.create, [] { return std::vector{&aboutState.closeButton}; }, Chain::nil},
    {"setup", setupScreenHandlers.create,
     [] {
         SetupState &s = setupState;
         return std::vector{&s.nameField, &s.passwordField, &s.goButton, &s.exitButton};
     },
     Chain::ring},
    {"user management", userManagementScreenHandlers.create, userManagementOrder, Chain::ring},
    {"note statistics", noteStatisticsScreenHandlers.create,
     [] {
         NoteStatisticsState &s = noteStatisticsState;
         return std::vector{&s.previousButton, &s.nextButton, &s.quitButton};
     },
     Chain::nil},
    {"time-line graph", timeLineGraphScreenHandlers.create,
     [] {
         TimeLineGraphState &s = timeLineGraphState;
         return std::vector{&s.previousButton, &s.nextButton, &s.quitButton};
     },
     Chain::nil},
    // Creation order, which neither page tests in.
    {"time-line numbers", timeLineNumbersScreenHandlers.create, timeLineNumbersOrder, Chain::nil},
    {"score overview", scoreOverviewScreenHandlers.create,
     [] {
         ScoreOverviewState &s = scoreOverviewState;
         return std::vector{&s.exitButton, &s.changeButton, &s.repeatButton, &s.replayButton};
     },
     Chain::none},
    // The table's three buttons, then the overview mock's three.
    {"introduction", introLessonScreenHandlers.create,
     [] {
         IntroLessonState &s = introLesson;
         return std::vector{&s.previousPage, &s.nextPage, &s.quit, &s.mockPrev, &s.mockNext, &s.mockStartLesson};
     },
     Chain::nil},
    {"exercise", exerciseScreenHandlers.create, [] { return std::vector{&exerciseScreen.quitControl}; }, Chain::nil},
    {"lesson overview", lessonOverviewScreenHandlers.create,
     [] { return std::vector{&lessonOverviewState.startButton, &lessonOverviewState.changeButton}; }, Chain::none},
    {"exercise information", exerciseInfoScreenHandlers.create,
     [] { return std::vector{&exerciseInfoState.startButton}; }, Chain::nil},
    {"exercise sample", exerciseSampleScreenHandlers.create,
     [] { return std::vector{&exerciseSampleState.startButton}; }, Chain::nil},
    {"lesson menu", lessonMenuScreenHandlers.create, lessonMenuOrder, Chain::nil},
    {"lesson one", createLessonOne,
     [] { return std::vector{&lessonOneState.pauseControl, &lessonOneState.stopControl}; }, Chain::nil},
    {"options", createOptionsControls, optionsOrder, Chain::nil},
    {"replay options", createReplayOptions, replayOptionsOrder, Chain::none},
    {"replay", replayScreenHandlers.create,
     [] {
         ReplayScreenState &s = replayScreen;
         return std::vector{&s.quitControl, &s.pauseControl, &s.analyseCursor};
     },
     Chain::nil},
};

// The number of screens whose chain differs, each reported on stderr.
int wrongChains()
{
    // Counts screens, not links: a screen with several wrong links adds one.
    int wrong = 0;
    for (const ScreenChain &c : chains) {
        // As at start-up, before any creation.
        for (ControlRecord *r : c.order()) r->next = nullptr;
        // Creation is what must set the next links checked below.
        c.create();
        // The same addresses as before, read again after the creation.
        const std::vector<ControlRecord *> order = c.order();
        std::string fault;
        // Stops at the first wrong link, so each screen gets at most one line on stderr.
        for (size_t i = 0; i < order.size() && fault.empty(); ++i) {
            // For the setup ring of four, control 0 must link to control 1, and control 3 back to
            // nameField. For nil, only the last control expects null. For none, every index
            // expects null; for score overview, all four of its buttons must have a null next.
            ControlRecord *const expected = c.end == Chain::none || i + 1 == order.size()
                                                ? (c.end == Chain::ring ? order.front() : nullptr)
                                                : order[i + 1];
            // Compares addresses; the caption only names the control in the report.
            if (order[i]->next != expected)
                fault = "control " + std::to_string(i) + " (\"" + order[i]->caption + "\") links elsewhere";
        }
        if (!fault.empty()) {
            std::fprintf(stderr, "%s: %s\n", c.screen, fault.c_str());
            ++wrong;
        }
    }
    // Becomes the child's exit status, so any wrong screen fails the test.
    return wrong;
}

} // namespace

// Creations run in a child, so the state they set up stays out of the other tests in this binary.
TEST(ScreenChains, EveryScreenLinksItsControlsInItsOrder)
{
    generatedData(); // made here, where a failure is reported
    // resetToolkitState runs first in the child, so the chains start from the toolkit's reset
    // state.
    EXPECT_EXIT(
        {
            resetToolkitState();
            _exit(wrongChains());
        },
        ::testing::ExitedWithCode(0), "");
}
