#pragma once

#include "lesson/LongTextLesson.h"

// Lesson screen 4: a bit of history of the orchestra.
class frmOrkest3b : public LongTextLesson {
    Q_OBJECT
public:
    frmOrkest3b();
};
