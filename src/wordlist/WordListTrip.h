#pragma once

#include <QString>

#include <array>

class Screen;

// The lesson screens that open the word list, each with the return code that it writes into
// the start screen's txtLijst; the word list's "&Sluiten" shows the screen of that code again.
struct WordListReturn {
    const char* code;
    const char* lessonScreen;
};

inline constexpr std::array<WordListReturn, 5> WordListReturns{{
    {"33", "frmOrkest1"},
    {"34", "frmOrkest2"},
    {"35", "frmOrkest3"},
    {"36", "frmOrkest3b"},
    {"37", "frmOrkest3c"},
}};

// "&WOORDEN- LIJST" on a lesson screen: opens a new word list, writes the lesson screen's
// return code into the start screen's txtLijst and hides the lesson screen, which the word
// list's "&Sluiten" shows again as it was left.
void openWordList(Screen& lessonScreen);

// "&Sluiten" of the word list: shows again the lesson screen whose return code is `code`.
void showLessonScreenOf(const QString& code);
