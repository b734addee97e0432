#include "lesson/frmOrkest3.h"

#include "app/Hub.h"
#include "lesson/frmOrkest3b.h"

frmOrkest3::frmOrkest3()
    : LessonScreen(QStringLiteral("frmOrkest3"))
{
    titleLine();
    Label* Label2 = heading(QStringLiteral("EVEN EEN WOORDJE UITLEG"));
    Text1 = longText(QStringLiteral(":/lesson/texts/orkest3.txt"), Label2);
    Image1 = silhouetteStrip(":/beeld/silhouet_blauw.gif");
    cmdEinde = verderButton(0, [this] { cmdEinde_Click(); });
    cmdLijst = woordenLijstButton(3);
}

void frmOrkest3::cmdEinde_Click()
{
    openScreen(new frmOrkest3b);
    closeScreen();
}
