// Screen 4: About.
#include "app/about_screen.h"

#include <GL/gl.h>

#include "frame/control_drawing.h"
#include "frame/gl_draw.h"
#include "frame/input_template.h"
#include "frame/layered_frame.h"
#include "app/loading_screen.h"
#include "frame/message_panel.h"
#include "frame/screen_frame.h"
#include "base/shared.h"
#include "base/small_routines.h"
#include "frame/text.h"

// Shared state of the screen; the input template reaches its pending and deferred actions, phase
// and frame counter through the pointers in aboutInput.
AboutState aboutState;

// Set again to the same font by each call of the create procedure.
static int32_t aboutFont = font9By15;

// The close button carries this code both on a left-button release and as its return code, so the
// mouse and the Return key end in the same action.
constexpr int32_t closeAction = 25;

// Ignores every code but closeAction; on close it settles the button, then leaves the screen.
static void aboutAction(int32_t code)
{
    if (code != closeAction)
        return;
    finishButtonAction(aboutState.closeButton);
    // Takes back the keyboard focus that the setup frame gave the close button.
    setKeyboardFocus(nullptr);
    aboutState.phase = 0; // the next visit sets the screen up again
    // Control goes back to the user management screen on the next frame.
    currentScreen = userManagementScreenId;
}

static TemplateControl aboutControls[] = {
    {.control = &aboutState.closeButton, .leftReleaseCode = closeAction,
     .releaseHint = "Release Button to return to the User selection dialog",
     .clickHint = "Click to return to the User selection dialog", .returnCode = closeAction},
};

// The running phase 1 matches the phase that the setup frame sets.
static ScreenInput aboutInput = {
    .controls = aboutControls,
    .pending = &aboutState.pendingAction,
    .deferred = &aboutState.deferredAction,
    .phase = &aboutState.phase,
    .runningPhase = 1,
    .frameCounter = &aboutState.frameCounter,
    .keyHelp = {"Click \"Quit\" or hit <Return>", "to return", nullptr},
    .returnHelp = {"Click \"Quit\" to return", nullptr, nullptr},
    .action = aboutAction,
};

// Phase 0 makes the next display frame do the setup work instead of drawing.
static void createAboutControls()
{
    aboutState.phase = 0;
    initControl(&aboutState.closeButton,
                {.kind = kindPushButton, .left = 580, .right = 643, .bottom = 158, .top = 176, .value = 1,
                 .caption = "Close"});
    aboutFont = font9By15;
}

static void aboutKeyboard(unsigned char key, int x, int y) { templateKeyboard(aboutInput, key, x, y); }
static void aboutSpecialKey(int key, int x, int y) { templateSpecialKey(aboutInput, key, x, y); }
static void aboutMouse(int button, int state, int x, int y) { templateMouse(aboutInput, button, state, x, y); }
static void aboutMotion(int x, int y) { templateMotion(aboutInput, x, y); }
static void aboutPassiveMotion(int x, int y) { templatePassiveMotion(aboutInput, x, y); }
static void drawAboutControls() { drawControl(&aboutState.closeButton); }
static void handleAboutAction() { templateHandleAction(aboutInput); }

// A frame in phase 0 clears the messages, focuses the close button and draws nothing. Later frames
// first run any waiting action and then draw.
static void displayAboutScreen()
{
    if (aboutState.phase == 0) {
        clearScreenMessages();
        setKeyboardFocus(&aboutState.closeButton);
        aboutState.phase = 1;
        return;
    }
    if (templateHasAction(aboutInput))
        handleAboutAction();

    ImmediateDraw &d = beginScreenLayers();
    // The logo picture changes once every five frames, so a frame counter of 12 shows picture 2.
    d.frameAnimation(aboutState.frameCounter / 5);
    d.colour(0, 0, 0, 0.4f);
    d.text(DrawnText::large, aboutFont, "Tarnova", 130, 680);
    drawTitleRule(d);
    drawInfoPanel(aboutFont, "About", d);
    drawVersionLines(aboutFont, d);
    drawControlBox(aboutFont, "Close About-Box .........", d);
    endScreenLayers(d, 3, "About Tarnova");

    endScreenFrame(aboutState.frameCounter, 190);
}

const ScreenHandlers aboutScreenHandlers = {
    .create = createAboutControls,
    .keyboard = aboutKeyboard,
    .specialKey = aboutSpecialKey,
    .mouse = aboutMouse,
    .motion = aboutMotion,
    .passiveMotion = aboutPassiveMotion,
    .drawControls = drawAboutControls,
    .handleAction = handleAboutAction,
    .display = displayAboutScreen,
    .input = &aboutInput,
};
