// Screen 1: unsupported sound input device.
#include "app/unsupported_screen.h"

#include "frame/control_drawing.h"
#include "frame/input_template.h"
#include "frame/layered_frame.h"
#include "frame/message_panel.h"
#include "frame/picture_catalogue.h"
#include "frame/screen_frame.h"
#include "base/shared.h"
#include "base/small_routines.h"
#include "frame/text.h"
#include "platform/paths.h"

// Shared state of the screen, read by the input template through unsupportedInput.
UnsupportedState unsupportedState;

static int32_t unsupportedFont = font9By15;

// The close button's left-release code. No return code is given here, unlike the About screen.
constexpr int32_t closeAction = 25;

// Any other code is ignored. Close settles the button and hands over to the quit screen.
static void unsupportedAction(int32_t code)
{
    if (code != closeAction)
        return;
    finishButtonAction(unsupportedState.closeButton);
    currentScreen = quitScreenId; // the next frame ends the program normally
}

static TemplateControl unsupportedControls[] = {
    {.control = &unsupportedState.closeButton, .leftReleaseCode = closeAction,
     .releaseHint = "Release Button to terminate program", .clickHint = "Click to terminate program"},
};

// No key help and no return help are set, so no keyboard hint text is supplied.
static ScreenInput unsupportedInput = {
    .controls = unsupportedControls,
    .pending = &unsupportedState.pendingAction,
    .deferred = &unsupportedState.deferredAction,
    .phase = &unsupportedState.phase,
    .runningPhase = 1,
    .frameCounter = &unsupportedState.frameCounter,
    .action = unsupportedAction,
};

static void createUnsupportedControls()
{
    unsupportedState.phase = 0;
    // The button sits at x 130, just below the "Exit " text that the display draws at height 290.
    initControl(&unsupportedState.closeButton,
                {.kind = kindPushButton, .left = 130, .right = 179, .bottom = 268, .top = 286, .value = 1,
                 .caption = "Close"});
    unsupportedFont = font9By15;
}

static void unsupportedKeyboard(unsigned char key, int x, int y) { templateKeyboard(unsupportedInput, key, x, y); }
static void unsupportedSpecialKey(int key, int x, int y) { templateSpecialKey(unsupportedInput, key, x, y); }
static void unsupportedMouse(int button, int state, int x, int y)
{
    templateMouse(unsupportedInput, button, state, x, y);
}
static void unsupportedMotion(int x, int y) { templateMotion(unsupportedInput, x, y); }
static void unsupportedPassiveMotion(int x, int y) { templatePassiveMotion(unsupportedInput, x, y); }
static void drawUnsupportedControls() { drawControl(&unsupportedState.closeButton); }
static void handleUnsupportedAction() { templateHandleAction(unsupportedInput); }

// The screen comes before the loading screen has read any picture: it reads
// the logo animation and the message panel's icons itself, from the packs
// the loading screen reads them from, when the data folder holds both. A
// folder without them leaves the texture names unfilled, and the two places
// show plain quads.
static void loadFramePicturesWhenPresent()
{
    // A nonzero first texture name means the frame animation is already read, so a later setup
    // frame does not read it twice.
    if (frameAnimationTextures[0] != 0) return;
    // Both packs must exist. If either one is missing, the function returns before reading
    // anything, so the two pictures load together or not at all.
    for (const char *pack : {"Images8", "Images9"})
        if (!fileExists(resolveDataPath(imagesDir + pack))) return;
    loadFrameAnimationPictures();
    // The same Images9 steps, 304 to 319, that the loading screen's first frame reads.
    for (int32_t step = 304; step <= 319; ++step) loadImages9Step(step);
}

// The phase-0 frame reads the pictures before any frame draws with them, and it draws nothing
// itself.
static void displayUnsupportedScreen()
{
    if (unsupportedState.phase == 0) {
        clearScreenMessages();
        loadFramePicturesWhenPresent();
        unsupportedState.phase = 1;
        return;
    }
    if (templateHasAction(unsupportedInput))
        handleUnsupportedAction();

    ImmediateDraw &d = beginScreenLayers();
    d.frameAnimation(unsupportedState.frameCounter / 5);
    d.colour(0, 0, 0, 0.4f);
    // Every line uses the normal font at x 130; only the height differs.
    const auto text = [&d](const char *s, double y) { d.text(DrawnText::normal, unsupportedFont, s, 130, y); };
    text("Sorry", 620);
    text("Your sound input device is not supported", 420);
    text("Try using a different input source from the System Preferences --> Sound --> Input", 400);
    text("Exit ", 290);
    // The panel shows alertIcon, where the About screen passes 3.
    endScreenLayers(d, alertIcon, "Sorry, we can not continue");

    endScreenFrame(unsupportedState.frameCounter, 190);
}

// The create procedure resets the phase, so each visit starts with the setup frame again.
const ScreenHandlers unsupportedScreenHandlers = {
    .create = createUnsupportedControls,
    .keyboard = unsupportedKeyboard,
    .specialKey = unsupportedSpecialKey,
    .mouse = unsupportedMouse,
    .motion = unsupportedMotion,
    .passiveMotion = unsupportedPassiveMotion,
    .drawControls = drawUnsupportedControls,
    .handleAction = handleUnsupportedAction,
    .display = displayUnsupportedScreen,
    .input = &unsupportedInput,
};
