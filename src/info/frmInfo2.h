#pragma once

#include "kit/Screen.h"

// The objectives of the program, a side trip from the information screen; "&Sluiten" goes back
// to that information screen as it was left.
class frmInfo2 : public Screen {
    Q_OBJECT
public:
    frmInfo2();

    TextArea* Text1;
    Button* cmdEinde;

private:
    void cmdEinde_Click();
};
