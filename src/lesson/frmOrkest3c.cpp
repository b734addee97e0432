#include "lesson/frmOrkest3c.h"

#include "app/Hub.h"
#include "lesson/frmOrkest4a.h"

frmOrkest3c::frmOrkest3c()
    : LessonScreen(QStringLiteral("frmOrkest3c"))
{
    titleLine();
    // The same heading as lesson screen 4.
    Label* Label2 = heading(QStringLiteral("EEN BEETJE GESCHIEDENIS."));
    Text1 = longText(QStringLiteral(":/lesson/texts/orkest3c.txt"), Label2);
    Image1 = silhouetteStrip(":/beeld/silhouet_violet.gif");
    cmdLijst = woordenLijstButton(0);
    cmdEinde = verderButton(1, [this] { cmdEinde_Click(); });
}

void frmOrkest3c::cmdEinde_Click()
{
    openScreen(new frmOrkest4a);
    closeScreen();
}
