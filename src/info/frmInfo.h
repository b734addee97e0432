#pragma once

#include "kit/Screen.h"

// Information about the program, opened from the start screen's " INFO &MIRALUDE";
// "&DOELSTELLINGEN" leads to the objectives as a side trip.
class frmInfo : public Screen {
    Q_OBJECT
public:
    frmInfo();

    TextArea* Text1;
    Button* Command1;
    Button* cmdEinde;

private:
    void Command1_Click();
    void cmdEinde_Click();
};
