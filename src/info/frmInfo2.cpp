#include "info/frmInfo2.h"

#include "app/Hub.h"
#include "info/frmInfo.h"
#include "kit/Accessibility.h"
#include "kit/Texts.h"

frmInfo2::frmInfo2()
    : Screen(this, Look::GreyScreen, QStringLiteral("Uitleg over het programma MIRALUDE - DEEL 4 - ROZUVURURI"))
{
    Text1 = textArea({.name = "Text1", .text = textResource(QStringLiteral(":/info/texts/doelstellingen.txt")),
                      .place = {480, 360, 10935, 6975}, .back = LightYellow, .fore = Red, .font = Arial(12),
                      .scrollBars = ScrollBars::Vertical, .locked = true, .tabStop = false, .tabIndex = 1});
    // The objectives, as the button that opens this screen calls them.
    Text1->setAccessibleName(QStringLiteral("DOELSTELLINGEN"));
    cmdEinde = button({.name = "cmdEinde", .caption = "&Sluiten", .place = {5400, 7440, 1455, 615},
                       .font = ArialRegular(15.75), .tabIndex = 0},
                      [this] { cmdEinde_Click(); });
}

void frmInfo2::cmdEinde_Click()
{
    // Back to the hidden information screen that opened this one.
    showAgain(Screen::find<frmInfo>());
    closeScreen();
}
