// Screen 575: time-line numbers and the statistics export form.
#include "progress/time_line_numbers_screen.h"
#include "progress/time_line_graph_screen.h" // stopTimeLineFieldEdited

#include <cstring>

#include "frame/control_drawing.h"
#include "frame/file_dialogs.h"
#include "base/rounding.h"
#include "frame/input_template.h"
#include "frame/layered_frame.h"
#include "frame/message_panel.h"
#include "frame/screen_frame.h"
#include "base/shared.h"
#include "base/small_routines.h"
#include "base/stops.h"
#include "frame/text.h"
#include "frame/text_field.h"
#include "lessons/lesson_params.h"
#include "music/notes.h"
#include "progress/results_drawing.h"
#include "progress/results_logic.h"
#include "store/statistics_file.h"
#include "store/store_io.h"
#include "store/time_line.h"
#include "store/users_file.h"

// Shared state for both pages of this screen: the controls, the phase (0 closed, 1 statistics
// page, 2 export form), the shown lesson block and date page, and the pending, deferred and
// frame-counter values the input template reads through pointers.
TimeLineNumbersState timeLineNumbersState;


static int32_t inputRunning = 0; // 1 while the phase is 1 or 2 (the input template's phase)
// Filled by countTrainingDays when the export form opens and again just before saving; the form
// draws these three values, and runExport copies them into the exported data.
static int32_t trainingDays = 0, successfulMoves = 0, missedMoves = 0;
static const int32_t fontId = font9By15;

// Every control is addressed by its TimeLineNumbersControl index into the shared array, so the
// layout table in createTimeLineNumbersControls has to follow the same order.
static ControlRecord &control(TimeLineNumbersControl c) { return timeLineNumbersState.controls[c]; }

// Field numbers of the two text fields.
constexpr int32_t ageFieldId = 2;
constexpr int32_t yearsFieldId = 3;
constexpr int32_t experienceListId = 1;

// Action codes shared by the template control tables below and the switch in
// timeLineNumbersAction; a code reaches the switch either from a click release or press, or as a
// pending action set by the key handlers.
enum : int32_t {
    openExperienceAction = 22,
    previousPageAction = 23,
    nextPageAction = 24,
    previousDatesAction = 25,
    nextDatesAction = 26,
    quitAction = 27,
    exportAction = 28,
    maleAction = 29,
    femaleAction = 30,
    // Report boxes use the four codes from here on: 34, 35, 36 and 37 pick the first to fourth
    // box.
    firstReportAction = 34,
    ageAction = 50,
    yearsAction = 51,
};
// Reason box i (0 to 5) sends reasonActions[i] and is the control tlnReason1 + i; the default
// branch of timeLineNumbersAction searches this table to map a code back to its box.
static const int32_t reasonActions[6] = {40, 41, 42, 43, 45, 46};

// inputRunning mirrors the phase for the input template, which compares it with runningPhase 1, so
// both the statistics page and the form count as running and only phase 0 does not.
static void setPhase(int32_t phase)
{
    timeLineNumbersState.phase = phase;
    inputRunning = phase == 0 ? 0 : 1;
}

// A toggle counts as chosen when its value is 0; every control starts at 1, so nothing is chosen
// after creation.
static bool chosen(const ControlRecord &c) { return c.value == 0; }

// Returns the 1-based position of the first chosen box in the group, or 0 when none is chosen;
// with the third reason box chosen, the reason group gives 3.
static int32_t chosenInGroup(TimeLineNumbersControl first, int count)
{
    for (int i = 0; i < count; ++i)
        if (chosen(timeLineNumbersState.controls[first + i])) return i + 1;
    return 0;
}

// Leaves exactly one box of the group chosen. Choosing report box which = 1 sets the values to 1,
// 0, 1, 1; clicking the box that is already chosen changes nothing, so the group can never be
// emptied by a click.
static void chooseOnly(TimeLineNumbersControl first, int count, int which)
{
    if (chosen(timeLineNumbersState.controls[first + which])) return; // a chosen box stays chosen
    for (int i = 0; i < count; ++i) timeLineNumbersState.controls[first + i].value = i == which ? 0 : 1;
}

static void openExperienceList()
{
    // The eight experience names are copied into the list that opens under the experience opener;
    // the user's pick comes back through applyExperienceChoice.
    std::string items[8];
    for (int i = 0; i < 8; ++i) items[i] = experienceNames[i];
    openPopupList(&control(tlnExperience), experienceListId, items, 8);
    setKeyboardFocus(&control(tlnExperience));
    promptLine = "Choose your Instrument from the menu";
}

static void applyExperienceChoice(int32_t listId, int32_t item)
{
    // Ignores choices from any other list and items outside 0 to 7, so experienceIndex always
    // stays a valid index into experienceNames.
    if (listId != experienceListId || item < 0 || item >= 8) return;
    ControlRecord &opener = control(tlnExperience);
    opener.value = 1;
    // Marks every entry of the open list as unchosen, bounded by both the list's count and
    // maxPopupItems, before marking the picked one with value 0.
    for (int i = 0; i < popupItemCount && i < maxPopupItems; ++i) popupEntries[i].value = 1;
    popupEntries[item].value = 0;
    timeLineNumbersState.experienceIndex = item;
    // The opener shows the chosen name as its caption; runExport later reads experienceIndex, not
    // this caption.
    opener.caption = experienceNames[item];
}

