// Screen 577: the replay options.
#include "replay/replay_options_screen.h"

#include <GL/gl.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "frame/control_drawing.h"
#include "frame/file_dialogs.h"
#include "frame/gl_draw.h"
#include "frame/input_template.h"
#include "frame/message_panel.h"
#include "frame/picture_catalogue.h"
#include "base/shared.h"
#include "frame/screen_frame.h"
#include "base/small_routines.h"
#include "base/stops.h"
#include "frame/text.h"
#include "frame/text_field.h"
#include "frame/timer.h"
#include "lessons/lesson_params.h"
#include "lessons/lesson_state.h"
#include "lessons/lesson_note_labels.h"
#include "music/note_labels.h"
#include "platform/paths.h"
#include "lessons/lesson_loader.h"
#include "lessons/lesson_options.h"
#include "lessons/options_screen.h"
#include "store/recording_file.h"
#include "store/store_io.h"
#include "frame/layered_frame.h"
#include "replay/replay_state.h"
#include "sound/sound_bank.h"
#include "sound/sound_layer.h"

ReplayOptionsState replayOptions;

// Starts as the chooser that realReplayOptionsHooks returns; exportRecording reaches the save-file
// dialog only through this copy, so setReplayOptionsHooks can put another chooser in its place.
static ReplayOptionsHooks hooks = realReplayOptionsHooks();

// Returns a function-local static. It is built on the first call, so the file-scope `hooks` above
// can be initialised from it, and the returned reference stays valid until the program exits.
const ReplayOptionsHooks &realReplayOptionsHooks()
{
    static const ReplayOptionsHooks real = {chooseRecordingSaveFile};
    return real;
}
// Copies the hooks by value. Every export after this call uses the new chooser.
void setReplayOptionsHooks(const ReplayOptionsHooks &h) { hooks = h; }

static ControlRecord &control(ReplayOptionsControl c) { return replayOptions.controls[c]; }

// The entries of the four pop-up lists, copied from the name tables at the
// first use (the tables may be strings built at start-up in another unit).
template <typename T, size_t N> static std::array<std::string, N> entries(const T (&table)[N])
{
    // N comes from the table's array type, so each copy holds exactly as many strings as its name
    // table.
    std::array<std::string, N> e;
    for (size_t i = 0; i < N; ++i) e[i] = table[i];
    return e;
}
// Each generated function returns a pointer into its own static array. The copy is made once, on
// the first call, and the pointer stays valid afterwards.
#define LIST_ENTRIES(name, table)                                                                             \
    static const std::string *name()                                                                          \
    {                                                                                                         \
        static const auto e = entries(table);                                                                 \
        return e.data();                                                                                      \
    }
// openList receives the list length separately: 4 voices, 6 click modes, 5 count-off modes and 6
// label modes. These counts must not exceed the sizes of these tables.
LIST_ENTRIES(voiceEntries, assistanceVoiceNames)
LIST_ENTRIES(countOffEntries, countOffModeNames)
LIST_ENTRIES(clickEntries, clickModeNames)
LIST_ENTRIES(labelEntries, noteLabelModeNames)
#undef LIST_ENTRIES

// Action codes.
constexpr int32_t replayAction = 27;
// The TemplateControl table sends these codes on press or release, and replayOptionsAction
// dispatches them. The four list codes (songPartVoice, beatClicks, countOff, textDisplay) are also
// used as the list ids that applyPopupChoice switches on.
constexpr int32_t songPartVoiceAction = 28;
constexpr int32_t guitarChordsAction = 33;
// These two codes start a text-field edit. The edit's result comes back through finishEdit, not
// through replayOptionsAction.
constexpr int32_t pitchFieldAction = 39;
constexpr int32_t beatFieldAction = 40;
constexpr int32_t firstDisplayFlagAction = 41; // .. 47
constexpr int32_t beatClicksAction = 48;
constexpr int32_t accompanimentAction = 49;
constexpr int32_t changeLessonAction = 50;
constexpr int32_t repeatLessonAction = 51;
constexpr int32_t countOffAction = 56;
constexpr int32_t rhythmKickAction = 57;
constexpr int32_t blindExerciseAction = 58;
constexpr int32_t exportAction = 59;
constexpr int32_t textDisplayAction = 60;
constexpr int32_t overwriteConfirmedAction = 61; // "y" on the question whether to overwrite

// alertKind of the question whether an existing file may be overwritten.
constexpr int32_t overwriteQuestionAlert = 59;

