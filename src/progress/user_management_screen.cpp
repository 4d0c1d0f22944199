// Screen 3: user management.
#include "progress/user_management_screen.h"

#include "lessons/lesson_menu_screen.h"

#include <GL/freeglut.h>

#include <vector>

#include "frame/control_drawing.h"
#include "frame/file_dialogs.h"
#include "frame/gl_draw.h"
#include "frame/input_template.h"
#include "frame/layered_frame.h"
#include "frame/message_panel.h"
#include "frame/screen_frame.h"
#include "base/shared.h"
#include "base/small_routines.h"
#include "frame/text.h"
#include "frame/text_field.h"
#include "frame/timer.h"
#include "store/user_actions.h"
#include "store/password.h"
#include "store/statistics_file.h"
#include "store/store_io.h"
#include "store/time_line.h"
#include "store/users_file.h"

// userManagementState holds every control of the screen plus its phase, pending and deferred
// action, and frame counter. userManagementInput reaches these through pointers, so the template
// routines and this file share one copy.
UserManagementState userManagementState;

// Read by drawUserManagementFrame for every label. createUserManagementControls sets it back to
// font9By15.
static int32_t userManagementTextFont = font9By15;
// When now or chooseImportFile is set, it replaces the GLUT clock or the file chooser. Otherwise
// delOrAddClock and importIntoRow use glutGet and chooseMidiOrKaraokeFile.
UserManagementHooks userManagementHooks;

// The double-click guard of Del and Add (see userManagementMouse).
constexpr int32_t doubleClickMs = 500;
// All three flags are cleared in createUserManagementControls, so the first Del or Add after the
// screen is built is never held back.
static bool delOrAddActed = false;       // a Del or Add action ran on this screen
static int32_t lastDelOrAddActionMs = 0; // ... at this time
static bool ignoringRelease = false;     // the release of an ignored press is ignored too

// phase 0 makes the next displayUserManagementScreen call run the setup step, which then sets
// phase to this value. delOrAddTooSoon only guards presses in this phase.
constexpr int32_t runningState = 2;
// These ids go into the fields' TemplateControl id. They are compared with activeFieldId and the
// fieldId passed to finishFieldEdit and userManagementAcceptKey.
constexpr int32_t newUserFieldId = 1;
constexpr int32_t passwordFieldId = 3;

// Action codes; r is the row 1..6.
constexpr int32_t openRowListBase = 9;   // + r: row r's tessitura list
// userManagementAction treats 10..16 as list openers: 10..15 for rows 1..6, and 16 for the new
// user. Start codes are 17..22, so sharing 16 with startUserBase does not overlap.
constexpr int32_t openNewUserList = 16;
constexpr int32_t startUserBase = 16;    // + r
// Delete codes are 23..28, Add is 29, and Import codes are 31..36. Each range is decoded in
// userManagementAction by subtracting its base: 25 gives deleteRow(3).
constexpr int32_t deleteUserBase = 22;   // + r
constexpr int32_t addUserAction = 29;
constexpr int32_t importBase = 30;       // + r
constexpr int32_t authorizeAction = 38;
constexpr int32_t exitAction = 40;
constexpr int32_t aboutAction = 42;
constexpr int32_t editNewUserAction = 43;
constexpr int32_t editPasswordAction = 45;

// Passed to openPopupList as the list id and matched in applyTessituraChoice and
// beforeCloseByClick. Any id in 1..6 is taken as a row number instead.
constexpr int32_t newUserListId = 7; // lists 1..6 are the rows'

// alertKind follow-ups of this screen.
constexpr int32_t alertOpensNewUser = 1;
// userManagementAlertFollowUp turns these alert kinds into editNewUserAction and
// editPasswordAction. The alerts in startUser, addNewUser, deleteRow and toggleAuthorization lead
// straight into editing a field.
constexpr int32_t alertOpensPassword = 3;

// Prompts for field edits started by Up or Down in startFieldFromKey. Edits started by a click use
// the longer prompts in userManagementAction.
static const char *const newUserPrompt = "Type a User Name";
static const char *const passwordKeyPrompt = "Type the HarrowdeenAdmin Password";

// Row 1 sits at bottom 568 and each later row is 22 pixels lower, so row 6 is at 458. The
// 18-pixel-high buttons leave a 4-pixel gap between rows.
static int32_t rowBottom(int r) { return 568 - 22 * (r - 1); }

// ---- input description -------------------------------------------------------

