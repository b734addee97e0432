#pragma once

#include "kit/Screen.h"

// The splash: the product name, the part of the series, the version, a pointer to the
// information buttons and a line of thanks, for 3000 ms. Then the introduction comes up, the
// start screen is built behind it, and the splash closes.
class frmIntro : public Screen {
    Q_OBJECT
public:
    frmIntro();

    Frame* FrameIntro;
    Picture* imgVeldano;

protected:
    QSize designSizeTwips() const override { return {7665, 6270}; }

private:
    void Timer1_Timer();

    QPointer<Screen> inleiding_;
};