// The option each toggle sets (on while the toggle's value is 0).
static uint8_t *toggleOption(ReplayOptionsControl c)
{
    // Returns nullptr for every control that is not one of these eleven toggles. The toggle lambda
    // and flip dereference the result without a check, so only toggle controls may be passed to
    // them.
    switch (c) {
    case roRhythmKick: return &rhythmKick;
    case roBlindExercise: return &blindExercise;
    case roGuitarChords: return &playGuitarChords;
    case roPitchProgression: return &showPitchProgression;
    case roPitchWithAmplitude: return &showPitchWithAmplitude;
    case roAmplitudeProgression: return &showAmplitudeProgression;
    case roOnBeatHints: return &showOnBeatHints;
    case roCountingHints: return &showCountingHints;
    case roScope: return &showScope;
    case roTeacher: return &showTeacher;
    case roAccompaniment: return &playAccompaniment;
    default: return nullptr;
    }
}

// ---- Field checks ------------------------------------------------------

// The typed digits (an optional leading '+') as a number; false when the text
// is no number or too long to be one in range.
static bool readNumber(const std::string &text, long &value)
{
    // The 9-character limit allows at most 999,999,999, which fits even a 32-bit long, before
    // strtol is called. Empty text never reaches strtol.
    if (text.empty() || text.size() > 9) return false;
    char *end = nullptr;
    // errno is cleared first because strtol sets it only on overflow; a stale value would
    // otherwise reject a good number.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    // Three conditions: no overflow, at least one character consumed, and nothing left over. For
    // example, "+12" gives 12 and true; "12a" stops at 'a' and gives false.
    return errno == 0 && end != text.c_str() && *end == '\0';
}

FieldCheck checkPitchSensitivity(const std::string &typed)
{
    // An empty field counts as "10". Any text that is not a number from 1 to 500 resets to 50. For
    // example, "0", "501" or "abc" give caption "50", value 50 and the reset message, while ""
    // gives "pitch sensitivity changed to 10".
    const std::string text = typed.empty() ? "10" : typed;
    long v = 0;
    if (!readNumber(text, v) || v < 1 || v > 500)
        return {"50", 50, "-- !!! Pitch Sensitivity reset to default !!!! --"};
    return {text, static_cast<int32_t>(v), "pitch sensitivity changed to " + std::to_string(v)};
}

FieldCheck checkBeatAccuracy(const std::string &typed)
{
    // An empty field takes the default 12. Values from -20 to 20 are kept; "21" gives caption
    // "12", value 12 and the reset message.
    const std::string text = typed.empty() ? "12" : typed;
    long v = 0;
    if (!readNumber(text, v) || v < -20 || v > 20)
        return {"12", 12, "-- !!! BeatAccuracy reset to default !!!! --"};
    return {text, static_cast<int32_t>(v), "BeatAccuracy changed to " + std::to_string(v)};
}

// ---- Set-up ------------------------------------------------------------

static void createReplayOptionsControls()
{
    // All four builders go through initControl. Buttons and openers start with value 1, and each
    // builder fixes the height at 18 units above the bottom edge.
    auto button = [](ReplayOptionsControl c, int32_t l, int32_t r, int32_t b, int32_t t, const char *caption) {
        initControl(&control(c),
                    {.kind = kindPushButton, .left = l, .right = r, .bottom = b, .top = t, .value = 1,
                     .caption = caption});
    };
    // The toggle's value is the inverse of its option flag. An option of 1 gives value 0 (shown as
    // on), and an option of 0 gives value 1. Every toggle is 25 wide.
    auto toggle = [](ReplayOptionsControl c, int32_t l, int32_t b) {
        initControl(&control(c),
                    {.kind = kindToggle, .left = l, .right = l + 25, .bottom = b, .top = b + 18,
                     .value = *toggleOption(c) ? 0 : 1});
    };
    auto opener = [](ReplayOptionsControl c, int32_t l, int32_t r, int32_t b, const std::string &name) {
        initControl(&control(c),
                    {.kind = kindPopupOpener, .left = l, .right = r, .bottom = b, .top = b + 18, .value = 1,
                     .caption = name});
    };
    // Every field sits at x 330 to 370. Its caption is the current number as text, and `id` is
    // what finishEdit compares to tell the two fields apart.
    auto field = [](ReplayOptionsControl c, int32_t id, int32_t b, int32_t value) {
        initControl(&control(c),
                    {.id = id, .kind = kindTextField, .left = 330, .right = 370, .bottom = b, .top = b + 18, .value = 1,
                     .caption = std::to_string(value)});
    };
    button(roReplay, 668, 731, 156, 174, "Replay");
    toggle(roRhythmKick, 330, 414);
    toggle(roBlindExercise, 330, 392);
    // Each opener's caption indexes a name table with the current mode. setUpReplayOptions zeroes
    // or clamps those modes before calling this, which keeps the indexes inside the tables.
    opener(roCountOff, 330, 450, 326, countOffModeNames[countOffMode]);
    opener(roSongPartVoice, 750, 830, 350, assistanceVoiceNames[songPartVoice]);
    toggle(roGuitarChords, 750, 328);
    field(roPitchSensitivity, pitchSensitivityFieldId, 260, pitchSensitivity);
    field(roBeatAccuracy, beatAccuracyFieldId, 238, beatAccuracy);
    // The seven display toggles are consecutive enum values from roPitchProgression, stacked 22
    // apart: i = 0 sits at y 568 and i = 6 at 568 - 132 = 436.
    for (int32_t i = 0; i < 7; ++i) toggle(static_cast<ReplayOptionsControl>(roPitchProgression + i), 750, 568 - 22 * i);
    opener(roTextDisplay, 750, 920, 416, noteLabelModeNames[noteLabelMode]);
    opener(roBeatClicks, 750, 920, 306, clickModeNames[clickMode]);
    toggle(roAccompaniment, 750, 284);
    button(roChangeLesson, 668, 788, 134, 152, "ChangeLesson");
    button(roRepeatLesson, 803, 923, 134, 152, "RepeatLesson");
    button(roExport, 668, 788, 112, 130, "Export");
}