// The table, in test order (describeControls).
static std::vector<TemplateControl> describeControls();
// Built once during static initialisation. It stores only addresses of userManagementState
// members, so later initControl calls change the controls it points at without rebuilding it.
static const std::vector<TemplateControl> userManagementControls = describeControls();

// Fields with passwordFieldId are checked with the password rule, and every other field with the
// name rule.
static bool userManagementAcceptKey(int32_t fieldId, unsigned char key, const std::string &caption)
{
    return nameOrPasswordKeyAccepted(key, fieldId == passwordFieldId, caption);
}

// Returns 0 for any other alert kind, which starts no action after the alert.
static int32_t userManagementAlertFollowUp(int32_t kind)
{
    if (kind == alertOpensNewUser)
        return editNewUserAction;
    if (kind == alertOpensPassword)
        return editPasswordAction;
    return 0;
}

static void userManagementSpecialKeyOwn(int32_t key);
static void applyTessituraChoice(int32_t listId, int32_t item);
static void beforeCloseByClick();
static void finishFieldEdit(int32_t fieldId, const std::string &value, unsigned char lastKey);
static void userManagementAction(int32_t code);

// Ties the control table, this screen's state and the callbacks below into the template.
// templateKeyboard, templateMouse and templateHandleAction drive the screen through it and call
// back into this file.
static ScreenInput userManagementInput = {
    .controls = userManagementControls,
    .pending = &userManagementState.pendingAction,
    .deferred = &userManagementState.deferredAction,
    .phase = &userManagementState.phase,
    .runningPhase = runningState,
    .frameCounter = &userManagementState.frameCounter,
    .keyHelp = {"Click a name or hit <Return> to start,", "or click in the field NewUser", "or \"Exit\" to quit the program"},
    .returnHelp = {"Click a name to start,", "or click in the field NewUser", "or \"Exit\" to quit the program"},
    .alertFollowUp = userManagementAlertFollowUp,
    .acceptKey = userManagementAcceptKey,
    .ownSpecialKey = userManagementSpecialKeyOwn,
    .applyPopupChoice = applyTessituraChoice,
    .beforeCloseByClick = beforeCloseByClick,
    .finishEdit = finishFieldEdit,
    .action = userManagementAction,
};

// The table lists About first, then name, tessitura and Del for each row, then all six Import
// buttons, then the lower controls. Tessitura openers act on the press (leftPressCode), so their
// list opens at once. Every other control acts on release. Only the name buttons, Add and
// Authorize carry a returnCode for the Return key.
static std::vector<TemplateControl> describeControls()
{
    std::vector<TemplateControl> rows;
    auto add = [&rows](const TemplateControl &row) { rows.push_back(row); };
    add({.control = &userManagementState.aboutButton, .leftReleaseCode = aboutAction,
         .releaseHint = "Release Button to display About-Info", .clickHint = "Click to display About Info"});
    for (int r = 1; r <= userRowCount; ++r) {
        add({.control = &userManagementState.nameButtons[r - 1], .leftReleaseCode = startUserBase + r,
             .releaseHint = "Release Button to start lesson with this user",
             .clickHint = r == 1 ? "Click to start the lessons with this user"
                                 : "Click to start the lessons with this User",
             .returnCode = startUserBase + r});
        add({.control = &userManagementState.tessituraButtons[r - 1], .leftPressCode = openRowListBase + r,
             .releaseHint = "Release Button to set Tessitura for this user",
             .clickHint = "Click to set the Tessitura for this User"});
        add({.control = &userManagementState.deleteButtons[r - 1], .leftReleaseCode = deleteUserBase + r,
             .releaseHint = "Release Button to delete this user", .clickHint = "Click to delete this User"});
    }
    // The Import buttons are added in a second loop so that they follow all the rows in test
    // order.
    for (int r = 1; r <= userRowCount; ++r)
        add({.control = &userManagementState.importButtons[r - 1], .leftReleaseCode = importBase + r,
             .releaseHint = "Release Button to import statistics for this user",
             .clickHint = "Click to import statistics for this User"});
    add({.control = &userManagementState.newUserField, .leftReleaseCode = editNewUserAction,
         .releaseHint = "Release Button to clear the field and enter a new user name",
         .clickHint = "Click to enter a new user name"});
    add({.control = &userManagementState.newUserTessituraButton, .leftPressCode = openNewUserList,
         .releaseHint = "Release Button to set Tessitura for the new user",
         .clickHint = "Click to set the Tessitura for the new User"});
    add({.control = &userManagementState.addUserButton, .leftReleaseCode = addUserAction,
         .releaseHint = "Release Button to add the new user to the selection list",
         .clickHint = "Click to add the new user to the selection list", .returnCode = addUserAction});
    add({.control = &userManagementState.deletionPasswordField, .leftReleaseCode = editPasswordAction,
         .releaseHint = "Release Button to enter the password for user deletions",
         .clickHint = "Click to clear and set the user deletion password"});
    add({.control = &userManagementState.authorizeButton, .leftReleaseCode = authorizeAction,
         .releaseHint = "Release Button to authorize/deauthorize user deletion",
         .clickHint = "Click to activate/deactivate the authorization for user deletion",
         .returnCode = authorizeAction});
    add({.control = &userManagementState.exitButton, .leftReleaseCode = exitAction,
         .releaseHint = "Release Button to exit the program", .clickHint = "Click to exit the program"});
    return rows;
}

