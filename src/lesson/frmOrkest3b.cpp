#include "lesson/frmOrkest3b.h"

#include "app/Hub.h"
#include "lesson/frmOrkest3c.h"

frmOrkest3b::frmOrkest3b()
    : LessonScreen(QStringLiteral("frmOrkest3b"))
{
    titleLine();
    Label* Label2 = heading(QStringLiteral("EEN BEETJE GESCHIEDENIS."));
    Text1 = longText(QStringLiteral(":/lesson/texts/orkest3b.txt"), Label2);
    Image1 = silhouetteStrip(":/beeld/silhouet_rood.gif");
    cmdLijst = woordenLijstButton(0);
    cmdEinde = verderButton(1, [this] { cmdEinde_Click(); });
}

void frmOrkest3b::cmdEinde_Click()
{
    openScreen(new frmOrkest3c);
    closeScreen();
}