// The replay defaults of a lesson's option row: the fields the replay options
// copy. Read through replayDefaultsForLesson.
struct ReplayOptionDefaults {
    int32_t referenceMode = 0;
    int32_t assistanceVoice = 0;
    uint8_t rhythmKick = 0;
    uint8_t blindExercise = 0;
    // These defaults match the reset values of the field checks. replayDefaultsForLesson
    // overwrites every field from the lesson row anyway.
    int32_t pitchSensitivity = 50;
    int32_t beatAccuracy = 12;
    // Pitch progression, Pitch with AmplitudeEnvelope, Amplitude Progression,
    // OnBeat Hints, Counting Hints, Scope, BrimbleTheCat.
    std::array<uint8_t, 7> displayFlags{};
};

static ReplayOptionDefaults replayDefaultsForLesson(int32_t lesson)
{
    // The lesson index is not checked here; setUpReplayOptions rejects any lesson outside 1 to 556
    // before calling this.
    const LessonOptions &row = lessonOptionsTable[lesson];
    ReplayOptionDefaults d;
    d.referenceMode = row.referenceMode;
    d.assistanceVoice = row.assistanceVoice;
    d.rhythmKick = row.rhythmKick;
    d.blindExercise = row.blindExercise;
    d.pitchSensitivity = row.pitchSensitivity;
    d.beatAccuracy = row.beatAccuracy;
    // This order must match the flags array in setUpReplayOptions and the consecutive toggles from
    // roPitchProgression.
    d.displayFlags = {row.showPitchProgression, row.showPitchWithAmplitude, row.showAmplitudeProgression,
                      row.showOnBeatHints,      row.showCountingHints,      row.showScope,
                      row.showTeacher};
    return d;
}

void setUpReplayOptions()
{
    // An out-of-range lesson goes to stopProgram before lessonOptionsTable is indexed.
    if (currentLesson < 1 || currentLesson > 556) stopProgram(0, stopReplayOptionsLesson);
    const ReplayOptionDefaults d = replayDefaultsForLesson(currentLesson);
    referenceMode = d.referenceMode;
    assistanceVoice = d.assistanceVoice;
    rhythmKick = d.rhythmKick;
    blindExercise = d.blindExercise;
    pitchSensitivity = d.pitchSensitivity;
    beatAccuracy = d.beatAccuracy;
    // The pointers are in the same order as displayFlags, so entry i copies flag i. For example, i
    // = 6 sets showTeacher.
    uint8_t *flags[7] = {&showPitchProgression, &showPitchWithAmplitude, &showAmplitudeProgression,
                         &showOnBeatHints, &showCountingHints, &showScope, &showTeacher};
    for (int i = 0; i < 7; ++i) *flags[i] = d.displayFlags[i];
    // Count-off, voice, guitar chords, beat clicks and accompaniment are not taken from the
    // lesson. Each entry to the screen puts them back to 0, which is the first entry of each list
    // or off.
    countOffMode = 0;
    songPartVoice = 0;
    playGuitarChords = 0;
    clickMode = 0;
    playAccompaniment = 0;
    // The label mode survives from before and is only clamped to 0 to 5, so
    // noteLabelModeNames[noteLabelMode] stays within the six labels the list offers.
    noteLabelMode = std::clamp(noteLabelMode, 0, 5);
    // The controls are built after the options are set, because their captions and toggle values
    // are read from those options.
    createReplayOptionsControls();
    // drawReplayOptionsFrame reads this font for every text and heading.
    replayOptions.font = 2;
}

// ---- Actions -----------------------------------------------------------

static void leaveScreen(int32_t screen)
{
    // Focus is dropped and the phase goes back to 0, the same value returnToReplayOptions sets.
    // firstDisplay sets phase 1 again on the next display.
    setKeyboardFocus(nullptr);
    replayOptions.phase = 0;
    currentScreen = screen;
}