// ---- controls ------------------------------------------------------------------

// The rows of users (made again after a deletion): the ring in the table's
// order is linked again, as a row made anew starts alone.
static void buildUserRows()
{
    // Rows whose record key is 0 are free. They get empty name and tessitura captions but still
    // have live buttons.
    for (int r = 1; r <= userRowCount; ++r) {
        const UserRecord &user = userRecords[r - 1];
        const int32_t bottom = rowBottom(r), top = bottom + 18;
        // initControl is called again on the same records, so after a deletion every row's caption
        // is refreshed from userRecords.
        initControl(&userManagementState.nameButtons[r - 1],
                    {.kind = kindPushButton, .left = 130, .right = 390, .bottom = bottom, .top = top, .value = 1,
                     .caption = user.key != 0 ? user.name : ""});
        initControl(&userManagementState.tessituraButtons[r - 1],
                    {.kind = kindPopupOpener, .left = 500, .right = 572, .bottom = bottom, .top = top, .value = 1,
                     .caption = user.key != 0 ? tessituraName(user.tessitura) : ""});
        initControl(&userManagementState.deleteButtons[r - 1],
                    {.kind = kindPushButton, .left = 620, .right = 657, .bottom = bottom, .top = top, .value = 1,
                     .caption = "Del"});
    }
    for (int r = 1; r <= userRowCount; ++r) {
        const int32_t bottom = rowBottom(r), top = bottom + 18;
        initControl(&userManagementState.importButtons[r - 1],
                    {.kind = kindPushButton, .left = 720, .right = 787, .bottom = bottom, .top = top, .value = 1,
                     .caption = "Import"});
    }
    linkTableChain(userManagementInput, ChainEnd::ring);
}

// The fixed controls are created first, then the rows. After that the limits and password binding
// are set on the fields that initControl has just made.
static void createUserManagementControls()
{
    initControl(&userManagementState.aboutButton,
                {.kind = kindPushButton, .left = 620, .right = 683, .bottom = 680, .top = 698, .value = 1,
                 .caption = "About"});
    initControl(&userManagementState.newUserField,
                {.id = newUserFieldId, .kind = kindTextField, .left = 130, .right = 390, .bottom = 388, .top = 406,
                 .value = 1});
    initControl(&userManagementState.newUserTessituraButton,
                {.kind = kindPopupOpener, .left = 500, .right = 572, .bottom = 388, .top = 406, .value = 1,
                 .caption = "high"});
    initControl(&userManagementState.addUserButton,
                {.kind = kindPushButton, .left = 620, .right = 657, .bottom = 388, .top = 406, .value = 1,
                 .caption = "Add"});
    initControl(&userManagementState.deletionPasswordField,
                {.id = passwordFieldId, .kind = kindPasswordField, .left = 130, .right = 470, .bottom = 344, .top = 362,
                 .value = 1});
    initControl(&userManagementState.authorizeButton,
                {.kind = kindPushButton, .left = 500, .right = 609, .bottom = 344, .top = 362, .value = 1,
                 .caption = "Authorize"});
    initControl(&userManagementState.exitButton,
                {.kind = kindPushButton, .left = 620, .right = 669, .bottom = 158, .top = 176, .value = 1,
                 .caption = "Exit"});
    buildUserRows(); // last: it links the ring of them all
    // The users file keeps 40 characters of a name and of the password.
    userManagementState.newUserField.editLimit = maxNameLength;
    userManagementState.deletionPasswordField.editLimit = maxNameLength;
    // The password field's plainValue points at deletionPasswordText. That is the text
    // toggleAuthorization compares, and closeLine redraws it as one '*' per character.
    userManagementState.deletionPasswordField.plainValue = &userManagementState.deletionPasswordText;
    delOrAddActed = false;
    ignoringRelease = false;
    userManagementTextFont = font9By15;
    // phase 0 makes the next display call run the setup step instead of drawing.
    userManagementState.phase = 0;
}

