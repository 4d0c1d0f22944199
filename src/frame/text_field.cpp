// The line editor behind text and password fields.
#include "frame/text_field.h"

#include <cstring>

#include "frame/gl_draw.h"
#include "frame/message_panel.h"
#include "base/rounding.h"

bool textEditActive = false;
ControlRecord *editedControl = nullptr;
int32_t activeFieldId = 0;
// Holds the real characters, a password's included. loadBuffer zero-fills it and no value exceeds
// 127 characters, so at least the last byte stays 0.
static char editBuffer[editBufferSize] = {};
int32_t editLength = 0;
int32_t editCursor = 0;
std::string editSavedText;
bool editFinished = false;
unsigned char lastEditKey = 0;
// x 0 means no caret, which is also the start-of-program value.
CaretRect caretRect = {0, 0, 0};

// The most characters the edited field takes (its editLimit, else 127).
static int32_t editLimitOf(const ControlRecord *field)
{
    // Any limit outside 1..127 falls back to 127: editLimit 0 or 200 both give 127.
    if (field == nullptr || field->editLimit <= 0 || field->editLimit > maxEditLength)
        return maxEditLength;
    return field->editLimit;
}

static bool isPassword(const ControlRecord *field)
{
    return field != nullptr && field->kind == kindPasswordField;
}

// What a field shows for a value: one '*' per character for a password.
static std::string shownFor(const ControlRecord *field, const std::string &value)
{
    return isPassword(field) ? std::string(value.size(), '*') : value;
}

// The text the edited field shows: asterisks for a password field.
static std::string shownEditText()
{
    // A password shows editLength asterisks, so its buffer is never copied into a caption.
    if (isPassword(editedControl))
        return std::string(size_t(editLength), '*');
    return std::string(editBuffer, size_t(editLength));
}

std::string editedText()
{
    // Reads up to the first 0, and at most 127 bytes even if no 0 were found.
    size_t n = strnlen(editBuffer, maxEditLength);
    return std::string(editBuffer, n);
}

// The value editing starts from: the screen's real value for a password
// field, else the caption.
static std::string valueOf(const ControlRecord *field)
{
    if (isPassword(field))
        return field->plainValue != nullptr ? *field->plainValue : std::string();
    return field->caption;
}

static void loadBuffer(const ControlRecord *field, const std::string &value)
{
    std::memset(editBuffer, 0, sizeof editBuffer);
    // Values longer than the field's limit are cut: 50 characters into a limit of 40 keep the
    // first 40.
    const int32_t n = std::min<int32_t>(int32_t(value.size()), editLimitOf(field));
    std::memcpy(editBuffer, value.data(), size_t(n));
    editLength = n;
}

int32_t cursorForClick(int32_t relX)
{
    // Text starts 4 pixels in and each character advances 9: relX 22 gives (22 - 4) / 9 = 2, and
    // relX 8 gives 0.44, so 0.
    int32_t c = roundToInt32((relX - 4) / 9.0);
    if (c > editLength)
        c = editLength;
    if (c < 0)
        c = 0;
    return c;
}

// Makes field the edited one with its value (a password field's real value)
// in the buffer; the cursor is the caller's to place.
static void openEdit(ControlRecord *field)
{
    const std::string value = valueOf(field);
    textEditActive = true;
    // Kept so Escape can put this value back.
    editSavedText = cutText(value);
    activeFieldId = field->id;
    editedControl = field;
    loadBuffer(field, value);
    editFinished = false;
    field->state = stateEditing;
}

static void beginEdit(ControlRecord *field, const std::string &prompt)
{
    openEdit(field);
    setKeyboardFocus(field);
    promptLine = cutText(prompt);
}

int32_t startFieldEdit(ControlRecord *field, const std::string &prompt)
{
    beginEdit(field, prompt);
    editCursor = cursorForClick(field->relX);
    return actionEditing;
}

int32_t startFieldEditAtEnd(ControlRecord *field, const std::string &prompt)
{
    beginEdit(field, prompt);
    editCursor = editLength;
    return actionEditing;
}

std::string textFieldKey(unsigned char key)
{
    lastEditKey = key;
    switch (key) {
    case 0:
    case keyTab:
    case 10:
    case keyReturn:
        // Key 0, Tab, line feed and Return all finish the editing. The buffer is closed at
        // editLength first, so editedText stops there.
        if (editLength >= 0 && editLength < editBufferSize)
            editBuffer[editLength] = 0;
        if (editedControl != nullptr)
            editedControl->state = stateIdle;
        editFinished = true;
        return shownEditText();
    case keyBackspace:
        if (editCursor > 0) {
            // Shifts the tail one place left over the character before the cursor. With cursor 3
            // and length 5, bytes 3..4 move to 2..3, the length becomes 4 and byte 4 is zeroed.
            std::memmove(editBuffer + editCursor - 1, editBuffer + editCursor,
                         size_t(editLength - editCursor));
            --editLength;
            --editCursor;
            editBuffer[editLength] = 0;
        }
        return shownEditText();
    case keyDelete:
        if (editCursor < editLength) {
            // Removes the character under the cursor, which stays put. With cursor 1 and length 3,
            // byte 2 moves to 1.
            std::memmove(editBuffer + editCursor, editBuffer + editCursor + 1,
                         size_t(editLength - editCursor - 1));
            --editLength;
            editBuffer[editLength] = 0;
        }
        return shownEditText();
    case keyEscape: {
        // The caption shows the saved value again; a password field shows it
        // as asterisks, never as plain text.
        const std::string restored = shownFor(editedControl, editSavedText);
        if (editedControl != nullptr) {
            editedControl->state = stateIdle;
            editedControl->caption = restored;
        }
        // editedControl stays set and textEditActive is not touched here. Only the id and the
        // focus are dropped.
        activeFieldId = 0;
        editFinished = true;
        setKeyboardFocus(nullptr);
        return restored;
    }
    default:
        // At the limit, a typed key is dropped and the unchanged text comes back.
        if (editLength < editLimitOf(editedControl) && editCursor >= 0 && editCursor <= editLength) {
            std::memmove(editBuffer + editCursor + 1, editBuffer + editCursor,
                         size_t(editLength - editCursor));
            editBuffer[editCursor] = char(key);
            ++editLength;
            ++editCursor;
        }
        return shownEditText();
    }
}

