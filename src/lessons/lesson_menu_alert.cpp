/*
 * Holds one alert of up to three lines that a screen hands over before switching to the lesson
 * menu. The menu's set-up calls showPendingMenuAlert last, which shows the alert with showAlert
 * and then resets the record. A second hand-over before that replaces the first.
 */
#include "lessons/lesson_menu_alert.h"

#include "frame/message_panel.h"

PendingMenuAlert pendingMenuAlert;

const char *const chooseNotesFirstAlert = "Please choose your notes";
const char *const chooseNotesFirstAlertLine2 = "in Lesson 1 first.";
const char *const microphoneStoppedAlert = "Sound from the microphone stopped.";
const char *const microphoneCheckAlert = "Check the microphone and try again.";
const char *const speakersStoppedAlert = "Sound to the speakers stopped.";
const char *const speakersCheckAlert = "Check the speakers and try again.";
const char *const lessonNotStoredAlert = "Nothing of this lesson was stored.";

void handAlertToLessonMenu(const std::string &line1, const std::string &line2, const std::string &line3)
{
    pendingMenuAlert.pending = true;
    pendingMenuAlert.lines[0] = line1;
    pendingMenuAlert.lines[1] = line2;
    pendingMenuAlert.lines[2] = line3;
}

void showPendingMenuAlert()
{
    if (!pendingMenuAlert.pending) return;
    showAlert(0, pendingMenuAlert.lines[0], pendingMenuAlert.lines[1], pendingMenuAlert.lines[2]);
    // Resetting the whole record drops the flag and the lines, so each alert shows once.
    pendingMenuAlert = PendingMenuAlert{};
}