static void beforeCloseByClick()
{
    setKeyboardFocus(nullptr);
    // Editing stops the program when the edited field is neither the age field nor the years
    // field; field number 0 counts as no field.
    if (textEditActive && activeFieldId != 0 && activeFieldId != ageFieldId && activeFieldId != yearsFieldId)
        stopProgram(0, stopTimeLineFieldEdited);
    // A click while the experience list is open and no text is edited resets the opener to idle
    // and unchosen.
    if (popupOpen && !textEditActive) {
        control(tlnExperience).state = stateIdle;
        control(tlnExperience).value = 1;
    }
}

static void runExport()
{
    // The form is read from the controls: both gender flags, the age field's caption, the report
    // position 1 to 4 and the reason position 1 to 6, where 0 means nothing was chosen.
    ExportForm form{chosen(control(tlnMale)), chosen(control(tlnFemale)), control(tlnAge).caption,
                    chosenInGroup(tlnReport1, 4), chosenInGroup(tlnReason1, 6)};
    const std::string problem = exportFormProblem(form);
    promptLine.clear();
    // When exportFormProblem reports a problem, the export stops here and the form stays open,
    // since the phase is left at 2.
    if (!problem.empty()) {
        showAlert(0, problem, "", "");
        return;
    }
    // The counts are taken again right before saving, so the file holds the time line as it is
    // now.
    countTrainingDays(currentUserKey, trainingDays, successfulMoves, missedMoves);
    const std::string name = chooseSaveFileAs(documentsDir, "TNVStats.txt", packExtension('t', 'x', 't'),
                                              "Save TimeLineStatistics-File as", "Text Files (*.txt)");
    if (name.empty()) {
        showAlert(0, emptyChoiceMessage("Export canceled"), "", "");
    } else if (!programFileNamedBy(name).empty()) {
        showAlert(0, "The file " + name, programFileRefusedLine2, programFileRefusedLine3);
    } else {
        StatisticsPersonalData data;
        data.trainingDays = trainingDays;
        data.successfulMoves = successfulMoves;
        data.missedMoves = missedMoves;
        data.male = form.male;
        data.ageText = form.ageText;
        data.experienceIndex = timeLineNumbersState.experienceIndex;
        data.yearsText = control(tlnYears).caption;
        data.reportType = form.reportType;
        data.reason = form.reason;
        // The years value comes from its field's caption here, while the age comes from the form
        // read above; both are texts as the fields hold them.
        if (writeStatisticsExport(name, data)) {
            showInformation("File exported successfully to " + name, "", "");
            // After a successful export the alert kind is reset to 0, so timeLineNumbersMouse does
            // not hold back the next clicks on the statistics page.
            alertKind = 0;
        } else {
            showAlert(0, "Statistics could not be exported", "Could not write the file:", name);
        }
    }
    // Cancel, refusal, success and write failure all close the form and go back to the statistics
    // page.
    setPhase(1);
}