std::string textFieldArrowKey(int32_t specialKey)
{
    if (specialKey == keyLeft && editCursor > 0)
        --editCursor;
    else if (specialKey == keyRight && editCursor < editLength)
        ++editCursor;
    return shownEditText();
}

void commitTextField(ControlRecord *field, int32_t frameCounter)
{
    if (field == nullptr)
        return;
    field->caption = shownEditText();
    // The caret blinks in 8-frame cycles: frames 4..7 show it and 0..3 hide it. The double modulo
    // keeps negative counters in range, so -3 gives 5 and the caret shows.
    if (((frameCounter % 8 + 8) % 8) / 4 == 1)
        caretRect = {field->left + 4 + 9 * editCursor, field->bottom, field->top};
    else
        caretRect.x = 0;
}

bool endTextEdit()
{
    // Saved before anything is cleared, because nextFieldInChain needs the field that was being
    // edited.
    ControlRecord *edited = editedControl;
    textEditActive = false;
    activeFieldId = 0;
    std::memset(editBuffer, 0, sizeof editBuffer);
    editLength = 0;
    // Only a Tab carries the editing on. Every other key leaves no field edited, with
    // editedControl still pointing at the old field.
    if (lastEditKey != keyTab)
        return false;

    ControlRecord *nextField = nullptr;
    // A focused text or password field takes precedence over the next field in the chain.
    if (keyboardFocus != nullptr && keyboardFocus->focused &&
        (keyboardFocus->kind == kindTextField || keyboardFocus->kind == kindPasswordField))
        nextField = keyboardFocus;
    else
        nextField = nextFieldInChain(edited);
    if (nextField == nullptr)
        return false;

    // Tab carries the editing on with the cursor at the end; a password field
    // starts from its real value, as a click would.
    openEdit(nextField);
    editCursor = editLength;
    return true;
}

void hideTextCaret() { caretRect.x = 0; }

void endTextEditHere()
{
    // Clearing the last key stops endTextEdit from following a Tab.
    lastEditKey = 0;
    endTextEdit();
}

void endTextEditWithoutChecks()
{
    // The buffer and editedControl are kept, so editedText still gives the value the screen
    // stores.
    textEditActive = false;
    activeFieldId = 0;
    editFinished = true;
}

void cancelTextEdit()
{
    if (editedControl != nullptr) editedControl->state = stateIdle;
    textEditActive = false;
    activeFieldId = 0;
    editedControl = nullptr;
    editFinished = false;
    std::memset(editBuffer, 0, sizeof editBuffer);
    editLength = 0;
    editCursor = 0;
}

void setEditedText(const std::string &text)
{
    loadBuffer(editedControl, text);
    editCursor = editLength;
    // The caption takes text in full, while the buffer holds at most the field's limit.
    if (editedControl != nullptr) editedControl->caption = text;
}

void startTextEditWith(ControlRecord *field, int32_t fieldId, const std::string &text)
{
    textEditActive = true;
    editedControl = field;
    activeFieldId = fieldId;
    // Escape restores the caption as it was shown, not a password's plainValue.
    editSavedText = field->caption;
    editFinished = false;
    setEditedText(text);
    field->state = stateEditing;
    setKeyboardFocus(field);
}

void resetTextEditing()
{
    textEditActive = false;
    editedControl = nullptr;
    activeFieldId = 0;
    std::memset(editBuffer, 0, sizeof editBuffer);
    editLength = 0;
    editCursor = 0;
    editSavedText.clear();
    editFinished = false;
    lastEditKey = 0;
    caretRect = {0, 0, 0};
}

bool nameOrPasswordKeyAccepted(unsigned char key, bool passwordField, const std::string &caption)
{
    switch (key) {
    // Editing keys are always taken, so the rules below apply only to printable characters.
    case keyBackspace: case keyTab: case keyLineFeed: case keyReturn: case keyEscape: case keyDelete: case '-': case '_':
        return true;
    case ' ':
        // In a name, a blank is refused as the first character: an empty caption rejects it.
        return passwordField || !caption.empty();
    case '+':
        return passwordField;
    default:
        return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
    }
}
