#pragma once

#include "kit/Screen.h"

// A screen of the lesson: green, under the title line a heading, and "&Verder", which only
// ever goes forward, to the screen after this one on the lesson road (LessonRoad.h). Lesson
// screens 1 to 5 also have "&WOORDEN- LIJST", a side trip to the word list that comes back to
// this very screen, as it was left.
//
// The controls that all lesson screens share are made here, each by one call, so that every
// screen's constructor still reads like its own control table.
class LessonScreen : public Screen {
    Q_OBJECT
protected:
    explicit LessonScreen(ScreenClass self);

    // lblReken: the title line.
    Label* titleLine();
    // Label2: the screen's heading, one line high unless told otherwise.
    Label* heading(const QString& caption, int heightTwips = 495);
    // cmdEinde: "&Verder", which runs cmdEinde_Click.
    Button* verderButton(int tabIndex);
    // cmdLijst: "&WOORDEN- LIJST", opening the word list with this screen's return code.
    Button* woordenLijstButton(int tabIndex);

    // "&Verder": opens the next screen of the lesson road, then closes this one.
    virtual void cmdEinde_Click();
};