static void applyPopupChoice(int32_t listId, int32_t item)
{
    // listId is the action code that opened the list. An unknown id returns before the popup
    // entries or the prompt are touched.
    switch (listId) {
    case songPartVoiceAction:
        songPartVoice = item;
        // item indexes the name table unchecked; it comes from a list opened with that table's
        // entry count.
        control(roSongPartVoice).caption = assistanceVoiceNames[item];
        break;
    case beatClicksAction:
        clickMode = item;
        control(roBeatClicks).caption = clickModeNames[item];
        break;
    case countOffAction:
        countOffMode = item;
        control(roCountOff).caption = countOffModeNames[item];
        break;
    case textDisplayAction:
        noteLabelMode = item;
        control(roTextDisplay).caption = noteLabelModeNames[item];
        // The note labels are rebuilt at once, so they follow the newly chosen mode.
        refreshNoteLabels();
        break;
    default: return;
    }
    // Marks the chosen entry with value 0, the same on-at-0 rule the toggles use, and every other
    // entry with 1. The loop is bounded by both the item count and maxPopupItems.
    for (int i = 0; i < popupItemCount && i < maxPopupItems; ++i) popupEntries[i].value = i == item ? 0 : 1;
    // Clears the prompt that openList set when the list opened.
    promptLine.clear();
}

static void openList(ReplayOptionsControl opener, int32_t listId, const std::string *names, int count,
                     const char *prompt)
{
    // The list is opened against the opener control, so it appears at that control. The prompt is
    // then shown until applyPopupChoice clears it.
    openPopupList(&control(opener), listId, names, count);
    promptLine = prompt;
}

// The text goes on the alert's middle line, with the first and last lines empty.
static void setStatusLine2(const std::string &text) { showAlert("", text, ""); }

static void finishEdit(int32_t fieldId, const std::string &value, unsigned char lastKey)
{
    if (fieldId == pitchSensitivityFieldId) {
        ControlRecord &field = control(roPitchSensitivity);
        // While waitTilHit is set, the typed value is thrown away and the caption goes back to the
        // text saved when the edit began.
        if (waitTilHit) {
            field.caption = editSavedText;
            setStatusLine2("Wait til Hit disables pitch sensitivity changes in replay");
        } else {
            const FieldCheck c = checkPitchSensitivity(value);
            field.caption = c.text;
            pitchSensitivity = c.value;
            // The accepted sensitivity becomes both the stored option and pitchBandCents. The
            // bands of notes 0 to lessonNoteCount (inclusive) are then rebuilt in two separate
            // passes: every band is set again before the first extendBandToNextNote runs.
            pitchBandCents = c.value;
            for (int32_t i = 0; i <= lessonNoteCount; ++i) setNoteToleranceBand(i);
            for (int32_t i = 0; i <= lessonNoteCount; ++i) extendBandToNextNote(i);
            setStatusLine2(c.message);
        }
    } else if (fieldId == beatAccuracyFieldId) {
        // Beat accuracy can be changed even while waitTilHit is set.
        const FieldCheck c = checkBeatAccuracy(value);
        control(roBeatAccuracy).caption = c.text;
        beatAccuracy = c.value;
        setStatusLine2(c.message);
    } else {
        // Edits with any other field id only show the hint to start the replay.
        showAlert("", "Click \"Replay\" to start the replay", "with the selected options");
    }
    // Return or Tab moves focus to the Replay button. Replay's returnCode is replayAction, so a
    // further Return starts the replay. A field id of 0 leaves focus where it is.
    if (fieldId != 0 && (lastKey == keyReturn || lastKey == keyTab)) setKeyboardFocus(&control(roReplay));
}

// Only digits, '+' as the first character and the editing keys reach a field.
static bool acceptKey(int32_t, unsigned char key, const std::string &)
{
    // The field id and the current text are ignored. Only the key and the edit cursor decide.
    if (key == keyBackspace || key == keyTab || key == keyLineFeed || key == keyReturn || key == keyEscape ||
        key == keyDelete)
        return true;
    if (key >= '0' && key <= '9') return true;
    // '+' is accepted only as the first character (cursor 0). No other sign or letter can be
    // typed.
    return key == '+' && editCursor == 0;
}

static void writeExport(const std::string &path)
{
    std::string error;
    // exportRecordingAsWave reports one of four outcomes and each gets its own message. alertKind
    // is then reset so the keyboard handler no longer treats the shown alert as the overwrite
    // question.
    switch (exportRecordingAsWave(path, error)) {
    case ExportResult::exported: showInformation("File exported successfully to " + path, "", ""); break;
    case ExportResult::nothingToSave: showAlert("There is no recording to export", "", ""); break;
    case ExportResult::failed: showAlert("The recording could not be exported to " + path, error, ""); break;
    case ExportResult::refused: showAlert("The file " + path, programFileRefusedLine2, programFileRefusedLine3); break;
    }
    alertKind = 0;
}

