#pragma once

#include "kit/Screen.h"

// The introduction: a screen of text about music; "&Verder" leads to the start screen.
class frmInleiding : public Screen {
    Q_OBJECT
public:
    frmInleiding();

    TextArea* Text1;
    Button* cmdEinde;

private:
    void cmdEinde_Click();
};
