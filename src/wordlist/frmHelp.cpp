#include "wordlist/frmHelp.h"

#include "app/Hub.h"
#include "wordlist/frmLijst.h"
#include "kit/Accessibility.h"
#include "kit/Texts.h"

frmHelp::frmHelp()
    : Screen(this, Look::GreyScreen,
             QStringLiteral("Hulp bij het gebruik van : OPZOEKEN - MIRALUDE - DEEL 4 - ROZUVURURI"))
{
    Text1 = textArea({.name = "Text1", .text = textResource(QStringLiteral(":/wordlist/texts/help.txt")),
                      .place = {1560, 360, 9015, 5055}, .back = LightYellow, .fore = Red, .font = Arial(12),
                      .border = true, .scrollBars = ScrollBars::None, .locked = false, .tabStop = false,
                      .tabIndex = 2});
    // Read by the first part of the screen's caption.
    Text1->setAccessibleName(QStringLiteral("Hulp bij het gebruik van : OPZOEKEN"));
    cmdEinde = button({.name = "cmdEinde", .caption = "&Sluiten", .place = {5400, 7440, 1455, 615},
                       .font = ArialRegular(15.75), .tabIndex = 0},
                      [this] { cmdEinde_Click(); });
}

void frmHelp::cmdEinde_Click()
{
    if (sharedFlag(SharedFlag::txtHelp) == QLatin1String("1")) {
        if (frmLijst* wordList = Screen::find<frmLijst>())
            wordList->showScreen();
    }
    closeScreen();
}
