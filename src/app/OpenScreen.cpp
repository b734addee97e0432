#include "app/OpenScreen.h"

#include "app/frmStart.h"

void openScreen(Screen* screen)
{
    if (frmStart* start = frmStart::find()) {
        start->eenForm = screen;
        start->eenForm->showScreen();
    } else {
        screen->showScreen();
    }
}