static void exportRecording()
{
    shortenedTick = 0;
    // With no recorded samples the user is told at once, and no save dialog opens.
    if (recordedSampleCount <= 0) {
        showAlert("There is no recording to export", "", "");
        alertKind = 0;
        return;
    }
    const std::string path = hooks.chooseSaveFile(documentsDir);
    if (path.empty()) return; // cancelled: nothing exported
    // A path that names a program file skips the overwrite question. It goes straight to
    // writeExport, whose refused case shows the refusal.
    if (!programFileNamedBy(path).empty()) { // refused before any question
        writeExport(path);
        return;
    }
    // For an existing file the path is kept in exportPath and the question is shown.
    // replayOptionsKeyboard handles the answer: "y" queues overwriteConfirmedAction, any other key
    // clears the path, and a mouse click also clears it.
    if (fileExists(path)) {
        replayOptions.exportPath = path;
        showAlert("The file " + path + " exists already.",
                  "Press \"y\" to overwrite it,", "any other key or a click keeps it.");
        alertKind = overwriteQuestionAlert;
        return;
    }
    writeExport(path);
}

static void replayOptionsAction(int32_t code)
{
    // Flips the toggle between 0 and 1 and sets the option to match. For example, value 1 (off)
    // becomes 0 and the option becomes 1.
    auto flip = [](ReplayOptionsControl c) {
        ControlRecord &t = control(c);
        t.value = t.value == 0 ? 1 : 0;
        t.state = stateIdle;
        *toggleOption(c) = t.value == 0 ? 1 : 0;
    };
    switch (code) {
    case replayAction:
        finishButtonAction(control(roReplay));
        shortenedTick = 0;
        // The replay screen is entered only for lessons 1 to 556. Outside that range the button is
        // finished and the screen stays.
        if (currentLesson >= 1 && currentLesson <= 556) leaveScreen(replayScreenId);
        break;
    case songPartVoiceAction:
        // The action code itself is passed as the list id, so applyPopupChoice knows which list
        // answered.
        openList(roSongPartVoice, code, voiceEntries(), 4, "Choose voice");
        break;
    case beatClicksAction: openList(roBeatClicks, code, clickEntries(), 6, "Choose Beat Clicks"); break;
    case countOffAction: openList(roCountOff, code, countOffEntries(), 5, "Choose the Count-Off type"); break;
    case textDisplayAction:
        openList(roTextDisplay, code, labelEntries(), 6, "Choose Note Text to display");
        break;
    case pitchFieldAction:
        // The action startFieldEdit returns is stored as the screen's pending action. The edit
        // ends later in finishEdit.
        replayOptions.pendingAction =
            startFieldEdit(&control(roPitchSensitivity), "Enter the new pitch sensitivity");
        break;
    case beatFieldAction:
        replayOptions.pendingAction = startFieldEdit(&control(roBeatAccuracy), "Enter the new BeatAccuracy");
        break;
    case guitarChordsAction: flip(roGuitarChords); break;
    case accompanimentAction: flip(roAccompaniment); break;
    case rhythmKickAction: flip(roRhythmKick); break;
    case blindExerciseAction: flip(roBlindExercise); break;
    case changeLessonAction:
        finishButtonAction(control(roChangeLesson));
        // The lesson is cleared before the screen switches to the lesson menu.
        currentLesson = 0;
        leaveScreen(lessonMenuScreenId);
        break;
    case repeatLessonAction:
        finishButtonAction(control(roRepeatLesson));
        // A teacher sound still playing is stopped. Then, unlike leaveScreen, the lesson loader's
        // enter handler runs before currentScreen changes to it.
        if (soundSources[teacherSource] != 0) stopSource(soundSources[teacherSource]);
        setKeyboardFocus(nullptr);
        replayOptions.phase = 0;
        lessonLoaderScreenHandlers.enter();
        currentScreen = lessonLoaderScreenId;
        break;
    case exportAction:
        finishButtonAction(control(roExport));
        exportRecording();
        break;
    case overwriteConfirmedAction:
        // If a mouse click cleared the path after the question, nothing is written. The path is
        // always cleared afterwards, so a repeated confirm writes nothing.
        if (!replayOptions.exportPath.empty()) writeExport(replayOptions.exportPath);
        replayOptions.exportPath.clear();
        break;
    default:
        // Codes 41 to 47 map onto the seven consecutive display toggles. For example, 44 gives
        // roPitchProgression + 3, the on-beat hints toggle.
        if (code >= firstDisplayFlagAction && code < firstDisplayFlagAction + 7)
            flip(static_cast<ReplayOptionsControl>(roPitchProgression + (code - firstDisplayFlagAction)));
        break;
    }
}

// ---- Input -------------------------------------------------------------

