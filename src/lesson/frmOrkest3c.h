#pragma once

#include "lesson/LongTextLesson.h"

// Lesson screen 5: how instruments make their sound.
class frmOrkest3c : public LongTextLesson {
    Q_OBJECT
public:
    frmOrkest3c();
};
