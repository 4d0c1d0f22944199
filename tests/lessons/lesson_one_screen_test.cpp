/*
 * Checks how the lesson-one screen is set up and how it takes input. The test first checks that
 * setup exits with a stop code when the data folder holds no pack. It then loads the pack once
 * through an uploader that records each texture, and checks that starting the screen again uploads
 * nothing. Last, it checks that the screen's buttons show their hints and record a pending action
 * that nothing runs. The fixture restores the data folder, the current screen, the uploader, the
 * loaded pack and the action fields after each test.
 */
#include <vector>

#include "app/screen_table.h"
#include "common/generated_data.h"
#include "frame/message_panel.h"
#include "base/shared.h"
#include "frame/texture_pack.h"
#include "lessons/lesson_fixture.h"
#include "lessons/lesson_one_screen.h"

namespace {

struct Upload {
    int32_t width, height;
    std::vector<uint8_t> rgba;
};
std::vector<Upload> uploads;

// Stands in for the texture uploader: it copies w*h*4 RGBA bytes and returns the upload count, so
// the names run 1, 2, 3… in upload order. The cast to size_t is applied before multiplying so the
// byte count is computed in size_t rather than int32_t.
GLuint recordUpload(int32_t w, int32_t h, int32_t, const uint8_t *rgba)
{
    uploads.push_back({w, h, std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(w) * h * 4)});
    return static_cast<GLuint>(uploads.size());
}

// The test loads Images36 through a recording uploader: its fake names must
// not be taken for the pack by the tests after it, which draw the real one.
struct LessonOneScreen : ::testing::Test {
    // Captured when the fixture is built, before the test body changes the globals, and put back
    // in TearDown.
    const std::string savedDataDir = userDataDirAlt;
    const int32_t savedScreen = currentScreen;
    void TearDown() override
    {
        setTextureUploader(nullptr);
        forgetImages36();
        // The test leaves pendingAction at 14, so it must be cleared for the tests that follow.
        lessonOneState.pendingAction = lessonOneState.deferredAction = 0;
        resetMessageState();
        userDataDirAlt = savedDataDir;
        currentScreen = savedScreen;
    }
};

} // namespace

TEST_F(LessonOneScreen, SetUpLoadsImages36OnceAndTheScreenStaysInState0)
{
    // With this style, the death test's child process re-runs the test binary instead of forking
    // the current process.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string data = generatedData();
    const ScreenHandlers *screen = screenHandlersFor(lessonOneScreenId);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->create, &setUpLessonOneScreen);

    userDataDirAlt = privateFolder("nopack");
    // The expected exit code is the stop number modulo 250, and stderr must contain the stop
    // number.
    EXPECT_EXIT(setUpLessonOneScreen(), testing::ExitedWithCode(4253 % 250), "stopNumber=4253 ");

    userDataDirAlt = data;
    uploads.clear();
    setTextureUploader(recordUpload);
    setUpLessonOneScreen();
    // 109 uploads are the 108 key pictures at 128x128 plus one 512-wide backdrop.
    ASSERT_EQ(uploads.size(), 109u);
    for (size_t k = 0; k < 108; ++k) {
        EXPECT_EQ(uploads[k].width, 128);
        EXPECT_EQ(uploads[k].height, 128);
    }
    EXPECT_EQ(uploads[108].width, 512);
    // Because recordUpload returns 1-based counts, key picture k gets name k+1 and the backdrop
    // gets 109.
    EXPECT_EQ(noteKeyPictures[0], 1u);
    EXPECT_EQ(noteKeyPictures[107], 108u);
    EXPECT_EQ(optionsBackdrop, 109u);
    EXPECT_NE(uploads[0].rgba, uploads[49].rgba); // C2 at rest and chosen
    EXPECT_NE(uploads[0].rgba, uploads[1].rgba);  // C2 and C#2 are told apart
    EXPECT_TRUE(images36Loaded());

    setUpLessonOneScreen(); // a lesson start: nothing is loaded again
    // Detaching the uploader here means the count checked next shows that the second setup
    // uploaded nothing.
    setTextureUploader(nullptr);
    EXPECT_EQ(uploads.size(), 109u);
    EXPECT_EQ(lessonOneState.phase, 0);
    EXPECT_EQ(lessonOneState.pauseControl.caption, "Pause");
    EXPECT_EQ(lessonOneState.stopControl.caption, "Stop");

    // The buttons are hit-tested, but no action ever runs.
    currentScreen = lessonOneScreenId;
    // Both points are 50 pixels above the window's bottom; x 660 and x 740 fall on different
    // buttons, as the two hints show.
    screen->passiveMotion(660, windowHeight - 50);
    EXPECT_EQ(hintLine, "Click to finish exercise");
    screen->passiveMotion(740, windowHeight - 50);
    EXPECT_EQ(hintLine, "Click to continue exercise");
    // A press and then a release at the same point records action 14, and drawing a frame leaves
    // it and the phase unchanged.
    screen->mouse(0, 0, 660, windowHeight - 50);
    screen->mouse(0, 1, 660, windowHeight - 50);
    EXPECT_EQ(lessonOneState.pendingAction, 14);
    screen->display();
    EXPECT_EQ(lessonOneState.pendingAction, 14);
    EXPECT_EQ(currentScreen, lessonOneScreenId);
    EXPECT_EQ(lessonOneState.phase, 0);
}