#define RO(c) &replayOptions.controls[c]
// Openers act on press (leftPressCode) so their list opens at once. Buttons, toggles and fields
// act on release. Only Replay and ChangeLesson also answer Return.
static TemplateControl replayOptionsControls[] = {
    {.control = RO(roReplay), .leftReleaseCode = replayAction,
     .releaseHint = "Release Button to start the exercice with the selected options",
     .clickHint = "Click to start the exercice with the selected options", .returnCode = replayAction},
    {.control = RO(roRhythmKick), .leftReleaseCode = rhythmKickAction,
     .releaseHint = "Release Button to set Brimble kicking the baton when a new note starts",
     .clickHint = "Click to set Brimble kicking the baton when a new note starts"},
    {.control = RO(roBlindExercise), .leftReleaseCode = blindExerciseAction,
     .releaseHint = "Release Button to play the exercise from heart (no notes are shown)",
     .clickHint = "Click to play the exercise from heart (no notes are shown)"},
    {.control = RO(roCountOff), .leftPressCode = countOffAction,
     .releaseHint = "Release Button to choose from the count off possibilities",
     .clickHint = "Click to choose from the count off possibilities"},
    {.control = RO(roSongPartVoice), .leftPressCode = songPartVoiceAction,
     .releaseHint = "Release Button to choose the voice of the melody team-player",
     .clickHint = "Click to choose the voice of the melody team-player"},
    {.control = RO(roGuitarChords), .leftReleaseCode = guitarChordsAction,
     .releaseHint = "Release Button to activate guitar chord accompaniment",
     .clickHint = "Click to activate guitar chord accompaniment"},
    {.control = RO(roPitchSensitivity), .leftReleaseCode = pitchFieldAction,
     .releaseHint = "Release Button to set the pitch sensitivity (Pitch deviation still counted as correct)",
     .clickHint = "Click to set the pitch sensitivity (Pitch deviation still counted as correct)"},
    {.control = RO(roBeatAccuracy), .leftReleaseCode = beatFieldAction,
     .releaseHint = "Release Button to set beat accuracy (on beat deviation still counted as correct)",
     .clickHint = "Click to set beat accuracy (on beat deviation still counted as correct)"},
    {.control = RO(roPitchProgression), .leftReleaseCode = firstDisplayFlagAction,
     .releaseHint = "Release Button to set the display to plot your pitch",
     .clickHint = "Click to set the display to plot your pitch"},
    {.control = RO(roPitchWithAmplitude), .leftReleaseCode = firstDisplayFlagAction + 1,
     .releaseHint = "Release Button to set the display to plot the loudness around the pitch",
     .clickHint = "Click to set the display to plot the loudness around the pitch curve"},
    {.control = RO(roAmplitudeProgression), .leftReleaseCode = firstDisplayFlagAction + 2,
     .releaseHint = "Release Button to show the amplitude progression",
     .clickHint = "Click to show the amplitude progression curve"},
    {.control = RO(roOnBeatHints), .leftReleaseCode = firstDisplayFlagAction + 3,
     .releaseHint = "Release Button to show On-Beat feedback (correct, too early, too late)",
     .clickHint = "Click to show On-Beat feedback (correct, too early, too late)"},
    {.control = RO(roCountingHints), .leftReleaseCode = firstDisplayFlagAction + 4,
     .releaseHint = "Release Button to display how to count the notes",
     .clickHint = "Click to display how to count the notes"},
    {.control = RO(roScope), .leftReleaseCode = firstDisplayFlagAction + 5,
     .releaseHint = "Release Button to see a scope-like loudness curve",
     .clickHint = "Click to see a scope-like loudness curve"},
    {.control = RO(roTeacher), .leftReleaseCode = firstDisplayFlagAction + 6,
     .releaseHint = "Release Button to hide Brimble", .clickHint = "Click to hide Brimble"},
    {.control = RO(roTextDisplay), .leftPressCode = textDisplayAction,
     .releaseHint = "Release Button to choose Additional Text", .clickHint = "Click to choose additional text"},
    {.control = RO(roBeatClicks), .leftPressCode = beatClicksAction,
     .releaseHint = "Release Button to choose accompanying click counting",
     .clickHint = "Click to choose accompanying click counting"},
    {.control = RO(roAccompaniment), .leftReleaseCode = accompanimentAction,
     .releaseHint = "Release Button to have an accompaniment playing along with you",
     .clickHint = "Click to have an accompaniment playing along with you"},
    {.control = RO(roChangeLesson), .leftReleaseCode = changeLessonAction,
     .releaseHint = "Release Button to return to the lessons choice menu",
     .clickHint = "Click to return to the lessons choice menu", .returnCode = changeLessonAction},
    {.control = RO(roRepeatLesson), .leftReleaseCode = repeatLessonAction,
     .releaseHint = "Release Button to repeat lesson", .clickHint = "Click to repeat the lesson"},
    {.control = RO(roExport), .leftReleaseCode = exportAction,
     .releaseHint = "Release Button to export the recording of this exercise",
     .clickHint = "Click to export the recording of this exercise"},
};
#undef RO