static void timeLineNumbersAction(int32_t code)
{
    // Set to the button or box that caused the action, so it can be put back to idle after the
    // switch.
    ControlRecord *pressed = nullptr;
    switch (code) {
    case openExperienceAction:
        openExperienceList();
        return;
    case previousPageAction:
        pressed = &control(tlnPreviousPage);
        // Lesson blocks run from 1 to 554; a press at either end leaves the block unchanged.
        // drawTimeLineNumbersControls hides the button that would go past the end.
        if (timeLineNumbersState.shownLessonBlock > 1) --timeLineNumbersState.shownLessonBlock;
        break;
    case nextPageAction:
        pressed = &control(tlnNextPage);
        if (timeLineNumbersState.shownLessonBlock < 554) ++timeLineNumbersState.shownLessonBlock;
        break;
    case previousDatesAction:
        pressed = &control(tlnPreviousDates);
        // Date pages run from 1 to 5, each with 20 days, so days 0 to 99 of the time line can be
        // shown.
        if (timeLineNumbersState.datePage > 1) --timeLineNumbersState.datePage;
        break;
    case nextDatesAction:
        pressed = &control(tlnNextDates);
        if (timeLineNumbersState.datePage < 5) ++timeLineNumbersState.datePage;
        break;
    case quitAction:
        pressed = &control(tlnQuit);
        setKeyboardFocus(nullptr);
        // Phase 0 turns inputRunning off before the screen changes to the lesson menu.
        setPhase(0);
        currentScreen = lessonMenuScreenId;
        break;
    case exportAction:
        control(tlnExport).state = stateIdle;
        setKeyboardFocus(nullptr);
        // On the statistics page, Export opens the form: the age field starts editing with empty
        // text and both gender boxes are cleared. In any other phase, Export runs the export.
        if (timeLineNumbersState.phase == 1) {
            startTextEditWith(&control(tlnAge), ageFieldId, ""); // what the user types is the age
            hintLine.clear();
            promptLine = "Please type your age and press <Return>";
            clearAlertLines();
            control(tlnMale).value = 1;
            control(tlnFemale).value = 1;
            // The form shows the counts; the time line cannot change while it is open.
            countTrainingDays(currentUserKey, trainingDays, successfulMoves, missedMoves);
            setPhase(2);
            // While a field is edited, the pending action stays at actionEditing, so that
            // finishFieldEditing is reached when the edit ends.
            timeLineNumbersState.pendingAction = actionEditing;
        } else {
            runExport();
        }
        return;
    case maleAction:
    case femaleAction: {
        ControlRecord &self = control(code == maleAction ? tlnMale : tlnFemale);
        ControlRecord &other = control(code == maleAction ? tlnFemale : tlnMale);
        // Clicking a gender box that is already chosen hands the choice to the other box. Example:
        // Male chosen (0), click Male, so Female becomes 0 and Male 1. Clicking an unchosen box
        // chooses it.
        if (chosen(self)) {
            other.value = 0;
            self.value = 1;
        } else {
            self.value = 0;
            other.value = 1;
        }
        pressed = &self;
        break;
    }
    case ageAction:
    case yearsAction: {
        ControlRecord &field = control(code == ageAction ? tlnAge : tlnYears);
        // startFieldEdit returns the next pending action; returning early skips the prompt
        // clearing below, so its prompt stays up.
        timeLineNumbersState.pendingAction =
            startFieldEdit(&field, code == ageAction ? "Type your age" : "Type the number of years of experience");
        return;
    }
    default:
        // Report codes 34 to 37 pick box 0 to 3. A code that matches neither the report range nor
        // a reason code leaves pressed null, so nothing is reset.
        if (code >= firstReportAction && code < firstReportAction + 4) {
            chooseOnly(tlnReport1, 4, code - firstReportAction);
            pressed = &control(static_cast<TimeLineNumbersControl>(tlnReport1 + code - firstReportAction));
        }
        for (int i = 0; i < 6; ++i)
            if (code == reasonActions[i]) {
                chooseOnly(tlnReason1, 6, i);
                pressed = &control(static_cast<TimeLineNumbersControl>(tlnReason1 + i));
            }
        break;
    }
    // Only actions that break out of the switch get here; opening the list, Export and the field
    // actions return early and keep the prompt they set.
    if (pressed) pressed->state = stateIdle;
    promptLine.clear();
}

// The end-of-editing checks of the age and years fields (code 6 once the
// editing has finished).
static bool finishFieldEditing()
{
    // Returns false when no edit has finished, leaving the event to the template; true means the
    // end of the edit was handled here.
    if (!textEditActive || !editFinished) return false;
    const int32_t fieldId = activeFieldId;
    // Return, line feed and Tab move on to the next step of the form; any other key that ends the
    // edit is left to the line editor through endByEditor.
    const bool movesOn = lastEditKey == keyReturn || lastEditKey == keyLineFeed || lastEditKey == keyTab;
    // If endTextEdit reports that editing goes on, the pending action stays at actionEditing so
    // this check runs again; otherwise the prompt is cleared and nothing is pending.
    auto endByEditor = [] {
        if (endTextEdit()) {
            timeLineNumbersState.pendingAction = actionEditing;
        } else {
            promptLine.clear();
            timeLineNumbersState.pendingAction = 0;
        }
    };
    if (fieldId == ageFieldId || fieldId == yearsFieldId) {
        const bool age = fieldId == ageFieldId;
        ControlRecord &field = control(age ? tlnAge : tlnYears);
        std::string text = editedText();
        // An empty entry is stored as "0", so the field's caption is never empty.
        if (text.empty()) text = "0";
        // The caption is set before the check, so a refused entry still shows in the field after
        // the edit is cancelled.
        field.caption = text;
        if (age ? ageAccepted(text) : yearsAccepted(text)) {
            showAlert("", (age ? "Age set to: " : "No of years set to: ") + text, "");
            promptLine.clear();
            if (movesOn) {
                cancelTextEdit();
                if (age) {
                    setKeyboardFocus(&control(tlnExperience));
                    promptLine = "Select your musical experience";
                    // After the age, the experience opener gets the focus and the list is queued
                    // to open as the next action. After the years, the focus moves to Export.
                    timeLineNumbersState.pendingAction = openExperienceAction;
                } else {
                    setKeyboardFocus(&control(tlnExport));
                    timeLineNumbersState.pendingAction = 0;
                }
            } else {
                endByEditor();
            }
        } else {
            showAlert(1, age ? "Age must be between 1 and 200" : "No of years must be between 0 and 200", "", "");
            cancelTextEdit();
            timeLineNumbersState.pendingAction = 0;
        }
        return true;
    }
    // The end of any other edit only shows the navigation hint before the line editor finishes it.
    promptLine.clear();
    showAlert(0, "", "Click \"Next\" or \"Previous\" to view all statistics",
              "or click \"Quit\" to return to the lesson selection menu");
    endByEditor();
    return true;
}