// ---- input ----------------------------------------------------------------------

// A double click on Del or Add is one action: a press of either within
// 500 ms of the last Del or Add action is ignored, with its release (the row
// below moves up under the pointer after a delete; the name stays in the field
// after an add).

static int32_t delOrAddClock()
{
    // Milliseconds from the hook when it is set, otherwise from GLUT's elapsed time.
    return userManagementHooks.now != nullptr ? userManagementHooks.now() : glutGet(GLUT_ELAPSED_TIME);
}

static void noteDelOrAddAction()
{
    delOrAddActed = true;
    // Every Del or Add action stamps the time, whether or not it changed anything, so the guard
    // covers refused attempts too.
    lastDelOrAddActionMs = delOrAddClock();
}

// True when a press now would act on a button the template reaches (no alert,
// list or editing in the way) and comes too soon after the last Del or Add.
static bool delOrAddTooSoon()
{
    // The guard only applies while the running screen would pass the press to its buttons. For
    // example, if Del acted at 1000 ms, a press at 1400 ms is too soon (400 < 500), while one at
    // 1500 ms is not.
    if (userManagementState.phase != runningState || alertShown() || popupOpen || textEditActive || !delOrAddActed)
        return false;
    return delOrAddClock() - lastDelOrAddActionMs < doubleClickMs;
}

static bool isDelOrAddAt(int x, int y)
{
    // The Add button and any of the six Del buttons count.
    if (controlContains(userManagementState.addUserButton, x, y))
        return true;
    for (const ControlRecord &c : userManagementState.deleteButtons)
        if (controlContains(c, x, y))
            return true;
    return false;
}

static void userManagementKeyboard(unsigned char key, int x, int y)
{
    // Add has a returnCode, so Return on a focused Add button would add the same name again. That
    // is guarded like a mouse press. Del has no returnCode and needs no such check.
    if (key == keyReturn && keyboardFocus == &userManagementState.addUserButton && delOrAddTooSoon())
        return;
    templateKeyboard(userManagementInput, key, x, y);
}
static void userManagementSpecialKey(int key, int x, int y) { templateSpecialKey(userManagementInput, key, x, y); }
static void userManagementMouse(int button, int state, int x, int y)
{
    // state 1 is the release. Only the one release that follows a swallowed press is dropped, and
    // the flag is cleared with it.
    if (ignoringRelease && state == 1) {
        ignoringRelease = false;
        return;
    }
    // A left-button press (button 0, state 0) over Del or Add that comes too soon is swallowed,
    // and its matching release is marked to be swallowed too.
    if (button == 0 && state == 0 && isDelOrAddAt(x, y) && delOrAddTooSoon()) {
        ignoringRelease = true;
        return;
    }
    templateMouse(userManagementInput, button, state, x, y);
}
static void userManagementMotion(int x, int y)
{
    // Drag motion between a swallowed press and its release is kept from the template as well.
    if (ignoringRelease)
        return;
    templateMotion(userManagementInput, x, y);
}
static void userManagementPassiveMotion(int x, int y) { templatePassiveMotion(userManagementInput, x, y); }

// Returns 1..6 when a name button has the keyboard focus, or 0 when the focus is anywhere else.
static int focusedNameRow()
{
    for (int r = 1; r <= userRowCount; ++r)
        if (keyboardFocus == &userManagementState.nameButtons[r - 1])
            return r;
    return 0;
}

// Closes the edited line without taking its value over.
static void closeLine()
{
    // The control goes back to idle. Only the password field has its displayed caption rebuilt
    // from the held text.
    if (editedControl != nullptr)
        editedControl->state = stateIdle;
    // Text typed into the password field since its editing began is dropped:
    // the field shows the held value again.
    if (editedControl == &userManagementState.deletionPasswordField)
        userManagementState.deletionPasswordField.caption = std::string(userManagementState.deletionPasswordText.size(), '*');
}

static void stopEditingAndFocus(ControlRecord *focus)
{
    // closeLine runs first because it reads editedControl to decide whether to restore the
    // password caption.
    closeLine();
    cancelTextEdit();
    setKeyboardFocus(focus);
    promptLine.clear();
    // Clearing pendingAction drops any action the template had queued for this key.
    userManagementState.pendingAction = 0;
}

