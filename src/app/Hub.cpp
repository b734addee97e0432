#include "app/Hub.h"

#include "app/Muziek.h"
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

void showAgain(Screen* screen)
{
    frmStart* start = frmStart::find();
    start->eenForm = screen;
    if (start->eenForm)
        start->eenForm->showScreen();
}

void showStartScreenAgain()
{
    frmStart* start = frmStart::find();
    showAgain(start);
}

void showStartScreenLeavingEenForm()
{
    frmStart::find()->showScreen();
}

namespace {

TextBox* flagBox(SharedFlag flag)
{
    frmStart* start = frmStart::find();
    switch (flag) {
    case SharedFlag::txtMuziek:
        return start->txtMuziek;
    case SharedFlag::txtLijst:
        return start->txtLijst;
    case SharedFlag::txtHelp:
        return start->txtHelp;
    case SharedFlag::txtInfo:
        return start->txtInfo;
    }
    return nullptr;
}

} // namespace

QString sharedFlag(SharedFlag flag)
{
    return flagBox(flag)->text();
}

void setSharedFlag(SharedFlag flag, const QString& text)
{
    flagBox(flag)->setText(text);
}

MediaPlayer& backgroundPlayer()
{
    return *frmStart::find()->MediaPlayer1;
}

MediaPlayer& samplePlayer()
{
    return *frmStart::find()->MediaPlayer2;
}

void hideCmdAan()
{
    frmStart::find()->hideCmdAan();
}

void WisselMuziek()
{
    Muziek::WisselMuziek();
}

void switchBackgroundTrack()
{
    Muziek::switchBackgroundTrack();
}