static bool acceptFormKey(int32_t, unsigned char key, const std::string &)
{
    // The fields accept only digits and the editing keys Backspace, Delete, Tab, line feed, Return
    // and Escape.
    return key == keyBackspace || key == keyTab || key == keyLineFeed || key == keyReturn || key == keyEscape ||
           key == keyDelete || (key >= '0' && key <= '9');
}

// Keys on the form while no field is edited.
static bool formKey(unsigned char key)
{
    // Only the export form handles keys here; on the statistics page, false leaves the key to the
    // template.
    if (timeLineNumbersState.phase != 2) return false;
    ControlRecord *focus = keyboardFocus;
    if (key == keyReturn) {
        if (focus == &control(tlnQuit)) {
            timeLineNumbersState.pendingAction = quitAction;
        } else if (focus == &control(tlnExport)) {
            timeLineNumbersState.pendingAction = exportAction;
        } else if (focus == &control(tlnExperience)) {
            // Return in the open list takes the highlighted item when it is in range, closes the
            // list and starts the years field with "0".
            if (popupOpen && popupChosenItem >= 0 && popupChosenItem < popupItemCount)
                applyExperienceChoice(openPopupId, popupChosenItem);
            closePopupList();
            control(tlnExperience).value = 1;
            startTextEditWith(&control(tlnYears), yearsFieldId, "0");
            hintLine.clear();
            promptLine = "Please enter your number of years of experience";
            clearAlertLines();
            timeLineNumbersState.pendingAction = actionEditing;
        }
        return true;
    }
    // Escape in the list closes it without changing the chosen experience and drops the focus.
    if (key == keyEscape && focus == &control(tlnExperience)) {
        closePopupList();
        control(tlnExperience).value = 1;
        setKeyboardFocus(nullptr);
        timeLineNumbersState.pendingAction = 0;
        return true;
    }
    // Every other key on the form only shows this reminder.
    showAlert(0, "Set your gender and age", "and click \"Export\"", "or \"Quit\" to return");
    return true;
}

// Up and down move between the age and years fields without the checks.
static void formSpecialKey(int32_t key)
{
    if (timeLineNumbersState.phase != 2 || !textEditActive || editedControl == nullptr) return;
    const bool inAge = activeFieldId == ageFieldId, inYears = activeFieldId == yearsFieldId;
    if (!inAge && !inYears) return;
    // Down from the age field moves to the years field and Up from the years field moves back to
    // the age field, with the cursor at the end of the existing text.
    if ((inAge && key == keyDown) || (inYears && key == keyUp)) {
        cancelTextEdit();
        ControlRecord &other = control(inAge ? tlnYears : tlnAge);
        timeLineNumbersState.pendingAction =
            startFieldEditAtEnd(&other, inAge ? "Type your number of experience" : "Type your age");
    } else if ((inAge && key == keyUp) || (inYears && key == keyDown)) {
        cancelTextEdit();
        setKeyboardFocus(&control(tlnExport));
        promptLine.clear();
        timeLineNumbersState.pendingAction = 0;
    }
}

// The statistics page's clickable controls. Export and Quit also carry a returnCode, so Return
// acts on them when they have the focus on this page.
static TemplateControl statisticsControls[] = {
    {.control = &timeLineNumbersState.controls[tlnPreviousPage], .leftReleaseCode = previousPageAction,
     .releaseHint = "Release Button to get to the previous statistics page",
     .clickHint = "Click to get to the previous statistics page"},
    {.control = &timeLineNumbersState.controls[tlnNextPage], .leftReleaseCode = nextPageAction,
     .releaseHint = "Release Button to get to the next statistics page",
     .clickHint = "Click to get to the next statistics page"},
    {.control = &timeLineNumbersState.controls[tlnPreviousDates], .leftReleaseCode = previousDatesAction,
     .releaseHint = "Release Button to see previous dates", .clickHint = "Click to see previous dates"},
    {.control = &timeLineNumbersState.controls[tlnNextDates], .leftReleaseCode = nextDatesAction,
     .releaseHint = "Release Button to see more dates", .clickHint = "Click to see more dates"},
    {.control = &timeLineNumbersState.controls[tlnExport], .leftReleaseCode = exportAction,
     .releaseHint = "Release Button to export and save your progress statistics",
     .clickHint = "Click to export and save your progress statistics", .returnCode = exportAction},
    {.control = &timeLineNumbersState.controls[tlnQuit], .leftReleaseCode = quitAction,
     .releaseHint = "Release Button to return to the lessons choice menu",
     .clickHint = "Click to return to the lessons choice menu", .returnCode = quitAction},
};

// REPORT_BOX(i) binds report box i to code 34 + i, and REASON_BOX(i) binds reason box i to
// reasonActions[i].
#define REPORT_BOX(i)                                                                                                  \
    {.control = &timeLineNumbersState.controls[tlnReport1 + i], .leftReleaseCode = firstReportAction + i,              \
     .releaseHint = "Release Button to choose this report type", .clickHint = "Click to choose this report type"}
#define REASON_BOX(i)                                                                                                  \
    {.control = &timeLineNumbersState.controls[tlnReason1 + i], .leftReleaseCode = reasonActions[i],                   \
     .releaseHint = "Release Button to choose this reason for giving up",                                              \
     .clickHint = "Click to choose this reason for giving up"}