static void startFieldFromKey(ControlRecord *field)
{
    // startFieldEditAtEnd returns an action code, and the template runs it as the pending action.
    userManagementState.pendingAction =
        startFieldEditAtEnd(field, field == &userManagementState.newUserField ? newUserPrompt : passwordKeyPrompt);
}

// Up and Down walk the name buttons and the two fields.
static void userManagementSpecialKeyOwn(int32_t key)
{
    // All other special keys are left to templateSpecialKey.
    if (key != keyUp && key != keyDown)
        return;
    const bool up = key == keyUp;
    // Outside editing, the keys walk one cycle: rows 1..6, the new user field, the password field,
    // and back to row 1. Up walks it backwards.
    if (!textEditActive) {
        const int r = focusedNameRow();
        if (r == 1 && up) {
            startFieldFromKey(&userManagementState.deletionPasswordField);
        } else if (r == userRowCount && !up) {
            startFieldFromKey(&userManagementState.newUserField);
        } else {
            // With no name focused, r is 0 and either key lands on row 1. With row 3 focused, Up
            // gives row 2 and Down gives row 4.
            const int target = r == 0 ? 1 : (up ? r - 1 : r + 1);
            setKeyboardFocus(&userManagementState.nameButtons[target - 1]);
            promptLine.clear();
            userManagementState.pendingAction = 0;
        }
        return;
    }
    // While a field is being edited, Up and Down leave it for the neighbouring stop in the same
    // cycle.
    if (activeFieldId == newUserFieldId) {
        if (up) {
            stopEditingAndFocus(&userManagementState.nameButtons[userRowCount - 1]);
        } else {
            // closeLine ends the current line before the other field starts, so only one field is
            // in the editing state at a time.
            closeLine();
            startFieldFromKey(&userManagementState.deletionPasswordField);
        }
    } else if (activeFieldId == passwordFieldId) {
        if (up) {
            closeLine();
            startFieldFromKey(&userManagementState.newUserField);
        } else {
            stopEditingAndFocus(&userManagementState.nameButtons[0]);
        }
    }
}

// ---- actions --------------------------------------------------------------------

static void applyTessituraChoice(int32_t listId, int32_t item)
{
    // The lists hold high, medium, low as items 0, 1, 2, so the stored tessitura is 3, 2, 1.
    // Choosing "low" (item 2) stores 1.
    promptLine.clear();
    const int32_t tessitura = 3 - item;
    const std::string caption = popupEntries[item].caption;
    // Lists 1..6 belong to rows, and only rows holding a user store the choice. The new user list
    // keeps its choice in newUserTessitura for addNewUser.
    if (listId >= 1 && listId <= userRowCount) {
        const int32_t key = userRecords[listId - 1].key;
        if (key != 0) {
            setUserTessitura(key, tessitura);
            userManagementState.tessituraButtons[listId - 1].caption = caption;
        }
    } else if (listId == newUserListId) {
        userManagementState.newUserTessituraButton.caption = caption;
        userManagementState.newUserTessitura = tessitura;
    }
}

// Runs before a click closes an edit or a list. An edit loses the keyboard focus. An open list has
// its opener button returned to idle.
static void beforeCloseByClick()
{
    if (textEditActive) {
        setKeyboardFocus(nullptr);
        return;
    }
    if (popupOpen) {
        if (openPopupId >= 1 && openPopupId <= userRowCount)
            userManagementState.tessituraButtons[openPopupId - 1].state = stateIdle;
        else if (openPopupId == newUserListId)
            userManagementState.newUserTessituraButton.state = stateIdle;
    }
}

static void finishFieldEdit(int32_t fieldId, const std::string &value, unsigned char lastKey)
{
    // fieldId 0 means no field was being edited. An alert tells the user how to start instead.
    if (fieldId == 0) {
        promptLine.clear();
        showAlert("", "Click a user from the list to start the lessons", "or click \"Exit\" to quit the program");
    } else if (fieldId == newUserFieldId) {
        userManagementState.newUserField.caption = value;
    } else if (fieldId == passwordFieldId) {
        userManagementState.deletionPasswordText = value;
    }
    // Return or Tab moves focus to the field's own button, so a second Return adds the user or
    // tries the password through that button's returnCode.
    if (lastKey == keyReturn || lastKey == keyTab) {
        if (fieldId == newUserFieldId)
            setKeyboardFocus(&userManagementState.addUserButton);
        else if (fieldId == passwordFieldId)
            setKeyboardFocus(&userManagementState.authorizeButton);
    }
}

