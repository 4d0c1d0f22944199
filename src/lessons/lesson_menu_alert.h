// An alert handed to the lesson menu: a screen that returns to the menu with
// a message sets it here, and the menu shows it after its own set-up (which
// clears the alert lines, so raising it before the switch would lose it).
#pragma once
#include <string>

struct PendingMenuAlert {
    bool pending = false;
    std::string lines[3];
};
extern PendingMenuAlert pendingMenuAlert;

// The alert for a lesson that cannot run yet, "Please choose your notes in
// Lesson 1 first.", on two lines that clear the "Control:" box (below).
extern const char *const chooseNotesFirstAlert;      // "Please choose your notes"
extern const char *const chooseNotesFirstAlertLine2; // "in Lesson 1 first."
// The alert of a recording whose microphone fell behind real time, and of a
// reference note played while the sound output was lost (first and last
// lines; the middle one says what was not stored, for a lesson
// lessonNotStoredAlert). The lines are at most 35 characters: the lesson
// menu's "Control:" box (x 465) begins right of them in the panel.
extern const char *const microphoneStoppedAlert; // "Sound from the microphone stopped."
extern const char *const microphoneCheckAlert;   // "Check the microphone and try again."
extern const char *const speakersStoppedAlert;   // "Sound to the speakers stopped."
extern const char *const speakersCheckAlert;     // "Check the speakers and try again."
extern const char *const lessonNotStoredAlert;   // "Nothing of this lesson was stored."

void handAlertToLessonMenu(const std::string &line1, const std::string &line2, const std::string &line3);
// For the lesson menu after its set-up: shows the pending alert (showAlert)
// and clears it; nothing when none is pending.
void showPendingMenuAlert();
