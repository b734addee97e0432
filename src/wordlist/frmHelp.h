#pragma once

#include "kit/Screen.h"

// Help for the word list: how to find a term. Opened from the word list, which it shows again
// when it closes. The child may type in the text; that is gone when the screen closes.
class frmHelp : public Screen {
    Q_OBJECT
public:
    frmHelp();

    TextArea* Text1;
    Button* cmdEinde;

private:
    void cmdEinde_Click();
};