// The item order here fixes the 3 - item mapping in applyTessituraChoice.
static void openTessituraList(int32_t code)
{
    static const std::string items[3] = {"high", "medium", "low"};
    if (code == openNewUserList) {
        openPopupList(&userManagementState.newUserTessituraButton, newUserListId, items, 3);
        setKeyboardFocus(&userManagementState.addUserButton);
    } else {
        // Row lists have codes 10..15, so code 12 opens row 3's list.
        const int r = code - openRowListBase;
        openPopupList(&userManagementState.tessituraButtons[r - 1], r, items, 3);
        // The opener is set idle straight away because it acted on the press.
        userManagementState.tessituraButtons[r - 1].state = stateIdle;
        setKeyboardFocus(&userManagementState.nameButtons[r - 1]);
    }
    promptLine = "Choose your tesitura from the menu";
}

// Only keys 1..10 count as a user. Any other row shows an alert whose follow-up opens the new user
// field.
static void startUser(int r)
{
    userManagementState.nameButtons[r - 1].state = stateIdle;
    const UserRecord &user = userRecords[r - 1];
    if (user.key >= 1 && user.key <= 10) {
        // A damaged training day stops the program here, naming the user and
        // the day, rather than at the end of the user's next lesson, which
        // would be lost with it.
        checkUserTimeLine(r - 1);
        // A free row leaves the current user as it was.
        currentUserSlot = r - 1;
        currentUserKey = user.key;
        currentUserName = user.name;
        currentUserTessitura = user.tessitura;
        setKeyboardFocus(nullptr);
        promptLine.clear();
        // Return can start a row while its tessitura list is open; the list
        // belongs to this screen and must not stay open over the lesson menu.
        if (popupOpen)
            closePopupList();
        // The lesson menu is entered before the screen switches, and phase 0 makes this screen run
        // its setup again when it is shown next.
        lessonMenuScreenHandlers.enter();
        userManagementState.phase = 0;
        currentScreen = lessonMenuScreenId;
    } else {
        showAlert(alertOpensNewUser, "Please add a user first.", "", "");
    }
}

// The time is noted even when deletion is refused, so a double click on Del still counts as one
// action. After a real deletion the rows are rebuilt so the captions follow userRecords.
static void deleteRow(int r)
{
    noteDelOrAddAction();
    if (userManagementState.deletionAuthorized) {
        const int32_t key = userRecords[r - 1].key;
        if (key != 0) {
            deleteUser(key);
            buildUserRows();
        }
    } else {
        showAlert(alertOpensPassword, "Please set AdminPassword to Activate User Deletion", "", "");
    }
    setKeyboardFocus(&userManagementState.nameButtons[0]);
    userManagementState.deleteButtons[r - 1].state = stateIdle;
    promptLine.clear();
}

// An empty field gives an alert whose follow-up opens the field. Otherwise the user is added with
// the chosen tessitura.
static void addNewUser()
{
    noteDelOrAddAction();
    userManagementState.addUserButton.state = stateIdle;
    promptLine.clear();
    if (userManagementState.newUserField.caption.empty()) {
        showAlert(alertOpensNewUser, "UserName must have at least one Character", "", "");
        return;
    }
    // One user action: the files are written once, after both changes.
    beginStoreUpdate();
    // The name is cut to maxNameLength characters. A key of 0 means no user was added.
    const int32_t key = addUser(userManagementState.newUserField.caption.substr(0, maxNameLength));
    if (key != 0)
        setUserTessitura(key, userManagementState.newUserTessitura);
    endStoreUpdate();
    if (key == 0) {
        showAlert(0, "No more Users possible", "", "");
        return;
    }
    // The captions are copied into the row the user landed in, and that row's name button takes
    // the focus. A slot outside 0..5 updates no row.
    const int32_t slot = findUserSlot(key);
    if (slot >= 0 && slot < userRowCount) {
        userManagementState.nameButtons[slot].caption = userManagementState.newUserField.caption;
        userManagementState.tessituraButtons[slot].caption = userManagementState.newUserTessituraButton.caption;
        setKeyboardFocus(&userManagementState.nameButtons[slot]);
    }
    // The name is in the list now: the field is ready for the next one.
    userManagementState.newUserField.caption.clear();
}

