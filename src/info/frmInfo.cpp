#include "info/frmInfo.h"

#include "app/Hub.h"
#include "info/frmInfo2.h"
#include "kit/Accessibility.h"
#include "kit/Texts.h"

frmInfo::frmInfo()
    : Screen(this, Look::GreyScreen, QStringLiteral("Uitleg over het programma MIRALUDE - DEEL 4 - ROZUVURURI"))
{
    Text1 = textArea({.name = "Text1", .text = textResource(QStringLiteral(":/info/texts/info.txt")),
                      .place = {600, 360, 10935, 6975}, .back = LightYellow, .fore = Red, .font = Arial(12),
                      .scrollBars = ScrollBars::Vertical, .locked = true, .tabStop = false, .tabIndex = 2});
    // Read by the first part of the screen's caption.
    Text1->setAccessibleName(QStringLiteral("Uitleg over het programma"));
    Command1 = button({.name = "Command1", .caption = "&DOELSTELLINGEN", .place = {8640, 7440, 2895, 615},
                       .style = ButtonStyle::Graphical, .face = BrightGreen, .font = Arial(14.25), .tabIndex = 1},
                      [this] { Command1_Click(); });
    cmdEinde = button({.name = "cmdEinde", .caption = "&Sluiten", .place = {5400, 7440, 1455, 615},
                       .font = ArialRegular(15.75), .tabIndex = 0},
                      [this] { cmdEinde_Click(); });
}

void frmInfo::Command1_Click()
{
    openScreen(new frmInfo2);
    hideScreen();
}

void frmInfo::cmdEinde_Click()
{
    if (sharedFlag(SharedFlag::txtInfo) == QLatin1String("1"))
        showStartScreenLeavingEenForm();
    closeScreen();
}
