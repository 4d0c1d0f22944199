// Screen 17: the lesson-one screen and the Images36 pack.
#include "lessons/lesson_one_screen.h"

#include <algorithm>
#include <iterator>

#include "frame/input_template.h"
#include "base/shared.h"
#include "frame/text.h"
#include "frame/texture_pack.h"

// Holds the two controls and the input fields that lessonOneInput points at.
LessonOneState lessonOneState;
static int32_t lessonScreenFont = font9By15;

// Texture names from the Images36 pack, filled by loadImages36Step and zeroed by forgetImages36.
GLuint noteKeyPictures[images36SmallPictures];
GLuint optionsBackdrop = 0;
// Set by the last load step; while it is true, loadImages36Step does nothing, so repeated set-ups
// load the pack once.
static bool images36Done = false;

constexpr int32_t pauseAction = 12;
constexpr int32_t stopAction = 14;

// Test order: Stop before Pause.
static TemplateControl lessonOneControls[] = {
    {.control = &lessonOneState.stopControl, .leftReleaseCode = stopAction,
     .releaseHint = "Release Button to quit exercise", .clickHint = "Click to finish exercise"},
    {.control = &lessonOneState.pauseControl, .leftReleaseCode = pauseAction,
     .releaseHint = "Release Button to continue exercise", .clickHint = "Click to continue exercise"},
};

// The handlers act in state 0, the only state the screen has; its actions
// are recorded but never run.
static ScreenInput lessonOneInput = {
    .controls = lessonOneControls,
    .pending = &lessonOneState.pendingAction,
    .deferred = &lessonOneState.deferredAction,
    .phase = &lessonOneState.phase,
    .runningPhase = 0,
};

bool images36Loaded() { return images36Done; }

void forgetImages36()
{
    // Only the names and the flag are reset, so the next load starts again from step 0 and reopens
    // the pack.
    std::fill(std::begin(noteKeyPictures), std::end(noteKeyPictures), 0u);
    optionsBackdrop = 0;
    images36Done = false;
}

bool loadImages36Step(int32_t step)
{
    // Steps must run in order from 0. Step 0 opens the pack, steps 1..images36SmallPictures read
    // the small pictures in pack order, the next reads the options backdrop, and the one after
    // closes the pack and marks it done. Only that last step, or an already finished pack, returns
    // true; any other step number does nothing and returns false.
    if (images36Done) return true;
    if (step == 0) {
        openTexturePack(userDataDirAlt + "images.prod\\Images36");
    } else if (step >= 1 && step <= images36SmallPictures) {
        noteKeyPictures[step - 1] = loadNextTexture(images36PictureSize, images36PictureSize, 0, 1);
    } else if (step == images36SmallPictures + 1) {
        optionsBackdrop = loadNextTexture(optionsBackdropSize, optionsBackdropSize, 0, 1);
    } else if (step == images36SmallPictures + 2) {
        closeTexturePack();
        images36Done = true;
        return true;
    }
    return false;
}

void setUpLessonOneScreen()
{
    // Phase 0 is the only state, and the controls are rebuilt on each call.
    lessonOneState.phase = 0;
    initControl(&lessonOneState.pauseControl,
                {.kind = kindPushButton, .left = 700, .right = 785, .bottom = 40, .top = 60, .value = 1,
                 .caption = "Pause"});
    initControl(&lessonOneState.stopControl,
                {.kind = kindPushButton, .left = 640, .right = 689, .bottom = 40, .top = 60, .value = 1,
                 .caption = "Stop"});
    // The chain runs in creation order, the reverse of the table's.
    linkControlChain({&lessonOneState.pauseControl, &lessonOneState.stopControl});
    lessonScreenFont = font9By15;
    // Runs every load step in this one call, stopping at the first step that returns true.
    for (int32_t step = 0; !loadImages36Step(step); ++step) {
    }
}

static void lessonOneKeyboard(unsigned char key, int x, int y) { templateKeyboard(lessonOneInput, key, x, y); }
static void lessonOneSpecialKey(int key, int x, int y) { templateSpecialKey(lessonOneInput, key, x, y); }
static void lessonOneMouse(int button, int state, int x, int y) { templateMouse(lessonOneInput, button, state, x, y); }
static void lessonOneMotion(int x, int y) { templateMotion(lessonOneInput, x, y); }
static void lessonOnePassiveMotion(int x, int y) { templatePassiveMotion(lessonOneInput, x, y); }
static void drawLessonOneControls() { templateDrawControls(lessonOneInput); }
static void displayLessonOneScreen() {} // state 0: no drawing, no buffer swap

const ScreenHandlers lessonOneScreenHandlers = {
    .create = setUpLessonOneScreen,
    .keyboard = lessonOneKeyboard,
    .specialKey = lessonOneSpecialKey,
    .mouse = lessonOneMouse,
    .motion = lessonOneMotion,
    .passiveMotion = lessonOnePassiveMotion,
    .drawControls = drawLessonOneControls,
    .handleAction = nullptr,
    .display = displayLessonOneScreen,
    .input = &lessonOneInput,
};
