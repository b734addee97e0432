#pragma once

#include "kit/Screen.h"

// The usage agreement of the maker, opened from the start screen's " INFO &VELDANO"; its one
// button goes back to the start screen.
class frmGebruik : public Screen {
    Q_OBJECT
public:
    frmGebruik();

    Picture* imgVeldano;
    TextArea* Text2;
    Button* cmdSluit;

private:
    void cmdSluit_Click();
};