// The form's controls. The experience opener acts on press rather than release, so the list opens
// at once. Export and Quit have no returnCode here, because formKey handles Return on the form.
static TemplateControl formControls[] = {
    {.control = &timeLineNumbersState.controls[tlnMale], .leftReleaseCode = maleAction,
     .releaseHint = "Release Button to set your gender to male", .clickHint = "Click to set your gender to male"},
    {.control = &timeLineNumbersState.controls[tlnFemale], .leftReleaseCode = femaleAction,
     .releaseHint = "Release Button to set your gender to female", .clickHint = "Click to set your gender to female"},
    {.control = &timeLineNumbersState.controls[tlnAge], .leftReleaseCode = ageAction,
     .releaseHint = "Release Button to set your age", .clickHint = "Click to set your age"},
    {.control = &timeLineNumbersState.controls[tlnExperience], .leftPressCode = openExperienceAction,
     .releaseHint = "Release Button to select the field of your longest musical experience ",
     .clickHint = "Click to select the field of your longest musical experience"},
    {.control = &timeLineNumbersState.controls[tlnYears], .leftReleaseCode = yearsAction,
     .releaseHint = "Release Button to set the number of years of experience",
     .clickHint = "Click to set the number of years of experience"},
    REPORT_BOX(0), REPORT_BOX(1), REPORT_BOX(2), REPORT_BOX(3),
    REASON_BOX(0), REASON_BOX(1), REASON_BOX(2), REASON_BOX(3), REASON_BOX(4), REASON_BOX(5),
    {.control = &timeLineNumbersState.controls[tlnExport], .leftReleaseCode = exportAction,
     .releaseHint = "Release Button to export and save your progress statistics",
     .clickHint = "Click to export and save your progress statistics"},
    {.control = &timeLineNumbersState.controls[tlnQuit], .leftReleaseCode = quitAction,
     .releaseHint = "Release Button to return to the lessons choice menu",
     .clickHint = "Click to return to the lessons choice menu"},
};
#undef REPORT_BOX
#undef REASON_BOX

// The page input. Its phase pointer is inputRunning, so the template treats phases 1 and 2 alike,
// and the form's keys, special keys, list choices and edit ends go through the functions above.
static ScreenInput statisticsInput = {
    .controls = statisticsControls,
    .pending = &timeLineNumbersState.pendingAction,
    .deferred = &timeLineNumbersState.deferredAction,
    .phase = &inputRunning,
    .runningPhase = 1,
    .frameCounter = &timeLineNumbersState.frameCounter,
    .keyHelp = {"Click \"Quit\" or hit <Return>", "to to return exercise", nullptr},
    .returnHelp = {"Click \"Quit\"", "to return to exercise", nullptr},
    .acceptKey = acceptFormKey,
    .ownKey = formKey,
    .ownSpecialKey = formSpecialKey,
    .applyPopupChoice = applyExperienceChoice,
    .beforeCloseByClick = beforeCloseByClick,
    .ownEditEnd = finishFieldEditing,
    .action = timeLineNumbersAction,
};

// The export form: the same input with the form's controls.
static const ScreenInput formInput = [] {
    // A copy made once at start-up, so later changes to statisticsInput do not reach formInput.
    ScreenInput input = statisticsInput;
    input.controls = formControls;
    return input;
}();

// Every event and drawing handler picks its input here, so the template sees only the controls of
// the page that is shown.
static const ScreenInput &currentInput() { return timeLineNumbersState.phase == 2 ? formInput : statisticsInput; }

static void createTimeLineNumbersControls()
{
    struct ControlLayout {
        const char *caption;
        int32_t kind, left, right, bottom, top;
    };
    // Coordinates are left, right, bottom and top, with y growing upward. Each report toggle sits
    // 28 pixels left of its text: box 0 spans x 55 to 73 at y 400 to 418, and its text starts at x
    // 83 on y 400. The reason toggles are set in by 30 pixels.
    static const ControlLayout layouts[tlnControlCount] = {
        {"Previous Page", kindPushButton, 670, 810, 126, 144},
        {"Next Page", kindPushButton, 820, 960, 126, 144},
        {"Previous Dates", kindPushButton, 670, 810, 106, 124},
        {"Next Dates", kindPushButton, 820, 960, 106, 124},
        {"Export", kindPushButton, 465, 529, 106, 124},
        {"Male", kindFramedToggle, 105, 170, 526, 544},
        {"Female", kindFramedToggle, 190, 255, 526, 544},
        {"0", kindTextField, 105, 170, 506, 524},
        {"None", kindPopupOpener, 255, 455, 466, 484},
        {"0", kindTextField, 580, 644, 466, 484},
        {"", kindToggle, 55, 73, 400, 418},
        {"", kindToggle, 55, 73, 380, 398},
        {"", kindToggle, 55, 73, 360, 378},
        {"", kindToggle, 55, 73, 340, 358},
        {"", kindToggle, 85, 103, 320, 338},
        {"", kindToggle, 85, 103, 300, 318},
        {"", kindToggle, 85, 103, 280, 298},
        {"", kindToggle, 85, 103, 260, 278},
        {"", kindToggle, 85, 103, 240, 258},
        {"", kindToggle, 85, 103, 220, 238},
        {"Quit", kindPushButton, 465, 529, 126, 144},
    };
    for (int i = 0; i < tlnControlCount; ++i) {
        const ControlLayout &s = layouts[i];
        // Every control starts with value 1, which means not chosen for toggles.
        initControl(&timeLineNumbersState.controls[i],
                    {.kind = s.kind, .left = s.left, .right = s.right, .bottom = s.bottom, .top = s.top, .value = 1,
                     .caption = s.caption});
    }
    // The chain runs in creation order, which is neither page's test order.
    linkControlChain(timeLineNumbersState.controls);
    // The two fields carry their field numbers, so that the line editor
    // reports which one is edited.
    control(tlnAge).id = ageFieldId;
    // The form starts closed; enterTimeLineNumbersScreen later moves to phase 1.
    control(tlnYears).id = yearsFieldId;
    setPhase(0);
}

