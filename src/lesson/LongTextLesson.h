#pragma once

#include "lesson/LessonScreen.h"

// Lesson screens 3, 4 and 5 share one layout: under the title line and the heading a long
// text that scrolls, and along the bottom "&WOORDEN- LIJST", "&Verder" and a strip of
// orchestra silhouettes in the screen's own colour. Each screen gives its row of the layout.
class LongTextLesson : public LessonScreen {
    Q_OBJECT
public:
    TextArea* Text1;
    Picture* Image1;
    Button* cmdEinde;
    Button* cmdLijst;

protected:
    struct Layout {
        QString heading;       // Label2
        QString text;          // the resource that Text1 shows
        const char* silhouette; // the picture of Image1
        int verderTabIndex;
        int lijstTabIndex;
    };
    LongTextLesson(ScreenClass self, const Layout& layout);
};
