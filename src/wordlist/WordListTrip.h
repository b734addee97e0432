#pragma once

#include <QString>

class Screen;

// "&WOORDEN- LIJST" on a lesson screen (screens 1 to 5): opens a new word list, writes the
// lesson screen's return code into the start screen's txtLijst and hides the lesson screen,
// which the word list's "&Sluiten" shows again as it was left.
void openWordList(Screen& lessonScreen);

// "&Sluiten" of the word list: shows again the lesson screen whose return code is `code`.
void showLessonScreenOf(const QString& code);
