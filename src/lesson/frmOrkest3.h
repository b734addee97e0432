#pragma once

#include "lesson/LongTextLesson.h"

// Lesson screen 3: where the words symphony and orchestra come from.
class frmOrkest3 : public LongTextLesson {
    Q_OBJECT
public:
    frmOrkest3();
};