static void timeLineNumbersMouse(int button, int state, int x, int y);

static void timeLineNumbersKeyboard(unsigned char key, int x, int y)
{
    // With an alert up, Return and Escape act as a button release.
    if (alertShown()) {
        // Button 0, state 1 stands for a left release, so Return or Escape closes the alert as a
        // click would; all other keys are ignored while an alert is up.
        if (key == keyReturn || key == keyEscape) timeLineNumbersMouse(0, 1, 0, 0);
        return;
    }
    templateKeyboard(currentInput(), key, x, y);
}
static void timeLineNumbersSpecialKey(int key, int x, int y) { templateSpecialKey(currentInput(), key, x, y); }

static void timeLineNumbersMouse(int button, int state, int x, int y)
{
    // On the statistics page, an alert of kind 1 swallows mouse events until a release sets the
    // kind back to 0; that release is swallowed too.
    if (alertShown() && timeLineNumbersState.phase == 1 && alertKind == 1) {
        if (state == 1) alertKind = 0; // the refusal stays up until the next release
        return;
    }
    templateMouse(currentInput(), button, state, x, y);
}

static void timeLineNumbersMotion(int x, int y) { templateMotion(currentInput(), x, y); }
static void timeLineNumbersPassiveMotion(int x, int y) { templatePassiveMotion(currentInput(), x, y); }

// The controls of the statistics page or of the export form, in their order.
static void drawTimeLineNumbersControls()
{
    if (timeLineNumbersState.phase == 2) {
        // Draws the fifteen form controls from Male to the sixth reason, which sit in one run of
        // the control order.
        for (int i = tlnMale; i <= tlnReason6; ++i) drawControl(&timeLineNumbersState.controls[i]);
    } else {
        // Paging buttons are drawn only when they can move, matching the bounds checked in
        // timeLineNumbersAction.
        if (timeLineNumbersState.shownLessonBlock > 1) drawControl(&control(tlnPreviousPage));
        if (timeLineNumbersState.shownLessonBlock < 554) drawControl(&control(tlnNextPage));
        if (timeLineNumbersState.datePage > 1) drawControl(&control(tlnPreviousDates));
        if (timeLineNumbersState.datePage < 5) drawControl(&control(tlnNextDates));
    }
    // Quit and Export appear on both pages.
    drawControl(&control(tlnQuit));
    drawControl(&control(tlnExport));
}

static void handleTimeLineNumbersAction() { templateHandleAction(currentInput()); }

static void text(ImmediateDraw &d, std::string_view s, double x, double y)
{
    // Every text on this screen uses the 9 x 15 font, except the raised and lowered parts of note
    // names.
    d.text(DrawnText::normal, fontId, s, x, y);
}

// A note name in its column, which holds two characters of the 9 x 15 font
// before the column's line (5 pixels right of the name's x, 3 pixels wide):
// the third character of a sharp's name ("F#5") would lie under that line
// and run on to the mean beside it. Such a name keeps its letter in the
// table's font and sets the sharp raised and the octave digit lowered in
// Times Roman 10 (5 pixels each), as sharps and octaves are written; it
// then ends 2 pixels before the line, a pixel clear between its characters,
// within the rows of a 9 x 15 line.
static void drawNoteName(ImmediateDraw &d, const std::string &name, double x, double y)
{
    if (name.size() < 3) {
        text(d, name, x, y);
        return;
    }
    text(d, name.substr(0, 1), x, y);
    // For "F#5" at x 251, the F is drawn at 251, the "#" at 260 raised by 4, and the "5" at 264
    // lowered by 3.
    d.text(DrawnText::normal, fontTimesRoman10, name.substr(1, name.size() - 2), x + 9, y + 4);
    d.text(DrawnText::normal, fontTimesRoman10, name.substr(name.size() - 1), x + 13, y - 3);
}