// value 1 with caption "Authorize" is the locked state, and value 0 with "Authorized" is the open
// state. Each call switches between them unless the password is refused.
static void toggleAuthorization()
{
    promptLine.clear();
    if (userManagementState.authorizeButton.value != 0) {
        std::string stored;
        // The record at passwordSlot is put through scramblePassword, and the result must equal
        // the typed text exactly for deletion to open.
        scramblePassword(userRecords[passwordSlot].name, stored);
        if (stored == userManagementState.deletionPasswordText) {
            userManagementState.authorizeButton.caption = "Authorized";
            // On success only the visible caption is cleared. The held text stays until deletion
            // is locked again.
            userManagementState.deletionPasswordField.caption.clear();
            userManagementState.authorizeButton.value = 0;
            userManagementState.deletionAuthorized = true;
            showAlert(0, "User deletion allowed", "", "");
        } else {
            // The refused text is dropped: the field reopens empty for a new
            // try, so a retyped password is not joined to the wrong one.
            userManagementState.deletionPasswordText.clear();
            userManagementState.deletionPasswordField.caption.clear();
            showAlert(alertOpensPassword, "wrong PassWord", "", "");
            // The user tries again: the focus stays with the password.
            setKeyboardFocus(&userManagementState.deletionPasswordField);
            userManagementState.authorizeButton.state = stateIdle;
            return;
        }
    } else {
        // Locking again also drops the held password, so authorising once more needs it retyped.
        userManagementState.authorizeButton.caption = "Authorize";
        userManagementState.authorizeButton.value = 1;
        userManagementState.deletionAuthorized = false;
        userManagementState.deletionPasswordText.clear();
        showAlert(0, "User deletion prohibited", "", "");
    }
    setKeyboardFocus(&userManagementState.nameButtons[0]);
    userManagementState.authorizeButton.state = stateIdle;
}

// Import results map to fixed texts. Any other code shows its number, for example "Import Error
// 7".
static std::string importMessage(int32_t result)
{
    switch (result) {
    case importOk: return "Statistics Successfully imported";
    case importBadHeaderLength: return "Not a Sorvic Statistics File";
    case importBadHeaderLetters: return "File Manipulation error";
    case importBadLine2Length: return "Date Format error";
    case importOtherUser: return "User in File does not match selected user";
    default: return "Import Error " + std::to_string(result);
    }
}

static void importIntoRow(int r)
{
    // An empty file name means the choice was cancelled, and nothing is imported.
    const std::string fileName = userManagementHooks.chooseImportFile != nullptr ? userManagementHooks.chooseImportFile() : chooseMidiOrKaraokeFile();
    if (fileName.empty()) {
        showAlert(emptyChoiceMessage("Import canceled"), "", "");
    } else {
        // A failed import has changed nothing, so only a success is saved.
        const int32_t result = importUserStatistics(r - 1, fileName);
        if (result == importOk)
            saveUsersFiles();
        if (result == importOk) showInformation(importMessage(result), "", "");
        else showAlert(importMessage(result), "", "");
    }
    // alertKind is reset so the import alert starts no field edit.
    alertKind = 0;
    setKeyboardFocus(&userManagementState.nameButtons[0]);
    userManagementState.importButtons[r - 1].state = stateIdle;
    promptLine.clear();
}

// The code ranges are tested in order and none overlap. For example, 25 gives deleteRow(3), 34
// gives importIntoRow(4), and 12 opens row 3's list.
static void userManagementAction(int32_t code)
{
    if (code >= openRowListBase + 1 && code <= openNewUserList) {
        openTessituraList(code);
    } else if (code >= startUserBase + 1 && code <= startUserBase + userRowCount) {
        startUser(code - startUserBase);
    } else if (code >= deleteUserBase + 1 && code <= deleteUserBase + userRowCount) {
        deleteRow(code - deleteUserBase);
    } else if (code == addUserAction) {
        addNewUser();
    } else if (code >= importBase + 1 && code <= importBase + userRowCount) {
        importIntoRow(code - importBase);
    } else if (code == authorizeAction) {
        toggleAuthorization();
    } else if (code == aboutAction) {
        // About and Exit flip their button's value, drop the focus and set phase 0 before
        // switching screens, so coming back re-runs the setup.
        userManagementState.aboutButton.value = userManagementState.aboutButton.value == 0 ? 1 : 0;
        setKeyboardFocus(nullptr);
        userManagementState.phase = 0;
        currentScreen = aboutScreenId;
        userManagementState.aboutButton.state = stateIdle;
        promptLine.clear();
    } else if (code == exitAction) {
        promptLine.clear();
        userManagementState.exitButton.value = userManagementState.exitButton.value == 0 ? 1 : 0;
        setKeyboardFocus(nullptr);
        userManagementState.phase = 0;
        currentScreen = quitScreenId;
        userManagementState.exitButton.state = stateIdle;
    } else if (code == editNewUserAction) {
        userManagementState.pendingAction =
            startFieldEdit(&userManagementState.newUserField, "Type a new Username and press <Return> or hit <Escape>");
    } else if (code == editPasswordAction) {
        // The password edit takes the keyboard focus first. The new user edit leaves the focus as
        // it is.
        setKeyboardFocus(&userManagementState.deletionPasswordField);
        userManagementState.pendingAction =
            startFieldEdit(&userManagementState.deletionPasswordField, "Type a password and press <Return> or hit <Escape>");
    }
}