// Binds the control table and this screen's state to the shared input template. runningPhase 1 is
// the phase firstDisplay sets once the recording has loaded.
static ScreenInput replayOptionsInput = {
    .controls = replayOptionsControls,
    .pending = &replayOptions.pendingAction,
    .deferred = &replayOptions.deferredAction,
    .phase = &replayOptions.phase,
    .runningPhase = 1,
    .frameCounter = &replayOptions.frameCounter,
    .keyHelp = {"Click \"Go\" or hit <Return>", "to start replay", "or \"Quit\" to select new lesson"},
    .returnHelp = {"Click \"Go\" to start replay", "or \"Quit\" to select new lesson", nullptr},
    .acceptKey = acceptKey,
    .applyPopupChoice = applyPopupChoice,
    .finishEdit = finishEdit,
    .action = replayOptionsAction,
};

static void replayOptionsKeyboard(unsigned char key, int x, int y)
{
    // The export's question: "y" overwrites, anything else dismisses it.
    if (alertShown() && alertKind == overwriteQuestionAlert && replayOptions.phase == 1) {
        // Either confirmOverwriteKey or 'Y' counts as yes.
        const bool confirmed = key == confirmOverwriteKey || key == 'Y';
        // The question is removed, and alertKind reset, before the answer is acted on.
        showAlert("", "", "");
        alertKind = 0;
        if (confirmed) {
            // Both the pending and the deferred slot get the confirm code. replayOptionsAction
            // turns that code into writeExport of the kept path.
            replayOptions.pendingAction = overwriteConfirmedAction;
            replayOptions.deferredAction = overwriteConfirmedAction;
        } else {
            replayOptions.exportPath.clear();
        }
        // The key is used up and never reaches the template.
        return;
    }
    templateKeyboard(replayOptionsInput, key, x, y);
}

static void replayOptionsMouse(int button, int state, int x, int y)
{
    // A click while the question is up only drops the path; the alert stays. A later "y" still
    // queues the confirm, but the empty path makes it write nothing.
    if (alertShown() && alertKind == overwriteQuestionAlert) replayOptions.exportPath.clear();
    templateMouse(replayOptionsInput, button, state, x, y);
}
static void replayOptionsSpecialKey(int key, int x, int y) { templateSpecialKey(replayOptionsInput, key, x, y); }
static void replayOptionsMotion(int x, int y) { templateMotion(replayOptionsInput, x, y); }
static void replayOptionsPassiveMotion(int x, int y) { templatePassiveMotion(replayOptionsInput, x, y); }
static void drawReplayOptionsControls() { templateDrawControls(replayOptionsInput); }
static void handleReplayOptionsAction() { templateHandleAction(replayOptionsInput); }

// ---- Display -----------------------------------------------------------

static const char *exerciseTypeLine(int32_t type)
{
    // Types 5 and 6 share the Interval line. Any other type returns null, and then no type line is
    // drawn.
    switch (type) {
    case 0: return "Exercise Type: Pitch";
    case 1: return "Exercise Type: Rhythm";
    case 2: return "Exercise Type: Loudness";
    case 3: return "Exercise Type: NoteOk";
    case 4: return "Exercise Type: Song";
    case 5:
    case 6: return "Exercise Type: Interval";
    default: return nullptr;
    }
}