static void drawTimeLineRow(ImmediateDraw &d, int32_t block, int32_t day, int32_t rowY)
{
    const int32_t slot = userSlotForKey(currentUserKey);
    // Draws nothing when the current user has no slot or the block is outside 1 to 554.
    if (slot < 0 || block < 1 || block > 554) return;
    const TimeLineDay &td = timeLineDay(slot, day);
    const std::string date = formatDayNumber(td.date);
    // A day whose date formats to this exact text is left blank.
    if (date == "5-May-00") return;
    d.colour(0, 0, 0, 0.9f);
    text(d, date, 35, rowY);
    int32_t successes, misses;
    dayCounts(td, successes, misses);
    // Success and miss counts go in the columns at x 115 and 185, each with a leading space.
    text(d, " " + std::to_string(successes), 115, rowY);
    text(d, " " + std::to_string(misses), 185, rowY);
    // Uses the same table index as drawStatisticsPage, so a row's notes follow the legend and the
    // column lines above it.
    const LessonParams &p = lessonParamsTable[block + 2];
    // At most eight notes per row, the number of slots read here; empty slots leave their column
    // blank.
    for (int32_t k = 1; k <= p.noteCount && k <= 8; ++k) {
        const NoteSlot &s = td.lessonBlocks[block].slots[k - 1];
        if (s.note == emptyNoteIndex) continue;
        // Successful notes are drawn green and missed notes red, both at alpha 0.4.
        if (noteIsSuccess(s, block))
            d.colour(0.1f, 0.5f, 0.1f, 0.4f);
        else
            d.colour(1, 0, 0, 0.4f);
        std::string name;
        spelledNoteName(0, s.note, name);
        // Each note takes a 90-pixel column: for note 3, the name is at x 431, the mean at 458 and
        // the variance at 494, just right of the lines at 426, 453 and 489.
        drawNoteName(d, name, 251 + 90 * (k - 1), rowY);
        text(d, formatMeanCell(s.mean), 278 + 90 * (k - 1), rowY);
        text(d, formatVarianceCell(s.standardDeviation), 314 + 90 * (k - 1), rowY);
    }
}

static void drawNavigationBox(ImmediateDraw &d, const char *upper, const char *lower)
{
    drawLabelledPanel(fontId, "Navigation:", 315, 155, 310, 98, 983, 148, d);
    text(d, upper, 315, 130);
    text(d, lower, 315, 110);
}

static void drawColumnLine(ImmediateDraw &d, double x, double top, float width)
{
    // Lines run from the bottom row at y 200 up to top; the width is put back to 1 afterwards, so
    // later lines keep the default.
    d.lineWidth(width);
    d.line(x, 200, x, top, -5);
    d.lineWidth(1);
}

// The user header at headerY with the olive rule 8 pixels under it, the
// page's title and its frame.
static void drawPageHead(ImmediateDraw &d, int32_t headerY, const char *title)
{
    drawUserHeader(headerY, d);
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    // For the statistics page's header at 754, the rule lies at y 746; for the form's header at
    // 705, it lies at 697.
    d.line(25, headerY - 8, 980, headerY - 8, -6);
    d.colour(0.1f, 0.5f, 0.1f, 0.4f);
    text(d, title, 30, 677);
    // Both pages share this frame from (25, 192) to (983, 670).
    frameRect(d, 25, 192, 983, 670, -6);
}

static void drawStatisticsPage(ImmediateDraw &d)
{
    // Laid out for a taller window, the header (y 819) and the legend's top
    // rows (788, 770) lay above the top edge: the header comes down to the
    // top row, and the legend by the 58 pixels that put it under the
    // header's line, with the frame's top line (670) in the gap between two
    // of its rows. The tops of every column's lines come down with it, so
    // that each line still ends just under the legend row above it and none
    // runs through the legend's words (the lines' feet stay at y 200).
    constexpr int32_t legendShift = 58;
    drawPageHead(d, 754, "Timeline Statistics:");

    // Falls back to block 1 when the stored block is out of range, so the table lookup stays
    // within the blocks drawn elsewhere.
    const int32_t L = timeLineNumbersState.shownLessonBlock >= 1 && timeLineNumbersState.shownLessonBlock <= 554 ? timeLineNumbersState.shownLessonBlock : 1;
    const LessonParams &p = lessonParamsTable[L + 2];
    d.colour(0, 0, 0, 0.4f);
    // The legend rows sit 18 pixels apart: with the shift they fall at y 730, 712, 694, 676, 658,
    // 640 and 622.
    text(d, numbersNotesLine(p), 251, 788 - legendShift);
    text(d, "Note Name", 251, 770 - legendShift);
    text(d,
         "|  Tolerated deviation " + std::to_string(roundToInt32(p.maxTolCents)) + " cents; Mean within " +
             std::to_string(roundToInt32(p.maxDevCents)) + " cents",
         251, 752 - legendShift);
    text(d, "|  Mean ", 251, 734 - legendShift);
    text(d, "|  |   Variance", 251, 716 - legendShift);
    text(d, "|  |   | ", 251, 698 - legendShift);
    text(d, "v  v   v ", 251, 680 - legendShift);

    d.colour(0.2f, 0.1f, 0.3f, 0.9f);
    const int32_t n = p.noteCount;
    // The first note's three lines rise highest, ending under the legend rows that name them: at y
    // 745, 709 and 673.
    drawColumnLine(d, 246, 803 - legendShift, 4);
    drawColumnLine(d, 273, 767 - legendShift, 3);
    drawColumnLine(d, 309, 731 - legendShift, 1);
    // Every later note's lines stop lower, at 637, 637 and 619, below all of the legend rows; a
    // lesson with one note draws only the first column.
    for (int32_t k = 2; k <= n; ++k) {
        drawColumnLine(d, 246 + 90 * (k - 1), 695 - legendShift, 4);
        drawColumnLine(d, 273 + 90 * (k - 1), 695 - legendShift, 3);
        drawColumnLine(d, 309 + 90 * (k - 1), 677 - legendShift, 1);
    }
    // A thin closing line after the last note: with eight notes it lies at x 966.
    drawColumnLine(d, 246 + 90 * n, 677 - legendShift, 1);
    text(d, "Date:", 35, 630);

    // Rows go upward from y 200 in steps of 20. Date page 2 shows days 20 to 39, with day 20 at y
    // 200 and day 39 at y 580.
    for (int32_t i = 0; i < 20; ++i) drawTimeLineRow(d, L, 20 * (timeLineNumbersState.datePage - 1) + i, 200 + 20 * i);

    drawNavigationBox(d, "Quit Statistcs:", "Export Statistcs:");
    text(d, "Change Page:", 550, 130);
    text(d, "Change Date:", 550, 110);
}

