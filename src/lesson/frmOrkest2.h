#pragma once

#include "lesson/LessonScreen.h"

// Lesson screen 2: an orchestra is seated in a half circle.
class frmOrkest2 : public LessonScreen {
    Q_OBJECT
public:
    frmOrkest2();

    Picture* Image1;
    Picture* Image3;
    TextArea* Text1;
    Picture* Image9;
    Button* cmdEinde;
    Button* cmdLijst;
};