// The frame: the logo animation, the title, the panels and their texts, the
// controls and the message panel.
static void drawReplayOptionsFrame()
{
    const int32_t font = replayOptions.font;
    ImmediateDraw &d = beginScreenLayers();
    const auto drawHeading = [&d, font](const char *text, double x, double y, double l, double b, double r,
                                        double t) { drawLabelledPanel(font, text, x, y, l, b, r, t, d); };
    const auto drawLines = [&d, font](const char *const *lines, int count, double x, const int *ys) {
        for (int i = 0; i < count; ++i) d.text(DrawnText::normal, font, lines[i], x, ys[i]);
    };
    // The animation advances one frame per 5 counts. For example, counter 37 shows frame 7.
    d.frameAnimation(replayOptions.frameCounter / 5);
    d.colour(0, 0, 0, 0.4f);
    // Lessons outside 0 to 557 show an empty title instead of indexing the table.
    const char *title = currentLesson >= 0 && currentLesson <= 557 ? lessonTitleTable[currentLesson] : "";
    d.text(DrawnText::normal, font, std::string("Exercise Title: ") + title, 30, 630);
    if (const char *type = exerciseTypeLine(exerciseType)) d.text(DrawnText::normal, font, type, 470, 630);
    d.colour(0.5f, 0.5f, 0.1f, 0.4f);
    d.line(25, 623, 930, 623, -6);

    drawHeading("Replay Overview:", 30, 595, 25, 515, 452, 588);
    static const char *const overview[] = {"You may listen to your exercise as many times",
                                           "as you wish. By changing the sensitivity",
                                           "option, you can see the score at that setting."};
    // The lines are spaced 22 apart.
    static const int overviewY[] = {568, 546, 524};
    drawLines(overview, 3, 30, overviewY);

    drawHeading("Replay Options:", 30, 485, 25, 233, 452, 478);
    static const char *const replayLines[] = {"Rhythm-Kick ....................", "Blind-Exercise .................",
                                              "CountOff .......................", "Pitch Sensitivity ..............",
                                              "Beat Accuracy .................."};
    // These heights are the bottoms of the matching controls built in createReplayOptionsControls:
    // rhythm kick 414, blind 392, count-off 326, pitch 260 and beat 238.
    static const int replayY[] = {414, 392, 326, 260, 238};
    drawLines(replayLines, 5, 30, replayY);

    drawHeading("Display Options:", 470, 595, 465, 410, 928, 588);
    static const char *const displayLines[] = {
        "Pitch progression .............", "Pitch with AmplitudeEnvelope ..", "Amplitude Progression .........",
        "OnBeat Hints ..................", "Counting Hints ................", "Scope .........................",
        "BrimbleTheCat ...................", "Text Display ................... "};
    // The first seven heights match the display toggles (568 down to 436). 416 is the text-display
    // opener.
    static const int displayY[] = {568, 546, 524, 502, 480, 458, 436, 416};
    drawLines(displayLines, 8, 470, displayY);

    drawHeading("Sound Options:", 470, 377, 465, 233, 928, 370);
    static const char *const soundLines[] = {"SongPart Voice ................", "Play GuitarChords .............",
                                             "BeatClicks ....................", "Play Accompaignment ..........."};
    // These match the voice opener (350), the guitar-chord toggle (328), the beat-click opener
    // (306) and the accompaniment toggle (284).
    static const int soundY[] = {350, 328, 306, 284};
    drawLines(soundLines, 4, 470, soundY);

    drawHeading("Control:", 470, 187, 465, 110, 928, 180);
    static const char *const controlLines[] = {"Replay Exercise ......", "Exit Replay ..........",
                                               "Recording ............"};
    // Each label sits 4 above the bottom of its button: 156, 134 and 112.
    static const int controlY[] = {160, 138, 116};
    drawLines(controlLines, 3, 470, controlY);
    endScreenLayers(d, 4, "Choose the options with which you want to replay the exercise");
}

static void firstDisplay()
{
    restartFreeGrid();
    clearScreenMessages();
    // firstShow is read and cleared at once, so only the first display after enterReplayOptions
    // may jump to the replay. Focus starts on Replay then, and on ChangeLesson on later returns.
    const bool firstShow = replayOptions.firstShow != 0;
    replayOptions.firstShow = 0;
    setKeyboardFocus(&control(firstShow ? roReplay : roChangeLesson));
    // The recording the replay plays: a file deleted or spoilt outside the
    // program is reported here, and the replay is not started.
    std::string error;
    // If the recording cannot be loaded, the screen stays in phase 1 showing the error, and the
    // replay is never started.
    if (!loadReplayRecording(error)) {
        showAlert(0, "The recording of the exercise cannot be read:", error, "Repeat the lesson to record it again.");
        replayOptions.phase = 1;
        replayOptions.frameCounter = 0;
        return;
    }
    alertKind = 0;
    // On the first show, unless options are always to be shown, the screen switches to the replay
    // at once. The phase is left as it was and not set to 1.
    if (firstShow && !alwaysShowOptions()) {
        setKeyboardFocus(nullptr);
        currentScreen = replayScreenId;
        return;
    }
    replayOptions.phase = 1;
    replayOptions.frameCounter = 0;
}

static void displayReplayOptionsScreen()
{
    // The screen draws nothing this time when beginScreenFrame returns false. firstDisplay and the
    // action handler are passed to it.
    if (!beginScreenFrame(replayOptionsInput, firstDisplay, handleReplayOptionsAction, replayOptions.frameCounter,
                          190))
        return;
    drawReplayOptionsFrame();
    endScreenFrame(replayOptions.frameCounter, 190);
}

// The road from the score overview: the screen is built for the lesson and
// its first frame goes straight on to the replay.
static void enterReplayOptions()
{
    setUpReplayOptions();
    // firstDisplay reads this flag once and then clears it.
    replayOptions.firstShow = 1;
}

// Only the phase is reset. The options, controls and any firstShow value stay as they were.
void returnToReplayOptions() { replayOptions.phase = 0; }

// There is no create step. Set-up happens in enter, each time the screen is entered that way.
const ScreenHandlers replayOptionsScreenHandlers = {
    .create = nullptr,
    .keyboard = replayOptionsKeyboard,
    .specialKey = replayOptionsSpecialKey,
    .mouse = replayOptionsMouse,
    .motion = replayOptionsMotion,
    .passiveMotion = replayOptionsPassiveMotion,
    .drawControls = drawReplayOptionsControls,
    .handleAction = handleReplayOptionsAction,
    .display = displayReplayOptionsScreen,
    .enter = enterReplayOptions,
    .input = &replayOptionsInput,
};