static void drawExportForm(ImmediateDraw &d)
{
    drawPageHead(d, 705, "Timeline Export:");

    d.colour(0, 0, 0, 0.4f);
    text(d, "UserName: " + currentUserName, 35, 630);
    // These counts are the ones taken when the form opened.
    text(d, "Number of training days in statics file: " + std::to_string(trainingDays), 35, 610);
    text(d, "Total number of successful moves: " + std::to_string(successfulMoves), 35, 590);
    text(d, "Total number of missed moves: " + std::to_string(missedMoves), 35, 570);
    text(d, "Gender: ", 35, 530);
    text(d, "Age: ", 35, 510);
    text(d, "Musical experience with: ", 35, 470);
    text(d, "No of years: ", 465, 470);
    text(d, "Report Type: ", 35, 420);
    static const char *const reportTexts[4] = {
        "Intermediate: Any report before 100 trainingdays", "Final: First 100 trainingdays",
        "Addidional: Additional trainingdays after submitting final", "Giving Up: Select Reason"};
    static const char *const reasonTexts[6] = {
        "No Progress observed", "Singing/Humming problems (range, muscle mechanics)",
        "Stuck at a level (level seems unachievable, must always return",
        "Necessaray effort seems to be to high for gaining AP", "Not enough time available / other priorities",
        "Other (if possible explain in mail)"};
    // The report texts at y 400, 380, 360 and 340 sit beside the four report toggles, and the
    // reason texts at 320 to 220 sit beside the six reason toggles.
    for (int i = 0; i < 4; ++i) text(d, reportTexts[i], 83, 400 - 20 * i);
    for (int i = 0; i < 6; ++i) text(d, reasonTexts[i], 113, 320 - 20 * i);

    drawNavigationBox(d, "Cancel .........", "Save and export:");
}

static void enterTimeLineNumbersScreen()
{
    clearScreenMessages();
    // Each entry starts at the first lesson block and the first date page, with Quit focused and
    // the statistics page shown.
    timeLineNumbersState.shownLessonBlock = 1;
    timeLineNumbersState.datePage = 1;
    setKeyboardFocus(&control(tlnQuit));
    setPhase(1);
}

static void displayTimeLineNumbersScreen()
{
    // When beginScreenFrame returns false, nothing is drawn in this frame.
    if (!beginScreenFrame(currentInput(), enterTimeLineNumbersScreen, handleTimeLineNumbersAction,
                          timeLineNumbersState.frameCounter, 190))
        return;

    ImmediateDraw &d = beginScreenLayers();
    // The animation step advances once every five frames.
    d.frameAnimation(timeLineNumbersState.frameCounter / 5);
    if (timeLineNumbersState.phase == 2) {
        drawExportForm(d);
        // The form and the page draw with different layer settings and titles.
        endScreenLayers(d, 4, "Enter Additional Information");
    } else {
        drawStatisticsPage(d);
        endScreenLayers(d, 13, "Track Progress");
    }
    endScreenFrame(timeLineNumbersState.frameCounter, 190);
}

// The framework gets the statistics input as the screen's input; the event and drawing handlers
// listed here switch to the form's input through currentInput while phase 2 is active.
const ScreenHandlers timeLineNumbersScreenHandlers = {
    .create = createTimeLineNumbersControls,
    .keyboard = timeLineNumbersKeyboard,
    .specialKey = timeLineNumbersSpecialKey,
    .mouse = timeLineNumbersMouse,
    .motion = timeLineNumbersMotion,
    .passiveMotion = timeLineNumbersPassiveMotion,
    .drawControls = drawTimeLineNumbersControls,
    .handleAction = handleTimeLineNumbersAction,
    .display = displayTimeLineNumbersScreen,
    .input = &statisticsInput,
};
