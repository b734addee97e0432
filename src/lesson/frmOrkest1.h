#pragma once

#include "lesson/LessonScreen.h"

// Lesson screen 1: the kinds of orchestra.
class frmOrkest1 : public LessonScreen {
    Q_OBJECT
public:
    frmOrkest1();

    TextArea* Text1;
    TextArea* Text2;
    Picture* Image1;
    Button* cmdEinde;
    Button* cmdLijst;
};
