#pragma once

#include "kit/Screen.h"

// The farewell: thanks the child by name for 3500 ms, then the program ends.
class frmEinde : public Screen {
    Q_OBJECT
public:
    frmEinde();

    Picture* imgKat;
    TextBox* txtNaam2;

protected:
    void loadStep() override;
};