static void handleUserManagementAction() { templateHandleAction(userManagementInput); }

// ---- drawing --------------------------------------------------------------------

// The controls in their drawing order: About, rows 1..5 (name, tessitura,
// Del), row 6 the other way round, the imports, then the lower rows.
static const std::vector<ControlRecord *> drawingOrder = [] {
    UserManagementState &s = userManagementState;
    std::vector<ControlRecord *> order = {&s.aboutButton};
    for (int r = 1; r < userRowCount; ++r)
        order.insert(order.end(), {&s.nameButtons[r - 1], &s.tessituraButtons[r - 1], &s.deleteButtons[r - 1]});
    order.insert(order.end(), {&s.deleteButtons[userRowCount - 1], &s.tessituraButtons[userRowCount - 1],
                               &s.nameButtons[userRowCount - 1]});
    for (ControlRecord &c : s.importButtons) order.push_back(&c);
    order.insert(order.end(), {&s.newUserField, &s.newUserTessituraButton, &s.addUserButton, &s.deletionPasswordField,
                               &s.authorizeButton, &s.exitButton});
    return order;
}();

static void drawUserManagementControls()
{
    for (ControlRecord *c : drawingOrder) drawControl(c);
}

static void drawUserManagementFrame()
{
    const int32_t font = userManagementTextFont;
    // Labels sit just above their controls: 590 above row 1 (top 586), 410 above the new user line
    // (top 406), and 370 above the password line (top 362).
    ImmediateDraw &d = beginScreenLayers();
    // The animation advances one step every 5 frames.
    d.frameAnimation(userManagementState.frameCounter / 5);
    const auto text = [&d, font](const char *s, double x, double y) { d.text(DrawnText::normal, font, s, x, y); };
    d.colour(0, 0, 0, 0.4f);
    text("Tarnova .................... ", 130, 680);
    drawTitleRule(d);
    drawLabelledPanel(font, "User Management: Click your Name from the list or add a new user", 30, 617, 25, 338, 983,
                      610, d);
    text("User Name: ", 130, 590);
    text("Tessitura: ", 500, 590);
    text("Delete: ", 620, 590);
    text("Import TimeLine Stats: ", 720, 590);
    text("New User: ", 130, 410);
    text("Tessitura: ", 500, 410);
    text("Add User: ", 620, 410);
    text("Admin Password ", 130, 370);
    text("Activate (needed for delete Users)", 500, 370);
    drawControlBox(font, "Quit Program .............", d);
    endScreenLayers(d, 4, "Make your Choice: Select a User or Add a new User");
}

static void displayUserManagementScreen()
{
    // The first call after entering the screen only resets the hint and prompt, focuses row 1 and
    // shows the greeting alert. It draws nothing that time.
    if (userManagementState.phase == 0) {
        restartFreeGrid();
        hintLine.clear();
        promptLine.clear();
        setKeyboardFocus(&userManagementState.nameButtons[0]);
        showAlert(0, "", "Select a user by clicking on its name", "or click in the New User Field to add a new User");
        userManagementState.phase = runningState;
        return;
    }
    // A queued action runs before the frame is drawn, so the drawing shows its result.
    if (templateHasAction(userManagementInput))
        handleUserManagementAction();
    // Drawing is skipped without a GL context, but endScreenFrame still runs and keeps the frame
    // counter going.
    if (haveGlContext())
        drawUserManagementFrame();
    endScreenFrame(userManagementState.frameCounter, 190);
}

// These are the entry points other code uses for this screen. create builds the controls, the
// input handlers add the Del/Add guard in front of the template, and display runs setup or one
// frame.
const ScreenHandlers userManagementScreenHandlers = {
    .create = createUserManagementControls,
    .keyboard = userManagementKeyboard,
    .specialKey = userManagementSpecialKey,
    .mouse = userManagementMouse,
    .motion = userManagementMotion,
    .passiveMotion = userManagementPassiveMotion,
    .drawControls = drawUserManagementControls,
    .handleAction = handleUserManagementAction,
    .display = displayUserManagementScreen,
    .input = &userManagementInput,
};
