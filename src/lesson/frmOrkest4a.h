#pragma once

#include "lesson/LessonScreen.h"

// Lesson screen 6: the instrument groups, with a colour key beside the seating plan.
// Its "&Verder" leads into the interactive orchestra and switches the background music.
class frmOrkest4a : public LessonScreen {
    Q_OBJECT
public:
    frmOrkest4a();

    Picture* Image9;
    Picture* Image1;
    Button* cmdEinde;

private:
    void cmdEinde_Click() override;
};
